// Not yet built: the menu item beeps and returns. Removed when the
// command's own module defines command_lyric_input.
#include "core/commands.h"

void zef::command_lyric_input(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
