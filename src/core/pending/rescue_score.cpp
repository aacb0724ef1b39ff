// Not yet built: no rescue file is written. Removed when the score writer lands.
#include "files/errors.h"

std::string zef::rescue_score(Workspace&) { return ""; }
