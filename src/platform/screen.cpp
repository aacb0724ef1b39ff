#include "platform/screen.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/font.h"
#include "platform/sjis.h"

namespace pf {

namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The machine's palette after power-on: the eight digital colours at half
// and full strength.
constexpr std::array<int, 16> kStartPalette = {0x000, 0x007, 0x070, 0x077, 0x700, 0x707,
                                               0x770, 0x777, 0x444, 0x00F, 0x0F0, 0x0FF,
                                               0xF00, 0xF0F, 0xFF0, 0xFFF};

bool on_screen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

}  // namespace

uint32_t grb_to_rgb(int grb) {
  uint32_t g = (grb >> 8) & 0xF, r = (grb >> 4) & 0xF, b = grb & 0xF;
  return (r * 17) << 16 | (g * 17) << 8 | (b * 17);
}

uint32_t text_rgb(int colour) {
  uint32_t r = (colour & 2) ? 0xFF : 0, g = (colour & 4) ? 0xFF : 0, b = (colour & 1) ? 0xFF : 0;
  return r << 16 | g << 8 | b;
}

int image_words(int w, int h) {
  if (w <= 0 || h <= 0) return 2;
  long long bytes = 4LL * h * ((w + 7) / 8);
  return static_cast<int>(std::min<long long>(2 + (bytes + 1) / 2, INT_MAX));
}

bool load_image_file(std::string_view bytes, ImageBuffer& buf, size_t max_words,
                     std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != 0xFD)
    return fail("not a memory image file (first byte is not 0xFD)");
  if (bytes.size() < 7) return fail("memory image file shorter than its header");
  size_t n = static_cast<unsigned char>(bytes[5]) | (static_cast<unsigned char>(bytes[6]) << 8);
  if (n > bytes.size() - 7) return fail("memory image data runs past the end of the file");
  if (n > max_words * 2) return fail("memory image data runs past the end of the buffer");
  if (buf.size() < max_words) buf.resize(max_words, 0);
  for (size_t i = 0; i < n; ++i) {
    auto b = static_cast<uint16_t>(static_cast<unsigned char>(bytes[7 + i]));
    uint16_t& w = buf[i / 2];
    w = (i % 2 == 0) ? static_cast<uint16_t>((w & 0xFF00) | b)
                     : static_cast<uint16_t>((w & 0x00FF) | (b << 8));
  }
  return true;
}

Screen::Screen() : palette_(kStartPalette), text_(kTextRows * kTextCols) {
  for (auto& p : pages_) p.assign(kPixels, 0);
}

// ---------------------------------------------------------------- text

void Screen::locate(int row, int col) {
  row_ = std::clamp(row, 1, kTextRows);
  col_ = std::clamp(col, 1, kTextCols);
  if (cursor_on_) touch();
}

// The position moves down one row; on the last row it stays there, since
// nothing on this screen ever scrolls.
void Screen::next_row() {
  col_ = 1;
  if (row_ < kTextRows) ++row_;
}

void Screen::put_byte_cell(uint8_t b1, uint8_t b2, int cells) {
  // Writing over half of a double-byte character blanks its other half, so
  // no cell is left holding half a character.
  auto split = [this](int col) {
    if (col < 1 || col > kTextCols) return;
    TextCell& c = cell_at(row_, col);
    if (c.part == 1 && col < kTextCols) {
      TextCell& right = cell_at(row_, col + 1);
      right.byte1 = ' ', right.byte2 = 0, right.part = 0;
    } else if (c.part == 2 && col > 1) {
      TextCell& left = cell_at(row_, col - 1);
      left.byte1 = ' ', left.byte2 = 0, left.part = 0;
    }
    c.part = 0;
  };
  split(col_);
  if (cells == 2) split(col_ + 1);
  auto set = [this](int col, uint8_t a, uint8_t b, uint8_t part) {
    TextCell& c = cell_at(row_, col);
    c.byte1 = a, c.byte2 = b, c.part = part;
    c.colour = static_cast<uint8_t>(fg_);
    c.background = static_cast<int8_t>(bg_);
  };
  if (cells == 2) {
    set(col_, b1, b2, 1);
    set(col_ + 1, b1, b2, 2);
  } else {
    set(col_, b1, 0, 0);
  }
}

void Screen::print(std::string_view sjis, bool line_end) {
  for (size_t i = 0; i < sjis.size(); ++i) {
    auto b = static_cast<uint8_t>(sjis[i]);
    // A lead byte pairs with the next byte only when the two make a
    // character; otherwise it stands alone, as byte 236 does on the status
    // row whatever follows it.
    bool wide = is_lead_byte(b) && i + 1 < sjis.size() &&
                is_trail_byte(static_cast<unsigned char>(sjis[i + 1])) &&
                wide_glyph(b, static_cast<uint8_t>(sjis[i + 1])) != nullptr;
    if (wide) {
      // A double-byte character never straddles two rows.
      if (col_ == kTextCols) next_row();
      put_byte_cell(b, static_cast<uint8_t>(sjis[i + 1]), 2);
      ++i;
      col_ += 2;
    } else {
      put_byte_cell(b, 0, 1);
      col_ += 1;
    }
    if (col_ > kTextCols) next_row();
  }
  if (line_end) next_row();
  touch();
}

void Screen::print_at(int row, int col, std::string_view sjis, bool line_end) {
  locate(row, col);
  print(sjis, line_end);
}

void Screen::colour(int fg, int bg) {
  fg_ = (fg & 7) | (fg & 16);
  bg_ = (bg < 0) ? -1 : (bg & 7);
}

void Screen::show_cursor(bool on) {
  if (on != cursor_on_) touch();
  cursor_on_ = on;
}

void Screen::clear_text() {
  std::fill(text_.begin(), text_.end(), TextCell{});
  row_ = col_ = 1;
  touch();
}

const TextCell& Screen::cell(int row, int col) const {
  static const TextCell kOutside{};
  if (row < 1 || row > kTextRows || col < 1 || col > kTextCols) return kOutside;
  return text_[(row - 1) * kTextCols + (col - 1)];
}

// ---------------------------------------------------------------- graphics

void Screen::set_palette(int entry, int grb) {
  if (entry < 0 || entry > 15) return;
  palette_[entry] = grb & 0xFFF;
  touch();
}

int Screen::palette(int entry) const { return (entry < 0 || entry > 15) ? 0 : palette_[entry]; }

void Screen::set_draw_page(int page) { draw_page_ = page & 1; }

void Screen::set_show_page(int page) {
  if ((page & 1) != show_page_) touch();
  show_page_ = page & 1;
}

void Screen::copy_page1_to_page0() {
  pages_[0] = pages_[1];
  touch_page(0);
}

void Screen::clear_graphics() {
  std::fill(pages_[draw_page_].begin(), pages_[draw_page_].end(), 0);
  touch_page(draw_page_);
}

void Screen::pset(int x, int y, int c) {
  plot(x, y, c & 15);
  last_x_ = x, last_y_ = y;
  touch_page(draw_page_);
}

int Screen::point(int x, int y) const {
  if (!on_screen(x, y)) return -1;
  return pages_[draw_page_][y * kScreenWidth + x];
}

// Bresenham's line from the first point to the second, both ends included.
// Bit 15 of the style decides the first pixel, then one bit per pixel.
void Screen::line(int x1, int y1, int x2, int y2, int c, uint16_t style) {
  c &= 15;
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  for (int i = 0;; ++i) {
    if (style & (0x8000u >> (i & 15))) plot(x, y, c);
    if (x == x2 && y == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
  last_x_ = x2, last_y_ = y2;
  touch_page(draw_page_);
}

// The four sides, each a line of its own that starts at the corner nearer
// the first point, so that the style restarts with each side.
void Screen::box(int x1, int y1, int x2, int y2, int c, uint16_t style) {
  line(x1, y1, x2, y1, c, style);
  line(x1, y2, x2, y2, c, style);
  line(x1, y1, x1, y2, c, style);
  line(x2, y1, x2, y2, c, style);
  last_x_ = x2, last_y_ = y2;
}

void Screen::fill_box(int x1, int y1, int x2, int y2, int c) {
  last_x_ = x2, last_y_ = y2;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0), y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1), y2 = std::min(y2, kScreenHeight - 1);
  // A box wholly beside the screen leaves nothing to fill in any row.
  for (int y = y1; y <= y2 && x1 <= x2; ++y) {
    auto* row = &pages_[draw_page_][y * kScreenWidth];
    std::fill(row + x1, row + x2 + 1, static_cast<uint8_t>(c & 15));
  }
  touch_page(draw_page_);
}

void Screen::circle(int cx, int cy, int r, int c) { curve(cx, cy, r, c, 0, kTwoPi, 1.0, true); }

void Screen::arc(int cx, int cy, int r, int c, double start, double end, double aspect) {
  curve(cx, cy, r, c, start, end, aspect, false);
}

void Screen::ellipse(int cx, int cy, int r, int c, double aspect) {
  curve(cx, cy, r, c, 0, kTwoPi, aspect, true);
}

// An ellipse with radii rx, ry is drawn as the union of two scans: for each
// column offset the nearest row on the curve, and for each row offset the
// nearest column. Together they close the outline (every pixel touches the
// next one, at least diagonally), so that a flood fill from inside stays
// inside, and the picture is symmetric about both axes. An arc keeps the
// pixels whose angle, measured on the ellipse counter-clockwise from east as
// the screen is seen, lies between start and end.
void Screen::curve(int cx, int cy, int r, int c, double start, double end, double aspect,
                   bool whole) {
  c &= 15;
  double rx = r, ry = r;
  if (aspect > 0 && aspect < 1) ry = r * aspect;
  if (aspect > 1) rx = r / aspect;
  auto norm = [](double a) {
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
  };
  if (std::abs(end - start) >= kTwoPi - 1e-4) whole = true;
  double s = norm(start), e = norm(end);
  // Angles are given to a few decimals (4.712389 for three quarters of a
  // turn), so the ends are matched with a tolerance.
  constexpr double kSlack = 1e-4;
  auto wanted = [&](int dx, int dy) {
    if (whole || (dx == 0 && dy == 0)) return true;
    double a = norm(std::atan2(-dy / ry, dx / rx));
    // An angle just short of a whole turn is east, where a range may start.
    if (a > kTwoPi - kSlack) a -= kTwoPi;
    if (s <= e) return a >= s - kSlack && a <= e + kSlack;
    return a >= s - kSlack || a <= e + kSlack;
  };
  auto put4 = [&](int dx, int dy) {
    for (int mx : {dx, -dx})
      for (int my : {dy, -dy})
        if (wanted(mx, my)) plot(cx + mx, cy + my, c);
  };
  if (rx < 0.5 || ry < 0.5) {
    // Too flat to have an inside: a line across, or the centre alone.
    for (int dx = 0; dx <= static_cast<int>(std::lround(rx)); ++dx)
      for (int dy = 0; dy <= static_cast<int>(std::lround(ry)); ++dy) put4(dx, dy);
  } else {
    for (int dx = 0; dx <= static_cast<int>(std::floor(rx)); ++dx) {
      double t = static_cast<double>(dx) / rx;
      put4(dx, static_cast<int>(std::lround(ry * std::sqrt(std::max(0.0, 1 - t * t)))));
    }
    for (int dy = 0; dy <= static_cast<int>(std::floor(ry)); ++dy) {
      double t = static_cast<double>(dy) / ry;
      put4(static_cast<int>(std::lround(rx * std::sqrt(std::max(0.0, 1 - t * t)))), dy);
    }
  }
  last_x_ = cx, last_y_ = cy;
  touch_page(draw_page_);
}

// Four-connected flood fill that stops only at the border colour and the
// screen edge; pixels already in the fill colour are passed through. It
// works a row span at a time: a seed grows left and right to the span it
// lies in, the span is filled, and each open run in the rows above and
// below becomes a new seed. When the fill colour is the border colour (a
// note head) a filled pixel closes itself; otherwise filled pixels are
// marked so that no span is taken twice.
void Screen::paint(int x, int y, int fill, int border) {
  fill &= 15, border &= 15;
  uint8_t* px = pages_[draw_page_].data();
  if (!on_screen(x, y) || px[y * kScreenWidth + x] == border) return;
  const bool marks = fill != border;
  uint32_t* mark = nullptr;
  uint32_t epoch = 0;
  if (marks) {
    if (fill_mark_.empty()) fill_mark_.assign(kPixels, 0);
    if (++fill_epoch_ == 0) {
      std::fill(fill_mark_.begin(), fill_mark_.end(), 0);
      fill_epoch_ = 1;
    }
    mark = fill_mark_.data();
    epoch = fill_epoch_;
  }
  const auto b = static_cast<uint8_t>(border), f = static_cast<uint8_t>(fill);
  auto open = [&](int i) { return px[i] != b && (!marks || mark[i] != epoch); };
  // The stack is sized by hand so that a run's first pixel can be pushed
  // without a branch: every pixel is written, only a run start is kept.
  auto& seeds = fill_seeds_;
  size_t n = 0;
  auto room = [&seeds, &n](size_t more) {
    if (seeds.size() < n + more) seeds.resize(2 * (n + more));
  };
  room(1);
  seeds[n++] = y * kScreenWidth + x;
  while (n > 0) {
    const int seed = seeds[--n];
    if (!open(seed)) continue;
    const int row = seed - seed % kScreenWidth;
    int left = seed, right = seed;
    while (left > row && open(left - 1)) --left;
    while (right < row + kScreenWidth - 1 && open(right + 1)) ++right;
    std::fill(px + left, px + right + 1, f);
    if (marks) std::fill(mark + left, mark + right + 1, epoch);
    room(2 * static_cast<size_t>(right - left + 1));
    for (int step : {-kScreenWidth, kScreenWidth}) {
      if (row + step < 0 || row + step >= kPixels) continue;
      bool in_run = false;
      for (int i = left + step; i <= right + step; ++i) {
        const bool o = open(i);
        seeds[n] = i;
        n += o && !in_run;
        in_run = o;
      }
    }
  }
  touch_page(draw_page_);
}

// ---------------------------------------------------------------- turtle macros

namespace {

struct MacroReader {
  std::string_view text;
  size_t pos = 0;

  void skip_blanks() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  }
  bool at_number() {
    skip_blanks();
    return pos < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '-' ||
            text[pos] == '+');
  }
  // A decimal number, blanks allowed before it; `fallback` when none.
  int number(int fallback) {
    if (!at_number()) return fallback;
    bool neg = text[pos] == '-';
    if (text[pos] == '-' || text[pos] == '+') ++pos;
    long v = 0;
    bool any = false;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      v = std::min(v * 10 + (text[pos] - '0'), 100000L);
      ++pos;
      any = true;
    }
    if (!any) return fallback;
    return static_cast<int>(neg ? -v : v);
  }
  bool comma() {
    skip_blanks();
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      return true;
    }
    return false;
  }
};

}  // namespace

// U D L R E F G H move the pen by a count of pixels (default 1) up, down,
// left, right and diagonally (E up-right, F down-right, G down-left, H
// up-left), drawing as they go; B before a move moves without drawing, N
// before a move returns the pen afterwards. M x,y moves to a point (relative
// when a sign leads), C n changes the colour and P fill,border flood-fills
// from the pen. The pen starts at the last point and the last point ends
// where the pen does.
void Screen::draw(std::string_view macro, int c) {
  MacroReader in{macro};
  int x = last_x_, y = last_y_;
  bool blank = false, back = false;
  while (in.pos < macro.size()) {
    char cmd = static_cast<char>(std::toupper(static_cast<unsigned char>(macro[in.pos++])));
    int dx = 0, dy = 0;
    bool move = true;
    switch (cmd) {
      case 'U': dy = -1; break;
      case 'D': dy = 1; break;
      case 'L': dx = -1; break;
      case 'R': dx = 1; break;
      case 'E': dx = 1, dy = -1; break;
      case 'F': dx = 1, dy = 1; break;
      case 'G': dx = -1, dy = 1; break;
      case 'H': dx = -1, dy = -1; break;
      default: move = false;
    }
    int tx = x, ty = y;
    if (move) {
      int n = in.number(1);
      tx = x + dx * n, ty = y + dy * n;
    } else if (cmd == 'M') {
      in.skip_blanks();
      bool relative = in.pos < macro.size() && (macro[in.pos] == '+' || macro[in.pos] == '-');
      int mx = in.number(0);
      in.comma();
      int my = in.number(0);
      tx = relative ? x + mx : mx, ty = relative ? y + my : my;
      move = true;
    } else if (cmd == 'B') {
      blank = true;
      continue;
    } else if (cmd == 'N') {
      back = true;
      continue;
    } else if (cmd == 'C') {
      c = in.number(c);
      continue;
    } else if (cmd == 'P') {
      int fill = in.number(c);
      int border = in.comma() ? in.number(fill) : fill;
      paint(x, y, fill, border);
      continue;
    } else {
      continue;  // blanks, semicolons and anything unknown
    }
    if (!blank) line(x, y, tx, ty, c);
    if (!back) x = tx, y = ty;
    blank = back = false;
  }
  last_x_ = x, last_y_ = y;
}

// ---------------------------------------------------------------- get and put

namespace {

// A colour spread over the four plane bytes of a packed word: bit p of the
// colour becomes the top bit of byte p, ready to be shifted to its column.
constexpr std::array<uint32_t, 16> kPlaneBits = [] {
  std::array<uint32_t, 16> t{};
  for (uint32_t v = 0; v < 16; ++v)
    for (uint32_t p = 0; p < 4; ++p)
      if (v & (1u << p)) t[v] |= 0x80u << (8 * p);
  return t;
}();

// The part of a w x h image at (x0, y0) that lies on the screen, as image
// columns [xa, xb) and rows [ya, yb); empty when xa >= xb or ya >= yb.
struct Visible {
  int xa, xb, ya, yb;
  bool empty() const { return xa >= xb || ya >= yb; }
};

Visible visible_part(int x0, int y0, int w, int h) {
  auto span = [](long long at, int size, int screen, int& from, int& to) {
    from = static_cast<int>(std::clamp(-at, 0LL, static_cast<long long>(size)));
    to = static_cast<int>(std::clamp(screen - at, 0LL, static_cast<long long>(size)));
  };
  Visible v{};
  span(x0, w, kScreenWidth, v.xa, v.xb);
  span(y0, h, kScreenHeight, v.ya, v.yb);
  return v;
}

}  // namespace

// The picture is packed a row at a time: eight pixels of a row make one
// byte in each plane, gathered together in one word.
void Screen::get(int x1, int y1, int x2, int y2, ImageBuffer& out) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  const size_t row_bytes = static_cast<size_t>((w + 7) / 8);
  out.assign(static_cast<size_t>(image_words(w, h)), 0);
  out[0] = static_cast<uint16_t>(w);
  out[1] = static_cast<uint16_t>(h);
  const Visible v = visible_part(x1, y1, w, h);
  if (v.empty()) return;  // off the screen: every plane is blank
  uint16_t* data = out.data() + 2;
  const size_t plane_bytes = static_cast<size_t>(h) * row_bytes;
  const uint8_t* px = pages_[draw_page_].data();
  for (int y = v.ya; y < v.yb; ++y) {
    const uint8_t* row = px + (y1 + y) * kScreenWidth;
    for (int g = v.xa / 8; g <= (v.xb - 1) / 8; ++g) {
      const int from = std::max(v.xa, g * 8), to = std::min(v.xb, g * 8 + 8);
      uint32_t planes = 0;
      for (int x = from; x < to; ++x) planes |= kPlaneBits[row[x1 + x] & 15] >> (x & 7);
      if (planes == 0) continue;
      for (size_t p = 0; p < 4; ++p) {
        const size_t i = p * plane_bytes + static_cast<size_t>(y) * row_bytes + static_cast<size_t>(g);
        data[i / 2] |= static_cast<uint16_t>(((planes >> (8 * p)) & 0xFF) << ((i % 2) * 8));
      }
    }
  }
}

void Screen::put(int x0, int y0, const ImageBuffer& img) {
  if (img.size() < 2) return;
  const int w = img[0], h = img[1];
  if (w <= 0 || h <= 0 || img.size() < static_cast<size_t>(image_words(w, h))) return;
  const size_t row_bytes = static_cast<size_t>((w + 7) / 8);
  const size_t plane_bytes = static_cast<size_t>(h) * row_bytes;
  const uint16_t* data = img.data() + 2;
  const Visible v = visible_part(x0, y0, w, h);
  uint8_t* px = pages_[draw_page_].data();
  if (v.empty()) {
    touch_page(draw_page_);
    return;
  }
  for (int y = v.ya; y < v.yb; ++y) {
    uint8_t* row = px + (y0 + y) * kScreenWidth;
    for (int g = v.xa / 8; g <= (v.xb - 1) / 8; ++g) {
      // The byte of each plane for these eight pixels, plane p in byte p.
      uint32_t planes = 0;
      for (size_t p = 0; p < 4; ++p) {
        const size_t i = p * plane_bytes + static_cast<size_t>(y) * row_bytes + static_cast<size_t>(g);
        planes |= static_cast<uint32_t>((data[i / 2] >> ((i % 2) * 8)) & 0xFF) << (8 * p);
      }
      const int from = std::max(v.xa, g * 8), to = std::min(v.xb, g * 8 + 8);
      for (int x = from; x < to; ++x) {
        // One bit of each plane, brought together into the four colour bits.
        const uint32_t bits = (planes >> (7 - (x & 7))) & 0x01010101u;
        row[x0 + x] = static_cast<uint8_t>((bits | bits >> 7 | bits >> 14 | bits >> 21) & 15);
      }
    }
  }
  touch_page(draw_page_);
}

// ---------------------------------------------------------------- compositor

void Screen::compose(uint32_t* rgb) const {
  std::array<uint32_t, 16> lut;
  for (int i = 0; i < 16; ++i) lut[i] = grb_to_rgb(palette_[i]);
  const auto& px = pages_[show_page_];
  for (int i = 0; i < kPixels; ++i) rgb[i] = lut[px[i] & 15];

  for (int row = 1; row <= kTextRows; ++row)
    for (int col = 1; col <= kTextCols; ++col) {
      const TextCell& c = text_[(row - 1) * kTextCols + (col - 1)];
      // 16 rows of the 8 pixels of this cell, top bit leftmost.
      uint8_t bits[16] = {};
      bool bold = c.colour & 16;
      if (c.part == 0) {
        const uint8_t* g = narrow_glyph(c.byte1);
        for (int r = 0; r < 16; ++r) bits[r] = bold ? static_cast<uint8_t>(g[r] | (g[r] >> 1)) : g[r];
      } else if (const uint8_t* g = wide_glyph(c.byte1, c.byte2)) {
        for (int r = 0; r < 16; ++r) {
          unsigned v = static_cast<unsigned>(g[2 * r] << 8 | g[2 * r + 1]);
          if (bold) v |= v >> 1;
          bits[r] = static_cast<uint8_t>(c.part == 1 ? v >> 8 : v & 0xFF);
        }
      }
      uint32_t fg = text_rgb(c.colour & 7);
      uint32_t* cell_px = rgb + (row - 1) * 16 * kScreenWidth + (col - 1) * 8;
      for (int r = 0; r < 16; ++r) {
        uint32_t* line = cell_px + r * kScreenWidth;
        if (c.background >= 0) {
          uint32_t bg = text_rgb(c.background);
          for (int k = 0; k < 8; ++k) line[k] = (bits[r] & (0x80 >> k)) ? fg : bg;
        } else if (bits[r]) {
          for (int k = 0; k < 8; ++k)
            if (bits[r] & (0x80 >> k)) line[k] = fg;
        }
      }
    }

  if (cursor_on_) {
    // An underline on the lower quarter of the cell, in white, or in black
    // where the cell's own background is white.
    const TextCell& c = cell(row_, col_);
    uint32_t ink = (c.background == 7) ? text_rgb(0) : text_rgb(7);
    uint32_t* cell_px = rgb + (row_ - 1) * 16 * kScreenWidth + (col_ - 1) * 8;
    for (int r = 12; r < 16; ++r)
      for (int k = 0; k < 8; ++k) cell_px[r * kScreenWidth + k] = ink;
  }
}

}  // namespace pf
