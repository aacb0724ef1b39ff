// The staff picture: grid, beat ticks and bar lines, the notes of a bar and
// the preview of the next, the time-signature label, the bar position bar,
// the track marker, frames and label boxes.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/GAMEN.h"
#include "fixture.h"

namespace {

using display_test::Desk;
using display_test::bar_with;
using display_test::glyph_at;
using display_test::screen_text;

TEST(Geometry, FoldForDisplayKeepsNotesInsideTheStaff) {
  const std::pair<int, int> cases[] = {{19, 19},   {20, 13},   {26, 19},  {27, 13},
                                       {-19, -19}, {-20, -13}, {-26, -19}, {-27, -20},
                                       {0, 0}};
  for (auto [position, drawn] : cases) EXPECT_EQ(zef::fold_for_display(position), drawn) << position;
}

TEST(Geometry, SlotsAndPositionsMapToPixels) {
  EXPECT_EQ(zef::slot_x(1), 88);
  EXPECT_EQ(zef::slot_x(33), 600);
  EXPECT_EQ(zef::slot_x(-3), 24);
  EXPECT_EQ(zef::position_y(10), 120);
  EXPECT_EQ(zef::position_y(-10), 280);
  // The following bar starts right after the bar's own slots.
  EXPECT_EQ(zef::page_slot(3, 1, 2.0f), 19);
  EXPECT_EQ(zef::page_slot(1, 1, 2.5f), 21);
  EXPECT_EQ(zef::page_slot(1, 1, 3.0f), 25);
  EXPECT_EQ(zef::page_slot(7, 0, 2.0f), 7);
}

TEST(Staff, BarLinesFollowTheTimeSignature) {
  struct Case {
    float beats;
    std::vector<int> bar_lines;
  };
  const Case cases[] = {{4.0f, {1, 33}}, {2.0f, {1, 17, 33}}, {3.0f, {1, 25}}, {2.5f, {1, 21}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beats);
    pf::Screen s;
    zef::draw_staff(s, c.beats, 3);
    for (int slot = 1; slot <= 33; ++slot) {
      bool bar_line = std::find(c.bar_lines.begin(), c.bar_lines.end(), slot) != c.bar_lines.end();
      // Mid-height, clear of the beat ticks and of every horizontal line.
      EXPECT_EQ(s.point(zef::slot_x(slot), 100), bar_line ? 6 : 1) << "slot " << slot;
      EXPECT_EQ(s.point(zef::slot_x(slot), 101), 11) << "dotted, slot " << slot;
    }
  }
}

TEST(Staff, TicksLinesAndBackground) {
  pf::Screen s;
  zef::draw_staff(s, 4.0f, 2);
  // Beat ticks at both ends of slots 1, 9, 17, 25 and 33 only.
  for (int slot : {9, 17, 25}) {
    int x = zef::slot_x(slot);
    EXPECT_EQ(s.point(x, 42), 6);
    EXPECT_EQ(s.point(x, 54), 6);
    EXPECT_EQ(s.point(x, 56), 1);
    EXPECT_EQ(s.point(x, 346), 6);
    EXPECT_EQ(s.point(x, 344), 1);
  }
  EXPECT_EQ(s.point(zef::slot_x(10), 42), 1);
  // Staff lines solid in the track colour from x = 24 to 620.
  for (int p : {2, 4, 6, 8, 10, -2, -4, -6, -8, -10}) {
    int y = zef::position_y(p);
    EXPECT_EQ(s.point(24, y), 2) << p;
    EXPECT_EQ(s.point(301, y), 2) << p;
    EXPECT_EQ(s.point(620, y), 2) << p;
    EXPECT_EQ(s.point(23, y), 11) << p;
  }
  // Guide lines dotted in palette 1 from x = 65 to 618.
  for (int p : {0, 12, -12, 20, -20}) {
    int y = zef::position_y(p);
    EXPECT_EQ(s.point(65, y), 1) << p;
    EXPECT_EQ(s.point(66, y), 11) << p;
    EXPECT_EQ(s.point(64, y), 11) << p;
  }
  EXPECT_EQ(s.point(12, 30), 11);
  EXPECT_EQ(s.point(628, 367), 11);
  EXPECT_EQ(s.point(11, 30), 0);
  EXPECT_EQ(s.point(88, 19), 6);   // the frame of the bar position bar
  EXPECT_EQ(s.point(601, 28), 6);
}

// Heads at these screen slots, on a staff position with nothing else drawn.
std::vector<int> heads_on_row(const pf::Screen& s, int position, int colour) {
  std::vector<int> slots;
  for (int slot = 1; slot <= 33; ++slot)
    if (glyph_at(s, zef::slot_x(slot), zef::position_y(position), colour) == "head")
      slots.push_back(slot);
  return slots;
}

TEST(BarNotes, ShortBarPreviewsTheNextBar) {
  Desk d;
  // A 2/4 bar with a note in slots 1 and 16, followed by a 4/4 bar with a
  // note in every slot at position 3.
  std::vector<std::pair<int, std::string>> full;
  for (int k = 1; k <= 32; ++k) full.push_back({k, "O4F "});
  zef::store_bar(d.score, 1, bar_with(2.0f, {{1, "O4C "}, {16, "O4C "}}), bar_with(2.0f, {}));
  zef::store_bar(d.score, 2, bar_with(4.0f, full), bar_with(4.0f, {}));
  zef::initialise_bar(d.score, 3, 4.0f, 120);
  d.ed.last_bar = 2;
  d.ed.current_bar = 1;
  zef::show_time_signature(*d.ws);
  ASSERT_EQ(d.ed.beats, 2.0f);
  zef::draw_bar_notes(*d.ws, 1, 3);
  EXPECT_EQ(heads_on_row(d.screen(), 0, 3), (std::vector<int>{1, 16}));
  std::vector<int> preview;
  for (int slot = 17; slot <= 32; ++slot) preview.push_back(slot);
  EXPECT_EQ(heads_on_row(d.screen(), 3, 3), preview);
}

TEST(BarNotes, NoPreviewAtTheLastBarOrBar300) {
  const int bars[] = {1, 300};
  for (int bar : bars) {
    SCOPED_TRACE(bar);
    Desk d;
    zef::store_bar(d.score, bar, bar_with(2.0f, {}), bar_with(2.0f, {}));
    // Something to preview, were it shown: bar 301 is spare room.
    zef::store_bar(d.score, bar + 1, bar_with(4.0f, {{1, "O4F "}}), bar_with(4.0f, {}));
    d.ed.current_bar = static_cast<int16_t>(bar);
    d.ed.last_bar = static_cast<int16_t>(bar);
    zef::show_time_signature(*d.ws);
    zef::draw_bar_notes(*d.ws, 1, 3);
    EXPECT_EQ(display_test::count_colour(d.screen(), 0, 0, 639, 399, 3), 0);
  }
}

TEST(BarNotes, PreviewUsesTheKeyOnScreenAndTheTrackAsked) {
  Desk d;
  zef::store_bar(d.score, 1, bar_with(3.0f, {}), bar_with(3.0f, {}));
  // Track 2 of bar 2 holds an F sharp; the key signature on screen (bar 1)
  // has none, bar 2's own would.
  zef::store_bar(d.score, 2, bar_with(4.0f, {}), bar_with(4.0f, {{2, "O4F+"}}));
  d.score.key_signature[1] = 0;
  d.score.key_signature[2] = 1;
  zef::initialise_bar(d.score, 3, 4.0f, 120);
  d.ed.last_bar = 2;
  zef::show_time_signature(*d.ws);
  zef::draw_bar_notes(*d.ws, 2, 2);
  EXPECT_EQ(glyph_at(d.screen(), zef::slot_x(26), zef::position_y(3), 2), "sharp");
  EXPECT_EQ(display_test::count_colour(d.screen(), 0, 0, 639, 399, 2),
            display_test::count_colour(d.screen(), zef::slot_x(26) - 7, 0, zef::slot_x(26) + 7,
                                       399, 2));
}

TEST(TimeSignature, LabelInFullWidthAndBeatsValue) {
  struct Case {
    float beats;
    const char* label;
  };
  const Case cases[] = {{2.0f, "２／４"}, {3.0f, "３／４"}, {4.0f, "４／４"}, {2.5f, "５／４"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Desk d;
    d.ed.current_bar = 2;
    zef::initialise_bar(d.score, 2, c.beats, 120);
    zef::show_time_signature(*d.ws);
    EXPECT_EQ(d.ed.beats, c.beats);
    EXPECT_EQ(screen_text(d.screen(), 13, 4, 6), pf::sj(c.label));
    EXPECT_EQ(d.screen().cell(13, 4).colour, 0);
    EXPECT_EQ(d.screen().cell(13, 4).part, 1);
  }
}

TEST(BarPositionBar, ThumbPlacesAndWidths) {
  struct Case {
    int last, current;
    float beats;
    int from, to;
  };
  const Case cases[] = {
      {1, 1, 4.0f, 88, 600},      // the whole trough; the frame covers x = 88
      {300, 300, 4.0f, 580, 600}, // the narrowest thumb, pushed back from the end
      {10, 5, 2.0f, 294, 396},    // a 2/4 page also shows the next bar
      {10, 1, 2.5f, 89, 129},
      {10, 1, 3.0f, 89, 153},
      {10, 10, 2.0f, 549, 600},   // the last bar has nothing to preview
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.last << "/" << c.current << "/" << c.beats);
    Desk d;
    d.ed.last_bar = static_cast<int16_t>(c.last);
    d.ed.current_bar = static_cast<int16_t>(c.current);
    d.ed.beats = c.beats;
    zef::draw_bar_position_bar(*d.ws, 3);
    const pf::Screen& s = d.screen();
    int first = c.from < 89 ? 89 : c.from;
    EXPECT_EQ(s.point(first, 23), 3);
    EXPECT_EQ(s.point(c.to, 23), 3);
    EXPECT_EQ(s.point(c.to, 22), 3);
    EXPECT_EQ(s.point(c.to, 25), 3);
    EXPECT_EQ(s.point(c.to, 21), 1);
    EXPECT_EQ(s.point(c.to, 26), 1);
    if (c.from > 89) { EXPECT_EQ(s.point(c.from - 1, 23), 1); }
    if (c.to < 600) { EXPECT_EQ(s.point(c.to + 1, 23), 1); }
    EXPECT_EQ(display_test::count_colour(s, 89, 22, 600, 25, 3), 4 * (c.to - first + 1));
    EXPECT_EQ(s.point(88, 23), 6);
    EXPECT_EQ(s.point(601, 23), 6);
  }
}

TEST(TrackMarker, CapsuleInTheTrackColour) {
  pf::Screen s;
  zef::draw_staff(s, 4.0f, 3);
  zef::draw_track_marker(s, 2);
  for (int x : {21, 29, 48, 67, 75}) EXPECT_EQ(s.point(x, 200), 2) << x;
  EXPECT_EQ(s.point(20, 200), 11);
  EXPECT_EQ(s.point(76, 200), 11);
  EXPECT_EQ(s.point(48, 191), 2);
  EXPECT_EQ(s.point(48, 209), 2);
  EXPECT_EQ(s.point(48, 190), 11);
  // Round ends: filled inside, the corners of the bounding square left alone.
  EXPECT_EQ(s.point(70, 203), 2);
  EXPECT_EQ(s.point(74, 207), 11);
}

TEST(Frames, DoubleFrameAndLabelBox) {
  pf::Screen s;
  // The main menu's panel: pixels (20, 296) to (620, 360).
  zef::draw_frame(s, 19, 3, 23, 78, 12, 7);
  EXPECT_EQ(s.point(20, 296), 7);
  EXPECT_EQ(s.point(620, 360), 7);
  EXPECT_EQ(s.point(21, 297), 7);
  EXPECT_EQ(s.point(619, 359), 7);
  EXPECT_EQ(s.point(22, 298), 12);
  EXPECT_EQ(s.point(24, 300), 7);
  EXPECT_EQ(s.point(616, 356), 7);
  EXPECT_EQ(s.point(25, 301), 12);
  EXPECT_EQ(s.point(300, 330), 12);
  EXPECT_EQ(s.point(19, 296), 0);

  const std::string text = "Te:    O:";
  zef::draw_label_box(s, 1, 44, text, 9, 7, 0);
  EXPECT_EQ(screen_text(s, 1, 44, 9), text);
  EXPECT_EQ(s.cell(1, 44).colour, 0);
  EXPECT_EQ(s.point(336, 0), 7);
  EXPECT_EQ(s.point(424, 15), 7);
  EXPECT_EQ(s.point(337, 1), 9);
  EXPECT_EQ(s.point(423, 14), 9);
  EXPECT_EQ(s.point(425, 8), 0);
}

}  // namespace
