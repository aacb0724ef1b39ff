// The PC-98 screen model: an 80 x 25 text screen laid over two 640 x 400
// graphics pages with a 16-entry palette. It belongs to no backend: the SDL
// window and the headless harness only present what compose() produces.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 400;
constexpr int kTextRows = 25;
constexpr int kTextCols = 80;

// A picture taken by Screen::get: word 0 width, word 1 height, then four bit
// planes (blue, red, green, intensity order is the model's own), each row
// padded to whole bytes. 62 words for 15 x 15, 16 002 words for 640 x 100.
using ImageBuffer = std::vector<uint16_t>;

// Number of 16-bit words an image of w x h pixels needs.
int image_words(int w, int h);

// Loads a memory image file (byte 0xFD, two ignored words, a little-endian
// byte count n, n bytes of data) into buf from its first word, as bytes in
// little-endian word order; buf grows to max_words if it is smaller. Refuses
// (false, with a reason in *error when given) a file that does not start
// with 0xFD, is shorter than its header, or whose data would run past the
// end of the file or past max_words words.
bool load_image_file(std::string_view bytes, ImageBuffer& buf, size_t max_words,
                     std::string* error = nullptr);

// One text cell. `code` is a Shift-JIS byte; a double-byte character
// occupies two cells, the first with `lead`=true holding both bytes.
struct TextCell {
  uint8_t byte1 = ' ';
  uint8_t byte2 = 0;     // second byte of a double-byte character, else 0
  uint8_t part = 0;      // 0 single cell, 1 left half, 2 right half
  uint8_t colour = 7;    // text colour 0-7, or 16-23: the same colour in bold
  int8_t background = -1;  // -1 none (graphics shows through), else 0-7
};

class Screen {
 public:
  Screen();

  // ---- text screen (rows and columns count from 1) ----
  void locate(int row, int col);
  // Prints at the text position; with line_end the position moves to the
  // start of the next row afterwards (scrolling is never needed by callers).
  void print(std::string_view sjis, bool line_end = false);
  void print_at(int row, int col, std::string_view sjis, bool line_end = false);
  // Text colour 0-7 (16-23 for the emphasised variant, drawn in bold: each
  // glyph pixel is doubled to its right); background -1 = none, else 0-7
  // (0 on 7 is the highlight).
  void colour(int fg, int bg = -1);
  int text_colour() const { return fg_; }
  int text_background() const { return bg_; }
  void show_cursor(bool on);
  bool cursor_shown() const { return cursor_on_; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  void clear_text();
  const TextCell& cell(int row, int col) const;

  // ---- graphics ----
  void set_palette(int entry, int grb);  // grb = 12-bit &Hgrb value
  int palette(int entry) const;
  void set_draw_page(int page);
  void set_show_page(int page);
  int draw_page() const { return draw_page_; }
  int show_page() const { return show_page_; }
  void copy_page1_to_page0();
  void clear_graphics();  // the draw page to colour 0

  void pset(int x, int y, int c);  // also sets the last point
  int point(int x, int y) const;   // -1 outside the screen
  void line(int x1, int y1, int x2, int y2, int c, uint16_t style = 0xFFFF);
  void box(int x1, int y1, int x2, int y2, int c, uint16_t style = 0xFFFF);
  void fill_box(int x1, int y1, int x2, int y2, int c);
  // Circle or arc; angles in radians (0 = east, counter-clockwise as the
  // screen is seen); aspect < 1 squeezes vertically, > 1 horizontally.
  void circle(int cx, int cy, int r, int c);
  void arc(int cx, int cy, int r, int c, double start, double end, double aspect = 1.0);
  void ellipse(int cx, int cy, int r, int c, double aspect);
  void paint(int x, int y, int fill, int border);
  // Turtle macro (U D L R E F G H n, B, P fill,border) from the last point.
  void draw(std::string_view macro, int c);
  int last_x() const { return last_x_; }
  int last_y() const { return last_y_; }

  void get(int x1, int y1, int x2, int y2, ImageBuffer& out) const;
  void put(int x, int y, const ImageBuffer& img);

  // Raw access for the compositor, the snapshot writer and tests.
  const uint8_t* page_pixels(int page) const { return pages_[page].data(); }

  // ---- compositor ----
  // Writes 640 x 400 0xRRGGBB pixels of what a user sees: the shown page
  // through the palette with the text screen over it.
  void compose(uint32_t* rgb) const;
  // Incremented by every change that can alter compose()'s result.
  uint64_t generation() const { return generation_; }

 private:
  void touch() { ++generation_; }
  // A change to a page is visible only when that page is shown.
  void touch_page(int page) {
    if (page == show_page_) ++generation_;
  }
  void put_byte_cell(uint8_t b1, uint8_t b2, int cells);
  void next_row();
  TextCell& cell_at(int row, int col) { return text_[(row - 1) * kTextCols + (col - 1)]; }
  void plot(int x, int y, int c) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      pages_[draw_page_][y * kScreenWidth + x] = static_cast<uint8_t>(c);
  }
  void curve(int cx, int cy, int r, int c, double start, double end, double aspect, bool whole);

  std::array<std::vector<uint8_t>, 2> pages_;
  std::array<int, 16> palette_{};
  std::vector<TextCell> text_;
  int row_ = 1, col_ = 1;
  int fg_ = 7, bg_ = -1;
  bool cursor_on_ = false;
  int draw_page_ = 0, show_page_ = 0;
  int last_x_ = 0, last_y_ = 0;
  uint64_t generation_ = 0;
  // Marks of the flood fill, reused: a pixel is marked when it holds the
  // current epoch, so no fill has to clear the whole screen first.
  std::vector<uint32_t> fill_mark_;
  uint32_t fill_epoch_ = 0;
  // Pending seeds of the flood fill (pixel indices), kept between fills so
  // that a fill allocates nothing once the stack has grown.
  std::vector<int> fill_seeds_;
};

// 8-bit RGB of the digital text colour 0-7 (bit 0 blue, bit 1 red, bit 2
// green, each full on or off).
uint32_t text_rgb(int colour);

// 8-bit RGB of a 12-bit palette value: each 4-bit level shown as level x 17.
uint32_t grb_to_rgb(int grb);

}  // namespace pf
