#include "platform/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pf {

namespace {

constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;
constexpr int kMaxHarmonics = 4;  // 1, 3, 5 and 7: soft, not buzzing
constexpr double kHarmonicCeiling = 18000.0;
constexpr int kAttackSamples = kSampleRate / 1000;      // 1 ms
constexpr int kReleaseSamples = kSampleRate * 4 / 1000;  // 4 ms

using Table = std::array<float, kTableSize>;

// One wave table per number of odd harmonics, each scaled to a peak of 1.
const std::array<Table, kMaxHarmonics>& tables() {
  static const std::array<Table, kMaxHarmonics> t = [] {
    std::array<Table, kMaxHarmonics> r{};
    const double two_pi = 2.0 * std::acos(-1.0);
    for (int h = 0; h < kMaxHarmonics; ++h) {
      double peak = 0;
      for (int i = 0; i < kTableSize; ++i) {
        double x = two_pi * i / kTableSize, v = 0;
        for (int k = 0; k <= h; ++k) {
          int n = 2 * k + 1;
          v += std::sin(n * x) / n;
        }
        r[h][i] = static_cast<float>(v);
        peak = std::max(peak, std::fabs(v));
      }
      for (auto& v : r[h]) v = static_cast<float>(v / peak);
    }
    return r;
  }();
  return t;
}

// The attack and release of a tone of `total` samples.
struct Envelope {
  int64_t total, attack, release;
  explicit Envelope(int64_t t)
      : total(t), attack(std::min<int64_t>(kAttackSamples, t / 4)), release(std::min<int64_t>(kReleaseSamples, t / 3)) {}
  float at(int64_t k) const {
    if (attack > 0 && k < attack) return static_cast<float>(k) / attack;
    if (release > 0 && k >= total - release) return static_cast<float>(total - k) / release;
    return 1.0f;
  }
};

// fmod(x, kTableSize) for x >= 0, exactly: the table size is a power of
// two, so x / size and the multiple taken off are exact, and what is left
// is x's own low bits.
double table_phase(double x) {
  constexpr double size = kTableSize;
  return x - std::floor(x * (1.0 / size)) * size;
}

}  // namespace

void mix_tone(double frequency, int64_t total, int64_t from, int64_t to, float gain, int32_t* out) {
  if (frequency <= 0 || total <= 0) return;
  from = std::max<int64_t>(from, 0);
  to = std::min(to, total);
  int harmonics = 1;
  while (harmonics < kMaxHarmonics && (2 * harmonics + 1) * frequency < kHarmonicCeiling) ++harmonics;
  const Table& table = tables()[harmonics - 1];
  // Phase in table steps, computed from the sample number so that every
  // piece of a note starts where the previous one ended.
  const double step = frequency * kTableSize / kSampleRate;
  const float scale = gain * 32767.0f;
  const Envelope envelope(total);
  for (int64_t k = from; k < to; ++k) {
    double phase = table_phase(step * static_cast<double>(k));
    int i = static_cast<int>(phase);
    float frac = static_cast<float>(phase - i);
    float a = table[i & (kTableSize - 1)], b = table[(i + 1) & (kTableSize - 1)];
    float v = a + (b - a) * frac;
    out[k - from] += static_cast<int32_t>(std::lrint(v * envelope.at(k) * scale));
  }
}

std::vector<int16_t> tone_samples(double frequency, int64_t samples, float gain) {
  std::vector<int32_t> mix(static_cast<size_t>(samples), 0);
  mix_tone(frequency, samples, 0, samples, gain, mix.data());
  std::vector<int16_t> out(mix.size());
  std::transform(mix.begin(), mix.end(), out.begin(), clip_sample);
  return out;
}

}  // namespace pf
