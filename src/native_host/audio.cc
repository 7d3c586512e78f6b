/*
 * Turns the core's stereo samples into audio packets. Single samples collect in host.sampleBuffer
 * until 512 frames are held, while a batch goes straight to writeAudioPacket and so can leave
 * ahead of samples still gathered.
 */
#include "native_host/audio.h"

#include "common/packet_stream.h"
#include "contracts/packet.h"
#include "native_host/host_state.h"

namespace native_host {

namespace {

constexpr size_t kMaxFramesPerPacket = 65536;
constexpr int32_t kGatherValues = 1024;  // 512 frames: half the buffer's room

}  // namespace

void writeAudioPacket(const int16_t* samples, size_t frames) {
  if (samples == nullptr || frames == 0) return;
  // Frames above the cap are dropped, not carried over: 70000 frames send 65536.
  size_t n = frames < kMaxFramesPerPacket ? frames : kMaxFramesPerPacket;
  // Header and counts in one piece, the samples unchanged from the caller's memory.
  uint8_t head[kPacketHeaderSize + 8];
  // Four bytes a frame plus 8 for rate and count: 512 frames give 2056.
  encodePacketHeader(head, PacketKind::kAudio, n * 4 + 8);
  putU32(head + kPacketHeaderSize, roundedSampleRate(host.sampleRate));
  putU32(head + kPacketHeaderSize + 4, static_cast<uint32_t>(n));
  if (!beginPacket()) return;
  // A failed head skips the samples, but endPacket still closes what beginPacket opened.
  if (writePacketBytes(head, sizeof head)) writePacketBytes(samples, n * 4);
  endPacket();
}

void onAudioSample(int16_t left, int16_t right) {
  host.sampleBuffer[host.sampleCount] = left;
  host.sampleBuffer[host.sampleCount + 1] = right;
  host.sampleCount += 2;
  if (host.sampleCount >= kGatherValues) {
    writeAudioPacket(host.sampleBuffer, static_cast<size_t>(host.sampleCount / 2));
    host.sampleCount = 0;
  }
}

size_t onAudioSampleBatch(const int16_t* data, size_t frames) {
  if (data != nullptr && frames != 0) writeAudioPacket(data, frames);
  return frames;
}

void flushGatheredSamples() {
  if (host.sampleCount != 0) {
    writeAudioPacket(host.sampleBuffer, static_cast<size_t>(host.sampleCount / 2));
    host.sampleCount = 0;
  }
}

}  // namespace native_host
