#include "platform/font.h"

#include "platform/sjis.h"

namespace pf::font_data {
extern const uint8_t kNarrow[256][16];
extern const uint16_t kWideIndex[60 * 189];
extern const uint8_t kWide[][32];
extern const int kWideCount;
}  // namespace pf::font_data

namespace pf {

namespace {

// Byte 236 stands alone on the status row for "no accidental". The font has
// no single-byte character there, so it gets a mark of its own that cannot
// be taken for "#", "b" or "=".
constexpr uint8_t kNeutralMark[16] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x38, 0x7C,
                                      0xFE, 0x7C, 0x38, 0x10, 0x00, 0x00, 0x00, 0x00};

// Position of a lead byte among the 60 lead bytes, or -1.
int lead_slot(uint8_t lead) {
  if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;
  if (lead >= 0xE0 && lead <= 0xFC) return 31 + (lead - 0xE0);
  return -1;
}

}  // namespace

const uint8_t* narrow_glyph(uint8_t code) {
  if (code == 236) return kNeutralMark;
  return font_data::kNarrow[code];
}

const uint8_t* wide_glyph(uint8_t lead, uint8_t trail) {
  int l = lead_slot(lead);
  if (l < 0 || !is_trail_byte(trail)) return nullptr;
  int idx = font_data::kWideIndex[l * 189 + (trail - 0x40)];
  if (idx <= 0 || idx >= font_data::kWideCount) return nullptr;
  return font_data::kWide[idx];
}

}  // namespace pf
