// Snapshot files of the screen: the text as UTF-8, the text attributes, the
// picture a user sees and the shown graphics page by palette entry.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/screen.h"
#include "platform/sjis.h"

namespace pf {

namespace {

std::string text_of_cell(const TextCell& c) {
  if (c.part == 2) return "";  // shown once, with its left half
  if (c.part == 1) return to_utf8(std::string{static_cast<char>(c.byte1), static_cast<char>(c.byte2)});
  // A byte with no character of its own shows blank, and is written so.
  const uint8_t* glyph = narrow_glyph(c.byte1);
  if (std::all_of(glyph, glyph + 16, [](uint8_t row) { return row == 0; })) return " ";
  return to_utf8(std::string(1, static_cast<char>(c.byte1)));
}

// One character per cell:
//   '0'-'7'  text colour 0-7 on black (no background, or background 0);
//   'a'-'h'  colour 0 on background 0-7 ('h' is the highlight);
//   'i'-'p'  the bold colours 16-23 on black;
//   'A'-'H'  any other colour on background 0-7 (the background decides).
char attribute_of_cell(const TextCell& c) {
  int fg = c.colour & 7;
  bool bold = c.colour & 16;
  int bg = c.background;
  if (fg == 0 && bg >= 0) return static_cast<char>('a' + bg);
  if (bg <= 0) return static_cast<char>((bold ? 'i' : '0') + fg);
  return static_cast<char>('A' + bg);
}

void write_text(const std::string& path, const std::string& body) {
  std::ofstream out(path, std::ios::binary);
  out << body;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Writes a PNG of 640 x 400 pixels; rows holds 8-bit samples of the given
// colour type, `palette` the PLTE entries for an indexed picture.
void write_png(const std::string& path, int colour_type, const std::vector<uint8_t>& rows,
               int row_bytes, const std::vector<png_color>& palette) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty())
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(rows.data() + static_cast<size_t>(y) * row_bytes));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void write_snapshot(const Screen& s, const std::string& dir, const std::string& name) {
  std::string base = (dir.empty() ? std::string(".") : dir) + "/" + name;

  std::string txt, attr;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string line;
    for (int col = 1; col <= kTextCols; ++col) {
      line += text_of_cell(s.cell(row, col));
      attr += attribute_of_cell(s.cell(row, col));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    txt += line + "\n";
    attr += "\n";
  }
  write_text(base + ".txt", txt);
  write_text(base + ".attr", attr);

  std::vector<uint32_t> rgb(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  s.compose(rgb.data());
  std::vector<uint8_t> rgb_rows(rgb.size() * 3);
  for (size_t i = 0; i < rgb.size(); ++i) {
    rgb_rows[3 * i] = static_cast<uint8_t>(rgb[i] >> 16);
    rgb_rows[3 * i + 1] = static_cast<uint8_t>(rgb[i] >> 8);
    rgb_rows[3 * i + 2] = static_cast<uint8_t>(rgb[i]);
  }
  write_png(base + ".png", PNG_COLOR_TYPE_RGB, rgb_rows, kScreenWidth * 3, {});

  std::vector<png_color> palette(16);
  for (int i = 0; i < 16; ++i) {
    uint32_t c = grb_to_rgb(s.palette(i));
    palette[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                  static_cast<png_byte>(c)};
  }
  const uint8_t* page = s.page_pixels(s.show_page());
  std::vector<uint8_t> idx(page, page + static_cast<size_t>(kScreenWidth) * kScreenHeight);
  write_png(base + ".gfx.png", PNG_COLOR_TYPE_PALETTE, idx, kScreenWidth, palette);
}

}  // namespace pf
