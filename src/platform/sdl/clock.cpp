// The host's clock; with --time the day starts at the fixed moment and
// runs on from there.
#include "platform/sdl/sdl.h"

namespace pf::sdl {

SdlClock::SdlClock(SdlPlatform& p, std::optional<std::tm> fixed) : p_(p), fixed_(fixed) {}

std::tm SdlClock::now_tm() {
  if (!fixed_) return local_now();
  auto run = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
  return add_seconds(*fixed_, run.count());
}

std::string SdlClock::time_of_day() { return format_time_of_day(now_tm()); }
std::string SdlClock::date() { return format_date(now_tm()); }

void SdlClock::pause(double seconds) {
  using namespace std::chrono;
  const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
  while (!p_.keyboard().key_waiting()) {
    auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) return;
    p_.pump(static_cast<int>(std::min<long long>(left, 10)));
  }
}

void SdlClock::delay_ms(int ms) {
  using namespace std::chrono;
  const auto end = steady_clock::now() + milliseconds(ms);
  for (;;) {
    auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) return;
    p_.pump(static_cast<int>(std::min<long long>(left, 10)));
  }
}

}  // namespace pf::sdl
