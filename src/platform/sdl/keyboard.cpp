// The PC keyboard as the machine's keyboard. In a text field keys that type
// text come through SDL's text input, so an input method works; outside
// text fields text input is off and they are mapped from key presses, so
// that no input method stands between the note keys and the program. The
// other keys are always mapped from key presses, by the PC key table
// (keyboard_names.h).
#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "platform/keyboard_names.h"
#include "platform/sdl/sdl.h"
#include "platform/sjis.h"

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
  const bool shift = (mod & KMOD_SHIFT) != 0, ctrl = (mod & KMOD_CTRL) != 0;
  for (const auto& [code, k] : kKeys)
    if (code == sym) return pc_key_string(k, shift, ctrl);
  if (ctrl && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z)
    return ctrl_letter_key(static_cast<char>(sym));
  return std::nullopt;
}

bool is_fullscreen_toggle(SDL_Keycode sym, Uint16 mod) {
  return sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT));
}

std::vector<std::string> text_keys(const char* utf8) { return typed_keys(utf8); }

namespace {

// What Shift makes of the signs and digits of a layout, unshifted first.
struct Shifted {
  char plain, shifted;
};
constexpr Shifted kUsShift[] = {
    {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'},  {'5', '%'}, {'6', '^'}, {'7', '&'},
    {'8', '*'}, {'9', '('}, {'0', ')'}, {'-', '_'},  {'=', '+'}, {'[', '{'}, {']', '}'},
    {'\\', '|'}, {';', ':'}, {'\'', '"'}, {'`', '~'}, {',', '<'}, {'.', '>'}, {'/', '?'},
};
constexpr Shifted kJapaneseShift[] = {
    {'1', '!'}, {'2', '"'}, {'3', '#'}, {'4', '$'},  {'5', '%'}, {'6', '&'}, {'7', '\''},
    {'8', '('}, {'9', ')'}, {'-', '='}, {'^', '~'},  {'\\', '|'}, {'@', '`'}, {'[', '{'},
    {';', '+'}, {':', '*'}, {']', '}'}, {',', '<'},  {'.', '>'}, {'/', '?'},
};

std::optional<char> keypad_char(SDL_Keycode sym) {
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<char>('1' + (sym - SDLK_KP_1));
  switch (sym) {
    case SDLK_KP_0: return '0';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_EQUALS: return '=';
    case SDLK_KP_COMMA: return ',';
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> typed_key_for(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod,
                                         Layout layout) {
  if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return std::nullopt;
  if (auto c = keypad_char(sym)) return std::string(1, *c);
  const bool shift = (mod & KMOD_SHIFT) != 0;
  if (sym >= 'a' && sym <= 'z') {
    const bool upper = shift != ((mod & KMOD_CAPS) != 0);
    return std::string(1, static_cast<char>(upper ? sym - 'a' + 'A' : sym));
  }
  if (sym == ' ') return std::string(" ");
  // The Japanese layout's key left of the right Shift ("ro").
  if (layout == Layout::Japanese && scancode == SDL_SCANCODE_INTERNATIONAL1)
    return std::string(1, shift ? '_' : '\\');
  if (sym < 0x21 || sym > 0x7E) return std::nullopt;
  const char plain = static_cast<char>(sym);
  if (!shift) return std::string(1, plain);
  const std::span<const Shifted> table =
      layout == Layout::Japanese ? std::span<const Shifted>(kJapaneseShift) : std::span<const Shifted>(kUsShift);
  for (const Shifted& s : table)
    if (s.plain == plain) return std::string(1, s.shifted);
  return std::nullopt;
}

Layout keyboard_layout() {
  return SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == SDLK_AT ? Layout::Japanese : Layout::Us;
}

Composition composition_of(const char* utf8, int cursor_chars) { return composition_text(utf8, cursor_chars); }

// A note preview lasts until the next key.
void SdlKeyboard::key_arrived() { p_.audio().cut_preview(); }

void SdlKeyboard::pump() { p_.pump_if_stale(); }

void SdlKeyboard::text_input(bool on) {
  Keyboard::text_input(on);
  if (on && !SDL_IsTextInputActive()) SDL_StartTextInput();
  if (!on && SDL_IsTextInputActive()) SDL_StopTextInput();
  if (!on) end_composition();
}

void SdlKeyboard::text_spot(int row, int column) { p_.set_text_spot(row, column); }

}  // namespace pf::sdl
