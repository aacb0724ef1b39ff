// Sound time: the one time axis of the headless machine and of rendered
// sound. Notes last fractions of a microsecond that do not divide evenly
// (a 64th note at tempo 35 is 107 142 6/7 us), so time is kept as an exact
// fraction of microseconds and only rounded where a whole number is shown:
// the sound log's microseconds and a sample's index. Summing rounded
// lengths would drift; summing fractions does not.
#pragma once

#include <cstdint>

namespace pf {

class SoundTime {
 public:
  constexpr SoundTime() = default;
  static SoundTime micros(int64_t us) { return SoundTime(us, 1); }
  static SoundTime millis(int64_t ms) { return SoundTime(ms * 1000, 1); }
  // num / den microseconds (den > 0).
  static SoundTime fraction(int64_t num, int64_t den) { return SoundTime(num, den); }

  SoundTime operator+(const SoundTime& o) const;
  SoundTime& operator+=(const SoundTime& o) { return *this = *this + o; }
  SoundTime operator-(const SoundTime& o) const;
  bool operator==(const SoundTime& o) const;
  bool operator<(const SoundTime& o) const;
  bool operator<=(const SoundTime& o) const { return !(o < *this); }
  bool operator>(const SoundTime& o) const { return o < *this; }
  bool operator>=(const SoundTime& o) const { return !(*this < o); }

  // Whole microseconds, rounded down.
  int64_t whole_micros() const;
  // Index of the sample that is playing at this time: floor(t * rate).
  int64_t sample_index(int rate) const;
  double seconds() const { return static_cast<double>(num_) / static_cast<double>(den_) / 1e6; }

 private:
  SoundTime(int64_t num, int64_t den);
  int64_t num_ = 0;
  int64_t den_ = 1;
};

}  // namespace pf
