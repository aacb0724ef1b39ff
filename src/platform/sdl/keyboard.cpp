// The PC keyboard as the machine's keyboard. Keys that type text come
// through SDL's text input, so an input method works; the others are
// mapped from key presses by the PC key table (keyboard_names.h).
#include <array>

#include "platform/close_request.h"
#include "platform/keyboard_names.h"
#include "platform/sdl/sdl.h"

namespace pf::sdl {

std::optional<std::string> key_for(SDL_Keycode sym, Uint16 mod) {
  static constexpr std::array<std::pair<SDL_Keycode, PcKey>, 24> kKeys{{
      {SDLK_UP, PcKey::Up},         {SDLK_DOWN, PcKey::Down},         {SDLK_LEFT, PcKey::Left},
      {SDLK_RIGHT, PcKey::Right},   {SDLK_PAGEDOWN, PcKey::PageDown}, {SDLK_PAGEUP, PcKey::PageUp},
      {SDLK_HOME, PcKey::Home},     {SDLK_END, PcKey::End},           {SDLK_DELETE, PcKey::Delete},
      {SDLK_RETURN, PcKey::Return}, {SDLK_KP_ENTER, PcKey::Return},   {SDLK_ESCAPE, PcKey::Escape},
      {SDLK_TAB, PcKey::Tab},       {SDLK_BACKSPACE, PcKey::Backspace}, {SDLK_F1, PcKey::F1},
      {SDLK_F2, PcKey::F2},         {SDLK_F3, PcKey::F3},             {SDLK_F4, PcKey::F4},
      {SDLK_F5, PcKey::F5},         {SDLK_F6, PcKey::F6},             {SDLK_F7, PcKey::F7},
      {SDLK_F8, PcKey::F8},         {SDLK_F9, PcKey::F9},             {SDLK_F10, PcKey::F10},
  }};
  for (const auto& [code, k] : kKeys)
    if (code == sym) return pc_key_string(k, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0);
  return std::nullopt;
}

bool is_fullscreen_toggle(SDL_Keycode sym, Uint16 mod) {
  return sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT));
}

std::vector<std::string> text_keys(const char* utf8) { return typed_keys(utf8); }

void SdlKeyboard::on_key(const std::string& k) {
  if (armed_) {
    if (auto t = trap_of(k)) {
      trap_ = *t;
      return;
    }
  }
  if (queue_.size() < kTypeAhead) queue_.push_back(k);
}

std::string SdlKeyboard::read() {
  check_close();
  p_.pump_if_stale();
  check_close();
  if (queue_.empty()) return "";
  std::string k = queue_.front();
  queue_.pop_front();
  return k;
}

bool SdlKeyboard::key_waiting() {
  p_.pump_if_stale();
  return !queue_.empty();
}

void SdlKeyboard::arm_traps(bool on) {
  armed_ = on;
  trap_.reset();
}

std::optional<Trap> SdlKeyboard::take_trap() {
  p_.pump_if_stale();
  auto t = trap_;
  trap_.reset();
  return t;
}

}  // namespace pf::sdl
