// The page's clock: the host's time of day, or with --time the fixed moment
// run on by the page's seconds (or, for a test, by the machine's own).
#include <emscripten.h>

#include <cmath>

#include "platform/web/web.h"

namespace pf::web {

namespace {
EM_JS(double, zef_wall_ms, (), { return Date.now(); });
}  // namespace

double wall_ms() { return zef_wall_ms(); }

WebClock::WebClock(WebPlatform& p, std::optional<std::tm> fixed, bool machine_time)
    : WallClock(fixed), p_(p), start_ms_(page_ms()), fixed_(fixed.has_value()), machine_(machine_time) {}

long long WebClock::seconds_run() {
  if (machine_) return machine_time_.whole_micros() / 1'000'000;
  return static_cast<long long>((page_ms() - start_ms_) / 1000.0);
}

double WebClock::ms_to_next_second() {
  if (machine_) return 1000;  // nothing but the program moves this clock
  // A fixed moment runs on from the program's start; the host's time of
  // day turns its seconds on the host's clock.
  const double run = fixed_ ? page_ms() - start_ms_ : wall_ms();
  return 1000.0 - std::fmod(run, 1000.0);
}

bool WebClock::wait_until(double end_ms, bool key_ends) {
  while (!(key_ends && p_.keyboard().key_waiting())) {
    const double left = end_ms - page_ms();
    if (left <= 0) return true;
    p_.pump(left);
  }
  return false;
}

void WebClock::pause(double seconds) {
  if (wait_until(page_ms() + seconds * 1000.0, true))
    machine_time_ += SoundTime::micros(static_cast<int64_t>(seconds * 1e6));
}

void WebClock::delay_ms(int ms) {
  wait_until(page_ms() + ms, false);
  machine_time_ += SoundTime::millis(ms);
}

}  // namespace pf::web
