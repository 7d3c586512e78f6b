// Keeps the sound device's queue near a small target while the host's clock
// and the sound card's clock drift apart. Each block of the stream is
// resampled by at most half a percent (too slight to hear), steered by the
// queue's distance from the target and by how long it has been off (a
// proportional-integral control), which absorbs the drift of any two real
// clocks. Only when the queue runs over twice the target (the player
// stalled) is the excess dropped, and when it runs dry, silence refills it at once. Pure
// code: the caller reads the queue level from the device and queues what
// comes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Wanted queue level: about three pictures' worth at 60 per second.
constexpr double kPacerTargetMs = 50;
// The largest speed change of the resampler.
constexpr double kPacerMaxAdjust = 0.005;

struct AudioPacer {
  uint32_t rate = 0;     // of the stream and the device, Hz
  double target = 0;     // wanted queue level, in stereo frames
  double level = -1;     // smoothed queue level; below 0 until the first block
  double drift = 0;      // the integral part of the speed change
  double position = 0;   // of the next output frame, in input frames from the block's start
  int16_t last[2] = {};  // the previous block's last frame, for interpolating across blocks
  uint64_t dropped = 0;  // input frames dropped on overruns
  uint64_t padded = 0;   // silent frames added on underruns
};

// Starts over for a stream at `rate` Hz: target level, resampler and
// counters.
void resetPacer(AudioPacer* pacer, uint32_t rate);

// Output frames per input frame for the pacer's smoothed level and drift: 1
// at the target with no drift, never more than kPacerMaxAdjust away from 1.
double pacerRatio(const AudioPacer& pacer);

// Takes one block of `frames` interleaved stereo frames while the device holds
// `queued` frames, and appends what to queue now to *out.
void paceAudio(AudioPacer* pacer, const int16_t* samples, size_t frames, size_t queued,
               std::vector<int16_t>* out);
