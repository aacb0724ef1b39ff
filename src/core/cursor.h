// The edit cursor moves over a drawn staff without redrawing it: the 15 x 15
// square under it is saved before it is drawn and put back before it moves.
#pragma once

#include "core/workspace.h"

namespace zef {

// Saves the square centred on (slot, position) into the cursor background.
void save_under_cursor(Workspace& ws, int slot, int position);
// Puts the saved square back centred on (slot, position); nothing when no
// square was ever saved.
void restore_under_cursor(Workspace& ws, int slot, int position);

// The cursor's colour for an octave shift: 4 unshifted, 5 one octave up or
// down, 13 two octaves up.
int cursor_colour_for(int octave_shift);

}  // namespace zef
