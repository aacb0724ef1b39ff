// A workspace on the headless machine for the drawing tests, and small readers
// of what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/workspace.h"
#include "display/GAMEN.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sjis.h"

namespace display_test {

// The headless machine with no keys to type.
inline std::unique_ptr<pf::Platform> quiet_machine() {
  pf::Options opt;
  opt.headless = true;
  return pf::make_headless(opt, "");
}

struct Desk {
  std::unique_ptr<pf::Platform> machine = quiet_machine();
  pf::Platform& platform = *machine;
  zef::Score score;
  zef::EditState ed;
  zef::PitchNames pitch;
  zef::Config cfg;
  zef::FileTables tables;
  zef::Workspace ws{platform, score, ed, pitch, cfg, tables};

  Desk() {
    zef::fill_pitch_names(pitch);
    zef::initialise_bar(score, 1, 4.0f, 120);
    zef::initialise_bar(score, 2, 4.0f, 120);
  }
  pf::Screen& screen() { return platform.screen; }
};

// A bar string of `beats` with the given cells put into slots (1-based).
inline std::string bar_with(float beats, const std::vector<std::pair<int, std::string>>& cells,
                            int tempo = 120) {
  std::string bar = zef::tempo_cell(tempo) + zef::fill_bar(beats);
  for (const auto& [slot, cell] : cells) bar.replace(static_cast<size_t>(4 * slot), 4, cell);
  return bar;
}

// The Shift-JIS text shown in `cells` columns from (row, col).
inline std::string text_at(const pf::Screen& s, int row, int col, int cells) {
  std::string out;
  for (int c = col; c < col + cells; ++c) {
    const pf::TextCell& t = s.cell(row, c);
    if (t.part == 2) continue;
    out += static_cast<char>(t.byte1);
    if (t.part == 1) out += static_cast<char>(t.byte2);
  }
  return out;
}

// Which glyph stands at (x, y) in colour c, read from a few telling pixels
// on an otherwise empty screen: "head", "sharp", "natural", "flat" or "".
inline std::string glyph_at(const pf::Screen& s, int x, int y, int c) {
  auto on = [&](int dx, int dy) { return s.point(x + dx, y + dy) == c; };
  if (on(0, 0) && on(5, 0) && on(-5, 0) && on(0, -5) && on(0, 5)) return "head";
  if (on(-3, -6) && on(3, -6) && on(-3, 6) && on(3, 6)) return "sharp";
  if (on(-3, -6) && on(3, 6) && !on(3, -6) && !on(-3, 6)) return "natural";
  if (on(-2, -6) && on(-3, 6) && on(-2, 6) && !on(3, 6) && !on(0, 0)) return "flat";
  return "";
}

// Pixels of colour c inside a rectangle.
inline int count_colour(const pf::Screen& s, int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += s.point(x, y) == c;
  return n;
}

// A copy of the draw page, to compare a region before and after.
inline std::vector<uint8_t> page_copy(const pf::Screen& s) {
  const uint8_t* p = s.page_pixels(s.draw_page());
  return {p, p + pf::kScreenWidth * pf::kScreenHeight};
}

// Pixels that differ from `before` inside a rectangle.
inline int changed_pixels(const pf::Screen& s, const std::vector<uint8_t>& before, int x1,
                          int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      n += s.point(x, y) != before[static_cast<size_t>(y * pf::kScreenWidth + x)];
  return n;
}

}  // namespace display_test
