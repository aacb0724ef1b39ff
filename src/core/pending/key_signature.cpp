// Not yet built: the menu item beeps and returns. Removed when the
// command's own module defines command_key_signature.
#include "core/commands.h"

void zef::command_key_signature(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
