// The sound device: opened at the stream's rate, fed through the pacer, and
// opened again when the rate changes. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_pacer.h"

struct AudioOut {
  uint32_t device = 0;  // SDL audio device id; 0 while none is open
  bool failed = false;  // the last open failed; told once
  bool paused = false;
  double fps = 60;      // of the stream's pictures, for the pacer's target
  AudioPacer pacer;
  std::vector<int16_t> paced;  // scratch
};

// Queues one block at `rate` Hz, opening (or reopening) the device first when
// the rate differs from the open one. False with *err when the device could
// not be opened (the block is then dropped; the next block tries again only
// after a rate change).
bool playSound(AudioOut* out, uint32_t rate, const int16_t* samples, size_t frames, std::string* err);

// A new frame rate for the pacer's target.
void setSoundFps(AudioOut* out, double fps);

// Stops or resumes playing (the queue is kept).
void pauseSound(AudioOut* out, bool paused);

// Queued sound in milliseconds; 0 when no device is open.
double soundQueueMs(const AudioOut* out);

void closeSound(AudioOut* out);
