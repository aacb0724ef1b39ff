// The status fields of rows 1 and 24, the octave-shift indicator and the
// message area.
#include <gtest/gtest.h>

#include "display/GAMEN.h"
#include "fixture.h"

namespace {

using display_test::Desk;
using display_test::bar_with;
using display_test::count_colour;
using display_test::screen_text;

// Runs zef::show_status and zef::show_heading on a Desk and reads the outcome back from the text
// cells and pixels of its screen. The status tests set fields of the score or editor state, call
// show_status and compare fixed columns, padding included. Two of them call it repeatedly on one
// Desk, so leftovers of an earlier, longer or larger display make them fail. The heading test
// fills the rows with a marker first, to see exactly which cells are cleared.
TEST(Status, TempoComesFromTheBarOnScreen) {
  const std::pair<int, const char*> cases[] = {{96, "96 "}, {120, "120"}, {240, "240"}, {35, "35 "}};
  for (auto [tempo, shown] : cases) {
    SCOPED_TRACE(tempo);
    Desk d;
    zef::initialise_bar(d.score, 1, 4.0f, tempo);
    // A stale value that must not reach the screen: show_status takes the tempo from bar 1 and
    // stores it back in current_tempo.
    d.ed.current_tempo = 77;
    zef::show_status(*d.ws);
    EXPECT_EQ(d.ed.current_tempo, tempo);
    EXPECT_EQ(screen_text(d.screen(), 1, 47, 3), shown);
    EXPECT_EQ(d.screen().cell(1, 47).colour, 6);
  }
}

TEST(Status, PitchUnderTheCursor) {
  struct Case {
    int position, key, mode, shift;
    const char* shown;
  };
  // Position 0 is C of octave 4 and an octave is seven positions. So 13 = 7 + 6 is 5B, which shift
  // 1 shows as 6B, and -15 = -21 + 6 is 1B, which shift -1 shows as 0B. In the second case mode 2
  // cancels the F sharp of key 1.
  const Case cases[] = {
      {3, 1, 0, 0, "4F+"}, {3, 1, 2, 0, "4F "}, {13, 0, 0, 1, "6B "},
      {0, 0, -1, 0, "4C-"}, {-15, 0, 1, -1, "0B+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Desk d;
    d.score.key_signature[1] = static_cast<int16_t>(c.key);
    d.ed.cursor_position = static_cast<int16_t>(c.position);
    d.ed.accidental_mode = static_cast<int16_t>(c.mode);
    d.ed.octave_shift = static_cast<int16_t>(c.shift);
    zef::show_status(*d.ws);
    EXPECT_EQ(screen_text(d.screen(), 1, 53, 3), c.shown);
  }
}

TEST(Status, NumbersAndSwitches) {
  Desk d;
  zef::initialise_bar(d.score, 12, 4.0f, 120);
  d.ed.current_bar = 7;
  d.ed.last_bar = 12;
  d.ed.current_track = 2;
  d.ed.cursor_slot = 5;
  d.ed.other_track_display = 0;
  d.ed.bookmarks[6] = " 123";
  zef::show_status(*d.ws);
  const pf::Screen& s = d.screen();
  EXPECT_EQ(screen_text(s, 1, 60, 1), "2");
  EXPECT_EQ(screen_text(s, 1, 65, 2), " 5");
  EXPECT_EQ(screen_text(s, 1, 71, 3), "  7");
  EXPECT_EQ(screen_text(s, 1, 75, 3), " 12");
  EXPECT_EQ(screen_text(s, 24, 51, 3), "OFF");
  EXPECT_EQ(s.cell(24, 51).colour, 6);
  // The leading blank of the bookmark is dropped and two blanks follow the digits, so 123 fills
  // columns 42 to 46.
  EXPECT_EQ(screen_text(s, 24, 42, 5), "123  ");
  EXPECT_EQ(s.cell(24, 42).colour, 7);

  d.ed.other_track_display = 1;
  d.ed.cursor_slot = 32;
  d.ed.bookmarks[6] = " 9";  // the two blanks wipe what a longer return bar left
  zef::show_status(*d.ws);
  EXPECT_EQ(screen_text(s, 24, 51, 3), "ON ");
  EXPECT_EQ(screen_text(s, 1, 65, 2), "32");
  EXPECT_EQ(screen_text(s, 24, 42, 4), "9   ");
}

TEST(Status, AccidentalModeMarks) {
  const std::pair<int, std::string> cases[] = {
      {0, std::string(1, static_cast<char>(236))}, {1, "#"}, {-1, "b"}, {2, "="}};
  for (const auto& [mode, mark] : cases) {
    SCOPED_TRACE(mode);
    Desk d;
    d.ed.accidental_mode = static_cast<int16_t>(mode);
    zef::show_status(*d.ws);
    // Byte 236 is also a Shift-JIS lead byte, so it must be stored as a single-byte cell, part 0,
    // and not pair up with the next column. The cast is needed where char is signed and 236 would
    // compare as -20.
    EXPECT_EQ(d.screen().cell(24, 58).byte1, static_cast<uint8_t>(mark[0]));
    EXPECT_EQ(d.screen().cell(24, 58).part, 0);
    EXPECT_EQ(screen_text(d.screen(), 24, 59, 1), " ");  // nothing spills over
  }
}

// Pixels of the indicator's box (516, 372)-(525, 381) in colour c.
int indicator_pixels(const pf::Screen& s, int c) { return count_colour(s, 516, 372, 525, 381, c); }

TEST(Status, OctaveShiftIndicatorSteps) {
  Desk d;
  pf::Screen& s = d.screen();
  // A triangle of rows 376..379 holds 1 + 3 + 5 + 7 = 16 pixels.
  struct Step {
    int shift;
    int triangle_pixels;
  };
  // The order matters, since one Desk is reused: going from 2 back to 1 must erase the upper
  // triangle, and 1 to 0 the last one.
  const Step steps[] = {{0, 0}, {1, 16}, {2, 32}, {1, 16}, {0, 0}, {-1, 16}, {0, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.shift);
    d.ed.octave_shift = static_cast<int16_t>(step.shift);
    zef::show_status(*d.ws);
    EXPECT_EQ(indicator_pixels(s, 6), step.triangle_pixels);
    // The box is 10 by 10 pixels, so with shift 2 the background keeps 100 - 32 = 68 and no third
    // colour can appear.
    EXPECT_EQ(indicator_pixels(s, 9), 100 - step.triangle_pixels);
    switch (step.shift) {
      case 1:
        EXPECT_EQ(s.point(520, 376), 6);
        EXPECT_EQ(s.point(517, 379), 6);
        EXPECT_EQ(s.point(523, 379), 6);
        EXPECT_EQ(s.point(520, 375), 9);
        break;
      case 2:  // a second triangle stacked on the first
        EXPECT_EQ(s.point(520, 372), 6);
        EXPECT_EQ(s.point(517, 375), 6);
        EXPECT_EQ(s.point(523, 375), 6);
        EXPECT_EQ(s.point(523, 379), 6);
        break;
      // The downward triangle starts one row higher, narrowing from 7 pixels in row 375 to its tip
      // in row 378.
      case -1:
        EXPECT_EQ(s.point(520, 378), 6);
        EXPECT_EQ(s.point(517, 375), 6);
        EXPECT_EQ(s.point(523, 375), 6);
        EXPECT_EQ(s.point(520, 379), 9);
        break;
      default:
        break;
    }
  }
}

TEST(MessageArea, ClearAndHeading) {
  Desk d;
  pf::Screen& s = d.screen();
  // Differs from both colours checked below, 3 for the heading and 7 for cleared cells, so neither
  // can be left over from the filling.
  s.colour(2);
  for (int row = 19; row <= 23; ++row) s.print_at(row, 1, std::string(80, 'x'));
  zef::show_heading(s, pf::sj("● 拍子の設定"));
  EXPECT_EQ(screen_text(s, 20, 5, 14), pf::sj("● 拍子の設定") + " ");
  EXPECT_EQ(s.cell(20, 5).colour, 3);
  for (int row = 20; row <= 22; ++row) {
    EXPECT_EQ(screen_text(s, row, 4, 1), "x") << row;
    EXPECT_EQ(screen_text(s, row, 77, 1), "x") << row;
  }
  EXPECT_EQ(screen_text(s, 21, 5, 72), std::string(72, ' '));
  EXPECT_EQ(screen_text(s, 22, 5, 72), std::string(72, ' '));
  EXPECT_EQ(s.cell(21, 5).colour, 7);
  EXPECT_EQ(screen_text(s, 19, 5, 72), std::string(72, 'x'));
  EXPECT_EQ(screen_text(s, 23, 5, 72), std::string(72, 'x'));
  // The heading ends its line.
  EXPECT_EQ(s.cursor_row(), 21);
  EXPECT_EQ(s.cursor_col(), 1);
}

}  // namespace
