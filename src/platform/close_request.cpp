#include "platform/close_request.h"

#include <atomic>
#include <csignal>

#include "platform/platform.h"

namespace pf {

namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need a lock-free flag");

extern "C" void on_close_signal(int) { g_requested.store(true); }

}  // namespace

void watch_close_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sa.sa_handler = on_close_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
}

void request_close() { g_requested.store(true); }
bool close_requested() { return g_requested.load(); }
void reset_close_request() { g_requested.store(false); }

void check_close() {
  if (g_requested.load()) throw CloseRequested{};
}

}  // namespace pf
