// The browser's keyboard as the machine's keyboard. Keys that type text
// come through the page's text field, so an input method works (its
// composition arrives when it is committed); the others are mapped from
// key presses by the PC key table (keyboard_names.h), as in the window.
#include <array>
#include <string_view>
#include <utility>

#include "platform/close_request.h"
#include "platform/keyboard_names.h"
#include "platform/web/web.h"

namespace pf::web {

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
  return std::nullopt;
}

void WebKeyboard::on_key(const std::string& k) {
  if (armed_) {
    if (auto t = trap_of(k)) {
      trap_ = *t;
      return;
    }
  }
  if (queue_.size() < kTypeAhead) queue_.push_back(k);
}

std::string WebKeyboard::read() {
  check_close();
  p_.pump_if_stale();
  check_close();
  if (queue_.empty()) return "";
  std::string k = queue_.front();
  queue_.pop_front();
  return k;
}

bool WebKeyboard::key_waiting() {
  p_.pump_if_stale();
  return !queue_.empty();
}

void WebKeyboard::arm_traps(bool on) {
  armed_ = on;
  trap_.reset();
}

std::optional<Trap> WebKeyboard::take_trap() {
  p_.pump_if_stale();
  auto t = trap_;
  trap_.reset();
  return t;
}

}  // namespace pf::web
