// Player 1's mouse, keyboard and pointer, fed by the launcher's M and K lines
// and read by the core through its input callbacks. Guarded by one lock.
#pragma once

#include <cstdint>

#include "contracts/command_grammar.h"

namespace core_host {

// Frame thread, between frames: adds the motion (wrapping in 16 bits) and
// replaces buttons, pointer position and the inside flag. A button pressed
// here stays down for the core's next poll even if released before it.
void applyMouse(const MouseArgs& mouse);

// Frame thread, between frames: records the key and passes the event to the
// core's keyboard function when it registered one (outside the lock).
void applyKey(const KeyArgs& key);

// The libretro input callbacks. inputPoll latches the gathered motion and the
// presses since the last poll for the queries up to the next poll.
void inputPoll();
int16_t inputState(unsigned port, unsigned device, unsigned index, unsigned id);

}  // namespace core_host
