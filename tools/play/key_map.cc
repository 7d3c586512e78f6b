/*
 * Translates SDL key codes and modifier states into libretro's numbering, without keeping any
 * state. A key code goes through two stages: codes that both sides number alike pass straight
 * through, and the rest are looked up in a constant table. Modifiers take a separate path that
 * tests each SDL mask and gathers the matching libretro bits.
 */
#include "key_map.h"

#include <SDL_keyboard.h>

#include "contracts/libretro_keys.h"

namespace {

struct KeyPair {
  SDL_Keycode sdl;
  unsigned retro;
};

// Keys outside ASCII. SDL numbers them from its scan codes, libretro from 256.
constexpr KeyPair kKeys[] = {
    {SDLK_KP_0, RETROK_KP0},
    {SDLK_KP_1, RETROK_KP0 + 1},
    {SDLK_KP_2, RETROK_KP0 + 2},
    {SDLK_KP_3, RETROK_KP0 + 3},
    {SDLK_KP_4, RETROK_KP0 + 4},
    {SDLK_KP_5, RETROK_KP0 + 5},
    {SDLK_KP_6, RETROK_KP0 + 6},
    {SDLK_KP_7, RETROK_KP0 + 7},
    {SDLK_KP_8, RETROK_KP0 + 8},
    {SDLK_KP_9, RETROK_KP0 + 9},
    {SDLK_KP_PERIOD, RETROK_KP_PERIOD},
    {SDLK_KP_DIVIDE, RETROK_KP_DIVIDE},
    {SDLK_KP_MULTIPLY, RETROK_KP_MULTIPLY},
    {SDLK_KP_MINUS, RETROK_KP_MINUS},
    {SDLK_KP_PLUS, RETROK_KP_PLUS},
    {SDLK_KP_ENTER, RETROK_KP_ENTER},
    {SDLK_KP_EQUALS, RETROK_KP_EQUALS},
    {SDLK_UP, RETROK_UP},
    {SDLK_DOWN, RETROK_DOWN},
    {SDLK_RIGHT, RETROK_RIGHT},
    {SDLK_LEFT, RETROK_LEFT},
    {SDLK_INSERT, RETROK_INSERT},
    {SDLK_HOME, RETROK_HOME},
    {SDLK_END, RETROK_END},
    {SDLK_PAGEUP, RETROK_PAGEUP},
    {SDLK_PAGEDOWN, RETROK_PAGEDOWN},
    {SDLK_F1, RETROK_F1},
    {SDLK_F2, RETROK_F1 + 1},
    {SDLK_F3, RETROK_F1 + 2},
    {SDLK_F4, RETROK_F1 + 3},
    {SDLK_F5, RETROK_F1 + 4},
    {SDLK_F6, RETROK_F1 + 5},
    {SDLK_F7, RETROK_F1 + 6},
    {SDLK_F8, RETROK_F1 + 7},
    {SDLK_F9, RETROK_F1 + 8},
    {SDLK_F10, RETROK_F1 + 9},
    {SDLK_F11, RETROK_F1 + 10},
    {SDLK_F12, RETROK_F1 + 11},
    {SDLK_F13, RETROK_F1 + 12},
    {SDLK_F14, RETROK_F1 + 13},
    {SDLK_F15, RETROK_F15},
    {SDLK_NUMLOCKCLEAR, RETROK_NUMLOCK},
    {SDLK_CAPSLOCK, RETROK_CAPSLOCK},
    {SDLK_SCROLLLOCK, RETROK_SCROLLOCK},
    {SDLK_RSHIFT, RETROK_RSHIFT},
    {SDLK_LSHIFT, RETROK_LSHIFT},
    {SDLK_RCTRL, RETROK_RCTRL},
    {SDLK_LCTRL, RETROK_LCTRL},
    {SDLK_RALT, RETROK_RALT},
    {SDLK_LALT, RETROK_LALT},
    {SDLK_LGUI, RETROK_LSUPER},  // the Windows keys
    {SDLK_RGUI, RETROK_RSUPER},
    {SDLK_MODE, RETROK_MODE},  // AltGr on many layouts
    {SDLK_APPLICATION, RETROK_MENU},
    {SDLK_MENU, RETROK_MENU},
    {SDLK_HELP, RETROK_HELP},
    {SDLK_PRINTSCREEN, RETROK_PRINT},
    {SDLK_SYSREQ, RETROK_SYSREQ},
    {SDLK_PAUSE, RETROK_PAUSE},
    {SDLK_CLEAR, RETROK_CLEAR},
    {SDLK_POWER, RETROK_POWER},
    {SDLK_UNDO, RETROK_UNDO},
    {SDLK_CURRENCYUNIT, RETROK_EURO},
};

}  // namespace

uint32_t retroKeyOf(int32_t sdlKey) {
  // Printable ASCII and the ASCII controls keep their values; SDL gives
  // letters in lower case whatever the shift state, as libretro wants.
  bool ascii = sdlKey == RETROK_BACKSPACE || sdlKey == RETROK_TAB || sdlKey == RETROK_RETURN ||
               sdlKey == RETROK_ESCAPE ||
               (sdlKey >= int32_t(RETROK_SPACE) && sdlKey <= int32_t(RETROK_AT)) ||
               (sdlKey >= int32_t(RETROK_LEFTBRACKET) && sdlKey <= int32_t(RETROK_DELETE));
  // Codes 65 to 90 lie between the two ranges, so an upper case 'A' is not passed through; it
  // misses the table too and ends as unknown.
  if (ascii) return uint32_t(sdlKey);
  // A linear search where the first match wins. SDLK_UP, for example, is far above 127 because SDL
  // sets a high bit on scan code keys, so it gets here and becomes 273.
  for (const KeyPair& k : kKeys) {
    if (k.sdl == sdlKey) return k.retro;
  }
  return RETROK_UNKNOWN;
}

// Each SDL mask for shift, control, alt and GUI covers the left and right key together, so a
// nonzero result means at least one is held. KMOD_MODE is not tested and leaves no bit. Left shift
// with caps lock gives 0x01 | 0x20 = 0x21.
uint16_t retroModifiersOf(uint16_t sdlMod) {
  uint16_t bits = 0;
  if (sdlMod & KMOD_SHIFT) bits |= RETROKMOD_SHIFT;
  if (sdlMod & KMOD_CTRL) bits |= RETROKMOD_CTRL;
  if (sdlMod & KMOD_ALT) bits |= RETROKMOD_ALT;
  if (sdlMod & KMOD_GUI) bits |= RETROKMOD_META;
  if (sdlMod & KMOD_NUM) bits |= RETROKMOD_NUMLOCK;
  if (sdlMod & KMOD_CAPS) bits |= RETROKMOD_CAPSLOCK;
  if (sdlMod & KMOD_SCROLL) bits |= RETROKMOD_SCROLLOCK;
  return bits;
}
