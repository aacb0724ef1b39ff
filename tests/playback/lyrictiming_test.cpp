// The lyric timing run: stamps at the bar and position reached when a key
// arrives, blank entries, the speed, the abort and the table's limit.
#include <gtest/gtest.h>

#include <fstream>

#include "files/SAVELOAD.h"
#include "files/lyricsfile.h"
#include "playback/lyrictiming.h"
#include "rig.h"

namespace zef {
namespace {

using testing::bar_of;
using testing::parse_log;
using testing::Rig;

}  // namespace

namespace testing {
struct TimingRig : Rig {
  StampState stamp;
  TimingRig(const std::string& name, const std::string& keys, int bars,
            const std::vector<std::string>& lines)
      : Rig(name, keys) {
    for (int b = 1; b <= bars; ++b) set_bar(b, bar_of("T120", 4.0f), bar_of("T120", 4.0f));
    std::ofstream f(dir / "SONG.WRD", std::ios::binary);
    for (const auto& l : lines) f << l << "\r\n";
    f.close();
    start_stamping(*ws, stamp, (dir / "SONG.WRD").string());
  }
  int run(bool started_with_return, int percent = 100, const std::string& centring = kOff) {
    return lyric_timing_run(*ws, {centring, percent}, started_with_return, stamp);
  }
};
}  // namespace testing

namespace {
using testing::TimingRig;

TEST(LyricTimingRun, StampsAtTheBarAndPositionReached) {
  // T120: a slot lasts 62.5 ms. The key checks come before each slot, so
  // a key arriving at 100 ms is stamped before slot 3, at position 4.
  TimingRig r("timing_positions",
              "wait:100 RETURN "
              "wait:2010 SPACE "       // bar 2, before slot 4
              "wait:100 RETURN RETURN",  // two in one slot: one stamp, before slot 6
              2, {"ONE", "TWO", "THREE", "FOUR"});
  r.tables.lyrics[5] = "\"OLD1  0 ";
  EXPECT_EQ(r.run(true), 0);
  EXPECT_EQ(r.tables.lyrics[1], "\"ONE1  0 ");  // the starting RETURN
  EXPECT_EQ(r.tables.lyrics[2], "\"TWO1  4 ");
  EXPECT_EQ(r.tables.lyrics[3], "\"$002  6 ");
  EXPECT_EQ(r.tables.lyrics[4], "\"THREE2  10");
  EXPECT_EQ(r.tables.lyrics[5], "\"OLD1  0 ");  // older entries stay behind
  EXPECT_EQ(r.tables.lyric_index[1], 1);
  EXPECT_EQ(r.tables.lyric_index[2], 3);
  EXPECT_EQ(r.stamp.pending, "FOUR");
  EXPECT_EQ(r.stamp.index, 5);
  EXPECT_EQ(r.text(16, 50, 3), "  2");  // the running display's last bar
}

TEST(LyricTimingRun, StartedWithBlankStampsNothingAtFirst) {
  TimingRig r("timing_blank_start", "wait:100 RETURN", 1, {"ONE", "TWO"});
  EXPECT_EQ(r.run(false), 0);
  EXPECT_EQ(r.tables.lyrics[1], "\"ONE1  4 ");
  EXPECT_EQ(r.tables.lyrics[2], "");
}

TEST(LyricTimingRun, SpeedScalesTempoCellsAndStretchesTheSlots) {
  // At 50 % the tempo cells go out as T60: 125 ms a slot, so the key at
  // 100 ms is stamped before slot 2.
  TimingRig r("timing_speed", "wait:100 RETURN", 1, {"ONE"});
  r.set_bar(1, bar_of("T120", 2.0f, "O4C "), bar_of("T120", 2.0f));
  EXPECT_EQ(r.run(false, 50), 0);
  EXPECT_EQ(r.tables.lyrics[1], "\"ONE1  2 ");
  r.ws->beep();
  const auto log = parse_log(r.finish_sound_log());
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0].what, "L64");
  EXPECT_EQ(log[1].what, "T60");
  EXPECT_EQ(log[2].what, "T60");
  EXPECT_EQ(log[3].what, "O2C ");
  EXPECT_EQ(log.back().time, 16 * 2 * 62500);
}

TEST(LyricTimingRun, CentringIsHandedToTheStampStep) {
  TimingRig r("timing_centring", "", 1, {"ABCD"});
  r.run(true, 100, kOn);
  EXPECT_EQ(r.tables.lyrics[1], "\"" + std::string(16, ' ') + "ABCD1  0 ");
}

TEST(LyricTimingRun, EscAbortsAtTheNextCheckAndSoundsNothingMore) {
  TimingRig r("timing_abort", "wait:300 ESC", 3, {"ONE"});
  r.ed.current_bar = 2;
  EXPECT_EQ(r.run(true), 1);
  EXPECT_EQ(r.ed.current_bar, 2);
  const auto log = parse_log(r.finish_sound_log());
  // The check before slot 6 (312.5 ms) sees it; slot 5's second string was
  // the last one sounded.
  EXPECT_EQ(log.back().what, "P64 ");
  EXPECT_EQ(log.back().time, 312500 - 31250);
}

TEST(LyricTimingRun, StampsPastTheTableAreRefusedWithABeep) {
  std::string keys;
  std::vector<std::string> lines;
  for (int i = 1; i <= 205; ++i) {
    keys += "wait:63 RETURN\n";  // one stamp every second slot
    lines.push_back("L" + std::to_string(i));
  }
  TimingRig r("timing_full", keys, 14, lines);
  EXPECT_EQ(r.run(false), 0);
  for (int i = 1; i <= kLyricEntries; ++i) {
    const std::string& entry = r.tables.lyrics[i];
    ASSERT_GT(entry.size(), 5u) << i;
    ASSERT_EQ(entry.substr(0, entry.size() - 5), "\"L" + std::to_string(i)) << i;
  }
  EXPECT_EQ(r.stamp.pending, "L201");
  int beeps = 0;
  for (const auto& l : parse_log(r.finish_sound_log())) beeps += l.what == "BEEP";
  EXPECT_EQ(beeps, 5);
}

}  // namespace
}  // namespace zef

namespace zef {
namespace {

TEST(LyricTimingRun, StampedLyricsComeBackFromTheScoreFileAtTheSameAnchors) {
  // Stamps in bars 1 and 2, two of them in one bar, a blank entry, and a
  // stamp on the last slot of a bar; the file holds them between the note
  // bytes and the reader files them again under the same anchors.
  testing::TimingRig r("timing_save_load",
                       "wait:100 RETURN wait:500 SPACE wait:1300 RETURN wait:200 RETURN", 3,
                       {"ONE", "$21TWO", "THREE", "FOUR", "FIVE"});
  r.tables.header[3] = "SONG";
  ASSERT_EQ(r.run(true), 0);
  ASSERT_EQ(r.tables.lyrics[4], "\"THREE1  62");  // before the last slot of bar 1
  ASSERT_EQ(r.tables.lyrics[5], "\"FOUR2  6 ");
  const std::string file = score_file_bytes({r.score, r.tables, r.ed.last_bar, 1, 0});
  const FileImage back = read_score_bytes(file, 0);
  ASSERT_EQ(back.score.outcome, LoadOutcome::Loaded);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(back.score.lyrics[i], r.tables.lyrics[i]) << i;
  EXPECT_EQ(back.score.lyrics[6], "");
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(back.score.lyric_index[b], r.tables.lyric_index[b]) << b;
}

}  // namespace
}  // namespace zef
