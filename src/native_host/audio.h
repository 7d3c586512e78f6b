// Sound batching: single samples gather into 512-frame packets; a batch goes
// out at once, cut to 65,536 frames. Every packet carries host.sampleRate
// rounded half up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace native_host {

// Sends one audio packet of min(frames, 65536) interleaved stereo frames
// straight from `samples`. Nothing for a null pointer or 0 frames.
void writeAudioPacket(const int16_t* samples, size_t frames);

// The single-sample callback: gathers, and sends 512 frames once 1024 values are held.
void onAudioSample(int16_t left, int16_t right);

// The batch callback: sends the batch as it is; returns `frames` in every case.
size_t onAudioSampleBatch(const int16_t* data, size_t frames);

// Sends the gathered single samples, if any, and empties the buffer. Called
// once after the frame loop.
void flushGatheredSamples();

}  // namespace native_host
