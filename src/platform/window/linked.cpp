// The window backend linked into the program (tests, benchmarks, and
// builds without the window module).
#include "platform/backend.h"
#include "platform/sdl/sdl.h"

namespace pf {

std::unique_ptr<Platform> make_sdl(const Options& opt) { return sdl::open_window(opt); }
std::unique_ptr<Platform> make_window(const Options& opt) { return make_sdl(opt); }

}  // namespace pf
