/*
 * Checks both translations against tables of expected values. The libretro side is written as
 * plain numbers instead of the library's constants, so a wrong entry in the key table shows up as
 * a different number. Both tests walk all their cases and go on after a mismatch.
 */
#include "key_map.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

TEST(KeyMap, SdlKeysToLibretroCodes) {
  struct Case {
    SDL_Keycode sdl;
    uint32_t retro;
    const char* name;
  };
  // The cases cover codes that pass through unchanged, table entries at the ends of numbered runs
  // such as F1, F12 and F15, and codes that must give 0. 0xE9 is 233, above the ASCII limit of 127
  // and not in the table.
  const Case cases[] = {
      {SDLK_a, 97, "a"},
      {SDLK_z, 122, "z"},
      {SDLK_0, 48, "0"},
      {SDLK_SPACE, 32, "space"},
      {SDLK_RETURN, 13, "return"},
      {SDLK_ESCAPE, 27, "escape"},
      {SDLK_BACKSPACE, 8, "backspace"},
      {SDLK_TAB, 9, "tab"},
      {SDLK_DELETE, 127, "delete"},
      {SDLK_SLASH, 47, "slash"},
      {SDLK_BACKQUOTE, 96, "backquote"},
      {SDLK_KP_0, 256, "keypad 0 (after keypad 9 in SDL's order)"},
      {SDLK_KP_1, 257, "keypad 1"},
      {SDLK_KP_9, 265, "keypad 9"},
      {SDLK_KP_ENTER, 271, "keypad enter"},
      {SDLK_KP_EQUALS, 272, "keypad equals"},
      {SDLK_UP, 273, "up"},
      {SDLK_LEFT, 276, "left"},
      {SDLK_PAGEDOWN, 281, "page down"},
      {SDLK_F1, 282, "F1"},
      {SDLK_F12, 293, "F12"},
      {SDLK_F15, 296, "F15"},
      {SDLK_NUMLOCKCLEAR, 300, "num lock"},
      {SDLK_RSHIFT, 303, "right shift"},
      {SDLK_LSHIFT, 304, "left shift"},
      {SDLK_LCTRL, 306, "left control"},
      {SDLK_RALT, 307, "right alt"},
      {SDLK_LGUI, 311, "left Windows key"},
      {SDLK_PRINTSCREEN, 316, "print screen"},
      {SDLK_PAUSE, 19, "pause"},
      {SDLK_APPLICATION, 319, "menu"},
      {'A', 0, "upper case never comes from SDL"},
      {0xE9, 0, "a letter outside ASCII"},
      {SDLK_AUDIOPLAY, 0, "a media key"},
      {SDLK_UNKNOWN, 0, "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(retroKeyOf(c.sdl), c.retro) << c.name;
}

TEST(KeyMap, ModifierBits) {
  struct Case {
    uint16_t sdl;
    uint16_t retro;
  };
  // The last case combines four keys: 0x01 + 0x02 + 0x04 + 0x20 = 0x27.
  const Case cases[] = {
      {KMOD_NONE, 0},
      {KMOD_LSHIFT, 0x01},
      {KMOD_RSHIFT, 0x01},
      {KMOD_RCTRL, 0x02},
      {KMOD_LALT, 0x04},
      {KMOD_RGUI, 0x08},
      {KMOD_NUM, 0x10},
      {KMOD_CAPS, 0x20},
      {KMOD_SCROLL, 0x40},
      {KMOD_MODE, 0},  // AltGr's own state has no bit
      {uint16_t(KMOD_LSHIFT | KMOD_RCTRL | KMOD_RALT | KMOD_CAPS), 0x27},
  };
  for (const Case& c : cases) EXPECT_EQ(retroModifiersOf(c.sdl), c.retro) << std::hex << c.sdl;
}
