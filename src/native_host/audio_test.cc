/*
 * Checks how samples turn into packets by feeding the callbacks and parsing what the test host
 * recorded. The fixture starts the host anew for each test, and audioPackets reads the recorded
 * stream from its start on each call, so its result holds every packet since the last clear. The
 * tests cover the 512-frame threshold, the final flush, the batch cap, the order between the two
 * paths and the rounding of the rate.
 */
#include "native_host/audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "contracts/packet.h"
#include "native_host/test_streams.h"

namespace native_host {

namespace {

struct AudioPacket {
  uint32_t rate;
  std::vector<int16_t> samples;
};

// Splits the recorded stream into audio packets, checking their framing.
std::vector<AudioPacket> audioPackets() {
  std::vector<AudioPacket> packets;
  const std::string& s = testStreams().packets;
  size_t at = 0;
  while (at < s.size()) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data() + at);
    EXPECT_EQ(memcmp(p, "KSTO\x02", 5), 0);
    uint32_t length = getU32(p + 5);
    uint32_t frames = getU32(p + 13);
    EXPECT_EQ(length, frames * 4 + 8);
    // Offsets from the packet's start: 5 is the length, 9 the rate, 13 the frame count and 17 the
    // first sample. The length covers what follows the 9-byte header.
    AudioPacket packet{getU32(p + 9), std::vector<int16_t>(frames * 2)};
    memcpy(packet.samples.data(), p + 17, frames * 4);
    packets.push_back(packet);
    at += kPacketHeaderSize + length;
  }
  EXPECT_EQ(at, s.size());
  return packets;
}

class NativeAudio : public testing::Test {
 protected:
  void SetUp() override { startTestHost(); }
};

TEST_F(NativeAudio, SingleSamplesGoOutEvery512FramesInCallOrder) {
  // 511 frames are 1022 values, two short of the 1024 that trigger a packet.
  for (int i = 0; i < 511; ++i) onAudioSample(static_cast<int16_t>(i), static_cast<int16_t>(-i));
  EXPECT_TRUE(testStreams().packets.empty());
  onAudioSample(511, -511);  // the 512th
  std::vector<AudioPacket> packets = audioPackets();
  ASSERT_EQ(packets.size(), 1u);
  ASSERT_EQ(packets[0].samples.size(), 1024u);
  for (int i = 0; i < 512; ++i) {
    EXPECT_EQ(packets[0].samples[2 * i], i);
    EXPECT_EQ(packets[0].samples[2 * i + 1], -i);
  }
  onAudioSample(1, 2);  // the 513th sends nothing
  EXPECT_EQ(audioPackets().size(), 1u);
}

TEST_F(NativeAudio, TheRestGoesOutAtTheFinalFlush) {
  // The first 512 frames leave on their own. The 511 that remain run from i = 512 to 1022, and
  // index 1020 is the left value of the last one.
  for (int i = 0; i < 1023; ++i) onAudioSample(static_cast<int16_t>(i), 0);
  EXPECT_EQ(audioPackets().size(), 1u);
  flushGatheredSamples();
  flushGatheredSamples();  // nothing left: no second packet
  std::vector<AudioPacket> packets = audioPackets();
  ASSERT_EQ(packets.size(), 2u);
  ASSERT_EQ(packets[1].samples.size(), 511u * 2);
  EXPECT_EQ(packets[1].samples[0], 512);
  EXPECT_EQ(packets[1].samples[1020], 1022);
}

TEST_F(NativeAudio, BatchesGoOutWholeUpTo65536Frames) {
  std::vector<int16_t> batch(70000 * 2);
  // The cast keeps the low 16 bits, so the pattern repeats every 65536 values.
  for (size_t i = 0; i < batch.size(); ++i) batch[i] = static_cast<int16_t>(i);
  EXPECT_EQ(onAudioSampleBatch(batch.data(), 70000), 70000u);
  EXPECT_EQ(onAudioSampleBatch(batch.data(), 65536), 65536u);
  EXPECT_EQ(onAudioSampleBatch(batch.data(), 3), 3u);
  EXPECT_EQ(onAudioSampleBatch(nullptr, 10), 10u);
  EXPECT_EQ(onAudioSampleBatch(batch.data(), 0), 0u);
  std::vector<AudioPacket> packets = audioPackets();
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[0].samples.size(), 65536u * 2);
  // 65536 * 4 + 8 is 0x00040008, stored low byte first. The explicit size 4 is needed because the
  // literal contains zero bytes.
  EXPECT_EQ(testStreams().packets.substr(5, 4), std::string("\x08\x00\x04\x00", 4));  // 262152
  EXPECT_TRUE(std::equal(packets[0].samples.begin(), packets[0].samples.end(), batch.begin()));
  EXPECT_EQ(packets[1].samples.size(), 65536u * 2);
  EXPECT_EQ(packets[2].samples, std::vector<int16_t>(batch.begin(), batch.begin() + 6));
}

TEST_F(NativeAudio, BatchesOvertakeGatheredSamples) {
  onAudioSample(1, 2);
  int16_t batch[] = {7, 8};
  onAudioSampleBatch(batch, 1);
  flushGatheredSamples();
  std::vector<AudioPacket> packets = audioPackets();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].samples, (std::vector<int16_t>{7, 8}));
  EXPECT_EQ(packets[1].samples, (std::vector<int16_t>{1, 2}));
}

TEST_F(NativeAudio, RateIsRoundedHalfUp) {
  struct Case {
    double rate;
    uint32_t field;
  } cases[] = {{48000.0, 48000}, {44099.6, 44100}, {32000.5, 32001}, {32040.4, 32040}};
  int16_t frame[] = {0, 0};
  for (const Case& c : cases) {
    // Without clearing, the packets of earlier cases would be counted too.
    testStreams().packets.clear();
    host.sampleRate = c.rate;
    onAudioSampleBatch(frame, 1);
    ASSERT_EQ(audioPackets().size(), 1u);
    EXPECT_EQ(audioPackets()[0].rate, c.field) << c.rate;
  }
}

}  // namespace

}  // namespace native_host
