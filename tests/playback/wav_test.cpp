// The sound of a test-play run as a WAV file: each note holds its written
// pitch during the time the sound log gives it, and the other track's
// rests between are quiet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "playback/testplay.h"
#include "rig.h"

namespace zef {
namespace {

using testing::bar_of;
using testing::parse_log;
using testing::repeat;
using testing::Rig;

constexpr int kRate = 48000;

std::vector<int16_t> wav_samples(const std::string& bytes) {
  // A canonical 44-byte header, then 16-bit mono samples.
  EXPECT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  std::vector<int16_t> s((bytes.size() - 44) / 2);
  std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
  return s;
}

// The fundamental of a stretch of samples, from the first lag at which
// it nearly repeats itself.
double fundamental(const std::vector<int16_t>& s, size_t from, size_t count) {
  const int min_lag = kRate / 1000, max_lag = kRate / 100;
  std::vector<double> r(max_lag + 2, 0.0);
  double best = 0;
  for (int lag = min_lag; lag <= max_lag + 1; ++lag) {
    double num = 0, e1 = 0, e2 = 0;
    for (size_t i = from; i + lag < from + count; ++i) {
      num += double(s[i]) * s[i + lag];
      e1 += double(s[i]) * s[i];
      e2 += double(s[i + lag]) * s[i + lag];
    }
    r[lag] = (e1 > 0 && e2 > 0) ? num / std::sqrt(e1 * e2) : 0;
    best = std::max(best, r[lag]);
  }
  for (int lag = min_lag + 1; lag <= max_lag; ++lag) {
    if (r[lag] > 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // Parabolic refinement of the peak.
      const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
      const double d = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
      return kRate / (lag + d);
    }
  }
  return 0;
}

double rms(const std::vector<int16_t>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / count);
}

TEST(TestPlayWav, NotesSoundAtTheirWrittenPitchAtTheLoggedTimes) {
  Rig r("wav_pitches", "", true);
  // Middle C, then A of octave 4, then G of octave 5 with the play octave
  // shift -1 (heard as G of octave 4).
  r.set_bar(1, bar_of("T120", 2.0f, repeat("O4C ", 4) + repeat("O4A ", 4) + repeat("O5G ", 4)),
            bar_of("T120", 2.0f));
  test_play_run(*r.ws, {1, 1, -1, false});
  const auto log = parse_log(r.finish_sound_log());
  const auto samples = wav_samples(testing::read_bytes(r.wav));

  const struct {
    const char* play;
    double hz;
  } kPitches[] = {{"O1C ", 130.81}, {"O1A ", 220.0}, {"O2G ", 392.0}};
  // With shift -1 everything sounds an octave lower than written.
  int notes = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    for (const auto& p : kPitches) {
      if (log[i].what != p.play) continue;
      ++notes;
      ASSERT_LT(i + 1, log.size());
      const size_t from = static_cast<size_t>(log[i].time) * kRate / 1000000;
      const size_t to = static_cast<size_t>(log[i + 1].time) * kRate / 1000000;
      const size_t margin = (to - from) / 8;
      const double hz = fundamental(samples, from + margin, to - from - 2 * margin);
      EXPECT_NEAR(hz, p.hz, p.hz * 0.01) << p.play << " at " << log[i].time;
      // Track 2's rest that follows is quiet in its middle.
      const size_t rest_end = static_cast<size_t>(log[i + 2].time) * kRate / 1000000;
      EXPECT_LT(rms(samples, to + (rest_end - to) / 4, (rest_end - to) / 2),
                0.1 * rms(samples, from + margin, to - from - 2 * margin));
    }
  }
  EXPECT_EQ(notes, 12);
}

TEST(TestPlayWav, WrittenMiddleCAndAOfOctaveFourSoundAtConcertPitch) {
  Rig r("wav_concert", "", true);
  r.set_bar(1, bar_of("T 60", 2.0f, "O4C O4A "), bar_of("T 60", 2.0f));
  test_play_run(*r.ws, {1, 1, 0, false});
  const auto log = parse_log(r.finish_sound_log());
  const auto samples = wav_samples(testing::read_bytes(r.wav));
  std::map<std::string, double> heard;
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i].what[0] != 'O') continue;
    const size_t from = static_cast<size_t>(log[i].time) * kRate / 1000000;
    const size_t to = static_cast<size_t>(log[i + 1].time) * kRate / 1000000;
    heard[log[i].what] = fundamental(samples, from + (to - from) / 8, (to - from) * 3 / 4);
  }
  EXPECT_NEAR(heard["O2C "], 261.63, 2.6);
  EXPECT_NEAR(heard["O2A "], 440.0, 4.4);
}

}  // namespace
}  // namespace zef
