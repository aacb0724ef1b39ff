// Start-up, the editing loop and note entry: the program's own main part.
#pragma once

#include "core/workspace.h"

namespace zef {

// Draws the first bar page (staff, key signature, time signature, bar
// position bar, track marker) and saves the picture under the cursor.
void draw_first_bar_page(Workspace& ws);
// The editing loop. It never returns: the program ends by pf::ProgramExit.
[[noreturn]] void editing_loop(Workspace& ws);

}  // namespace zef
