// Sound from the core to the launcher: single samples gathered 512 frames at
// a time and flushed at the end, batches sent at once and cut at 65,536.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

TEST(NativeAudio, SingleSamplesGoOutBy512AndTheRestAtTheEnd) {
  // 512 samples in frame 1, 511 in frame 2, then a shutdown in frame 3.
  std::string script = "rate 44099.6\nframe 3 env SHUTDOWN null\n";
  for (int i = 0; i < 1023; ++i) {
    script += "frame " + std::to_string(i < 512 ? 1 : 2) + " sample " + std::to_string(i) + " " +
              std::to_string(-i) + "\n";
  }
  script += "frame 1 video 1 1 bpp 4\nframe 2 video 1 1 bpp 4\n";
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host", script), "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);

  // Kinds after "running": audio (512th sample), frame 1, frame 2, shutdown,
  // then the final 511 frames before "stopped".
  std::vector<std::string> order;
  bool running = false;
  std::vector<const DecodedPacket*> audio;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 3 && statusState(p.statusText()) == "running") running = true;
    if (!running) continue;
    if (p.kind == 1) order.push_back("video");
    if (p.kind == 2) order.push_back("audio"), audio.push_back(&p);
    if (p.kind == 3) order.push_back(statusState(p.statusText()));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"running", "audio", "video", "video", "shutdown",
                                             "audio", "stopped"}));
  ASSERT_EQ(audio.size(), 2u);
  EXPECT_EQ(audio[0]->audioFrames(), 512u);
  EXPECT_EQ(audio[1]->audioFrames(), 511u);
  int next = 0;
  for (const DecodedPacket* p : audio) {
    EXPECT_EQ(p->audioRate(), 44100u);
    for (uint32_t f = 0; f < p->audioFrames(); ++f, ++next) {
      ASSERT_EQ(p->audioSamples()[2 * f], next);
      ASSERT_EQ(p->audioSamples()[2 * f + 1], -next);
    }
  }
  EXPECT_EQ(next, 1023);
}

TEST(NativeAudio, BatchesAreSentAtOnceUpTo65536Frames) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    "rate 32000.5\n"
                                    "frame 1 sample 9 9\n"
                                    "frame 1 batch 70000\n"
                                    "frame 1 batch 3\n"
                                    "frame 1 batch 10 null\n"
                                    "frame 1 batch 0\n"
                                    "frame 2 env SHUTDOWN null\n"),
                         "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<const DecodedPacket*> audio;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 2) audio.push_back(&p);
  }
  ASSERT_EQ(audio.size(), 3u);
  // The batches first; the single sample waits for the final flush.
  EXPECT_EQ(audio[0]->payload.size(), 262152u);
  EXPECT_EQ(audio[0]->audioFrames(), 65536u);
  EXPECT_EQ(audio[0]->audioRate(), 32001u);
  EXPECT_EQ(audio[0]->audioSamples()[2 * 65535], 32767);  // the test core's i & 0x7FFF
  EXPECT_EQ(audio[0]->audioSamples()[2 * 65535 + 1], -32767);
  EXPECT_EQ(audio[1]->audioFrames(), 3u);
  EXPECT_EQ(audio[2]->audioFrames(), 1u);
  EXPECT_EQ(audio[2]->audioSamples()[0], 9);
  EXPECT_EQ(withPrefix(recordLines(box), "batch "),
            (std::vector<std::string>{"batch frames=70000 -> 70000", "batch frames=3 -> 3",
                                      "batch frames=10 -> 10", "batch frames=0 -> 0"}));
}

}  // namespace
