#include "playback/playhead.h"

#include "display/GAMEN.h"

namespace zef {

void Playhead::hide() {
  if (shown_slot_ == 0) return;
  s_.put(slot_x(shown_slot_) - kHalfWidth, kTop, under_);
  shown_slot_ = 0;
}

void Playhead::show(int slot) {
  if (slot == shown_slot_) return;
  hide();
  const int x = slot_x(slot);
  s_.get(x - kHalfWidth, kTop, x + kHalfWidth, kBottom, under_);
  // The cursor's colour: the mark says where the music is, as the
  // cursor says where the writing is.
  const int c = palette::kCursorPlain;
  s_.fill_box(x - kHalfWidth, kTop, x + kHalfWidth, kTop + kBlock - 1, c);
  s_.fill_box(x - kHalfWidth, kBottom - kBlock + 1, x + kHalfWidth, kBottom, c);
  s_.line(x, kTop + kBlock, x, kBottom - kBlock, c, line_style::kDotted);
  shown_slot_ = slot;
}

}  // namespace zef
