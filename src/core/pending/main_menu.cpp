// Not yet built: the menu closes at once. Removed when the menu lands.
#include "core/menu.h"

void zef::main_menu(Workspace&) {}
