#include "platform/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A long export spends most of its time in these two loops; the compiler
// leaves them scalar at the program's optimisation level, so they take
// eight samples a step where the processor has SSE2 (every x86-64 does).
// Adding and saturating are exact, so the samples are the same either way.
void add_samples(int32_t* into, const int32_t* from, int64_t n) {
  int64_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    auto* to = reinterpret_cast<__m128i*>(into + i);
    const auto* add = reinterpret_cast<const __m128i*>(from + i);
    const __m128i a = _mm_add_epi32(_mm_loadu_si128(to), _mm_loadu_si128(add));
    const __m128i b = _mm_add_epi32(_mm_loadu_si128(to + 1), _mm_loadu_si128(add + 1));
    _mm_storeu_si128(to, a);
    _mm_storeu_si128(to + 1, b);
  }
#endif
  for (; i < n; ++i) into[i] += from[i];
}

void clip_samples(const int32_t* in, int64_t n, int16_t* out) {
  int64_t i = 0;
#if defined(__SSE2__)
  // Packing with signed saturation is clip_sample, eight at a time.
  for (; i + 8 <= n; i += 8) {
    const auto* from = reinterpret_cast<const __m128i*>(in + i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_packs_epi32(_mm_loadu_si128(from), _mm_loadu_si128(from + 1)));
  }
#endif
  for (; i < n; ++i) out[i] = clip_sample(in[i]);
}

std::vector<int16_t> tone_samples(double frequency, int64_t samples, float gain) {
  std::vector<int32_t> mix(static_cast<size_t>(samples), 0);
  mix_tone(frequency, samples, 0, samples, gain, mix.data());
  std::vector<int16_t> out(mix.size());
  clip_samples(mix.data(), samples, out.data());
  return out;
}

}  // namespace pf
