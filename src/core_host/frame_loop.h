// The frame loop: commands, one retro_run, then pacing to an absolute deadline.
#pragma once

#include <cstdint>

namespace core_host {

constexpr int64_t kDefaultFrameNanos = 16666666;

// The frame period for a frame rate: 1e9 / fps truncated. False (and *nanos
// untouched) when the period lies outside 5 ms..100 ms, NaN included.
bool framePeriodFor(double fps, int64_t* nanos);

// framePeriodFor, with kDefaultFrameNanos for a refused rate.
int64_t frameDuration(double fps);

// One pacing step after a frame. Advances *deadline by `duration`; returns
// how long to sleep (0 for none). A lag of more than four durations restarts
// the schedule from `now`; a smaller one is caught up without sleeping.
int64_t paceFrame(int64_t* deadline, int64_t now, int64_t duration);

// Runs frames until the quit flag is seen at the top of an iteration, or
// until a write has found the packet stream broken. The period starts from
// gHost.frameRate and follows gHost.framePeriod, which the core's new timing
// may change between frames. After each frame the game's save memory gets its
// (usually empty) check.
void runFrameLoop();

}  // namespace core_host
