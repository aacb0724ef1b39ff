// The playhead: a mark over the staff at the slot being sounded while the
// page follows the music. It is drawn over the staff and taken off again
// exactly, so the page under it stays as it was drawn.
#pragma once

#include "platform/screen.h"

namespace zef {

class Playhead {
 public:
  explicit Playhead(pf::Screen& s) : s_(s) {}
  // Moves the mark to `slot` (1 .. 32 on the screen).
  void show(int slot);
  // Takes the mark off, putting back what it covered.
  void hide();
  // The page was drawn anew under the mark: nothing to put back.
  void forget() { shown_slot_ = 0; }
  int slot() const { return shown_slot_; }

  // Where the mark lies for a slot: a small block above the staff, one
  // below it, and a dotted line between them through the grid.
  static constexpr int kTop = 31, kBottom = 366;
  static constexpr int kHalfWidth = 3, kBlock = 8;

 private:
  pf::Screen& s_;
  pf::ImageBuffer under_;
  int shown_slot_ = 0;
};

}  // namespace zef
