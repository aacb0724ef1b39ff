// The window backend as a module the program loads when it opens a window.
#include "platform/sdl/sdl.h"
#include "platform/window/entry.h"

// Looked up by name (kWindowEntry); the type is the loader's WindowEntry.
extern "C" __attribute__((visibility("default"))) pf::Platform* zef_jq_open_window(const pf::Options& opt) {
  return pf::sdl::open_window(opt).release();
}
