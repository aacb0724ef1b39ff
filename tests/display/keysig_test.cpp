// The key-signature area at the left of the staff.
#include <gtest/gtest.h>

#include "display/GAMEN.h"
#include "fixture.h"

namespace {

using display_test::count_colour;
using display_test::page_copy;

// Recognises drawn accidentals by probing single pixels of a pf::Screen. sharp_at and flat_at test
// a few points on and just outside an accidental's outline, accidental_x gives the column of the
// i-th one, and zef::position_y turns a staff position into its row. The tests pass key and track
// explicitly, except the last, whose overload takes both from the workspace.
constexpr int kTrack = 3;

// A large sharp centred at (x, y): strokes at x - 2 (y - 8 .. y + 12) and
// x + 2 (y - 10 .. y + 10).
bool sharp_at(const pf::Screen& s, int x, int y) {
  // Staff lines lie on multiples of 8, as does y, so a line alone cannot satisfy the probes at y +
  // 12, y - 10 and y + 10. The unequal probes sit one pixel past a stroke's end and pin its
  // length.
  return s.point(x - 2, y - 8) == kTrack && s.point(x - 2, y + 12) == kTrack &&
         s.point(x + 2, y - 10) == kTrack && s.point(x + 2, y + 10) == kTrack &&
         s.point(x - 2, y - 9) != kTrack && s.point(x + 2, y + 11) != kTrack;
}

// A large flat at (x, y): the stem at x - 4 from y - 18 to y + 3 and the
// two bowls reaching x + 5 and x + 3.
bool flat_at(const pf::Screen& s, int x, int y) {
  return s.point(x - 4, y - 18) == kTrack && s.point(x - 4, y + 3) == kTrack &&
         s.point(x - 4, y - 19) != kTrack && s.point(x + 5, y - 1) == kTrack &&
         s.point(x + 5, y + 1) == kTrack && s.point(x + 3, y - 1) == kTrack &&
         s.point(x - 5, y - 1) != kTrack;
}

int accidental_x(int i) { return 8 * i + 25; }

TEST(KeySignature, SharpsInOrderOnBothStaves) {
  // Staff positions in the order F C G D A E; each bass entry is the treble one less 14, two
  // octaves down: 10 - 14 = -4.
  const int treble[] = {10, 7, 11, 8, 5, 9};
  const int bass[] = {-4, -7, -3, -6, -9, -5};
  for (int key : {1, 5, 6}) {
    SCOPED_TRACE(key);
    pf::Screen s;
    zef::draw_staff(s, 4.0f, kTrack);
    zef::draw_key_signature(s, key, kTrack);
    // Runs to six whatever the key, so with key 5 the sixth place must stay empty.
    for (int i = 1; i <= 6; ++i) {
      bool shown = i <= key;
      EXPECT_EQ(sharp_at(s, accidental_x(i), zef::position_y(treble[i - 1])), shown) << i;
      EXPECT_EQ(sharp_at(s, accidental_x(i), zef::position_y(bass[i - 1])), shown) << i;
    }
  }
}

TEST(KeySignature, OneSharpSitsOnTheFLines) {
  pf::Screen s;
  zef::draw_key_signature(s, 1, kTrack);
  EXPECT_TRUE(sharp_at(s, 33, 120));
  EXPECT_TRUE(sharp_at(s, 33, 232));
}

TEST(KeySignature, SixFlatsInOrderOnBothStaves) {
  const int treble[] = {6, 9, 5, 8, 4, 7};
  const int bass[] = {-8, -5, -9, -6, -10, -7};
  for (int key : {-1, -6}) {
    SCOPED_TRACE(key);
    pf::Screen s;
    zef::draw_staff(s, 4.0f, kTrack);
    zef::draw_key_signature(s, key, kTrack);
    for (int i = 1; i <= 6; ++i) {
      bool shown = i <= -key;
      EXPECT_EQ(flat_at(s, accidental_x(i), zef::position_y(treble[i - 1])), shown) << i;
      EXPECT_EQ(flat_at(s, accidental_x(i), zef::position_y(bass[i - 1])), shown) << i;
    }
  }
}

TEST(KeySignature, RedrawLeavesNoTraceOfTheOldKey) {
  // Each change has old accidentals to remove, and the staff lines beneath them must come back for
  // the whole pages to match.
  const std::pair<int, int> changes[] = {{3, 1}, {-6, 0}, {5, -2}, {6, 0}};
  for (auto [from, to] : changes) {
    SCOPED_TRACE(testing::Message() << from << " -> " << to);
    pf::Screen fresh, changed;
    zef::draw_staff(fresh, 4.0f, kTrack);
    zef::draw_staff(changed, 4.0f, kTrack);
    zef::draw_key_signature(fresh, to, kTrack);
    zef::draw_key_signature(changed, from, kTrack);
    zef::draw_key_signature(changed, to, kTrack);
    EXPECT_EQ(page_copy(changed), page_copy(fresh));
  }
}

TEST(KeySignature, EmptyKeyShowsOnlyTheLineEnds) {
  pf::Screen s;
  // There is no draw_staff call here, so lines, guide dots and background all come from
  // draw_key_signature itself.
  zef::draw_key_signature(s, 0, kTrack);
  // Five staff lines per staff, 57 pixels each, from x = 24 to 80.
  EXPECT_EQ(count_colour(s, 0, 0, 639, 399, kTrack), 10 * 57);
  for (int p : {2, 10, -2, -10}) {
    EXPECT_EQ(s.point(24, zef::position_y(p)), kTrack);
    EXPECT_EQ(s.point(80, zef::position_y(p)), kTrack);
  }
  EXPECT_EQ(s.point(65, zef::position_y(12)), 1);
  EXPECT_EQ(s.point(65, zef::position_y(0)), 1);
  EXPECT_EQ(s.point(23, 100), 11);
  EXPECT_EQ(s.point(80, 290), 11);
}

TEST(KeySignature, CurrentBarInTheCurrentTracksColour) {
  display_test::Desk d;
  d.score.key_signature[2] = -1;
  d.ed.current_bar = 2;
  d.ed.current_track = 2;
  zef::draw_key_signature(*d.ws);
  // The first flat's stem is at 33 - 4 = 29 and its top at 152 - 18 = 134.
  EXPECT_EQ(d.screen().point(29, zef::position_y(6) - 18), 2);
  EXPECT_EQ(count_colour(d.screen(), 0, 0, 639, 399, 3), 0);
}

}  // namespace
