// A request from outside to end the program: the window was closed, or the
// process got SIGTERM, SIGHUP or SIGINT. The services that a waiting
// program keeps calling (Keyboard::read, Platform::idle, Sound::play) turn
// it into pf::CloseRequested, so the program ends the way it would by the
// quit dialog's "end at once", after rescuing unsaved work.
#pragma once

namespace pf {

// Installs the signal handlers (once; later calls do nothing).
void watch_close_signals();
void request_close();
bool close_requested();
// Throws CloseRequested when a close was requested.
void check_close();
// For tests: forget a request.
void reset_close_request();

}  // namespace pf
