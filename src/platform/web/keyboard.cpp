// The browser's keyboard as the machine's keyboard, as in the window: in a
// text field keys that type text come through the page's text field, so an
// input method works (what it composes shows in the field; the text
// arrives when it is committed); outside text fields the page listens on
// the canvas, where no input method stands between the note keys and the
// program. The other keys are mapped from key presses by the PC key table
// (keyboard_names.h).
#include <emscripten.h>

#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "platform/keyboard_names.h"
#include "platform/web/web.h"

namespace pf::web {

namespace {
EM_JS(void, zef_text_input, (int on), { Module.zef.textInput(!!on); });
EM_JS(void, zef_text_spot, (int row, int column), { Module.zef.textSpot(row, column); });
}  // namespace

std::optional<std::string> browser_key(const std::string& name, bool shift, bool ctrl) {
  // KeyboardEvent.key names; "Enter" is the keypad's too.
  static constexpr std::array<std::pair<std::string_view, PcKey>, 23> kKeys{{
      {"ArrowUp", PcKey::Up},       {"ArrowDown", PcKey::Down},   {"ArrowLeft", PcKey::Left},
      {"ArrowRight", PcKey::Right}, {"PageDown", PcKey::PageDown}, {"PageUp", PcKey::PageUp},
      {"Home", PcKey::Home},        {"End", PcKey::End},          {"Delete", PcKey::Delete},
      {"Enter", PcKey::Return},     {"Escape", PcKey::Escape},    {"Tab", PcKey::Tab},
      {"Backspace", PcKey::Backspace}, {"F1", PcKey::F1},         {"F2", PcKey::F2},
      {"F3", PcKey::F3},            {"F4", PcKey::F4},            {"F5", PcKey::F5},
      {"F6", PcKey::F6},            {"F7", PcKey::F7},            {"F8", PcKey::F8},
      {"F9", PcKey::F9},            {"F10", PcKey::F10},
  }};
  for (const auto& [key_name, k] : kKeys)
    if (key_name == name) return pc_key_string(k, shift, ctrl);
  if (ctrl && name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
    return ctrl_letter_key(name[0]);
  return std::nullopt;
}

// A note preview lasts until the next key.
void WebKeyboard::key_arrived() { p_.audio().cut_preview(); }

void WebKeyboard::pump() { p_.pump_if_stale(); }

void WebKeyboard::text_input(bool on) {
  Keyboard::text_input(on);
  zef_text_input(on);
  if (!on) end_composition();
}

void WebKeyboard::text_spot(int row, int column) { zef_text_spot(row, column); }

}  // namespace pf::web
