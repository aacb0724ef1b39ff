// Not yet built: the menu item beeps and returns. Removed when the
// command's own module defines command_delete_all.
#include "core/commands.h"

void zef::command_delete_all(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
