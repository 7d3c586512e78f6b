/*
 * Turns the core's audio callbacks into framed audio packets. A single stereo pair goes out as a
 * batch of one, and both routes fill the same reused buffer, so two sends must not overlap.
 */
#include <cstring>
#include <vector>

#include "common/packet_stream.h"
#include "contracts/packet.h"
#include "core_host/host_state.h"
#include "core_host/media.h"

namespace core_host {

namespace {

constexpr size_t kMaxBatchFrames = 1000000;

// Reused across calls: a batch is copied once, into the outgoing packet.
std::vector<uint8_t> audioPacket;

void sendAudio(const void* samples, size_t frames) {
  // Eight bytes hold the sample rate and frame count, and each frame adds 4 for two 16-bit
  // channels: 512 frames give 8 + 2048 = 2056.
  const size_t payload = 8 + frames * 4;
  audioPacket.resize(kPacketHeaderSize + payload);
  uint8_t* p = audioPacket.data() + kPacketHeaderSize;
  putU32(p, truncatedSampleRate(gHost.sampleRate));
  putU32(p + 4, static_cast<uint32_t>(frames));
  std::memcpy(p + 8, samples, frames * 4);
  writeFramedPacket(PacketKind::kAudio, audioPacket.data(), payload);
}

}  // namespace

void audioSample(int16_t left, int16_t right) {
  const int16_t frame[2] = {left, right};
  sendAudio(frame, 1);
}

size_t audioSampleBatch(const int16_t* data, size_t frames) {
  // A null, empty or oversized batch sends nothing, yet the core is still told that every frame
  // was taken.
  if (data != nullptr && frames >= 1 && frames <= kMaxBatchFrames) sendAudio(data, frames);
  return frames;
}

}  // namespace core_host
