// native_host from start to stop: the status texts of each stage, the
// diagnostic log line for line, and the order of the calls into the core.
#include <gtest/gtest.h>

#include <algorithm>

#include "native_support.h"

namespace {

TEST(NativeStartup, ScummVMRunsWithEveryStageAndLogLine) {
  NativeBox box;
  std::string err;
  HostProcess* host = startHost(
      nativeLaunch(box, "name ScummVM\nversion 2.9.0\nextensions scummvm\nbase 640 480\n"), &err);
  ASSERT_NE(host, nullptr) << err;
  EXPECT_TRUE(waitForStatus(host, "running", kWaitMs));
  // Still running until told: the end of input is no QUIT either.
  EXPECT_TRUE(waitForRecord(box, "retro_run 3 ", kWaitMs));
  EXPECT_TRUE(sendInput(host, "QUIT\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  expectCleanExit(r);

  std::vector<std::string> statuses = {
      kStartupStage,
      kLoadLibraryStage,
      kBindApiStage,
      kSystemInfoStage,
      "{\"state\":\"core\",\"message\":\"ScummVM 2.9.0 \xC2\xB7 API 1\"}",
      kCoreInitStage,
      kInputDeviceStage,
      kLoadContentStage,
      "{\"state\":\"av\",\"width\":640,\"height\":480,\"aspect\":1.333}",
      kRunning,
      kStopped,
  };
  EXPECT_EQ(statusTexts(r.packets), statuses);

  std::vector<std::string> log = {
      kHostBuildLine,
      "startup",
      "load-library",
      "bind-api",
      "system-info",
      "SYSTEM_INFO_BEGIN",
      "library_name=ScummVM",
      "library_version=2.9.0",
      "valid_extensions=scummvm",
      "need_fullpath=1 block_extract=0",
      "SYSTEM_INFO_END",
      "core-init",
      "input-device",
      "CONTROLLER_PORT port=0 device=RETRO_DEVICE_JOYPAD(1) ; CORE_OPTION "
      "scummvm_pointer_device=mouse ; INPUT=RETRO_DEVICE_MOUSE ; "
      "REENTRY_SYNC=frontend-relative-delta",
      "CONTENT_BEGIN",
      "path=" + box.content,
      "CONTENT_END",
      "load-content",
      "LOAD_CONTENT_RETURN=1",
  };
  EXPECT_EQ(logLines(r.stderrText), log);
  EXPECT_EQ(r.stderrText.substr(r.stderrText.size() - 2), "\r\n");

  std::vector<std::string> calls = entryPoints(recordOf(box));
  std::vector<std::string> startup = {
      "retro_set_environment",
      "retro_set_video_refresh",
      "retro_set_audio_sample",
      "retro_set_audio_sample_batch",
      "retro_set_input_poll",
      "retro_set_input_state",
      "retro_get_system_info",
      "retro_api_version",
      "retro_init",
      "retro_set_controller_port_device port=0 device=1",
      "retro_load_game path=" + recordQuote(box.content) + " data=null size=0 meta=null",
      "retro_get_system_av_info",
  };
  ASSERT_GT(calls.size(), startup.size() + 3);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(startup.size())), startup);
  for (size_t i = startup.size(); i + 2 < calls.size(); ++i) {
    EXPECT_TRUE(startsWith(calls[i], "retro_run ")) << calls[i];
  }
  EXPECT_EQ(calls[calls.size() - 2], "retro_unload_game");
  EXPECT_EQ(calls.back(), "retro_deinit");
}

TEST(NativeStartup, OnlyTheNameScummVMGetsTheInputDevice) {
  // Each core asks to shut down while loading: no frame runs, yet the run
  // ends like any other.
  struct Case {
    const char* settings;
    const char* identity;
    const char* nameLine;
    const char* versionLine;
  } cases[] = {
      {"name scummvm2\n", "scummvm2 1.0 \xC2\xB7 API 1", "library_name=scummvm2", "library_version=1.0"},
      {"name \"ScummVM \"\n", "ScummVM  1.0 \xC2\xB7 API 1", "library_name=ScummVM ",
       "library_version=1.0"},
      {"name @null\nversion @null\napi 7\n", "Libretro \xC2\xB7 API 7", "library_name=",
       "library_version="},
      {"name \"Say \\\"hi\\\"\"\nversion \"\"\n", "Say \\\"hi\\\" \xC2\xB7 API 1",
       "library_name=Say \"hi\"", "library_version="},
  };
  for (const Case& c : cases) {
    NativeBox box;
    HostResult r = runHost(nativeLaunch(box, std::string(c.settings) +
                                                 "extensions @null\nload_game env SHUTDOWN null\n"),
                           "", kWaitMs);
    expectCleanExit(r);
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
    EXPECT_EQ(log[8], "valid_extensions=");
    EXPECT_EQ(log[9], "need_fullpath=1 block_extract=0");
    EXPECT_EQ(log[11], "core-init");
    EXPECT_EQ(log[12], "CONTENT_BEGIN") << "no input-device stage";
    EXPECT_EQ(r.stderrText.find("CONTROLLER_PORT"), std::string::npos);

    std::vector<std::string> calls = entryPoints(recordOf(box));
    for (const std::string& call : calls) {
      EXPECT_FALSE(startsWith(call, "retro_set_controller_port_device")) << c.settings;
      EXPECT_FALSE(startsWith(call, "retro_run")) << c.settings;
    }
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "retro_unload_game");
    EXPECT_EQ(calls.back(), "retro_deinit");
  }
}

TEST(NativeStartup, EmptyContentAndExtraArgumentsAreAccepted) {
  NativeBox box;
  HostLaunch launch = nativeLaunch(box, "block_extract 1\nneed_fullpath 0\nload_game env SHUTDOWN null\n");
  launch.args[1] = "";
  launch.args.push_back("--seventh");
  HostResult r = runHost(launch, "", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> calls = entryPoints(recordOf(box));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "retro_load_game path=\"\" data=null size=0 meta=null"),
            calls.end());
  std::vector<std::string> log = logLines(r.stderrText);
  EXPECT_NE(std::find(log.begin(), log.end(), "need_fullpath=0 block_extract=1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "path="), log.end());
}

TEST(NativeStartup, CoreOutputStaysOffThePacketStream) {
  // The core prints through the C runtime and straight to the system's
  // standard output; neither may reach the packets. Its standard error joins
  // the log.
  NativeBox box;
  HostResult r = runHost(nativeLaunch(box,
                                      "frame 3 env SHUTDOWN null\n"
                                      "every print \"KSTO\\x03printed\"\n"
                                      "every rawprint \"KSTO\\x01raw\"\n"
                                      "every eprint \"core says hi\\n\"\n"
                                      "every video 2 2\n"),
                         "", kWaitMs);
  expectCleanExit(r);
  EXPECT_EQ(countPackets(r.packets, 1), 2u) << "frames 1 and 2; frame 3 comes after SHUTDOWN";
  EXPECT_EQ(r.stdoutBytes, [&] {
    uint64_t total = 0;
    for (const DecodedPacket& p : r.packets) total += 9 + p.payload.size();
    return total;
  }());
  EXPECT_NE(r.stderrText.find("core says hi\n"), std::string::npos);
}

}  // namespace
