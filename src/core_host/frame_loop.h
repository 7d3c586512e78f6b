// The frame loop: commands, one retro_run, then pacing to an absolute deadline.
#pragma once

#include <cstdint>

constexpr int64_t kDefaultFrameNanos = 16666666;

// The frame period for a frame rate: 1e9 / fps truncated, kept only within
// 5 ms..100 ms, else kDefaultFrameNanos.
int64_t frameDuration(double fps);

// One pacing step after a frame. Advances *deadline by `duration`; returns
// how long to sleep (0 for none). A lag of more than four durations restarts
// the schedule from `now`; a smaller one is caught up without sleeping.
int64_t paceFrame(int64_t* deadline, int64_t now, int64_t duration);

// Runs frames until the quit flag is seen at the top of an iteration; after
// each frame the game's save memory gets its (usually empty) check.
void runFrameLoop();
