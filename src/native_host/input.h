// The input callbacks: the poll fixes the motion and the button presses of
// the M lines read so far, the state callback answers from them. The first device the core reads
// picks the input mode: the physical mouse, or for cores that never read the mouse (ScummVM
// excepted) the analog fallback after nine polls; pointer queries are answered alongside either.
#pragma once

#include <cstdint>

namespace native_host {

// The input poll callback: runs the command reader, counts the poll and fixes
// the pending motion, and the buttons pressed since the last poll (down even
// if released since), for the queries that follow.
void onInputPoll();

// The input state callback. Only the low 8 bits of `device` count; `port` is
// ignored. Writes INPUT_QUERY / INPUT_MODE log lines the first time each
// applies.
int16_t onInputState(unsigned port, unsigned device, unsigned index, unsigned id);

// The analog stick value for one frame's mouse motion: v * 8192, saturated.
int16_t analogFromMotion(int32_t v);

}  // namespace native_host
