// The square under the cursor, saved and restored with image get and put.
#include "core/cursor.h"

#include "display/GAMEN.h"

namespace zef {

namespace {
constexpr int kHalf = 7;  // the square runs 7 pixels either side of the centre
}

void save_under_cursor(Workspace& ws, int slot, int position) {
  const int x = slot_x(slot), y = position_y(position);
  ws.screen().get(x - kHalf, y - kHalf, x + kHalf, y + kHalf, ws.ed.cursor_background);
}

void restore_under_cursor(Workspace& ws, int slot, int position) {
  if (ws.ed.cursor_background.size() < 2) return;
  ws.screen().put(slot_x(slot) - kHalf, position_y(position) - kHalf, ws.ed.cursor_background);
}

int cursor_colour_for(int octave_shift) {
  switch (octave_shift) {
    case 1:
    case -1: return 5;
    case 2: return 13;
    default: return 4;
  }
}

}  // namespace zef
