// Test play: what the sound service receives and when, the dialog's fields
// and checks, the stops, and the lyric frame during a run.
#include <gtest/gtest.h>

#include "playback/lyricsteps.h"
#include "playback/testplay.h"
#include "rig.h"
#include "watch_sound.h"

namespace zef {
namespace {

using testing::bar_of;
using testing::LogLine;
using testing::parse_log;
using testing::repeat;
using testing::Rig;

constexpr long long k64thAtT120 = 31250;

std::vector<LogLine> plays_of(const std::vector<LogLine>& log) {
  std::vector<LogLine> out;
  for (const auto& l : log) {
    if (l.what != "BEEP") out.push_back(l);
  }
  return out;
}

int count(const std::vector<LogLine>& log, const std::string& what) {
  int n = 0;
  for (const auto& l : log) n += l.what == what;
  return n;
}

TEST(TestPlayRun, WorkedExampleReachesTheSoundServiceExactly) {
  Rig r("worked_example", "");
  r.set_bar(1, bar_of("T120", 4.0f, repeat("O4C ", 8)), bar_of("T120", 4.0f));
  EXPECT_EQ(test_play_run(*r.ws, {1, 1, 0, false}), RunEnd::Finished);
  r.ws->beep();  // marks the moment the run has ended

  std::vector<std::string> expected = {"0 PLAY \"L64\"", "0 PLAY \"T120\"", "0 PLAY \"T120\""};
  long long t = 0;
  for (int slot = 1; slot <= 32; ++slot) {
    expected.push_back(std::to_string(t) + (slot <= 8 ? " PLAY \"O2C \"" : " PLAY \"P64 \""));
    t += k64thAtT120;
    expected.push_back(std::to_string(t) + " PLAY \"P64 \"");
    t += k64thAtT120;
  }
  expected.push_back(std::to_string(t) + " BEEP");
  // The display shows the last step's cells and where it was.
  EXPECT_EQ(r.text(20, 50, 3), "  1");
  EXPECT_EQ(r.text(20, 58, 2), "32");
  EXPECT_EQ(r.text(20, 64, 4), "R   ");
  EXPECT_EQ(r.text(20, 71, 4), "R   ");
  EXPECT_EQ(r.finish_sound_log(), expected);
}

TEST(TestPlayRun, DisplayShowsTheWrittenNoteWhileItSounds) {
  Rig r("display_cells", "");
  r.set_bar(1, bar_of("T120", 2.0f, "O4E+O4C O0C "), bar_of("T120", 2.0f));
  std::vector<std::string> seen;  // the status line's cells at each play
  testing::WatchedSound watch(*r.platform, [&](std::string_view) {
    seen.push_back(r.text(20, 64, 4) + "|" + r.text(20, 71, 4));
  });
  test_play_run(*r.ws, {1, 1, 1, false});
  // L64, the tempo step, slots 1 and 2, then slot 4: slot 3 is silent
  // (octave 0 shifted by 1 lies below the sounding range) but still shown.
  ASSERT_GE(seen.size(), 9u);
  EXPECT_EQ(seen[3], "T120|T120");  // shown once the tempo step was sent
  EXPECT_EQ(seen[5], "O5F |R   ");  // respelled, with the play octave shift
  EXPECT_EQ(seen[7], "O1C |R   ");
  EXPECT_EQ(r.text(20, 64, 4) + "|" + r.text(20, 71, 4), "R   |R   ");
}

struct LengthCase {
  const char* tempo;
  float beats;
  long long micros;  // the bar's sound time
};

class BarLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(BarLength, EveryBarTakesItsBeatsAtItsTempo) {
  const LengthCase& c = GetParam();
  Rig r("bar_length", "");
  r.set_bar(1, bar_of(c.tempo, c.beats, "O4A "), bar_of(c.tempo, c.beats));
  test_play_run(*r.ws, {1, 1, 0, false});
  r.ws->beep();
  const auto log = parse_log(r.finish_sound_log());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().what, "BEEP");
  EXPECT_EQ(log.back().time, c.micros);
}

INSTANTIATE_TEST_SUITE_P(Bars, BarLength,
                         ::testing::Values(
                             // 5/4 holds 20 slots: 2.5 quarter notes of 500 000 us.
                             LengthCase{"T120", 2.5f, 1250000}, LengthCase{"T120", 4.0f, 2000000},
                             LengthCase{"T 60", 2.0f, 2000000}, LengthCase{"T240", 3.0f, 750000},
                             // 48 64th notes of 107 142 6/7 us each.
                             LengthCase{"T 35", 3.0f, 5142857}));

TEST(TestPlayRun, ATempoChangeTakesEffectAtTheStartOfItsBar) {
  Rig r("tempo_change", "");
  r.set_bar(1, bar_of("T120", 2.0f), bar_of("T120", 2.0f));
  r.set_bar(2, bar_of("T 60", 2.0f, "O4G "), bar_of("T 60", 2.0f));
  test_play_run(*r.ws, {1, 2, 0, false});
  r.ws->beep();
  const auto log = parse_log(r.finish_sound_log());
  const long long bar2 = 32 * k64thAtT120;
  int tempo_cells = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].what == "T 60") {
      ++tempo_cells;
      EXPECT_EQ(log[i].time, bar2);
    }
    if (log[i].what == "O2G ") {
      EXPECT_EQ(log[i].time, bar2);
    }
  }
  EXPECT_EQ(tempo_cells, 2);  // sent for both tracks
  EXPECT_EQ(log.back().time, bar2 + 32 * 2 * k64thAtT120);
}

TEST(TestPlayRun, StepsWithANoteOutOfRangeTakeNoTime) {
  Rig r("silent_steps", "");
  // Slots 1-4 hold octave 0 on track 1 and a sounding note on track 2.
  r.set_bar(1, bar_of("T120", 4.0f, repeat("O0C ", 4)), bar_of("T120", 4.0f, repeat("O4D ", 4)));
  test_play_run(*r.ws, {1, 1, 0, false});
  r.ws->beep();
  const auto log = parse_log(r.finish_sound_log());
  EXPECT_EQ(count(log, "O2D "), 0);
  EXPECT_EQ(plays_of(log).size(), 3u + 2 * 28);
  EXPECT_EQ(log.back().time, 28 * 2 * k64thAtT120);
}

// ---- the dialog ----

struct DialogCase {
  const char* name;
  // Ends with ESC, which leaves the dialog; after a run it waits for the
  // run's end, or it would stop the run.
  const char* keys;
  int beeps;
  int highlighted;   // the field left selected, or -1 after a run
  bool ran;
  std::array<const char*, 4> fields;
};

class TestPlayDialog : public ::testing::TestWithParam<DialogCase> {};

constexpr int kFieldColumn[4] = {30, 35, 56, 72};

TEST_P(TestPlayDialog, ChecksFieldsBeforeARun) {
  const DialogCase& c = GetParam();
  Rig r(std::string("dialog_") + c.name, c.keys);
  for (int b = 1; b <= 3; ++b) r.set_bar(b, bar_of("T240", 2.0f), bar_of("T240", 2.0f));
  test_play_dialog(*r.ws);
  EXPECT_EQ(r.ed.cancel, 1);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(r.ed.memory.test_play[f], c.fields[f]) << "field " << f;
  if (c.highlighted >= 0) {
    const pf::TextCell& cell = r.platform->screen.cell(21, kFieldColumn[c.highlighted]);
    EXPECT_EQ(cell.colour, 0);
    EXPECT_EQ(cell.background, 7);
  }
  const auto log = parse_log(r.finish_sound_log());
  EXPECT_EQ(count(log, "BEEP"), c.beeps);
  EXPECT_EQ(count(log, "L64") > 0, c.ran);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TestPlayDialog,
    ::testing::Values(
        DialogCase{"first_zero", "\"0\" RETURN ESC", 1, 0, false, {"0", "1", "0", "ON "}},
        DialogCase{"first_past_end", "\"4\" RETURN ESC", 1, 0, false, {"4", "1", "0", "ON "}},
        DialogCase{"last_before_first", "\"2\" DOWN \"1\" RETURN ESC", 1, 1, false,
                   {"2", "1", "0", "ON "}},
        DialogCase{"last_past_end", "DOWN \"4\" RETURN ESC", 1, 1, false, {"1", "4", "0", "ON "}},
        DialogCase{"shift_three", "DOWN DOWN \"3\" RETURN ESC", 1, 2, false,
                   {"1", "1", "3", "ON "}},
        DialogCase{"shift_minus_three", "DOWN DOWN \"-3\" RETURN ESC", 1, 2, false,
                   {"1", "1", "-3", "ON "}},
        // The first failing check wins.
        DialogCase{"two_faults", "\"0\" DOWN DOWN \"5\" RETURN ESC", 1, 0, false,
                   {"0", "1", "5", "ON "}},
        DialogCase{"minus_alone_passes", "DOWN DOWN \"-\" RETURN wait:3000 ESC", 0, -1, true,
                   {"1", "1", "-", "ON "}},
        DialogCase{"shift_minus_two", "DOWN \"3\" DOWN \"-2\" RETURN wait:3000 ESC", 0, -1, true,
                   {"1", "3", "-2", "ON "}},
        // A fourth character beeps and starts the field again.
        DialogCase{"fourth_digit", "\"1234\" RETURN ESC", 2, 0, false, {"4", "1", "0", "ON "}},
        // Moving to a field and typing replaces its text.
        DialogCase{"retype", "\"2\" UP UP UP UP \"1\" RETURN wait:3000 ESC", 0, -1, true,
                   {"1", "1", "0", "ON "}},
        // The lyric field toggles and cannot be typed into.
        DialogCase{"lyrics_toggle", "UP \"5\" LEFT ESC", 0, 3, false, {"1", "1", "0", "OFF"}},
        DialogCase{"lyrics_twice", "UP RIGHT RIGHT ESC", 0, 3, false, {"1", "1", "0", "ON "}},
        DialogCase{"arrows_elsewhere", "LEFT RIGHT ESC", 0, 0, false, {"1", "1", "0", "ON "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TestPlayDialogRun, BlankStopsAfterTheCurrentStepAndStays) {
  // 100 ms into the run: slot 2 of bar 1 (62.5 ms a slot at T120) is the
  // step sounding; the stop comes after it. The next RETURN starts again
  // from the first bar.
  Rig r("blank_stop", "DOWN \"2\" RETURN wait:100 SPACE wait:10 RETURN wait:100 RETURN "
                      "wait:10 ESC");
  r.set_bar(1, bar_of("T120", 4.0f, repeat("O4C ", 32)), bar_of("T120", 4.0f));
  r.set_bar(2, bar_of("T120", 4.0f), bar_of("T120", 4.0f));
  std::vector<std::string> status_at_restart;
  int runs = 0;
  {
    testing::WatchedSound watch(*r.platform, [&](std::string_view s) {
      if (s == "L64" && ++runs == 2) status_at_restart = {r.text(20, 50, 3), r.text(20, 58, 2)};
    });
    test_play_dialog(*r.ws);
  }
  EXPECT_EQ(r.ed.cancel, 1);
  EXPECT_EQ(r.ed.current_bar, 1);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(status_at_restart, (std::vector<std::string>{"  1", " 2"}));
  const auto plays = plays_of(parse_log(r.finish_sound_log()));
  // L64, two tempo cells and slots 1 and 2, twice.
  ASSERT_EQ(plays.size(), 14u);
  EXPECT_EQ(plays[7].what, "L64");
  EXPECT_EQ(plays[8].what, "T120");
  EXPECT_EQ(plays[10].what, "O2C ");
}

TEST(TestPlayDialogRun, EscLeavesAtTheStoppedBarWithTheReturnBarSet) {
  Rig r("esc_stop", "DOWN \"3\" RETURN wait:2100 ESC");
  for (int b = 1; b <= 3; ++b) r.set_bar(b, bar_of("T120", 4.0f), bar_of("T120", 4.0f));
  r.ed.current_bar = 3;
  r.ed.cursor_slot = 7;
  test_play_dialog(*r.ws);
  EXPECT_EQ(r.ed.cancel, 0);
  EXPECT_EQ(r.ed.current_bar, 2);     // bar 1 takes 2 s; the ESC came in bar 2
  EXPECT_EQ(r.ed.bookmarks[6], " 3");  // the bar current before the run
  EXPECT_EQ(r.ed.cursor_slot, 1);
  const auto log = parse_log(r.finish_sound_log());
  // Nothing after the step during which ESC arrived (slot 2 of bar 2).
  EXPECT_EQ(log.back().time, 2000000 + 3 * k64thAtT120);
}

TEST(TestPlayDialogRun, ARunOfOneBarPlaysOnlyThatBarAndReturns) {
  Rig r("one_bar", "\"2\" DOWN \"2\" RETURN wait:3000 ESC");
  r.set_bar(1, bar_of("T120", 2.0f), bar_of("T120", 2.0f));
  r.set_bar(2, bar_of("T 90", 2.0f, "O4A "), bar_of("T 90", 2.0f));
  r.set_bar(3, bar_of("T200", 2.0f), bar_of("T200", 2.0f));
  test_play_dialog(*r.ws);
  EXPECT_EQ(r.ed.cancel, 1);
  const auto plays = plays_of(parse_log(r.finish_sound_log()));
  ASSERT_EQ(plays.size(), 3u + 32);
  EXPECT_EQ(plays[1].what, "T 90");
  EXPECT_EQ(plays[3].what, "O2A ");
  EXPECT_EQ(count(plays, "T120") + count(plays, "T200"), 0);
}

// ---- lyrics during a run ----

struct LyricRun : Rig {
  std::vector<std::string> frame_at_play;
  std::vector<int> colour_at_play;
  explicit LyricRun(const std::string& name) : Rig(name, "") {
    for (int b = 1; b <= 3; ++b) set_bar(b, bar_of("T120", 2.0f), bar_of("T120", 2.0f));
  }
  void add(int index, int bar, const std::string& text, int position) {
    tables.lyrics[index] = "\"" + text + anchor_text(bar, position);
    if (tables.lyric_index[bar] == 0) tables.lyric_index[bar] = static_cast<int16_t>(index);
  }
  void run(const TestPlayRange& range) {
    testing::WatchedSound watch(*platform, [&](std::string_view) {
      std::string f = text(kLyricRow, kLyricColumn, kLyricWidth);
      frame_at_play.push_back(f.substr(0, f.find_last_not_of(' ') + 1));
      colour_at_play.push_back(platform->screen.cell(kLyricRow, kLyricColumn).colour);
    });
    test_play_run(*ws, range);
  }
  int first_play_showing(const std::string& text, size_t from = 0) const {
    for (size_t i = from; i < frame_at_play.size(); ++i) {
      if (frame_at_play[i] == text) return static_cast<int>(i);
    }
    return -1;
  }
};

// Play index of the first string of step `k` of a 2/4 bar: L64 first, then
// two strings a step, 17 steps a bar.
int play_index(int bar_in_run, int step) { return 1 + 2 * (17 * (bar_in_run - 1) + step); }

TEST(TestPlayLyrics, LinesShowAtTheirAnchors) {
  LyricRun r("lyrics_anchors");
  r.add(1, 1, "ONE", 0);
  r.add(2, 1, "TWO", 4);     // two positions a step: step 2
  r.add(3, 2, "$21THREE", 7);  // between the tracks of step 3
  r.add(4, 3, "$00", 0);
  r.run({1, 3, 0, true});
  EXPECT_EQ(r.first_play_showing("ONE"), 1);  // the start call, right after L64
  EXPECT_EQ(r.first_play_showing("TWO"), play_index(1, 2));
  EXPECT_EQ(r.first_play_showing("THREE"), play_index(2, 3));
  EXPECT_EQ(r.colour_at_play[play_index(2, 3)], 4 + 16);
  EXPECT_EQ(r.first_play_showing("", 1), play_index(3, 0));
  EXPECT_EQ(r.colour_at_play[play_index(3, 0)], 0);
}

TEST(TestPlayLyrics, ARunStartedLaterShowsTheNextLineAtOnce) {
  LyricRun r("lyrics_later");
  r.add(1, 1, "ONE", 0);
  r.add(2, 3, "THREE", 10);
  r.add(3, 3, "AFTER", 12);
  r.run({2, 3, 0, true});
  EXPECT_EQ(r.first_play_showing("THREE"), 1);
  EXPECT_EQ(r.first_play_showing("ONE"), -1);
  EXPECT_EQ(r.first_play_showing("AFTER"), play_index(2, 6));
}

TEST(TestPlayLyrics, LyricsOffLeavesTheFrameBlank) {
  LyricRun r("lyrics_off");
  r.add(1, 1, "ONE", 0);
  r.platform->screen.print_at(kLyricRow, kLyricColumn, "OLD TEXT");
  r.run({1, 1, 0, false});
  for (const auto& f : r.frame_at_play) EXPECT_EQ(f, "");
}

}  // namespace
}  // namespace zef
