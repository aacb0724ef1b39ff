// Not yet built: the menu item beeps and returns. Removed when the
// command's own module defines command_last_bar.
#include "core/commands.h"

void zef::command_last_bar(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
