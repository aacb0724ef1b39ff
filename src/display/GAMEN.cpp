// The staff picture and its geometry: the empty grand staff, the notes of a
// bar with the preview of the next one, the time-signature label, the bar
// position bar, the track marker, and the framed panels and label boxes
// that other screens put behind their texts.
#include "display/GAMEN.h"

#include <cmath>
#include <string>

#include "platform/sjis.h"

namespace zef {

namespace {

using line_style::kSolid;
using line_style::kDotted;

// The grid area: rows 3 to 23 of the text screen.
constexpr int kStaffLeft = 12, kStaffTop = 30, kStaffRight = 628, kStaffBottom = 367;
constexpr int kGridTop = 42, kGridBottom = 358;
constexpr int kTickLength = 12;  // beat ticks at the top and bottom of the grid
constexpr int kScreenSlots = 32;

// The bar position bar's frame and trough.
constexpr int kGaugeLeft = 88, kGaugeTop = 19, kGaugeRight = 601, kGaugeBottom = 28;
constexpr int kGaugeWidth = 512;

// How a numerator is written: 2.5 stands for 5/4.
std::string numerator_text(float beats) {
  if (beats == 2.5f) return "5";
  if (beats == std::floor(beats)) return std::to_string(static_cast<int>(beats));
  std::string t = std::to_string(beats);
  while (!t.empty() && t.back() == '0') t.pop_back();
  return t;
}

}  // namespace

int fold_for_display(int position) {
  int p = position;
  if (p >= 20) p -= 7;
  if (p >= 20) p -= 7;
  if (p <= -20) p += 7;
  return p;
}

int page_slot(int slot, int page_offset, float beats) {
  return slot + static_cast<int>(std::lround(page_offset * beats * 8.0f));
}

void draw_frame(pf::Screen& s, int r1, int c1, int r2, int c2, int fill, int frame) {
  int x1 = 8 * c1 - 4, y1 = 16 * r1 - 8, x2 = 8 * c2 - 4, y2 = 16 * r2 - 8;
  s.fill_box(x1, y1, x2, y2, fill);
  s.box(x1, y1, x2, y2, frame);
  s.box(x1 + 1, y1 + 1, x2 - 1, y2 - 1, frame);
  s.box(x1 + 4, y1 + 4, x2 - 4, y2 - 4, frame);
}

void draw_label_box(pf::Screen& s, int row, int col, std::string_view text, int fill,
                    int frame, int text_colour, int descent) {
  s.colour(text_colour);
  s.print_at(row, col, text);
  int n = static_cast<int>(text.size());
  int x1 = 8 * col - 16, y1 = 16 * row - 16, x2 = 8 * col + 8 * n, y2 = 16 * row - 1 + descent;
  s.fill_box(x1, y1, x2, y2, fill);
  s.box(x1, y1, x2, y2, frame);
}

void draw_staff(pf::Screen& s, float beats, int track_colour) {
  s.fill_box(kStaffLeft, kStaffTop, kStaffRight, kStaffBottom, palette::kBackground);
  int bar_slots = static_cast<int>(std::lround(beats * 8.0f));
  for (int slot = 1; slot <= kScreenSlots + 1; ++slot) {
    int x = slot_x(slot);
    s.line(x, kGridTop, x, kGridBottom, palette::kGrid, kDotted);
    if ((slot - 1) % 8 == 0) {
      s.line(x, kGridTop, x, kGridTop + kTickLength, palette::kTicks, kDotted);
      s.line(x, kGridBottom - kTickLength, x, kGridBottom, palette::kTicks, kDotted);
    }
    if (bar_slots > 0 && (slot - 1) % bar_slots == 0)
      s.line(x, kGridTop, x, kGridBottom, palette::kTicks, kDotted);
  }
  for (int p = 20; p >= -20; p -= 2) {
    int y = position_y(p);
    if (is_staff_line(p))
      s.line(24, y, 620, y, track_colour, kSolid);
    else
      s.line(65, y, 618, y, palette::kGrid, kDotted);
  }
  s.box(kGaugeLeft, kGaugeTop, kGaugeRight, kGaugeBottom, palette::kTicks);
}

void draw_bar_notes(Workspace& ws, int track, int track_colour) {
  const int bar = ws.ed.current_bar;
  const int key = key_signature_of(ws.score, bar);
  const float beats = ws.ed.beats;
  const int slots = slot_count(beats);
  const std::string& here = bar_string(ws.score, bar, track);
  for (int k = 1; k <= slots; ++k)
    draw_stored_note(ws.screen(), k, here, track_colour, beats, key, 0);
  // The free space after a short bar previews the next one, read against the
  // key signature on screen.
  if (bar != ws.ed.last_bar && bar != kMaxBar) {
    const std::string& next = bar_string(ws.score, bar + 1, track);
    for (int k = 1; k <= kScreenSlots - slots; ++k)
      draw_stored_note(ws.screen(), k, next, track_colour, beats, key, 1);
  }
}

void show_time_signature(Workspace& ws) {
  const std::string& track1 = bar_string(ws.score, ws.ed.current_bar, 1);
  ws.ed.beats = (static_cast<float>(track1.size()) - 4.0f) / 32.0f;
  pf::Screen& s = ws.screen();
  s.colour(0);
  s.print_at(13, 4, pf::to_fullwidth(numerator_text(ws.ed.beats)) + pf::sj("／４"));
}

void draw_bar_position_bar(Workspace& ws, int track_colour) {
  pf::Screen& s = ws.screen();
  s.fill_box(kGaugeLeft + 1, kGaugeTop + 1, kGaugeRight - 1, kGaugeBottom - 1, palette::kGrid);
  // The thumb shows how much of the score one page holds: a short bar page
  // also shows part of the next bar.
  float share = 1.0f;
  if (ws.ed.current_bar != ws.ed.last_bar) {
    if (ws.ed.beats == 2.5f) share = 0.8f;
    else if (ws.ed.beats == 4.0f) share = 1.0f;
    else if (ws.ed.beats == 3.0f) share = 1.25f;
    else if (ws.ed.beats == 2.0f) share = 2.0f;
  }
  const int last = ws.ed.last_bar > 0 ? ws.ed.last_bar : 1;
  int32_t start = static_cast<int32_t>(
      std::lround(static_cast<double>(int32_t{ws.ed.current_bar - 1} * kGaugeWidth) / last));
  int width = static_cast<int>(std::floor(share * static_cast<float>(kGaugeWidth) /
                                          static_cast<float>(last)));
  if (width < 20) width = 20;
  const int left = kGaugeLeft + 1;
  if (start + width + left > kGaugeRight - 1) start = kGaugeWidth - 1 - width;
  s.fill_box(start + left, 22, start + width + left, 25, track_colour);
  s.box(kGaugeLeft, kGaugeTop, kGaugeRight, kGaugeBottom, palette::kTicks);
}

void draw_track_marker(pf::Screen& s, int track_colour) {
  s.circle(67, 200, 8, track_colour);
  s.paint(67, 201, track_colour, track_colour);
  s.circle(29, 200, 8, track_colour);
  s.paint(29, 201, track_colour, track_colour);
  s.fill_box(67, 191, 29, 209, track_colour);
}

}  // namespace zef
