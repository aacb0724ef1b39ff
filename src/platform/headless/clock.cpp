// The clock of the headless machine. With --time the day starts at the
// fixed moment and runs with sound time, so every run of a script shows
// the same clock; without it the clock is the host's.
#include "platform/headless/headless.h"

namespace pf::headless {

SoundTimeClock::SoundTimeClock(World& w, ScriptKeyboard& keys, std::optional<std::tm> fixed)
    : WallClock(fixed), w_(w), keys_(keys) {}

long long SoundTimeClock::seconds_run() { return w_.now().whole_micros() / 1'000'000; }

void SoundTimeClock::pause(double seconds) {
  if (keys_.typed_ahead() || keys_.key_waiting()) return;
  const SoundTime end = w_.now() + SoundTime::micros(static_cast<int64_t>(seconds * 1e6));
  // A key due within the pause ends it and stays waiting.
  auto due = keys_.next_due();
  w_.advance_to(due && *due < end ? *due : end);
}

void SoundTimeClock::delay_ms(int ms) { w_.advance_to(w_.now() + SoundTime::millis(ms)); }

}  // namespace pf::headless
