/*
 * Plays 16-bit stereo sound through SDL's queue. playSound opens a device whenever the rate
 * changes, lets the pacer adjust the samples to the amount still queued, and queues the outcome.
 * The pacer's rate doubles as the record of which rate was last tried.
 */
#include "audio_out.h"

#include <SDL.h>

namespace {

constexpr uint32_t kFrameBytes = 4;  // 16-bit stereo

bool openDevice(AudioOut* out, uint32_t rate, std::string* err) {
  closeSound(out);
  SDL_AudioSpec want{}, have{};
  want.freq = int(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;  // about 10 ms at 48 kHz: the device's own share of the latency
  // No changes allowed: SDL converts to whatever the hardware takes.
  out->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out->device == 0) {
    *err = "open the sound device at " + std::to_string(rate) + " Hz: " + SDL_GetError();
    return false;
  }
  // SDL opens a device paused; without this call the queue would fill and stay silent.
  SDL_PauseAudioDevice(out->device, 0);
  return true;
}

}  // namespace

bool playSound(AudioOut* out, uint32_t rate, const int16_t* samples, size_t frames, bool* opened,
               std::string* err) {
  *opened = false;
  if (rate == 0 || frames == 0) return true;
  if (rate != out->pacer.rate) {
    resetPacer(&out->pacer, rate);  // also when the open fails: tried once per rate
    out->failed = !openDevice(out, rate, err);
    if (out->failed) return false;
    *opened = true;
  }
  // The failed open was reported when this rate was first tried; from then on its sound is passed
  // over quietly.
  if (out->failed) return true;
  size_t queued = SDL_GetQueuedAudioSize(out->device) / kFrameBytes;
  out->paced.clear();
  // Remembered so that only what this call pads or drops is added to the totals in out.
  uint64_t padded = out->pacer.padded, dropped = out->pacer.dropped;
  paceAudio(&out->pacer, samples, frames, queued, &out->paced);
  out->padded += out->pacer.padded - padded;
  out->dropped += out->pacer.dropped - dropped;
  if (!out->paced.empty()) {
    SDL_QueueAudio(out->device, out->paced.data(), uint32_t(out->paced.size() * sizeof(int16_t)));
  }
  return true;
}

void pauseSound(AudioOut* out, bool paused) {
  if (out->device) SDL_PauseAudioDevice(out->device, paused ? 1 : 0);
}

double soundQueueMs(const AudioOut* out) {
  if (!out->device || out->pacer.rate == 0) return 0;
  // The queue is measured in bytes: 19200 bytes are 4800 frames, or 100 ms at 48000 Hz.
  return SDL_GetQueuedAudioSize(out->device) / double(kFrameBytes) * 1000.0 / out->pacer.rate;
}

void closeSound(AudioOut* out) {
  if (out->device) SDL_CloseAudioDevice(out->device);
  // Zero means no device, so closing again or pausing afterwards does nothing.
  out->device = 0;
}
