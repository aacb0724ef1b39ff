#include "platform/keyboard_names.h"

#include <array>
#include <cctype>

namespace pf {

namespace {

struct Named {
  std::string_view name;
  int code;  // special key code, or -(the single character)
};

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
