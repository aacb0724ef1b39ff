// The text screen's character set: 8 x 16 glyphs for single-byte codes and
// 16 x 16 glyphs for double-byte Shift-JIS characters, both the PC-98 cell
// sizes. Rows run top to bottom; in each row byte the top bit is the
// leftmost pixel.
#pragma once

#include <cstdint>

namespace pf {

// 16 row bytes of the glyph of a single-byte code. Codes with no character
// of their own show blank, except 236, the neutral mark of the status row
// (a small diamond).
const uint8_t* narrow_glyph(uint8_t code);

// 32 bytes (16 rows of two bytes) of a double-byte character's glyph, or
// nullptr when the code has no glyph.
const uint8_t* wide_glyph(uint8_t lead, uint8_t trail);

}  // namespace pf
