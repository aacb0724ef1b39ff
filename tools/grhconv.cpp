// grhconv: makes the title picture files ZEF0.GRH .. ZEF3.GRH from a
// 640 x 400 PNG, and turns them back into a PNG for checking.
//
//   grhconv to-grh PICTURE.png DIR   writes DIR/ZEF0.GRH .. DIR/ZEF3.GRH
//   grhconv to-png DIR PICTURE.png   reads them and writes an indexed PNG
//
// The picture may be an indexed PNG, whose indices (0-15) are the palette
// entries, or an RGB PNG, whose colours are taken to the nearest colour of
// the title palette after its fade-in. The title lights up only entries 2,
// 3, 4, 5 and 15; anything else stays black while the title shows.
//
// Each file is a memory image: 0xFD, two ignored words, the data length,
// then one 640 x 100 strip exactly as the screen's image get takes it, so
// the program shows strip i with one image put at (0, 100 x i).
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace {

constexpr int kStrips = 4;
constexpr int kStripHeight = 100;

// The title palette once the fade-in has ended; other entries black.
std::array<int, 16> title_palette() {
  std::array<int, 16> p{};
  p[2] = 0x800;
  p[3] = 0xF0F;
  p[4] = 0x080;
  p[5] = 0x088;
  p[15] = 0xFFF;
  return p;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> index;  // palette entry per pixel
};

int nearest_entry(uint32_t rgb) {
  static const int kLit[] = {0, 2, 3, 4, 5, 15};
  auto pal = title_palette();
  int best = 0;
  long best_d = -1;
  for (int e : kLit) {
    uint32_t c = pf::grb_to_rgb(pal[e]);
    long dr = long((rgb >> 16) & 255) - long((c >> 16) & 255);
    long dg = long((rgb >> 8) & 255) - long((c >> 8) & 255);
    long db = long(rgb & 255) - long(c & 255);
    long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) best_d = d, best = e;
  }
  return best;
}

bool read_png(const std::string& name, Picture& pic) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  pic.width = static_cast<int>(png_get_image_width(png, info));
  pic.height = static_cast<int>(png_get_image_height(png, info));
  const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (indexed) {
    png_set_packing(png);  // one byte per index
  } else {
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_expand(png);
  }
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  std::vector<uint8_t> rows(row_bytes * static_cast<size_t>(pic.height));
  std::vector<png_bytep> ptrs(static_cast<size_t>(pic.height));
  for (int y = 0; y < pic.height; ++y) ptrs[static_cast<size_t>(y)] = &rows[row_bytes * static_cast<size_t>(y)];
  png_read_image(png, ptrs.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);

  pic.index.assign(static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height), 0);
  for (int y = 0; y < pic.height; ++y) {
    const uint8_t* row = ptrs[static_cast<size_t>(y)];
    for (int x = 0; x < pic.width; ++x) {
      uint8_t& out = pic.index[static_cast<size_t>(y) * static_cast<size_t>(pic.width) + static_cast<size_t>(x)];
      if (indexed) {
        out = row[x] & 15;
      } else {
        const uint8_t* p = row + 3 * x;
        out = static_cast<uint8_t>(nearest_entry((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]));
      }
    }
  }
  return true;
}

bool write_png(const std::string& name, const Picture& pic) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 16> colours{};
  auto pal = title_palette();
  for (int e = 0; e < 16; ++e) {
    uint32_t c = pf::grb_to_rgb(pal[static_cast<size_t>(e)]);
    colours[static_cast<size_t>(e)] = png_color{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
  }
  png_set_PLTE(png, info, colours.data(), 16);
  png_write_info(png, info);
  for (int y = 0; y < pic.height; ++y) {
    png_write_row(png, &pic.index[static_cast<size_t>(y) * static_cast<size_t>(pic.width)]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

std::string strip_name(const std::string& dir, int i) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  return d + "ZEF" + std::to_string(i) + ".GRH";
}

int to_grh(const std::string& in, const std::string& dir) {
  Picture pic;
  if (!read_png(in, pic)) {
    std::fprintf(stderr, "grhconv: cannot read %s as PNG\n", in.c_str());
    return 1;
  }
  if (pic.width != pf::kScreenWidth || pic.height != pf::kScreenHeight) {
    std::fprintf(stderr, "grhconv: %s is %dx%d, not 640x400\n", in.c_str(), pic.width, pic.height);
    return 1;
  }
  pf::Screen screen;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) screen.pset(x, y, pic.index[size_t(y) * size_t(pic.width) + size_t(x)]);

  for (int i = 0; i < kStrips; ++i) {
    pf::ImageBuffer strip;
    screen.get(0, kStripHeight * i, pf::kScreenWidth - 1, kStripHeight * (i + 1) - 1, strip);
    const size_t n = strip.size() * 2;
    std::string bytes;
    bytes += static_cast<char>(0xFD);
    bytes.append(4, '\0');  // segment and offset: the machine's, of no use here
    bytes += static_cast<char>(n & 0xFF);
    bytes += static_cast<char>((n >> 8) & 0xFF);
    for (uint16_t w : strip) {
      bytes += static_cast<char>(w & 0xFF);
      bytes += static_cast<char>(w >> 8);
    }
    std::ofstream out(strip_name(dir, i), std::ios::binary);
    out << bytes;
    if (!out) {
      std::fprintf(stderr, "grhconv: cannot write %s\n", strip_name(dir, i).c_str());
      return 1;
    }
  }
  return 0;
}

int to_png(const std::string& dir, const std::string& out) {
  pf::Screen screen;
  for (int i = 0; i < kStrips; ++i) {
    std::ifstream in(strip_name(dir, i), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (!in || bytes.size() < 7 || static_cast<uint8_t>(bytes[0]) != 0xFD) {
      std::fprintf(stderr, "grhconv: %s is not a memory image file\n", strip_name(dir, i).c_str());
      return 1;
    }
    const size_t n = uint8_t(bytes[5]) | (size_t(uint8_t(bytes[6])) << 8);
    const size_t words = size_t(pf::image_words(pf::kScreenWidth, kStripHeight));
    if (n != words * 2 || bytes.size() < 7 + n) {
      std::fprintf(stderr, "grhconv: %s does not hold one 640x100 strip\n", strip_name(dir, i).c_str());
      return 1;
    }
    pf::ImageBuffer strip(words);
    for (size_t w = 0; w < words; ++w)
      strip[w] = static_cast<uint16_t>(uint8_t(bytes[7 + 2 * w]) | (uint8_t(bytes[8 + 2 * w]) << 8));
    screen.put(0, kStripHeight * i, strip);
  }
  Picture pic;
  pic.width = pf::kScreenWidth;
  pic.height = pf::kScreenHeight;
  pic.index.resize(size_t(pic.width) * size_t(pic.height));
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      pic.index[size_t(y) * size_t(pic.width) + size_t(x)] = static_cast<uint8_t>(screen.point(x, y));
  if (!write_png(out, pic)) {
    std::fprintf(stderr, "grhconv: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "to-grh") return to_grh(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "to-png") return to_png(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: grhconv to-grh PICTURE.png DIR   (640x400 PNG -> DIR/ZEF0.GRH..ZEF3.GRH)\n"
               "       grhconv to-png DIR PICTURE.png   (DIR/ZEF0.GRH..ZEF3.GRH -> PNG)\n");
  return 2;
}
