// native_host with its standard error closed by the launcher: the log is
// lost, everything else is the same.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "launch/host_link.h"

namespace {

const char kScript[] =
    "init env GET_LOG_INTERFACE log\n"
    "every log 1 \"frame\\n\"\n"
    "every eprint \"core text\\n\"\n"
    "every env GET_VARIABLE var scummvm_mouse_speed\n"
    "every video 4 3\n"
    "every sample 1 2\n"
    "every input 0 2 0 0\n"
    "frame 30 env SHUTDOWN null\n";

TEST(NativeStreams, ClosedStandardErrorChangesNothingElse) {
  Sandbox box;
  HostResult open = runHost(hostLaunch(box, "native_host", kScript), "", kWaitMs);
  ASSERT_EQ(open.exitCode, 0);
  ASSERT_NE(open.stderrText.find("CORELOG level=1 | frame\n"), std::string::npos);

  // The same run with the reading end of standard error closed at once.
  Sandbox closedBox;
  HostLaunch launch = hostLaunch(closedBox, "native_host", kScript);
  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
  HostStart start{launch.program, launch.args, launch.env};
  start.stderrUse = StderrUse::kClose;
  start.onStream = [&](const uint8_t* data, size_t size) {
    if (size > 0) decodePackets(&decoder, data, size, &packets);
    return true;
  };
  HostEnd end;
  std::string err;
  ASSERT_TRUE(runHostToEnd(start, "", kWaitMs, &end, &err)) << err;
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_TRUE(finishDecoding(&decoder)) << decoder.error;

  // Same script, same bytes: native status texts hold no paths.
  ASSERT_EQ(packets.size(), open.packets.size());
  for (size_t i = 0; i < packets.size(); ++i) {
    EXPECT_EQ(packets[i].kind, open.packets[i].kind) << i;
    EXPECT_EQ(packets[i].payload, open.packets[i].payload) << i;
  }
  EXPECT_EQ(withPrefix(recordLines(closedBox), "retro_run ").size(), 30u);
  EXPECT_EQ(withPrefix(recordLines(closedBox), "input ").size(), 30u);
}

}  // namespace
