// What the window module and the program that loads it agree on.
#pragma once

#include "platform/backend.h"

namespace pf {

// The module's file, beside the program.
constexpr const char* kWindowModule = "zef_jq_sdl.so";
// Its one entry: opens the window machine; the caller owns it. Errors come
// as the exceptions make_sdl throws.
constexpr const char* kWindowEntry = "zef_jq_open_window";
using WindowEntry = Platform* (*)(const Options& opt);

}  // namespace pf
