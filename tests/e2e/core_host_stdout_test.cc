// A core that writes to its standard output must not break the packet stream:
// core_host keeps its packets on a private duplicate of the standard output
// and points the process's own (the OS handle and the C runtime's descriptor
// 1) at the null device before it loads the core.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

TEST(CoreHostStdout, CoreOutputStaysOutOfThePacketStream) {
  Sandbox box;
  // Texts that look like packet headers, so any leak breaks the decoding.
  std::string script =
      "set_environment print \"KSTO\\x03\\xff\\xff\\xff\\x7f printf in set_environment\\n\"\n"
      "init rawprint \"KSTO\\x01 raw write in retro_init\\n\"\n"
      "load_game print \"printf in retro_load_game\"\n"
      "every print \"KSTO\\x03\\x05\\x00\\x00\\x00hello printf every frame\\n\"\n"
      "every video 2 2\n"
      "every rawprint \"raw write every frame\\n\"\n"
      "every sample 7 -7\n"
      "frame 20 env SHUTDOWN null\n";
  HostResult r = runHost(hostLaunch(box, "core_host", script), "", kWaitMs);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.streamError, "");

  // Exactly the host's packets: every one accounted for, nothing in between.
  uint64_t bytes = 0;
  for (const DecodedPacket& p : r.packets) bytes += 9 + p.payload.size();
  EXPECT_EQ(bytes, r.stdoutBytes);
  EXPECT_EQ(countPackets(r.packets, 1), 20u);
  EXPECT_EQ(countPackets(r.packets, 2), 20u);
  EXPECT_EQ(statusStates(r.packets),
            (std::vector<std::string>{"stage", "stage", "core", "stage", "av", "running",
                                      "shutdown", "stopped"}));
  for (const DecodedPacket& p : r.packets) {
    if (p.kind != 1) continue;
    ASSERT_EQ(p.payload.size(), 8u + 2 * 2 * 4);
    EXPECT_EQ(p.videoWidth(), 2u);
    EXPECT_EQ(p.videoHeight(), 2u);
  }
  EXPECT_EQ(countPrefix(recordLines(box), "retro_run "), 20u);
}

}  // namespace
