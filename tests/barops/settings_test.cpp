// The key, time, tempo and colour dialogs.
#include <gtest/gtest.h>

#include <fstream>

#include "barops/bench_fixture.h"
#include "dialogs/settings.h"
#include "platform/files.h"

namespace {

std::unique_ptr<EditorBench> score_of(int bars, int current, const std::string& script) {
  auto b = std::make_unique<EditorBench>(script, bars);
  for (int i = 1; i <= bars; ++i) b->mark_bar(i);
  b->ed.current_bar = static_cast<int16_t>(current);
  b->ed.beats = zef::beats_of(zef::bar_string(b->score, current, 1));
  return b;
}

}  // namespace

TEST(KeyDialog, SignLimits) {
  struct Case {
    const char* keys;
    int expected;
  } cases[] = {
      {R"("######" RETURN "y")", 5},    // a sixth sharp is ignored
      {R"("bbbbbbb" RETURN "y")", -6},  // six flats accepted
      {R"("##b" RETURN "y")", 2},       // after sharps a flat is ignored
      {R"("+-" RETURN "y")", 1},        // + and - type the signs too
      {R"(RETURN "y")", 0},             // the empty field removes the key
  };
  for (const auto& c : cases) {
    auto b = score_of(4, 2, c.keys);
    b->score.key_signature[2] = 3;
    zef::key_signature_dialog(*b->ws);
    EXPECT_EQ(b->score.key_signature[2], c.expected) << c.keys;
    EXPECT_EQ(b->score.key_signature[3], 0) << "only the run from the current bar to the to-bar";
  }
}

TEST(KeyDialog, ToBarRangeIsChecked) {
  auto b = score_of(4, 2, R"("#" DOWN "5" RETURN "4" RETURN "y")");
  zef::key_signature_dialog(*b->ws);
  EXPECT_EQ(b->beeps(), 1) << "to-bar 5 is beyond the last bar";
  for (int bar = 2; bar <= 4; ++bar) EXPECT_EQ(b->score.key_signature[bar], 1);
  EXPECT_EQ(b->score.key_signature[1], 0);
}

TEST(TimeDialog, FiveFourToThreeFourAppendsEmptyCells) {
  auto b = score_of(3, 1, R"("3" DOWN "2" RETURN "y")");
  for (int bar = 1; bar <= 2; ++bar) {
    auto [t1, t2] = zef::read_bar(b->score, bar);
    zef::store_bar(b->score, bar, t1.substr(0, 84), t2.substr(0, 84));
  }
  b->ed.beats = 2.5f;
  zef::time_signature_dialog(*b->ws);
  for (int bar = 1; bar <= 2; ++bar) {
    EXPECT_EQ(zef::bar_string(b->score, bar, 1).size(), 100u);
    EXPECT_EQ(zef::bar_string(b->score, bar, 2).size(), 100u);
    EXPECT_EQ(b->cell(bar, 1, 1), EditorBench::note_for(bar));
    EXPECT_EQ(b->cell(bar, 1, 24), zef::kEmptyCell);
  }
  EXPECT_EQ(b->ed.beats, 3.0f);
  EXPECT_EQ(b->ed.cancel, 0);
}

TEST(TimeDialog, FourFourToTwoFourDropsTheSecondHalf) {
  auto b = score_of(3, 2, R"("2" RETURN "y")");
  auto [t1, t2] = zef::read_bar(b->score, 2);
  t1.replace(4 * 20, 4, "O4E ");
  zef::store_bar(b->score, 2, t1, t2);
  zef::time_signature_dialog(*b->ws);
  EXPECT_EQ(zef::bar_string(b->score, 2, 1), t1.substr(0, 68));
  EXPECT_EQ(zef::bar_string(b->score, 3, 1).size(), 132u);
}

TEST(TimeDialog, EscapeCancelsAndOtherDigitsAreIgnored) {
  auto b = score_of(3, 2, R"("7" ESC)");
  zef::time_signature_dialog(*b->ws);
  EXPECT_EQ(b->ed.cancel, 1);
  EXPECT_EQ(zef::bar_string(b->score, 2, 1).size(), 132u);
}

TEST(TempoDialog, ThreeHundredRefusedAndTheNextDigitStartsAgain) {
  auto b = score_of(3, 1, R"("300" RETURN "96" RETURN "y")");
  zef::tempo_dialog(*b->ws);
  EXPECT_EQ(b->beeps(), 1);
  EXPECT_EQ(b->cell(1, 1, 0), "T 96");
  EXPECT_EQ(b->cell(1, 2, 0), "T 96");
  EXPECT_EQ(b->cell(2, 1, 0), zef::tempo_cell(42));
  EXPECT_EQ(b->ed.current_tempo, 96);
}

TEST(TempoDialog, FourthDigitBeepsAndStartsTheFieldAnew) {
  // The field starts with the current tempo and the first digit replaces it.
  auto b = score_of(3, 1, R"("1234" RETURN ESC)");
  zef::tempo_dialog(*b->ws);
  EXPECT_EQ(b->beeps(), 2) << "the fourth digit, then 4 is below 35";
  EXPECT_EQ(b->cell(1, 1, 0), zef::tempo_cell(41)) << "nothing applied yet";
}

class ColourDialog : public ::testing::Test {
 protected:
  void run(const std::string& keys) {
    bench = std::make_unique<EditorBench>(keys);
    const std::string sys = (bench->dir / "sys").string() + "/";
    std::filesystem::create_directories(sys);
    std::ofstream(bench->dir / "ZEF_JQ.CFG") << "SYSTPATH = " << sys << "\r\n";
    std::ofstream(sys + "ZEF_JQC.CFG") << "BAKCOLOR = &H15\r\nTR1COLOR = &HDF\r\nTR2COLOR = &HF0\r\n";
    bench->cfg.command_line = (bench->dir / "ZEF_JQ.CFG").string();
    colour_file = sys + "ZEF_JQC.CFG";
    zef::colour_dialog(*bench->ws);
  }
  std::unique_ptr<EditorBench> bench;
  std::string colour_file;
};

TEST_F(ColourDialog, RollUpChangesThePaletteAtOnceAndYesWritesThreeLines) {
  run(R"(DOWN ROLLUP RETURN "y")");
  EXPECT_EQ(bench->platform->screen.palette(3), 0x1DF);
  EXPECT_EQ(*pf::read_file(colour_file), "BAKCOLOR = &H015\r\nTR1COLOR = &H1DF\r\nTR2COLOR = &H0F0\r\n");
}

TEST_F(ColourDialog, DigitsWrapBothWays) {
  run(R"(ROLLDOWN RIGHT RIGHT UP ROLLUP ESC)");
  EXPECT_EQ(bench->platform->screen.palette(11), 0xF15) << "0 rolled down is F";
  EXPECT_EQ(bench->platform->screen.palette(2), 0x0F1) << "the blue digit of track 2";
}

TEST_F(ColourDialog, EscapeKeepsTheColoursForTheRunOnly) {
  run(R"(ROLLUP ESC)");
  EXPECT_EQ(bench->platform->screen.palette(11), 0x115);
  EXPECT_EQ(*pf::read_file(colour_file), "BAKCOLOR = &H15\r\nTR1COLOR = &HDF\r\nTR2COLOR = &HF0\r\n");
}

TEST(KeyDialog, AppliedKeyRedrawsTheStaffSoTheSquareUnderTheCursorIsStale) {
  // A note under the cursor may be drawn with another sign in the new key;
  // putting the old square back would show the old glyph there.
  auto b = score_of(3, 1, R"("#" RETURN "y")");
  b->ed.cursor_saved = 1;
  zef::key_signature_dialog(*b->ws);
  EXPECT_EQ(b->score.key_signature[1], 1);
  EXPECT_EQ(b->ed.cursor_saved, 0);
}

TEST_F(ColourDialog, RollUpOnFWrapsToZero) {
  run(R"(UP RIGHT ROLLUP ESC)");  // track 2, the red digit F of &H0F0
  EXPECT_EQ(bench->platform->screen.palette(2), 0x000);
}
