// The lyric display step (colours, anchors, the display pointer) and the
// lyric stamp step (anchors, centring, blank entries, the table's limit).
#include <gtest/gtest.h>

#include <fstream>

#include "playback/lyricsteps.h"
#include "rig.h"

namespace zef {
namespace {

using testing::Rig;

// ---- how entries look ----

struct LookCase {
  const char* entry;
  const char* text;
  int colour, background;
};

class EntryLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(EntryLook, ControlDigitsGiveColourAndAttribute) {
  const LookCase& c = GetParam();
  const LyricLook look = look_of(c.entry);
  EXPECT_EQ(look.text, c.text) << c.entry;
  EXPECT_EQ(look.colour, c.colour) << c.entry;
  EXPECT_EQ(look.background, c.background) << c.entry;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryLook,
    ::testing::Values(
        LookCase{"\"HELLO1  4 ", "HELLO", 7, 0},
        // Colour digit: blue 1, green 2, red 4; the text colours number
        // blue 1, red 2, green 4.
        LookCase{"\"$00ABC1  0 ", "ABC", 0, 0}, LookCase{"\"$10ABC1  0 ", "ABC", 1, 0},
        LookCase{"\"$20ABC1  0 ", "ABC", 4, 0}, LookCase{"\"$30ABC1  0 ", "ABC", 5, 0},
        LookCase{"\"$40ABC1  0 ", "ABC", 2, 0}, LookCase{"\"$50ABC1  0 ", "ABC", 3, 0},
        LookCase{"\"$60ABC1  0 ", "ABC", 6, 0}, LookCase{"\"$70ABC1  0 ", "ABC", 7, 0},
        // Attribute digit: bit 0 adds 16, bit 1 reverses and wins.
        LookCase{"\"$21ABC1  0 ", "ABC", 20, 0}, LookCase{"\"$22ABC1  0 ", "ABC", 0, 4},
        LookCase{"\"$23ABC1  0 ", "ABC", 20, 0}, LookCase{"\"$24ABC1  0 ", "ABC", 4, 0},
        LookCase{"\"$46ABC1  0 ", "ABC", 0, 2}, LookCase{"\"$77ABC1  0 ", "ABC", 23, 0},
        // Digits outside 0-7 keep the defaults, each on its own.
        LookCase{"\"$9xABC1  0 ", "ABC", 7, 0}, LookCase{"\"$8 ABC1  0 ", "ABC", 7, 0},
        LookCase{"\"$2xABC1  0 ", "ABC", 4, 0},
        // The blank entry clears the frame in black on black.
        LookCase{"\"$001  0 ", "", 0, 0}));

TEST(LyricAnchors, AreReadFromTheLastFiveCharacters) {
  EXPECT_EQ(anchor_of("\"ABCD3  12"), (LyricAnchor{3, 12}));
  EXPECT_EQ(anchor_of("\"$21X3000 "), (LyricAnchor{300, 0}));
  EXPECT_EQ(anchor_of(""), (LyricAnchor{0, 0}));
  EXPECT_EQ(anchor_text(3, 12), "3  12");
  EXPECT_EQ(anchor_text(300, 0), "3000 ");
  EXPECT_EQ(anchor_text(12, 5), "12 5 ");
}

// ---- centring ----

TEST(Centring, HalfTheRoomGoesInFrontHalvesToEven) {
  struct Case {
    std::string line, expected;
  };
  const Case cases[] = {
      {"ABCD", std::string(16, ' ') + "ABCD"},     // 31 / 2 = 15.5 -> 16
      {"ABCDE", std::string(15, ' ') + "ABCDE"},   // 30 / 2 = 15
      {"ABCDEF", std::string(14, ' ') + "ABCDEF"}, // 29 / 2 = 14.5 -> 14
      {"   AB  ", std::string(16, ' ') + "AB"},     // trimmed first: 33 / 2 = 16.5 -> 16
      {"$21ABC", "$21" + std::string(16, ' ') + "ABC"},
      {"$21  ABC  ", "$21" + std::string(16, ' ') + "ABC"},
      {"", std::string(18, ' ')},                   // 35 / 2 = 17.5 -> 18
      {std::string(35, 'x'), std::string(35, 'x')},
      {std::string(40, 'x'), std::string(40, 'x')},  // too wide: no blanks in front
  };
  for (const auto& c : cases) EXPECT_EQ(centred(c.line), c.expected) << "[" << c.line << "]";
}

// ---- the display step ----

struct DisplayRig : Rig {
  DisplayRig() : Rig("lyric_display", "") {}
  void add(int index, int bar, const std::string& text, int position) {
    tables.lyrics[index] = "\"" + text + anchor_text(bar, position);
    if (tables.lyric_index[bar] == 0) tables.lyric_index[bar] = static_cast<int16_t>(index);
  }
  std::string frame() { return this->text(kLyricRow, kLyricColumn, kLyricWidth); }
  const pf::TextCell& frame_cell(int offset = 0) {
    return platform->screen.cell(kLyricRow, kLyricColumn + offset);
  }
};

std::string padded(const std::string& s) { return s + std::string(kLyricWidth - s.size(), ' '); }

TEST(LyricDisplay, EntriesAppearAtTheirAnchorsInOrder) {
  DisplayRig r;
  r.add(1, 1, "ONE", 4);
  r.add(2, 1, "TWO", 9);  // same bar: found through the display pointer
  r.add(3, 2, "$21GREEN", 0);
  LyricDisplay st;
  auto& s = r.platform->screen;
  lyric_display_step(s, r.tables, st, 1, 0, 1, DisplayCall::Start);
  EXPECT_EQ(r.frame(), padded("ONE"));  // the first entry shows at once
  lyric_display_step(s, r.tables, st, 1, 4, 1, DisplayCall::Step);
  EXPECT_EQ(r.frame(), padded("ONE"));
  lyric_display_step(s, r.tables, st, 1, 8, 1, DisplayCall::Step);
  EXPECT_EQ(r.frame(), padded("ONE"));
  lyric_display_step(s, r.tables, st, 1, 9, 1, DisplayCall::Step);
  EXPECT_EQ(r.frame(), padded("TWO"));
  EXPECT_EQ(r.frame_cell().colour, 7);
  lyric_display_step(s, r.tables, st, 2, 0, 1, DisplayCall::Step);
  EXPECT_EQ(r.frame(), padded("GREEN"));
  EXPECT_EQ(r.frame_cell().colour, 4 + 16);
  EXPECT_EQ(r.frame_cell().background, 0);
  EXPECT_EQ(st.pointer, 4);
  EXPECT_EQ(st.next, (LyricAnchor{0, 0}));  // nothing further ever comes due
}

TEST(LyricDisplay, ARunStartedLaterShowsTheNextEntryAtOnce) {
  DisplayRig r;
  r.add(1, 1, "ONE", 0);
  r.add(2, 7, "SEVEN", 20);
  r.add(3, 7, "MORE", 22);
  LyricDisplay st;
  auto& s = r.platform->screen;
  lyric_display_step(s, r.tables, st, 5, 0, 5, DisplayCall::Start);
  EXPECT_EQ(r.frame(), padded("SEVEN"));
  lyric_display_step(s, r.tables, st, 7, 21, 5, DisplayCall::Step);
  EXPECT_EQ(r.frame(), padded("SEVEN"));
  lyric_display_step(s, r.tables, st, 7, 22, 5, DisplayCall::Step);
  EXPECT_EQ(r.frame(), padded("MORE"));
}

TEST(LyricDisplay, BlankEntryClearsTheFrameAndReversedEntriesSwapColours) {
  DisplayRig r;
  r.add(1, 1, "WORDS", 0);
  r.add(2, 1, "$00", 2);
  r.add(3, 1, "$62SUN", 4);
  LyricDisplay st;
  auto& s = r.platform->screen;
  lyric_display_step(s, r.tables, st, 1, 0, 1, DisplayCall::Start);
  lyric_display_step(s, r.tables, st, 1, 2, 1, DisplayCall::Step);
  EXPECT_EQ(r.frame(), padded(""));
  for (int i = 0; i < kLyricWidth; ++i) {
    EXPECT_EQ(r.frame_cell(i).colour, 0);
    EXPECT_EQ(r.frame_cell(i).background, 0);
  }
  lyric_display_step(s, r.tables, st, 1, 4, 1, DisplayCall::Step);
  EXPECT_EQ(r.frame(), padded("SUN"));
  EXPECT_EQ(r.frame_cell().colour, 0);
  EXPECT_EQ(r.frame_cell().background, 6);
}

TEST(LyricDisplay, LongTextsAreCutToTheFrameWithoutSplittingACharacter) {
  DisplayRig r;
  // 36 single bytes, then a double-byte character that would end at column 38.
  r.add(1, 1, std::string(36, 'a') + pf::sj("歌"), 0);
  LyricDisplay st;
  lyric_display_step(r.platform->screen, r.tables, st, 1, 0, 1, DisplayCall::Start);
  EXPECT_EQ(r.frame(), std::string(36, 'a') + " ");
}

TEST(LyricDisplay, BarsWhoseEntriesWereNotHeldShowNothing) {
  DisplayRig r;
  r.add(1, 1, "ONE", 0);
  r.tables.lyric_index[1] = kLyricEntries;
  LyricDisplay st;
  lyric_display_step(r.platform->screen, r.tables, st, 1, 0, 1, DisplayCall::Start);
  EXPECT_EQ(r.frame(), padded(""));
}

TEST(LyricDisplay, NoEntriesFromTheFirstBarOnShowsNothing) {
  DisplayRig r;
  r.add(1, 1, "ONE", 0);
  LyricDisplay st;
  lyric_display_step(r.platform->screen, r.tables, st, 2, 0, 2, DisplayCall::Start);
  lyric_display_step(r.platform->screen, r.tables, st, 2, 1, 2, DisplayCall::Step);
  EXPECT_EQ(st.pointer, 0);
  EXPECT_EQ(r.frame(), padded(""));
}

// ---- the stamp step ----

struct StampRig : Rig {
  StampState stamp;
  explicit StampRig(const std::vector<std::string>& lines) : Rig("lyric_stamp", "") {
    std::ofstream f(dir / "SONG.WRD", std::ios::binary);
    for (const auto& l : lines) f << l << "\r\n";
    f.close();
    stamp.file_open = stamp.file.open((dir / "SONG.WRD").string());
    stamp.pending = next_lyric_line(stamp);
  }
  bool stamp_line(int bar, int pos, const std::string& centring = kOff) {
    return lyric_stamp_step(*platform, tables, stamp, bar, pos, StampCall::Line, centring);
  }
  bool stamp_blank(int bar, int pos) {
    return lyric_stamp_step(*platform, tables, stamp, bar, pos, StampCall::Blank, kOff);
  }
};

TEST(LyricStamp, ReturnFilesThePendingLineWithItsAnchor) {
  StampRig r({"ABCD", "EFGH"});
  ASSERT_TRUE(r.stamp_line(3, 12));
  EXPECT_EQ(r.tables.lyrics[1], "\"ABCD3  12");
  EXPECT_EQ(r.tables.lyrics[1].size(), 10u);
  EXPECT_EQ(r.tables.lyric_index[3], 1);
  EXPECT_EQ(r.stamp.pending, "EFGH");
  EXPECT_EQ(r.stamp.index, 2);
  // What the user sees: the stamped line and the one waiting.
  EXPECT_EQ(r.text(17, 5, 11), "(  1)  ABCD");
  EXPECT_EQ(r.text(18, 5, 11), "(  2)  EFGH");
  EXPECT_EQ(r.platform->screen.cell(18, 12).colour, 1);
}

TEST(LyricStamp, CentringKeepsTheControlInFront) {
  StampRig r({"ABCD", "ABCDE", "$21ABC"});
  r.stamp_line(1, 0, kOn);
  r.stamp_line(1, 2, kOn);
  r.stamp_line(1, 4, kOn);
  EXPECT_EQ(r.tables.lyrics[1], "\"" + std::string(16, ' ') + "ABCD" + "1  0 ");
  EXPECT_EQ(r.tables.lyrics[2], "\"" + std::string(15, ' ') + "ABCDE" + "1  2 ");
  EXPECT_EQ(r.tables.lyrics[3], "\"$21" + std::string(16, ' ') + "ABC" + "1  4 ");
  // Shown in test play in green, emphasised.
  EXPECT_EQ(look_of(r.tables.lyrics[3]).colour, 4 + 16);
}

TEST(LyricStamp, BlankStampsAClearingEntryAndKeepsTheLineWaiting) {
  StampRig r({"ONE", "TWO"});
  r.stamp_line(2, 0);
  r.stamp_blank(2, 6);
  r.stamp_line(4, 1);
  EXPECT_EQ(r.tables.lyrics[1], "\"ONE2  0 ");
  EXPECT_EQ(r.tables.lyrics[2], "\"$002  6 ");
  EXPECT_EQ(r.tables.lyrics[3], "\"TWO4  1 ");
  EXPECT_EQ(r.tables.lyric_index[2], 1);  // the first entry of the bar
  EXPECT_EQ(r.tables.lyric_index[4], 3);
  EXPECT_EQ(r.text(17, 5, 6), "(  3) ");
}

TEST(LyricStamp, PastTheEndOfTheFileLinesAreEmpty) {
  StampRig r({"ONLY"});
  r.stamp_line(1, 0);
  r.stamp_line(1, 2);
  EXPECT_EQ(r.tables.lyrics[2], "\"1  2 ");
  EXPECT_EQ(r.stamp.pending, "");
}

TEST(LyricStamp, TheTableKeepsItsTwoHundredEntriesWhenFull) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 203; ++i) lines.push_back("L" + std::to_string(i));
  StampRig r(lines);
  for (int i = 1; i <= 200; ++i) ASSERT_TRUE(r.stamp_line(1 + i / 40, i % 40)) << i;
  const auto before = r.tables;
  EXPECT_FALSE(r.stamp_line(7, 0));
  EXPECT_FALSE(r.stamp_blank(7, 2));
  EXPECT_EQ(r.tables.lyrics, before.lyrics);
  EXPECT_EQ(r.tables.lyric_index, before.lyric_index);
  EXPECT_EQ(r.tables.lyrics[200], "\"L2006  0 ");
  EXPECT_EQ(r.stamp.pending, "L201");
  const auto log = testing::parse_log(r.finish_sound_log());
  int beeps = 0;
  for (const auto& l : log) beeps += l.what == "BEEP";
  EXPECT_EQ(beeps, 2);
}

}  // namespace
}  // namespace zef
