// Names of the machine's keys, shared by the key script and the README's
// key table: RETURN ESC TAB BS SPACE DEL UP DOWN LEFT RIGHT ROLLUP ROLLDOWN
// HOME CTRL+HOME HELP F1..F10 SHIFT+F1..SHIFT+F5, CTRL+A..CTRL+Z for the
// bytes 1..26, and NOSJIS (a typed character Shift-JIS cannot hold).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pf {

// The key string of a named key (case does not matter), or nullopt.
std::optional<std::string> named_key(std::string_view name);
// The trap a key string raises while traps are armed (ESC, blank, RETURN).
std::optional<Trap> trap_of(const std::string& key);

}  // namespace pf
