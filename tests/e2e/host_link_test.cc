// The launch library's hold on a host: the kept tail of standard error, and
// an end that stops a host which does not quit.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "launch/host_link.h"

namespace {

// Reads the packet stream to its end on a thread, as a launcher must, so the
// host never blocks in a write.
struct StreamDrain {
  std::thread reader;
  explicit StreamDrain(HostLink* link) {
    reader = std::thread([link] {
      char buffer[65536];
      while (readHostStream(link, buffer, sizeof buffer) > 0) {
      }
    });
  }
  ~StreamDrain() { reader.join(); }
};

TEST(HostLink, KeepsTheTailOfStandardError) {
  Sandbox box;
  HostLaunch launch = hostLaunch(box, "core_host",
                                 "every eprint \"0123456789\\n\"\n"
                                 "frame 5 env SHUTDOWN null\n");
  HostLink link;
  std::string err;
  ASSERT_TRUE(launchHost(HostStart{launch.program, launch.args, launch.env, 25}, &link, &err))
      << err;
  int code = -1;
  {
    StreamDrain drain(&link);
    EXPECT_TRUE(waitHost(&link, kWaitMs, &code));
  }
  EXPECT_EQ(code, 0);
  releaseHost(&link);
  // Lines of 11 bytes were written, at least one per frame; the latest 25
  // bytes stay.
  EXPECT_EQ(hostStderr(&link), "89\n0123456789\n0123456789\n");
  EXPECT_EQ(lastLines(hostStderr(&link), 1), std::vector<std::string>{"0123456789"});
}

TEST(HostLink, EndStopsAHostThatDoesNotQuit) {
  Sandbox box;
  HostLaunch launch = hostLaunch(box, "core_host", "every video 4 4\n");
  HostLink link;
  std::string err;
  ASSERT_TRUE(launchHost(HostStart{launch.program, launch.args, launch.env}, &link, &err)) << err;
  int code = 0;
  {
    StreamDrain drain(&link);
    EXPECT_TRUE(sendLine(&link, "RESET"));
    // End of input is no quit for a host, so it is still running when the
    // wait runs out, and is killed.
    EXPECT_FALSE(endHost(&link, 300, &code));
  }
  EXPECT_NE(code, 0);
  EXPECT_FALSE(sendLine(&link, "QUIT")) << "input is closed";
  releaseHost(&link);
}

TEST(HostLink, MissingProgramIsAnErrorWithItsPath) {
  HostLink link;
  std::string err;
  std::string program = programPath("no_such_host");
  EXPECT_FALSE(launchHost(HostStart{program, {}, {}}, &link, &err));
  EXPECT_NE(err.find(program), std::string::npos) << err;
}

}  // namespace
