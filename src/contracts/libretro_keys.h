// libretro key codes and key modifier bits, by their published names: what a
// launcher puts in the keycode and modifiers fields of a K line, and what a
// core's keyboard function and keyboard queries receive. Printable keys and a
// few controls (backspace 8, tab 9, return 13, escape 27, space to '@', '['
// to '~', delete 127) use their ASCII value, letters in lower case; the rest
// are numbered from 256 up.
#pragma once

constexpr unsigned RETROK_UNKNOWN = 0;
constexpr unsigned RETROK_BACKSPACE = 8;
constexpr unsigned RETROK_TAB = 9;
constexpr unsigned RETROK_CLEAR = 12;
constexpr unsigned RETROK_RETURN = 13;
constexpr unsigned RETROK_PAUSE = 19;
constexpr unsigned RETROK_ESCAPE = 27;
constexpr unsigned RETROK_SPACE = 32;
constexpr unsigned RETROK_AT = 64;
constexpr unsigned RETROK_LEFTBRACKET = 91;
constexpr unsigned RETROK_a = 97;
constexpr unsigned RETROK_z = 122;
constexpr unsigned RETROK_TILDE = 126;
constexpr unsigned RETROK_DELETE = 127;

constexpr unsigned RETROK_KP0 = 256;  // to RETROK_KP9 = 265
constexpr unsigned RETROK_KP_PERIOD = 266;
constexpr unsigned RETROK_KP_DIVIDE = 267;
constexpr unsigned RETROK_KP_MULTIPLY = 268;
constexpr unsigned RETROK_KP_MINUS = 269;
constexpr unsigned RETROK_KP_PLUS = 270;
constexpr unsigned RETROK_KP_ENTER = 271;
constexpr unsigned RETROK_KP_EQUALS = 272;

constexpr unsigned RETROK_UP = 273;
constexpr unsigned RETROK_DOWN = 274;
constexpr unsigned RETROK_RIGHT = 275;
constexpr unsigned RETROK_LEFT = 276;
constexpr unsigned RETROK_INSERT = 277;
constexpr unsigned RETROK_HOME = 278;
constexpr unsigned RETROK_END = 279;
constexpr unsigned RETROK_PAGEUP = 280;
constexpr unsigned RETROK_PAGEDOWN = 281;

constexpr unsigned RETROK_F1 = 282;  // to RETROK_F15 = 296
constexpr unsigned RETROK_F15 = 296;

constexpr unsigned RETROK_NUMLOCK = 300;
constexpr unsigned RETROK_CAPSLOCK = 301;
constexpr unsigned RETROK_SCROLLOCK = 302;
constexpr unsigned RETROK_RSHIFT = 303;
constexpr unsigned RETROK_LSHIFT = 304;
constexpr unsigned RETROK_RCTRL = 305;
constexpr unsigned RETROK_LCTRL = 306;
constexpr unsigned RETROK_RALT = 307;
constexpr unsigned RETROK_LALT = 308;
constexpr unsigned RETROK_RMETA = 309;
constexpr unsigned RETROK_LMETA = 310;
constexpr unsigned RETROK_LSUPER = 311;
constexpr unsigned RETROK_RSUPER = 312;
constexpr unsigned RETROK_MODE = 313;
constexpr unsigned RETROK_COMPOSE = 314;

constexpr unsigned RETROK_HELP = 315;
constexpr unsigned RETROK_PRINT = 316;
constexpr unsigned RETROK_SYSREQ = 317;
constexpr unsigned RETROK_BREAK = 318;
constexpr unsigned RETROK_MENU = 319;
constexpr unsigned RETROK_POWER = 320;
constexpr unsigned RETROK_EURO = 321;
constexpr unsigned RETROK_UNDO = 322;
constexpr unsigned RETROK_OEM_102 = 323;

// Key modifier bits.
constexpr unsigned RETROKMOD_NONE = 0x0000;
constexpr unsigned RETROKMOD_SHIFT = 0x0001;
constexpr unsigned RETROKMOD_CTRL = 0x0002;
constexpr unsigned RETROKMOD_ALT = 0x0004;
constexpr unsigned RETROKMOD_META = 0x0008;
constexpr unsigned RETROKMOD_NUMLOCK = 0x0010;
constexpr unsigned RETROKMOD_CAPSLOCK = 0x0020;
constexpr unsigned RETROKMOD_SCROLLOCK = 0x0040;
