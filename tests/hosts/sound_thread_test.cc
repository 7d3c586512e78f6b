// Sound that a core sends from a thread of its own while the host writes the
// core's frames, through both hosts: packets take turns on the stream, none
// is dropped and none is cut into another.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

constexpr uint32_t kFrames = 16;

// The core's sound thread runs around every frame the core hands over
// (batches of kFrames frames), so its packets keep meeting a frame under way.
const char kScript[] =
    "every thread_batch start 16\n"
    "every video 640 480\n"
    "every thread_batch stop\n";

int16_t sampleAt(const DecodedPacket& p, uint32_t frame, int channel) {
  const uint8_t* s = p.payload.data() + 8 + 4 * frame + 2 * channel;
  return int16_t(s[0] | s[1] << 8);
}

class SoundThread : public testing::TestWithParam<HostRow> {};

TEST_P(SoundThread, EveryPacketArrivesWholeBesideTheFrames) {
  Sandbox box;
  std::string err;
  HostProcess* host = startHost(hostLaunch(box, GetParam().program, kScript), &err);
  ASSERT_NE(host, nullptr) << err;
  // Ten frames, each with the thread's sound around it.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (countPrefix(readLines(box.record), "retro_run 10 ") == 0) {
    if (std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(sendInput(host, "QUIT\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  expectCleanExit(r);  // the stream decoded cleanly to its end

  std::vector<std::string> lines = recordLines(box);
  size_t runs = countPrefix(lines, "retro_run ");
  ASSERT_GE(runs, 10u);
  uint64_t sent = 0;
  for (const std::string& line : lines) {
    if (startsWith(line, "thread_batch sent=")) sent += std::stoull(line.substr(18));
  }
  // Every frame went out; native_host drops the one under way when it reads
  // QUIT inside that frame's input poll.
  EXPECT_GE(countPackets(r.packets, 1), runs - 1);
  // Every batch, in the order sent, each whole.
  uint64_t batch = 0;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind != 2) continue;
    bool intact = p.audioFrames() == kFrames;
    for (uint32_t i = 0; i < kFrames && intact; ++i) {
      intact = sampleAt(p, i, 0) == int16_t(batch & 0x7FFF) && sampleAt(p, i, 1) == int16_t(i);
    }
    if (!intact) {
      ADD_FAILURE() << "audio packet " << batch << " is not batch " << batch;
      break;
    }
    ++batch;
  }
  EXPECT_EQ(batch, sent);
}

INSTANTIATE_TEST_SUITE_P(BothHosts, SoundThread, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
