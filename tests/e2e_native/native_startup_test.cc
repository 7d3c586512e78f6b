// native_host from start to stop: the status texts of each stage, the
// diagnostic log line for line, and the order of the calls into the core.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_support.h"
#include "native_texts.h"

namespace {

// The near misses are a longer name, a trailing space, a null name and a name with quotes. For
// each one the input-device stage must be absent from the status texts and from the diagnostic
// log, and the record must hold no retro_set_controller_port_device call.
TEST(NativeStartup, OnlyTheNameScummVMGetsTheInputDevice) {
  // Each core asks to shut down while loading: no frame runs, yet the run
  // ends like any other.
  struct Case {
    const char* settings;
    // Name and version as the core status shows them, already escaped for JSON: the quotes of Say
    // "hi" carry backslashes here but stand bare in nameLine. A null name becomes Libretro, while
    // a null or empty version drops out together with its space. The trailing space of "ScummVM "
    // is kept, hence two spaces before 1.0.
    const char* identity;
    const char* nameLine;
    const char* versionLine;
  } cases[] = {
      {"name scummvm2\n", "scummvm2 1.0 \xC2\xB7 API 1", "library_name=scummvm2",
       "library_version=1.0"},
      {"name \"ScummVM \"\n", "ScummVM  1.0 \xC2\xB7 API 1", "library_name=ScummVM ",
       "library_version=1.0"},
      {"name @null\nversion @null\napi 7\n", "Libretro \xC2\xB7 API 7",
       "library_name=", "library_version="},
      {"name \"Say \\\"hi\\\"\"\nversion \"\"\n", "Say \\\"hi\\\" \xC2\xB7 API 1",
       "library_name=Say \"hi\"", "library_version="},
  };
  for (const Case& c : cases) {
    Sandbox box;
    HostResult r = runHost(
        hostLaunch(box, "native_host",
                   std::string(c.settings) + "extensions @null\nload_game env SHUTDOWN null\n"),
        "", kWaitMs);
    expectCleanExit(r);
    // The shutdown text comes before av and running because the core asks while its content is
    // loading; the host still reports both before it stops. The aspect is 320 / 240, written with
    // three decimals.
    std::vector<std::string> statuses = {
        kStartupStage,
        kLoadLibraryStage,
        kBindApiStage,
        kSystemInfoStage,
        std::string("{\"state\":\"core\",\"message\":\"") + c.identity + "\"}",
        kCoreInitStage,
        kLoadContentStage,
        kShutdown,
        "{\"state\":\"av\",\"width\":320,\"height\":240,\"aspect\":1.333}",
        kRunning,
        kStopped,
    };
    EXPECT_EQ(statusTexts(r.packets), statuses) << c.settings;
    std::vector<std::string> log = logLines(r.stderrText);
    ASSERT_GE(log.size(), 12u) << c.settings;
    EXPECT_EQ(log[6], c.nameLine);
    EXPECT_EQ(log[7], c.versionLine);
    // The script sets the extensions to null, which the log shows as nothing after the equals
    // sign.
    EXPECT_EQ(log[8], "valid_extensions=");
    EXPECT_EQ(log[9], "need_fullpath=1 block_extract=0");
    EXPECT_EQ(log[11], "core-init");
    EXPECT_EQ(log[12], "CONTENT_BEGIN") << "no input-device stage";
    EXPECT_EQ(r.stderrText.find("CONTROLLER_PORT"), std::string::npos);

    std::vector<std::string> calls = entryPoints(recordLines(box));
    for (const std::string& call : calls) {
      EXPECT_FALSE(startsWith(call, "retro_set_controller_port_device")) << c.settings;
      EXPECT_FALSE(startsWith(call, "retro_run")) << c.settings;
    }
    // With fewer than two calls the unsigned size() - 2 below would wrap round, so the test ends
    // here instead. The game has to be unloaded before the core is deinitialized.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "retro_unload_game");
    EXPECT_EQ(calls.back(), "retro_deinit");
  }
}

TEST(NativeStartup, EmptyContentAndExtraArgumentsAreAccepted) {
  Sandbox box;
  HostLaunch launch = hostLaunch(box, "native_host",
                                 "block_extract 1\nneed_fullpath 0\nload_game env SHUTDOWN null\n");
  // The second argument is the content path. Empty, it must still reach the core as an empty
  // string, not as null, and give a bare "path=" line in the log. With need_fullpath at 0 the core
  // still gets no data, only the path.
  launch.args[1] = "";
  launch.args.push_back("--seventh");
  HostResult r = runHost(launch, "", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> calls = entryPoints(recordLines(box));
  EXPECT_NE(
      std::find(calls.begin(), calls.end(), "retro_load_game path=\"\" data=null size=0 meta=null"),
      calls.end());
  std::vector<std::string> log = logLines(r.stderrText);
  EXPECT_NE(std::find(log.begin(), log.end(), "need_fullpath=0 block_extract=1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "path="), log.end());
}

TEST(NativeStartup, CoreOutputStaysOffThePacketStream) {
  // The core prints through the C runtime and straight to the system's
  // standard output; neither may reach the packets. Its standard error joins
  // the log.
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    "frame 3 env SHUTDOWN null\n"
                                    "every print \"KSTO\\x03printed\"\n"
                                    "every rawprint \"KSTO\\x01raw\"\n"
                                    "every eprint \"core says hi\\n\"\n"
                                    "every video 2 2\n"),
                         "", kWaitMs);
  expectCleanExit(r);
  EXPECT_EQ(countPackets(r.packets, 1), 2u) << "frames 1 and 2; frame 3 comes after SHUTDOWN";
  // A packet takes 9 bytes besides its payload. The sum over the decoded packets equals the bytes
  // received only if nothing the core printed slipped in between them.
  EXPECT_EQ(r.stdoutBytes, [&] {
    uint64_t total = 0;
    for (const DecodedPacket& p : r.packets) total += 9 + p.payload.size();
    return total;
  }());
  // Searched in the raw text: the core's line ends in a bare LF, and logLines splits only at CR
  // LF.
  EXPECT_NE(r.stderrText.find("core says hi\n"), std::string::npos);
}

}  // namespace
