// The sound device: opened at the stream's rate, fed through the pacer, and
// opened again when the rate changes. Used by the stream reader's thread
// only, so the sound keeps going whatever the window's thread is doing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_pacer.h"

struct AudioOut {
  uint32_t device = 0;  // SDL audio device id; 0 while none is open
  bool failed = false;  // the open at the current rate failed
  AudioPacer pacer;
  uint64_t padded = 0, dropped = 0;  // the pacer's counts over all rates
  std::vector<int16_t> paced;        // scratch
};

// Queues one block at `rate` Hz, opening (or reopening) the device first when
// the rate differs from the last one. *opened is set when it opened one.
// False with *err when that open failed; the blocks at that rate are then
// dropped without another try.
bool playSound(AudioOut* out, uint32_t rate, const int16_t* samples, size_t frames, bool* opened,
               std::string* err);

// Stops or resumes playing (the queue is kept).
void pauseSound(AudioOut* out, bool paused);

// Queued sound in milliseconds; 0 when no device is open.
double soundQueueMs(const AudioOut* out);

void closeSound(AudioOut* out);
