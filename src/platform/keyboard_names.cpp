/*
 * Turns key names, host key codes, UTF-8 text and Ctrl letters into one form of key string: a
 * single byte, a Shift-JIS character or what key::special builds for a code. Equal keys therefore
 * come out alike whichever function made them. Composition text takes the same Shift-JIS
 * conversion but yields text with a cursor, and trap_of goes the other way, sorting a finished key
 * string into a trap. No function keeps state between calls.
 */
#include "platform/keyboard_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/sjis.h"

namespace pf {

namespace {

struct Named {
  std::string_view name;
  int code;  // special key code, or -(the single character)
};

// The size must match the entries: a spare slot would have an empty name and code 0, and an empty
// name would then match it.
constexpr std::array<Named, 34> kNamed{{
    {"RETURN", -key::kReturn}, {"ESC", -key::kEsc},       {"TAB", -key::kTab},
    {"BS", -key::kBackSpace},  {"SPACE", -' '},           {"DEL", key::kDel},
    {"UP", key::kUp},          {"DOWN", key::kDown},      {"LEFT", key::kLeft},
    {"RIGHT", key::kRight},    {"ROLLUP", key::kRollUp},  {"ROLLDOWN", key::kRollDown},
    {"HOME", key::kHome},      {"CTRL+HOME", key::kCtrlHome}, {"HELP", key::kHelp},
    {"F1", key::kF1 + 0},      {"F2", key::kF1 + 1},      {"F3", key::kF1 + 2},
    {"F4", key::kF1 + 3},      {"F5", key::kF1 + 4},      {"F6", key::kF1 + 5},
    {"F7", key::kF1 + 6},      {"F8", key::kF1 + 7},      {"F9", key::kF1 + 8},
    {"F10", key::kF1 + 9},     {"SHIFT+F1", key::kShiftF1 + 0}, {"SHIFT+F2", key::kShiftF1 + 1},
    {"SHIFT+F3", key::kShiftF1 + 2}, {"SHIFT+F4", key::kShiftF1 + 3}, {"SHIFT+F5", key::kShiftF1 + 4},
    // Spellings people reach for first.
    // Not a key of the machine: a typed character it cannot hold.
    {"NOSJIS", key::kNoShiftJis},
    {"ENTER", -key::kReturn},  {"BLANK", -' '},           {"BACKSPACE", -key::kBackSpace},
}};

// Only `a` is raised to capitals, so `b` must already be in capitals; a table name with a small
// letter would never match.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
  return true;
}

}  // namespace

std::optional<std::string> named_key(std::string_view name) {
  for (const Named& n : kNamed) {
    if (!same_name(name, n.name)) continue;
    // SPACE is stored as -32 and comes out as the one byte 32.
    if (n.code < 0) return std::string(1, static_cast<char>(-n.code));
    return key::special(n.code);
  }
  // CTRL+A .. CTRL+Z give the bytes 1 .. 26, as the machine's CTRL key does
  // (so CTRL+H is BS, CTRL+I is TAB and CTRL+M is RETURN).
  constexpr std::string_view kCtrl = "CTRL+";
  if (name.size() == kCtrl.size() + 1 && same_name(name.substr(0, kCtrl.size()), kCtrl) &&
      std::isalpha(static_cast<unsigned char>(name.back())))
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name.back())) - 'A' + 1));
  return std::nullopt;
}

std::optional<std::string> pc_key_string(PcKey k, bool shift, bool ctrl) {
  switch (k) {
    case PcKey::Up: return key::special(key::kUp);
    case PcKey::Down: return key::special(key::kDown);
    case PcKey::Left: return key::special(key::kLeft);
    case PcKey::Right: return key::special(key::kRight);
    case PcKey::PageDown: return key::special(key::kRollDown);
    case PcKey::PageUp: return key::special(key::kRollUp);
    case PcKey::Home: return key::special(ctrl ? key::kCtrlHome : key::kHome);
    case PcKey::End: return key::special(key::kHelp);
    case PcKey::Delete: return key::special(key::kDel);
    case PcKey::Return: return std::string(1, key::kReturn);
    case PcKey::Escape: return std::string(1, key::kEsc);
    case PcKey::Tab: return std::string(1, key::kTab);
    case PcKey::Backspace: return std::string(1, key::kBackSpace);
    default: break;
  }
  // Every key not listed above is taken for a function key, so F1 and those after it must be
  // consecutive in PcKey. F3 gives n = 2; with shift, F6 (n = 5) and up have no key string.
  const int n = static_cast<int>(k) - static_cast<int>(PcKey::F1);
  if (!shift) return key::special(key::kF1 + n);
  if (n < 5) return key::special(key::kShiftF1 + n);
  return std::nullopt;
}

std::vector<std::string> typed_keys(std::string_view utf8) {
  std::vector<std::string> out;
  const size_t len = utf8.size();
  for (size_t i = 0; i < len;) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    // A byte that starts no character stands alone and is dropped.
    const size_t n = std::max<size_t>(utf8_char_length(b), 1);
    // A character cut off at the end of the text is dropped, not read past the end.
    if (i + n > len) break;
    std::string ch(utf8.substr(i, n));
    i += n;
    if (n == 1) {
      if (b >= 0x20 && b < 0x7F) out.push_back(ch);
      continue;
    }
    std::string k = sj(ch);
    // A typed "?" is one byte and was handled above, so "?" here can only mean that the conversion
    // failed.
    out.push_back(!k.empty() && k != "?" ? k : key::special(key::kNoShiftJis));
  }
  return out;
}

// Takes a letter of either case and doesn't check it: 'C' and 'c' both give byte 3, the same as
// the name CTRL+C.
std::string ctrl_letter_key(char letter) {
  const char lower = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  return std::string(1, static_cast<char>(lower - 'a' + 1));
}

// The cursor comes in as a count of characters and goes out as a byte offset into the converted
// text. For "aか", cursor 1 becomes 1 and cursor 2 becomes 3, as the kana takes two bytes in
// Shift-JIS.
Composition composition_text(std::string_view utf8, int cursor_chars) {
  Composition c;
  const size_t len = utf8.size();
  int chars = 0;
  for (size_t i = 0; i < len; ++chars) {
    if (chars == cursor_chars) c.cursor = static_cast<int>(c.text.size());
    const size_t n = std::max<size_t>(utf8_char_length(static_cast<unsigned char>(utf8[i])), 1);
    if (i + n > len) break;
    const std::string ch(utf8.substr(i, n));
    i += n;
    std::string k = n == 1 ? ch : sj(ch);
    // What the input method offers but Shift-JIS cannot hold shows as the
    // geta mark; committing it is refused like any such character.
    c.text += (k.empty() || k == "?") && n > 1 ? sj("〓") : k;
  }
  // The loop never reaches a cursor standing behind the last character, so it is set here; one
  // beyond the text is held to its end.
  if (cursor_chars >= chars) c.cursor = static_cast<int>(c.text.size());
  return c;
}

// Looks at the byte alone, so CTRL+M traps just as RETURN does. Whether traps are armed is for the
// caller to check.
std::optional<Trap> trap_of(const std::string& k) {
  if (k.size() != 1) return std::nullopt;
  switch (k[0]) {
    case key::kEsc: return Trap::Esc;
    case ' ': return Trap::Blank;
    case key::kReturn: return Trap::Return;
    default: return std::nullopt;
  }
}

}  // namespace pf
