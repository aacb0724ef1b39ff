// Whether a window manager looks after the window. The full-screen request
// of SDL is a message to the window manager; with none running (a bare X
// server, a kiosk) nobody answers it, the window keeps its place and size,
// and SDL would draw as if it filled the screen. The program then moves and
// sizes the window itself.
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include "platform/sdl/sdl.h"

namespace pf::sdl {

bool window_is_managed(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) {
    // A window manager that follows the desktop conventions names its own
    // check window on the root window.
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &items, &after, &data);
    const bool found = status == Success && data && items == 1;
    if (data) XFree(data);
    return found;
  }
#endif
  return true;  // Wayland and the others place full-screen windows themselves
}

}  // namespace pf::sdl
