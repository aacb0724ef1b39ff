// Not yet built: the menu item beeps and returns. Removed when the
// command's own module defines command_time_signature.
#include "core/commands.h"

void zef::command_time_signature(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
