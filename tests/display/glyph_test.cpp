// Note glyphs and octave marks, stored notes seen against the key
// signature, erasing a note, and the edit cursor.
#include <gtest/gtest.h>

#include "display/GAMEN.h"
#include "fixture.h"

namespace {

using display_test::Desk;
using display_test::bar_with;
using display_test::changed_pixels;
using display_test::count_colour;
using display_test::glyph_at;
using display_test::page_copy;

constexpr int kNoSign = 99;  // a sign kind that draws nothing, leaving the marks alone

// Pixels of colour c in the mark rows above and below the staff of a column.
int up_mark_pixels(const pf::Screen& s, int x, int c) { return count_colour(s, x - 3, 28, x + 3, 39, c); }
int down_mark_pixels(const pf::Screen& s, int x, int c) { return count_colour(s, x - 3, 360, x + 3, 367, c); }

TEST(OctaveMarks, StoredNotesFoldAndCarryMarks) {
  struct Case {
    const char* cell;
    int drawn_at;
    int up_marks;
  };
  // A mark is a filled triangle of 9 pixels.
  const Case cases[] = {
      {"O6A ", 19, 0},  // 19: inside the staff
      {"O6B ", 13, 1},  // 20
      {"O7A ", 19, 1},  // 26
      {"O7B ", 13, 2},  // 27
      {"O1D ", -13, 0}, // -20
      {"O0E ", -19, 0}, // -26
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    pf::Screen s;
    std::string bar = bar_with(4.0f, {{5, c.cell}});
    zef::draw_stored_note(s, 5, bar, 3, 4.0f, 0, 0);
    const int x = zef::slot_x(5);
    EXPECT_EQ(glyph_at(s, x, zef::position_y(c.drawn_at), 3), "head");
    EXPECT_EQ(up_mark_pixels(s, x, 3), 9 * c.up_marks);
    bool down = c.drawn_at < 0;
    EXPECT_EQ(down_mark_pixels(s, x, 3), down ? 9 : 0);
    if (c.up_marks >= 1) {
      EXPECT_EQ(s.point(x, 35), 3);
      EXPECT_EQ(s.point(x - 2, 37), 3);
      EXPECT_EQ(s.point(x + 2, 37), 3);
      EXPECT_EQ(s.point(x, 36), 3);  // filled
    }
    if (c.up_marks == 2) { EXPECT_EQ(s.point(x, 31), 3); }
    if (down) {
      EXPECT_EQ(s.point(x, 364), 3);
      EXPECT_EQ(s.point(x - 2, 362), 3);
      EXPECT_EQ(s.point(x + 2, 362), 3);
      EXPECT_EQ(s.point(x, 363), 3);
    }
    // The head is the only other thing drawn.
    EXPECT_EQ(count_colour(s, 0, 0, 639, 399, 3),
              count_colour(s, x - 7, zef::position_y(c.drawn_at) - 7, x + 7,
                           zef::position_y(c.drawn_at) + 7, 3) +
                  9 * (c.up_marks + (down ? 1 : 0)));
  }
}

TEST(OctaveMarks, LowestNoteSitsOnTheLowestGuideLineWithADownMark) {
  pf::Screen s;
  zef::draw_stored_note(s, 5, bar_with(4.0f, {{5, "O0D "}}), 3, 4.0f, 0, 0);  // -27
  EXPECT_EQ(glyph_at(s, zef::slot_x(5), zef::position_y(-20), 3), "head");
  EXPECT_EQ(up_mark_pixels(s, zef::slot_x(5), 3), 0);
  // The mark itself lies inside that head; drawn alone it shows.
  pf::Screen marks_only;
  zef::draw_note_glyph(marks_only, 0, -20, 5, 3, kNoSign, 4.0f, 0);
  EXPECT_EQ(down_mark_pixels(marks_only, zef::slot_x(5), 3), 9);
}

TEST(OctaveMarks, CursorColoursNeverGetMarks) {
  for (int colour : {4, 5, 13, 3}) {
    SCOPED_TRACE(colour);
    pf::Screen s;
    zef::draw_note_glyph(s, 2, 13, 5, colour, 0, 4.0f, 0);
    zef::draw_note_glyph(s, -1, -19, 7, colour, 0, 4.0f, 0);
    bool marked = colour == 3;
    EXPECT_EQ(up_mark_pixels(s, zef::slot_x(5), colour), marked ? 18 : 0);
    EXPECT_EQ(down_mark_pixels(s, zef::slot_x(7), colour), marked ? 9 : 0);
    EXPECT_EQ(glyph_at(s, zef::slot_x(5), zef::position_y(13), colour), "head");
  }
}

TEST(Glyphs, SignKindsDrawTheirShapes) {
  const std::pair<int, const char*> cases[] = {
      {0, "head"}, {1, "sharp"}, {-1, "flat"}, {2, "natural"}, {3, ""}, {-2, ""}};
  for (auto [kind, name] : cases) {
    SCOPED_TRACE(kind);
    pf::Screen s;
    zef::draw_note_glyph(s, 0, 3, 10, 3, kind, 4.0f, 0);
    const int x = zef::slot_x(10), y = zef::position_y(3);
    EXPECT_EQ(glyph_at(s, x, y, 3), name);
    // Everything stays inside the note's 15 x 15 square.
    EXPECT_EQ(count_colour(s, 0, 0, 639, 399, 3), count_colour(s, x - 7, y - 7, x + 7, y + 7, 3));
    if (std::string(name).empty()) { EXPECT_EQ(count_colour(s, 0, 0, 639, 399, 3), 0); }
  }
}

TEST(Glyphs, HeadOnAStaffLineIsFilledAboveAndBelow) {
  for (int colour : {3, 2}) {  // the staff's own colour, and the other track's
    SCOPED_TRACE(colour);
    pf::Screen s;
    zef::draw_staff(s, 4.0f, 3);
    zef::draw_note_glyph(s, 0, 4, 6, colour, 0, 4.0f, 0);
    const int x = zef::slot_x(6), y = zef::position_y(4);
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -6; dx <= 6; ++dx)
        if (dx * dx + dy * dy <= 36) {
          ASSERT_EQ(s.point(x + dx, y + dy), colour) << dx << "," << dy;
        }
    EXPECT_EQ(s.point(x + 10, y), 3);  // the line beside it is untouched
    EXPECT_EQ(s.point(x, y - 9), 11);
  }
}

TEST(StoredNote, SignShownAgainstTheKeySignature) {
  struct Case {
    int key;
    const char* cell;
    int position;
    const char* glyph;
  };
  const Case cases[] = {
      {1, "O4F+", 3, "head"},    {1, "O4F ", 3, "natural"}, {1, "O4F-", 3, "flat"},
      {0, "O4F+", 3, "sharp"},   {0, "O4F-", 3, "flat"},    {0, "O4F ", 3, "head"},
      {1, "O4C+", 0, "sharp"},   {2, "O4C+", 0, "head"},    {5, "O4A ", 5, "natural"},
      {-1, "O4B-", 6, "head"},   {-1, "O4B ", 6, "natural"}, {-1, "O4B+", 6, "sharp"},
      {-5, "O4C-", 0, "flat"},   {-6, "O4C-", 0, "head"},   {-6, "O4C ", 0, "natural"},
      {1, "O7F ", 17, "natural"},  // folded by an octave, still an F
      {5, "O4E ", 2, "head"},    {6, "O4E ", 2, "natural"}, // a sixth sharp goes on E
      {9, "O4F ", 3, "head"},                               // no such key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.cell);
    pf::Screen s;
    zef::draw_stored_note(s, 4, bar_with(4.0f, {{4, c.cell}}), 3, 4.0f, c.key, 0);
    EXPECT_EQ(glyph_at(s, zef::slot_x(4), zef::position_y(c.position), 3), c.glyph);
  }
}

TEST(StoredNote, PreviewSlotsAndCellsWithoutANote) {
  pf::Screen s;
  std::string bar = bar_with(4.0f, {{3, "O4C "}});
  zef::draw_stored_note(s, 3, bar, 3, 2.0f, 0, 1);  // after a 2/4 bar
  EXPECT_EQ(glyph_at(s, 376, 200, 3), "head");
  const int drawn = count_colour(s, 0, 0, 639, 399, 3);
  zef::draw_stored_note(s, 2, bar, 3, 4.0f, 0, 0);    // empty cell
  zef::draw_stored_note(s, 40, bar, 3, 4.0f, 0, 0);   // past the end of the bar
  zef::draw_stored_note(s, 0, bar, 3, 4.0f, 0, 0);    // the tempo cell
  zef::draw_stored_note(s, 1, "", 3, 4.0f, 0, 0);     // a bar never made
  EXPECT_EQ(count_colour(s, 0, 0, 639, 399, 3), drawn);
}

TEST(EraseNote, RestoresTheStaffUnderTheNote) {
  struct Case {
    const char* cell;
    int slot;
  };
  const Case cases[] = {
      {"O4E ", 5},   // position 2: a staff line
      {"O4F+", 5},   // 3: a space
      {"O4C-", 5},   // 0: the dotted middle guide line
      {"O2C ", 12},  // -14: a guide line below the bass staff
      {"O3E ", 1},   // -5: on the bar line of slot 1
      {"O6C ", 20},  // 14
      {"O1B ", 31},  // -15
      {"O7B ", 8},   // 27, drawn at 13
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    pf::Screen s;
    zef::draw_staff(s, 4.0f, 3);
    const auto pristine = page_copy(s);
    std::string bar = bar_with(4.0f, {{c.slot, c.cell}});
    zef::draw_stored_note(s, c.slot, bar, 2, 4.0f, 0, 0);
    const int x = zef::slot_x(c.slot);
    const int y = zef::position_y(zef::fold_for_display(zef::cell_position(c.cell)));
    ASSERT_GT(changed_pixels(s, pristine, x - 7, y - 7, x + 7, y + 7), 0);
    zef::erase_note(s, c.slot, bar, 3);
    EXPECT_EQ(changed_pixels(s, pristine, x - 7, y - 7, x + 7, y + 7), 0);
  }
}

TEST(EraseNote, StaffLineSegmentAndOctaveMarksLeftForTheCaller) {
  pf::Screen s;
  zef::draw_staff(s, 4.0f, 3);
  std::string bar = bar_with(4.0f, {{6, "O7B "}, {7, "O4G "}});  // 27 at 13; 4 on a line
  zef::draw_stored_note(s, 6, bar, 3, 4.0f, 0, 0);
  zef::draw_stored_note(s, 7, bar, 3, 4.0f, 0, 0);
  zef::erase_note(s, 6, bar, 3);
  zef::erase_note(s, 7, bar, 3);
  const int x = zef::slot_x(7), y = zef::position_y(4);
  EXPECT_EQ(count_colour(s, x - 7, y, x + 7, y, 3), 15);
  EXPECT_EQ(count_colour(s, x - 7, y - 7, x + 7, y - 1, 3), 0);
  EXPECT_EQ(up_mark_pixels(s, zef::slot_x(6), 3), 18);
  zef::clear_octave_marks(s, 6);
  EXPECT_EQ(up_mark_pixels(s, zef::slot_x(6), 3), 0);

  zef::draw_note_glyph(s, -1, -19, 9, 3, kNoSign, 4.0f, 0);
  ASSERT_EQ(down_mark_pixels(s, zef::slot_x(9), 3), 9);
  zef::clear_octave_marks(s, 9);
  EXPECT_EQ(down_mark_pixels(s, zef::slot_x(9), 3), 0);
}

TEST(EraseNote, OutermostPositionsPutBackTheBeatTick) {
  struct Case {
    const char* cell;
    int slot;
    int grid_colour;
  };
  const Case cases[] = {{"O6A ", 9, 6}, {"O6A ", 10, 1}, {"O1E ", 17, 6}, {"O1E ", 18, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell << " slot " << c.slot);
    pf::Screen s;
    zef::draw_staff(s, 4.0f, 3);
    std::string bar = bar_with(4.0f, {{c.slot, c.cell}});
    zef::draw_stored_note(s, c.slot, bar, 3, 4.0f, 0, 0);
    zef::erase_note(s, c.slot, bar, 3);
    const int x = zef::slot_x(c.slot);
    const int y = zef::position_y(zef::cell_position(c.cell));
    const int other = c.grid_colour == 6 ? 1 : 6;
    EXPECT_GE(count_colour(s, x, y - 7, x, y + 7, c.grid_colour), 7);
    EXPECT_EQ(count_colour(s, x, y - 7, x, y + 7, other), 0);
    EXPECT_EQ(count_colour(s, x - 7, y - 7, x - 1, y + 7, 11), 7 * 15);
    EXPECT_EQ(count_colour(s, x - 7, y - 7, x + 7, y + 7, 3), 0);
  }
}

TEST(EraseNote, EmptyCellIsLeftAlone) {
  pf::Screen s;
  zef::draw_staff(s, 4.0f, 3);
  zef::draw_note_glyph(s, 0, 3, 5, 2, 0, 4.0f, 0);
  const auto before = page_copy(s);
  zef::erase_note(s, 5, bar_with(4.0f, {}), 3);
  EXPECT_EQ(changed_pixels(s, before, 0, 0, 639, 399), 0);
}

TEST(Cursor, ColourFollowsTheOctaveShift) {
  const std::pair<int, int> cases[] = {{0, 4}, {1, 5}, {-1, 5}, {2, 13}};
  for (auto [shift, colour] : cases) EXPECT_EQ(zef::cursor_colour_for(shift), colour) << shift;
}

TEST(Cursor, MovingPutsBackOnlyTheOldSquare) {
  Desk d;
  pf::Screen& s = d.screen();
  zef::draw_staff(s, 4.0f, 3);
  std::string bar = bar_with(4.0f, {{5, "O4F "}, {6, "O4G "}});
  zef::draw_stored_note(s, 5, bar, 3, 4.0f, 0, 0);
  zef::draw_stored_note(s, 6, bar, 3, 4.0f, 0, 0);
  const auto page = page_copy(s);

  d.ed.cursor_saved = 0;  // just after a full redraw
  d.ed.cursor_slot = 5;
  d.ed.cursor_position = 3;
  zef::move_cursor(*d.ws);
  EXPECT_EQ(d.ed.cursor_saved, 1);
  EXPECT_EQ(d.ed.cursor_background.size(), 62u);
  EXPECT_EQ(glyph_at(s, zef::slot_x(5), zef::position_y(3), 4), "head");

  const std::pair<int, int> moves[] = {{6, 4}, {6, 5}, {20, -19}, {1, 19}};
  for (auto [slot, position] : moves) {
    SCOPED_TRACE(testing::Message() << slot << "," << position);
    d.ed.previous_cursor_slot = d.ed.cursor_slot;
    d.ed.previous_cursor_position = d.ed.cursor_position;
    d.ed.cursor_slot = static_cast<int16_t>(slot);
    d.ed.cursor_position = static_cast<int16_t>(position);
    zef::move_cursor(*d.ws);
    const int x = zef::slot_x(slot), y = zef::position_y(position);
    EXPECT_EQ(glyph_at(s, x, y, 4), "head");
    const int changed = changed_pixels(s, page, 0, 0, 639, 399);
    EXPECT_GT(changed, 0);
    EXPECT_EQ(changed, changed_pixels(s, page, x - 7, y - 7, x + 7, y + 7));
  }
  // Put back for good: the page is as it was.
  zef::put_cursor_background(*d.ws, d.ed.cursor_slot, d.ed.cursor_position);
  EXPECT_EQ(changed_pixels(s, page, 0, 0, 639, 399), 0);
}

TEST(Cursor, ShowsTheAccidentalModeInTheShiftColour) {
  struct Case {
    int mode, shift;
    const char* glyph;
    int colour;
  };
  const Case cases[] = {{0, 0, "head", 4},   {1, 0, "sharp", 4}, {-1, 1, "flat", 5},
                        {2, 2, "natural", 13}, {0, -1, "head", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << "/" << c.shift);
    Desk d;
    d.ed.accidental_mode = static_cast<int16_t>(c.mode);
    d.ed.octave_shift = static_cast<int16_t>(c.shift);
    d.ed.cursor_slot = 9;
    d.ed.cursor_position = c.shift > 0 ? 15 : c.shift < 0 ? -15 : 3;
    zef::draw_cursor(*d.ws);
    EXPECT_EQ(d.ed.cursor_colour, c.colour);
    EXPECT_EQ(glyph_at(d.screen(), zef::slot_x(9), zef::position_y(d.ed.cursor_position), c.colour),
              c.glyph);
    EXPECT_EQ(up_mark_pixels(d.screen(), zef::slot_x(9), c.colour), 0);
    EXPECT_EQ(down_mark_pixels(d.screen(), zef::slot_x(9), c.colour), 0);
  }
}

}  // namespace
