// The command lines that carry keyboard and mouse input to a host, and the
// mouse state gathered between two M lines. Pure code.
#pragma once

#include <cstdint>
#include <string>

#include "view.h"

// "K keycode down character modifiers".
std::string keyLine(uint32_t keycode, bool down, uint32_t character, uint16_t modifiers);

// What the mouse did since the last M line. Motion and wheel steps add up;
// buttons and the pointer are the latest.
struct MouseReport {
  int64_t dx = 0, dy = 0, wheel = 0;
  uint32_t buttons = 0;  // bit 0 left, 1 right, 2 middle
  PointerSpot pointer;
  bool pending = false;  // something happened that no line has told yet
};

// "M dx dy buttons wheel px py inside" for the report; clears the motion, the
// wheel and `pending`. Motion and wheel beyond ±32767 are held there: a host
// keeps 16 bits of each, and a wrapped number would move the other way.
std::string takeMouseLine(MouseReport* report);
