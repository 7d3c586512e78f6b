// SDL's keyboard as the core sees it: SDL key codes to libretro key codes,
// SDL modifier state to libretro modifier bits. Pure functions.
#pragma once

#include <cstdint>

// The libretro key code of an SDL key code; RETROK_UNKNOWN (0) for a key
// libretro has no code for (a letter outside ASCII, a media key).
uint32_t retroKeyOf(int32_t sdlKey);

// The libretro modifier bits of SDL's modifier state: either shift, control,
// alt or GUI key, and the num, caps and scroll lock states.
uint16_t retroModifiersOf(uint16_t sdlMod);
