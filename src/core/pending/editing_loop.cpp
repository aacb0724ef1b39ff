// Not yet built: until the editing screen exists, start-up ends in a key
// wait that the harness can end. Removed when the editing loop lands.
#include "core/ZEF_JQ.h"

void zef::draw_first_bar_page(Workspace&) {}

void zef::editing_loop(Workspace& ws) {
  for (;;) ws.pf.wait_key();
}
