// Not yet built: the menu item beeps and returns. Removed when the
// command's own module defines command_test_play.
#include "core/commands.h"

void zef::command_test_play(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
