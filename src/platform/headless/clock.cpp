// The clock of the headless machine. With --time the day starts at the
// fixed moment and runs with sound time, so every run of a script shows
// the same clock; without it the clock is the host's.
#include "platform/headless/headless.h"

namespace pf::headless {

SoundTimeClock::SoundTimeClock(World& w, ScriptKeyboard& keys, std::optional<std::tm> fixed)
    : w_(w), keys_(keys), fixed_(fixed) {}

std::tm SoundTimeClock::now_tm() {
  if (!fixed_) return local_now();
  return add_seconds(*fixed_, w_.now().whole_micros() / 1'000'000);
}

std::string SoundTimeClock::time_of_day() { return format_time_of_day(now_tm()); }
std::string SoundTimeClock::date() { return format_date(now_tm()); }

void SoundTimeClock::pause(double seconds) {
  if (keys_.typed_ahead() || keys_.key_waiting()) return;
  const SoundTime end = w_.now() + SoundTime::micros(static_cast<int64_t>(seconds * 1e6));
  // A key due within the pause ends it and stays waiting.
  auto due = keys_.next_due();
  w_.advance_to(due && *due < end ? *due : end);
}

void SoundTimeClock::delay_ms(int ms) { w_.advance_to(w_.now() + SoundTime::millis(ms)); }

}  // namespace pf::headless
