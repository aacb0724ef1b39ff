// The PC keyboard as the machine's keyboard. Keys that type text come
// through SDL's text input, so an input method works; the others are
// mapped from key presses:
//
//   arrows       -> the cursor keys      Page Down -> ROLL DOWN (73)
//   Page Up      -> ROLL UP (81)         Home      -> HOME/CLR (71)
//   Ctrl+Home    -> CTRL+HOME/CLR (119)  End       -> HELP (79)
//   Delete       -> DEL (83)             F1..F10   -> f.1..f.10 (59..68)
//   Shift+F1..F5 -> SHIFT+f.1..f.5 (84..88)
//   Return, Esc, Tab, Backspace -> CHR(13), CHR(27), CHR(9), CHR(8)
//   Ctrl+A..Ctrl+Z -> CHR(1)..CHR(26), as the machine's CTRL key gives them
#include <algorithm>
#include <cstring>

#include "platform/close_request.h"
#include "platform/keyboard_names.h"
#include "platform/sdl/sdl.h"
#include "platform/sjis.h"

namespace pf::sdl {

std::optional<std::string> key_for(SDL_Keycode sym, Uint16 mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0, ctrl = (mod & KMOD_CTRL) != 0;
  switch (sym) {
    case SDLK_UP: return key::special(key::kUp);
    case SDLK_DOWN: return key::special(key::kDown);
    case SDLK_LEFT: return key::special(key::kLeft);
    case SDLK_RIGHT: return key::special(key::kRight);
    case SDLK_PAGEDOWN: return key::special(key::kRollDown);
    case SDLK_PAGEUP: return key::special(key::kRollUp);
    case SDLK_HOME: return key::special(ctrl ? key::kCtrlHome : key::kHome);
    case SDLK_END: return key::special(key::kHelp);
    case SDLK_DELETE: return key::special(key::kDel);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return std::string(1, key::kReturn);
    case SDLK_ESCAPE: return std::string(1, key::kEsc);
    case SDLK_TAB: return std::string(1, key::kTab);
    case SDLK_BACKSPACE: return std::string(1, key::kBackSpace);
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    const int n = static_cast<int>(sym - SDLK_F1);
    if (!shift) return key::special(key::kF1 + n);
    if (n < 5) return key::special(key::kShiftF1 + n);
  }
  if (ctrl && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z)
    return std::string(1, static_cast<char>(sym - SDLK_a + 1));
  return std::nullopt;
}

bool is_fullscreen_toggle(SDL_Keycode sym, Uint16 mod) {
  return sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT));
}

std::vector<std::string> text_keys(const char* utf8) {
  std::vector<std::string> out;
  const size_t len = std::strlen(utf8);
  for (size_t i = 0; i < len;) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    // A byte that starts no character stands alone and is dropped.
    const size_t n = std::max<size_t>(utf8_char_length(b), 1);
    if (i + n > len) break;
    std::string ch(utf8 + i, n);
    i += n;
    if (n == 1) {
      if (b >= 0x20 && b < 0x7F) out.push_back(ch);
      continue;
    }
    std::string k = sj(ch);
    if (!k.empty() && k != "?") out.push_back(k);
  }
  return out;
}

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
  note_key_taken();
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
