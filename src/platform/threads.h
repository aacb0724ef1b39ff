// Whether the program may start threads of its own. The browser build runs
// on the page's one thread (it is built without threads): there, work a
// thread would do in the background is done at once, in the program's own
// time, and what only a thread can do (a watchdog) is left out.
#pragma once

namespace pf {

#ifdef __EMSCRIPTEN__
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

}  // namespace pf
