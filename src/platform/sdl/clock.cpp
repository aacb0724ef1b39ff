// The host's clock; with --time the day starts at the fixed moment and
// runs on from there.
#include "platform/sdl/sdl.h"

namespace pf::sdl {

SdlClock::SdlClock(SdlPlatform& p, std::optional<std::tm> fixed)
    : WallClock(fixed), p_(p), fixed_(fixed.has_value()) {}

long long SdlClock::seconds_run() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count();
}

std::chrono::milliseconds SdlClock::until_next_second() const {
  using namespace std::chrono;
  // A fixed moment runs on by the machine's own seconds from its start,
  // the host's time by the host's seconds.
  const long long ms = fixed_ ? duration_cast<milliseconds>(steady_clock::now() - start_).count()
                              : duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // One millisecond past the turn, so that the look after the wait sees it.
  return milliseconds(1000 - ms % 1000 + 1);
}

void SdlClock::wait_until(std::chrono::steady_clock::time_point end, bool key_ends) {
  using namespace std::chrono;
  while (!(key_ends && p_.keyboard().key_waiting())) {
    auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) return;
    p_.pump(static_cast<int>(std::min<long long>(left, 10)));
  }
}

void SdlClock::pause(double seconds) {
  using namespace std::chrono;
  wait_until(steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds)), true);
}

void SdlClock::delay_ms(int ms) {
  wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), false);
}

}  // namespace pf::sdl
