// The key-signature area at the left end of the grand staff: the sharps or
// flats of the current bar on both staves, in the order they are added.
// They are drawn larger than the note glyphs, with curved flats.
#include "display/GAMEN.h"

namespace zef {

namespace {

using line_style::kSolid;
using line_style::kDotted;
constexpr double kPi = 3.14159265358979;

constexpr int kAreaLeft = 23, kAreaRight = 80;

// Staff positions of the i-th accidental, treble then bass. The sixth sharp
// (E) has no place in a key the dialog can set; it stands where the order
// of sharps puts it, after A.
struct Place {
  int treble, bass;
};
constexpr Place kSharpPlaces[] = {{10, -4}, {7, -7}, {11, -3}, {8, -6}, {5, -9}, {9, -5}};
constexpr Place kFlatPlaces[] = {{6, -8}, {9, -5}, {5, -9}, {8, -6}, {4, -10}, {7, -7}};

int accidental_x(int i) { return 8 * i + 25; }

void draw_large_sharp(pf::Screen& s, int x, int y, int c) {
  // The left stroke sits two pixels lower than the right one.
  s.line(x - 2, y - 8, x - 2, y + 12, c, kSolid);
  s.line(x + 2, y - 10, x + 2, y + 10, c, kSolid);
  s.line(x - 5, y, x + 5, y - 5, c, kSolid);
  s.line(x - 5, y - 1, x + 5, y - 6, c, kSolid);
  s.line(x - 5, y + 5, x + 5, y, c, kSolid);
  s.line(x - 5, y + 6, x + 5, y + 1, c, kSolid);
}

void draw_large_flat(pf::Screen& s, int x, int y, int c) {
  s.line(x - 4, y - 18, x - 4, y + 3, c, kSolid);
  // The bowl: right halves of two flat ellipses, from the bottom through the
  // right-hand side to the top.
  const double from = 3.0 * kPi / 2.0, to = kPi / 2.0;
  s.arc(x - 3, y, 8, c, from, to, 0.4);
  s.arc(x - 4, y, 7, c, from, to, 0.6);
}

}  // namespace

int key_signature_of(const Score& score, int bar) {
  if (bar < 0 || bar >= static_cast<int>(score.key_signature.size())) return 0;
  return score.key_signature[static_cast<size_t>(bar)];
}

void draw_key_signature(pf::Screen& s, int key, int track_colour) {
  s.fill_box(kAreaLeft, 100, kAreaRight, 180, palette::kBackground);
  s.fill_box(kAreaLeft, 214, kAreaRight, 290, palette::kBackground);
  for (int p = 12; p >= -10; p -= 2) {
    int y = position_y(p);
    if (is_staff_line(p))
      s.line(24, y, kAreaRight, y, track_colour, kSolid);
    else
      s.line(65, y, kAreaRight, y, palette::kGrid, kDotted);
  }
  // Only a score file can hold a key outside -6..6; it reads as no key.
  if (key >= 1 && key <= 6) {
    for (int i = 1; i <= key; ++i) {
      const Place& place = kSharpPlaces[i - 1];
      draw_large_sharp(s, accidental_x(i), position_y(place.treble), track_colour);
      draw_large_sharp(s, accidental_x(i), position_y(place.bass), track_colour);
    }
  } else if (key <= -1 && key >= -6) {
    for (int i = 1; i <= -key; ++i) {
      const Place& place = kFlatPlaces[i - 1];
      draw_large_flat(s, accidental_x(i), position_y(place.treble), track_colour);
      draw_large_flat(s, accidental_x(i), position_y(place.bass), track_colour);
    }
  }
}

void draw_key_signature(Workspace& ws) {
  const int track = ws.ed.current_track == 2 ? 2 : 1;
  draw_key_signature(ws.screen(), key_signature_of(ws.score, ws.ed.current_bar),
                     ws.ed.track_colour[static_cast<size_t>(track)]);
}

}  // namespace zef
