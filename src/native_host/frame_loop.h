// The frame loop: runs the core one frame at a time at host.frameRate, reading
// commands before each frame, until host.running drops to 0.
#pragma once

#include <cstdint>

namespace native_host {

// Milliseconds to sleep when the counter reads `now` and the frame is due at
// `deadline` (both in ticks of `frequency` per second): the time left less
// 1 ms, truncated; 0 when 1.5 ms or less are left.
uint32_t pacingSleepMillis(double deadline, double now, double frequency);

// The deadline to go on with: `now` once more than half a second behind,
// so a long stall restarts the schedule instead of being made up.
double resyncDeadline(double deadline, double now, double frequency);

// True for a frame rate the loop can pace: above 1.0 and at most 200 (a
// period of 5 ms or more). NaN and infinities are refused.
bool frameRateAccepted(double fps);

// Runs frames until host.running is 0, or until a write has found the packet
// stream broken. The period follows host.frameRate, read after every frame,
// so a rate the core announces while running counts from the next deadline
// on. Runs no frame when host.running is already 0. A RESET read inside a
// frame's input poll is applied right after that frame's retro_run. After
// each frame the game's save memory gets its (usually empty) check.
void runFrameLoop();

}  // namespace native_host
