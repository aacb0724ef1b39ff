// The program's way to the window: the SDL backend is a module beside the
// program, loaded the first time a window is wanted. An export or a
// headless run never maps SDL and the libraries it brings, which would
// take longer than a short export itself.
#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "platform/backend.h"
#include "platform/window/entry.h"

namespace pf {

namespace {

std::string program_directory() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return ".";
  path.resize(static_cast<size_t>(n));
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? "." : path.substr(0, cut);
}

}  // namespace

std::unique_ptr<Platform> make_sdl(const Options& opt) {
  // Kept loaded to the end: the machine's code lives in it.
  static void* module = nullptr;
  if (!module) {
    const std::string path = program_directory() + "/" + kWindowModule;
    module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error(std::string("cannot load the window backend: ") + ::dlerror());
  }
  auto entry = reinterpret_cast<WindowEntry>(::dlsym(module, kWindowEntry));
  if (!entry) throw std::runtime_error(std::string("cannot load the window backend: ") + ::dlerror());
  return std::unique_ptr<Platform>(entry(opt));
}

std::unique_ptr<Platform> make_window(const Options& opt) { return make_sdl(opt); }

}  // namespace pf
