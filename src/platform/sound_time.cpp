#include "platform/sound_time.h"

#include <numeric>

namespace pf {

namespace {

using i128 = __int128;

// Beyond this denominator (reached only by a run through many unrelated
// tempos), or when the numerator would outgrow 64 bits, the fraction is
// rounded to picoseconds, which no sample or microsecond shown can notice.
constexpr int64_t kMaxDen = 1'000'000'000'000LL;
constexpr int64_t kPico = 1'000'000;

i128 floor_div(i128 a, i128 b) {
  i128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

i128 gcd128(i128 a, i128 b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    i128 t = a % b;
    a = b;
    b = t;
  }
  return a == 0 ? 1 : a;
}

}  // namespace

SoundTime::SoundTime(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  if (den == 0) den = 1;
  int64_t g = std::gcd(num, den);
  if (g == 0) g = 1;
  num_ = num / g;
  den_ = den / g;
}

SoundTime SoundTime::operator+(const SoundTime& o) const {
  i128 num = static_cast<i128>(num_) * o.den_ + static_cast<i128>(o.num_) * den_;
  i128 den = static_cast<i128>(den_) * o.den_;
  i128 g = gcd128(num, den);
  num /= g;
  den /= g;
  const i128 kMaxNum = static_cast<i128>(1) << 62;
  if (den > kMaxDen || num > kMaxNum || num < -kMaxNum) {
    // Round to the nearest picosecond.
    return SoundTime(static_cast<int64_t>(floor_div(num * kPico * 2 + den, den * 2)), kPico);
  }
  SoundTime r;
  r.num_ = static_cast<int64_t>(num);
  r.den_ = static_cast<int64_t>(den);
  return r;
}

SoundTime SoundTime::operator-(const SoundTime& o) const {
  SoundTime neg;
  neg.num_ = -o.num_;
  neg.den_ = o.den_;
  return *this + neg;
}

bool SoundTime::operator==(const SoundTime& o) const { return num_ == o.num_ && den_ == o.den_; }

bool SoundTime::operator<(const SoundTime& o) const {
  return static_cast<i128>(num_) * o.den_ < static_cast<i128>(o.num_) * den_;
}

int64_t SoundTime::whole_micros() const { return static_cast<int64_t>(floor_div(num_, den_)); }

int64_t SoundTime::sample_index(int rate) const {
  return static_cast<int64_t>(floor_div(static_cast<i128>(num_) * rate, static_cast<i128>(den_) * 1'000'000));
}

}  // namespace pf
