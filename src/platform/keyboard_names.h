// Names of the machine's keys, shared by the key script and the README's
// key table: RETURN ESC TAB BS SPACE DEL UP DOWN LEFT RIGHT ROLLUP ROLLDOWN
// HOME CTRL+HOME HELP F1..F10 SHIFT+F1..SHIFT+F5, CTRL+A..CTRL+Z for the
// bytes 1..26, and NOSJIS (a typed character Shift-JIS cannot hold).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace pf {

// The key string of a named key (case does not matter), or nullopt.
std::optional<std::string> named_key(std::string_view name);
// The keys of the PC keyboard that stand for the machine's keys without
// typing text. Each backend names them in its own codes (SDL key codes,
// the browser's key names); what they mean is decided here, once:
//
//   arrows       -> the cursor keys      Page Down -> ROLL DOWN (73)
//   Page Up      -> ROLL UP (81)         Home      -> HOME/CLR (71)
//   Ctrl+Home    -> CTRL+HOME/CLR (119)  End       -> HELP (79)
//   Delete       -> DEL (83)             F1..F10   -> f.1..f.10 (59..68)
//   Shift+F1..F5 -> SHIFT+f.1..f.5 (84..88)
//   Return, Esc, Tab, Backspace -> CHR(13), CHR(27), CHR(9), CHR(8)
//   Ctrl+A..Ctrl+Z -> CHR(1)..CHR(26), as the machine's CTRL key gives them
//                   (ctrl_letter_key)
enum class PcKey {
  Up, Down, Left, Right, PageDown, PageUp, Home, End, Delete,
  Return, Escape, Tab, Backspace,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
};
// The machine's key string for a PC key with its modifiers; nullopt for a
// combination the machine has no key for (Shift+F6..F10).
std::optional<std::string> pc_key_string(PcKey k, bool shift, bool ctrl);

// Ctrl with a letter key (a-z or A-Z): CHR(1)..CHR(26).
std::string ctrl_letter_key(char letter);
// Typed text (UTF-8, as an input method delivers it) as key strings: one
// per character, in Shift-JIS; control characters are dropped, and a
// character without a Shift-JIS form is the key kNoShiftJis.
std::vector<std::string> typed_keys(std::string_view utf8);

// An input method's composition text (UTF-8) and its cursor (in
// characters) as Shift-JIS text and byte offset.
Composition composition_text(std::string_view utf8, int cursor_chars);

// The trap a key string raises while traps are armed (ESC, blank, RETURN).
std::optional<Trap> trap_of(const std::string& key);

}  // namespace pf
