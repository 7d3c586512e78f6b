// core_host's audio packets byte for byte: one packet per single sample, a
// batch whole or not at all, and the sample rate each packet carries.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

std::vector<const DecodedPacket*> audioPackets(const HostResult& r) {
  std::vector<const DecodedPacket*> out;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 2) out.push_back(&p);
  }
  return out;
}

std::vector<std::string> batchLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (startsWith(line, "batch ")) out.push_back(line);
  }
  return out;
}

// A batch of 0, of NULL data or of more than 1,000,000 frames sends nothing
// but still counts as taken; 1,000,000 frames go out in one packet.
TEST(CoreHostAudio, SamplesAndBatchesByteForByte) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "core_host",
                                    "rate 44100\n"
                                    "frame 1 sample 1 -1\n"
                                    "frame 2 batch 3\n"
                                    "frame 3 batch 0\n"
                                    "frame 3 batch 10 null\n"
                                    "frame 3 batch 1000001\n"
                                    "frame 4 batch 1000000\n"
                                    "frame 5 env SHUTDOWN null\n"),
                         "", kWaitMs);
  expectCleanExit(r);
  std::vector<const DecodedPacket*> audio = audioPackets(r);
  ASSERT_EQ(audio.size(), 3u);
  EXPECT_EQ(audio[0]->payload,
            (std::vector<uint8_t>{0x44, 0xAC, 0, 0, 1, 0, 0, 0, 0x01, 0x00, 0xFF, 0xFF}));
  // Frame i of a batch is (i, -i).
  EXPECT_EQ(audio[1]->payload,
            (std::vector<uint8_t>{0x44, 0xAC, 0, 0, 3,    0,    0, 0, 0,    0,
                                  0,    0,    1, 0, 0xFF, 0xFF, 2, 0, 0xFE, 0xFF}));
  const DecodedPacket& big = *audio[2];
  ASSERT_EQ(big.payload.size(), 8u + 4u * 1000000u);
  EXPECT_EQ(big.audioRate(), 44100u);
  EXPECT_EQ(big.audioFrames(), 1000000u);
  const int16_t* s = big.audioSamples();
  for (uint32_t i = 0; i < 1000000; ++i) {
    if (s[2 * i] != int16_t(i & 0x7FFF) || s[2 * i + 1] != int16_t(-int32_t(i & 0x7FFF))) {
      FAIL() << "frame " << i << ": " << s[2 * i] << " " << s[2 * i + 1];
    }
  }
  EXPECT_EQ(batchLines(recordLines(box)),
            (std::vector<std::string>{"batch frames=3 -> 3", "batch frames=0 -> 0",
                                      "batch frames=10 -> 10", "batch frames=1000001 -> 1000001",
                                      "batch frames=1000000 -> 1000000"}));
}

// The rate field is the current rate truncated toward zero, at the moment of
// each call: from start-up, then from each SET_SYSTEM_AV_INFO whose rate is
// above 1000 (0 and negative rates leave the current one).
TEST(CoreHostAudio, RateFollowsTheCore) {
  Sandbox box;
  HostResult r =
      runHost(hostLaunch(box, "core_host",
                         "rate 32000.5\n"
                         "frame 1 sample 1 1\n"
                         "frame 1 batch 1\n"
                         "frame 2 env SET_SYSTEM_AV_INFO avinfo 320 240 1.5 60 22050.99\n"
                         "frame 2 batch 2\n"
                         "frame 2 sample 2 2\n"
                         "frame 3 env SET_SYSTEM_AV_INFO avinfo 320 240 1.5 60 0\n"
                         "frame 3 sample 3 3\n"
                         "frame 3 batch 1\n"
                         "frame 4 env SET_SYSTEM_AV_INFO avinfo 320 240 1.5 60 -44100.5\n"
                         "frame 4 sample 4 4\n"
                         "frame 5 env SHUTDOWN null\n"),
              "", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> got;
  for (const DecodedPacket* p : audioPackets(r)) {
    got.push_back(std::to_string(p->audioRate()) + " x" + std::to_string(p->audioFrames()));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"32000 x1", "32000 x1", "22050 x2", "22050 x1",
                                           "22050 x1", "22050 x1", "22050 x1"}));
}

}  // namespace
