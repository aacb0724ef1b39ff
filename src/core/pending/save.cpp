// Not yet built: the menu item beeps and returns. Removed when the
// command's own module defines command_save.
#include "core/commands.h"

void zef::command_save(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
