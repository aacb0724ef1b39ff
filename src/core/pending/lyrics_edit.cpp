// Not yet built: the menu item beeps and returns. Removed when the
// command's own module defines command_lyrics_edit.
#include "core/commands.h"

void zef::command_lyrics_edit(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
