// The PC keyboard as the machine's: special keys and typed text.
#include <gtest/gtest.h>

#include "platform/sdl/sdl.h"
#include "platform/sjis.h"

namespace {

TEST(PcKeys, SpecialKeysMapToTheMachinesCodes) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    std::string key;
  } cases[] = {
      {SDLK_UP, 0, pf::key::special(72)},        {SDLK_DOWN, 0, pf::key::special(80)},
      {SDLK_LEFT, 0, pf::key::special(75)},      {SDLK_RIGHT, 0, pf::key::special(77)},
      {SDLK_PAGEDOWN, 0, pf::key::special(73)},  {SDLK_PAGEUP, 0, pf::key::special(81)},
      {SDLK_HOME, 0, pf::key::special(71)},      {SDLK_HOME, KMOD_LCTRL, pf::key::special(119)},
      {SDLK_END, 0, pf::key::special(79)},       {SDLK_DELETE, 0, pf::key::special(83)},
      {SDLK_F1, 0, pf::key::special(59)},        {SDLK_F10, 0, pf::key::special(68)},
      {SDLK_F1, KMOD_LSHIFT, pf::key::special(84)}, {SDLK_F5, KMOD_RSHIFT, pf::key::special(88)},
      {SDLK_RETURN, 0, "\r"},                    {SDLK_KP_ENTER, 0, "\r"},
      {SDLK_ESCAPE, 0, "\x1b"},                  {SDLK_TAB, 0, "\t"},
      {SDLK_BACKSPACE, 0, "\b"},
  };
  for (const Case& c : cases) {
    auto k = pf::sdl::key_for(c.sym, c.mod);
    ASSERT_TRUE(k) << SDL_GetKeyName(c.sym);
    EXPECT_EQ(*k, c.key) << SDL_GetKeyName(c.sym);
  }
  // Typing keys come as text; Shift+F6 and F11 have no machine key.
  for (SDL_Keycode sym : {SDLK_a, SDLK_4, SDLK_SPACE, SDLK_F11})
    EXPECT_FALSE(pf::sdl::key_for(sym, 0)) << SDL_GetKeyName(sym);
  EXPECT_FALSE(pf::sdl::key_for(SDLK_F6, KMOD_LSHIFT));
}

TEST(PcKeys, FullScreenToggleIsAltEnterOrF11) {
  EXPECT_TRUE(pf::sdl::is_fullscreen_toggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(pf::sdl::is_fullscreen_toggle(SDLK_F11, 0));
  EXPECT_FALSE(pf::sdl::is_fullscreen_toggle(SDLK_RETURN, 0));
}

TEST(PcKeys, TypedTextIsOneShiftJisKeyPerCharacter) {
  using V = std::vector<std::string>;
  EXPECT_EQ(pf::sdl::text_keys("a4 "), (V{"a", "4", " "}));
  EXPECT_EQ(pf::sdl::text_keys("日本"), (V{pf::sj("日"), pf::sj("本")}));
  EXPECT_EQ(pf::sdl::text_keys("ｵｸ"), (V{pf::sj("ｵ"), pf::sj("ｸ")}));
  EXPECT_EQ(pf::sdl::text_keys("x😀y\x7f"), (V{"x", "y"}));  // no Shift-JIS form, control
  EXPECT_EQ(pf::sdl::text_keys(""), V{});
}

}  // namespace

namespace {

TEST(PcKeys, CtrlAndALetterGiveTheControlByte) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    char byte;
  } cases[] = {
      {SDLK_a, KMOD_LCTRL, 1},  {SDLK_h, KMOD_RCTRL, 8},  {SDLK_i, KMOD_LCTRL, 9},
      {SDLK_m, KMOD_LCTRL, 13}, {SDLK_y, KMOD_LCTRL, 25}, {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, 26},
  };
  for (const Case& c : cases) {
    auto k = pf::sdl::key_for(c.sym, c.mod);
    ASSERT_TRUE(k) << SDL_GetKeyName(c.sym);
    EXPECT_EQ(*k, std::string(1, c.byte)) << SDL_GetKeyName(c.sym);
  }
  // Ctrl with a digit, and Ctrl+Alt with a letter (a compose key), stay text.
  EXPECT_FALSE(pf::sdl::key_for(SDLK_4, KMOD_LCTRL));
  EXPECT_FALSE(pf::sdl::key_for(SDLK_z, KMOD_LCTRL | KMOD_LALT));
}

}  // namespace
