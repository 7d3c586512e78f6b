#include "audio_pacer.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this share of the target the queue counts as dry; above this many
// targets it counts as overrun.
constexpr double kDryShare = 0.25;
constexpr double kOverrunTargets = 2;
// Weight of a new measurement in the smoothed level: the level swings by a
// block with every arrival, which the resampler should not follow.
constexpr double kSmoothing = 0.05;
// Drift learnt per block at a full target's distance from the target, and
// only this near the target: the aftermath of a stall is no clock drift.
constexpr double kDriftGain = 0.00002;
constexpr double kDriftBand = 0.5;

int16_t mix(int16_t a, int16_t b, double f) {
  return int16_t(std::floor(double(a) + (double(b) - double(a)) * f + 0.5));
}

// Linear interpolation at `step` input frames per output frame, continuing
// from pacer->position and pacer->last.
void resample(AudioPacer* p, const int16_t* in, size_t frames, double step,
              std::vector<int16_t>* out) {
  double pos = p->position;
  double end = double(frames - 1);
  out->reserve(out->size() + 2 * (size_t((end - pos) / step) + 2));
  while (pos <= end) {
    double whole = std::floor(pos);
    double f = pos - whole;
    long i = long(whole);
    for (int ch = 0; ch < 2; ++ch) {
      int16_t a = i < 0 ? p->last[ch] : in[2 * i + ch];
      int16_t b = size_t(i + 1) < frames ? in[2 * (i + 1) + ch] : a;
      out->push_back(f == 0 ? a : mix(a, b, f));
    }
    pos += step;
  }
  p->position = pos - double(frames);
  p->last[0] = in[2 * (frames - 1)];
  p->last[1] = in[2 * (frames - 1) + 1];
}

}  // namespace

void resetPacer(AudioPacer* p, uint32_t rate) {
  *p = AudioPacer{};
  p->rate = rate;
  p->target = kPacerTargetMs * double(rate) / 1000;
}

double pacerRatio(const AudioPacer& p) {
  if (p.target <= 0 || p.level < 0) return 1;
  double error = std::clamp((p.target - p.level) / p.target, -1.0, 1.0);
  return 1 + std::clamp(kPacerMaxAdjust * error + p.drift, -kPacerMaxAdjust, kPacerMaxAdjust);
}

void paceAudio(AudioPacer* p, const int16_t* samples, size_t frames, size_t queued,
               std::vector<int16_t>* out) {
  if (frames == 0) return;
  double now = double(queued);
  if (now + double(frames) > kOverrunTargets * p->target) {
    // Keep the newest frames, enough to bring the queue back to the target.
    size_t keep = size_t(std::clamp(p->target - now, 0.0, double(frames)));
    p->dropped += frames - keep;
    if (keep == 0) return;
    samples += 2 * (frames - keep);
    frames = keep;
    p->level = p->target;
    p->position = 0;  // the sound jumps here anyway: start on a kept frame
  } else if (now < kDryShare * p->target) {
    size_t pad = size_t(std::max(0.0, p->target - now - double(frames)));
    out->insert(out->end(), 2 * pad, int16_t(0));
    p->padded += pad;
    p->level = p->target;
    p->position = 0;
  } else {
    p->level = p->level < 0 ? now : p->level + kSmoothing * (now - p->level);
    double error = (p->target - p->level) / p->target;
    if (std::abs(error) <= kDriftBand) {
      p->drift = std::clamp(p->drift + kDriftGain * error, -kPacerMaxAdjust, kPacerMaxAdjust);
    }
  }
  resample(p, samples, frames, 1 / pacerRatio(*p), out);
}
