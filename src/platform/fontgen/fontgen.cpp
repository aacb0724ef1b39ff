// Build-time converter: reads a unifont .hex file and writes a C++ source
// holding the glyphs the text screen needs, indexed by Shift-JIS code, so
// that the program carries its font and needs no font path at run time.
//
//   zef_fontgen unifont_jp.hex font_data.cpp
//
// Single-byte codes take the 8 x 16 half-width glyphs (ASCII, and half-width
// katakana 0xA1-0xDF from U+FF61 on). Double-byte codes are decoded with
// iconv (CP932) and take the 16 x 16 glyph of their character; glyphs that
// the font draws only 8 pixels wide (such as the circle and the box-drawing
// signs) are centred in their 16-pixel cell.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct HexGlyph {
  bool wide = false;
  std::vector<uint8_t> rows;  // 16 bytes (narrow) or 32 bytes (wide)
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::map<uint32_t, HexGlyph> read_hex(const char* path) {
  std::map<uint32_t, HexGlyph> glyphs;
  std::ifstream in(path);
  if (!in) {
    std::cerr << "zef_fontgen: cannot open " << path << "\n";
    std::exit(1);
  }
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    uint32_t cp = static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    std::string data = line.substr(colon + 1);
    while (!data.empty() && (data.back() == '\r' || data.back() == ' ')) data.pop_back();
    if (data.size() != 32 && data.size() != 64) continue;
    HexGlyph g;
    g.wide = data.size() == 64;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
      int hi = hex_value(data[i]), lo = hex_value(data[i + 1]);
      if (hi < 0 || lo < 0) goto skip;
      g.rows.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    glyphs[cp] = std::move(g);
  skip:;
  }
  return glyphs;
}

// The Unicode character of one Shift-JIS code, or 0 when it has none.
uint32_t decode_cp932(iconv_t cd, const std::string& bytes) {
  char in[4], out[8];
  size_t n = bytes.copy(in, sizeof in);
  char* ip = in;
  char* op = out;
  size_t il = n, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
  if (sizeof out - ol != 4) return 0;
  const auto* u = reinterpret_cast<const unsigned char*>(out);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

// Codes whose glyph follows the machine's JIS character set rather than the
// CP932 mapping, which gives them a look-alike of another shape: the wave
// dash of the dialogs' ranges would otherwise be a small raised tilde.
struct MachineGlyph {
  int code;
  uint32_t cp;
};
constexpr MachineGlyph kMachineGlyphs[] = {
    {0x8160, 0x301C},  // WAVE DASH, not FULLWIDTH TILDE
};

uint32_t machine_character(int code, uint32_t cp932) {
  for (const MachineGlyph& g : kMachineGlyphs)
    if (g.code == code) return g.cp;
  return cp932;
}

bool is_lead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool is_trail(int b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zef_fontgen FONT.hex OUT.cpp\n";
    return 2;
  }
  auto glyphs = read_hex(argv[1]);
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::cerr << "zef_fontgen: iconv has no CP932\n";
    return 1;
  }

  // Single-byte glyphs.
  std::vector<std::vector<uint8_t>> narrow(256, std::vector<uint8_t>(16, 0));
  for (int b = 0; b < 256; ++b) {
    uint32_t cp = 0;
    if (b >= 0x20 && b <= 0x7E) cp = static_cast<uint32_t>(b);
    else if (b >= 0xA1 && b <= 0xDF) cp = 0xFF61 + static_cast<uint32_t>(b - 0xA1);
    auto it = cp ? glyphs.find(cp) : glyphs.end();
    if (it != glyphs.end() && !it->second.wide) narrow[b] = it->second.rows;
  }

  // Double-byte glyphs, deduplicated; index 0 is "no glyph".
  std::vector<std::vector<uint8_t>> wide{std::vector<uint8_t>(32, 0)};
  auto key = [](const std::vector<uint8_t>& g) { return std::string(g.begin(), g.end()); };
  // Index 0 means "no character"; a character whose glyph is blank (the
  // full-width space) still gets an index of its own.
  std::map<std::string, int> seen;
  std::vector<int> index;
  int missing = 0;
  for (int lead = 0; lead < 256; ++lead) {
    if (!is_lead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      int slot = 0;
      if (is_trail(trail)) {
        std::string code{static_cast<char>(lead), static_cast<char>(trail)};
        uint32_t cp = machine_character(lead << 8 | trail, decode_cp932(cd, code));
        auto it = cp ? glyphs.find(cp) : glyphs.end();
        if (it != glyphs.end()) {
          std::vector<uint8_t> cell(32, 0);
          if (it->second.wide) {
            cell = it->second.rows;
          } else {
            for (int r = 0; r < 16; ++r) {
              unsigned v = static_cast<unsigned>(it->second.rows[r]) << 4;
              cell[2 * r] = static_cast<uint8_t>(v >> 8);
              cell[2 * r + 1] = static_cast<uint8_t>(v & 0xFF);
            }
          }
          auto [pos, added] = seen.emplace(key(cell), static_cast<int>(wide.size()));
          if (added) wide.push_back(cell);
          slot = pos->second;
        } else if (cp) {
          ++missing;
        }
      }
      index.push_back(slot);
    }
  }
  iconv_close(cd);

  std::ostringstream o;
  o << "// Generated at build time from the unifont glyphs; do not edit.\n"
       "#include <cstdint>\n\nnamespace pf::font_data {\n\n"
       "extern const uint8_t kNarrow[256][16];\n"
       "extern const uint16_t kWideIndex[60 * 189];\n"
       "extern const uint8_t kWide[][32];\n"
       "extern const int kWideCount;\n\n";
  auto bytes = [&o](const std::vector<uint8_t>& v) {
    o << "{";
    for (size_t i = 0; i < v.size(); ++i) o << (i ? "," : "") << static_cast<int>(v[i]);
    o << "}";
  };
  o << "const uint8_t kNarrow[256][16] = {\n";
  for (int b = 0; b < 256; ++b) { bytes(narrow[b]); o << ",\n"; }
  o << "};\n\nconst uint16_t kWideIndex[60 * 189] = {\n";
  for (size_t i = 0; i < index.size(); ++i) o << index[i] << ((i % 24 == 23) ? ",\n" : ",");
  o << "};\n\nconst uint8_t kWide[][32] = {\n";
  for (const auto& g : wide) { bytes(g); o << ",\n"; }
  o << "};\n\nconst int kWideCount = " << wide.size() << ";\n\n}  // namespace pf::font_data\n";

  if (index.size() != 60 * 189) {
    std::cerr << "zef_fontgen: unexpected code count " << index.size() << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << o.str();
  if (!out) {
    std::cerr << "zef_fontgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cerr << "zef_fontgen: " << wide.size() - 1 << " double-byte glyphs, " << missing
            << " characters without a glyph\n";
  return 0;
}
