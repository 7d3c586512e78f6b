// core_host's environment callback as a core sees it: answers and written
// data through the test core's record, and the status messages that timing,
// geometry and shutdown requests produce.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// One run asks everything below during retro_init; each call must be
// recorded with exactly this answer.
TEST(CoreHostEnvironment, AnswersEachCommand) {
  Sandbox box;
  struct Case {
    const char* call;      // after "init env "
    std::string recorded;  // after "env cmd=N data=KIND -> "
  } cases[] = {
      // Flag bits above bit 15 are dropped before dispatch.
      {"0x10009 slot", "true str=" + recordQuote(box.system)},
      {"0x1001F slot", "true str=" + recordQuote(box.save)},
      {"0x10033 null", "true"},
      {"0xFFFF0000 buf", "false buf=untouched"},
      // Unknown and unlisted numbers: false, nothing written.
      {"0 buf", "false buf=untouched"},
      {"4 buf", "false buf=untouched"},
      {"81 buf", "false buf=untouched"},
      {"300 buf", "false buf=untouched"},
      {"SET_HW_RENDER buf", "false buf=untouched"},
      {"GET_VFS_INTERFACE buf", "false buf=untouched"},
      {"GET_MIDI_INTERFACE buf", "false buf=untouched"},
      {"56 buf", "false buf=untouched"},
      // The log function, for cores that call it whatever the answer.
      {"GET_LOG_INTERFACE log", "true log=set"},
      {"GET_LOG_INTERFACE null", "false"},
      // Accepted without effect.
      {"1 buf", "true buf=untouched"},
      {"SET_INPUT_DESCRIPTORS buf", "true buf=untouched"},
      // Texts handed out.
      {"GET_SYSTEM_DIRECTORY slot", "true str=" + recordQuote(box.system)},
      {"GET_LIBRETRO_PATH slot", "true str=" + recordQuote(box.core)},
      {"GET_CORE_ASSETS_DIRECTORY slot", "true str=" + recordQuote(box.assets)},
      {"GET_SAVE_DIRECTORY slot", "true str=" + recordQuote(box.save)},
      {"GET_PLAYLIST_DIRECTORY slot", "true str=" + recordQuote(box.playlist)},
      {"GET_GAME_PATH slot", "true str=" + recordQuote(box.content)},
      {"GET_USERNAME slot", "true str=\"KESTO\""},
      // Fixed facts, written at their widths.
      {"GET_OVERSCAN bool", "true bool=0"},
      {"GET_CAN_DUPE bool", "true bool=1"},
      {"GET_VARIABLE_UPDATE bool", "true bool=0"},
      {"GET_FASTFORWARDING bool", "true bool=0"},
      {"GET_LANGUAGE u32", "true u32=2"},
      {"GET_AUDIO_VIDEO_ENABLE u32", "true u32=3"},
      {"GET_CORE_OPTIONS_VERSION u32", "true u32=2"},
      {"GET_INPUT_MAX_USERS u32", "true u32=1"},
      {"GET_INPUT_DEVICE_CAPABILITIES u64", "true u64=110"},
      {"GET_TARGET_REFRESH_RATE float", "true float=60 bits=0x42700000"},
      // The pixel format takes 0..2 only.
      {"SET_PIXEL_FORMAT u32 3", "false u32=3"},
      {"SET_PIXEL_FORMAT u32 2", "true u32=2"},
      // NULL data: false where the host must read or write through it...
      {"GET_SYSTEM_DIRECTORY null", "false"},
      {"GET_USERNAME null", "false"},
      {"GET_CAN_DUPE null", "false"},
      {"GET_LANGUAGE null", "false"},
      {"SET_PIXEL_FORMAT null", "false"},
      {"GET_VARIABLE null", "false"},
      {"SET_SYSTEM_AV_INFO null", "false"},
      {"SET_GEOMETRY null", "false"},
      {"SET_VARIABLE null", "false"},
      // ...and true where the data is optional or unused.
      {"GET_INPUT_BITMASKS null", "true"},
      {"SET_VARIABLES null", "true"},
      {"SET_CORE_OPTIONS null", "true"},
      {"SET_CORE_OPTIONS_INTL null", "true"},
      {"SET_CORE_OPTIONS_V2 null", "true"},
      {"SET_CORE_OPTIONS_V2_INTL null", "true"},
      {"SET_KEYBOARD_CALLBACK keyboard null", "true"},
      {"SET_CONTROLLER_INFO null", "true"},
  };
  std::string script = "every video 1 1\nframe 3 strings\n";
  for (const Case& c : cases) script += std::string("init env ") + c.call + "\n";
  HostResult r = runHost(hostLaunch(box, "core_host", script), "QUIT\n", kWaitMs);
  expectCleanExit(r);

  std::vector<std::string> envLines;
  for (const std::string& line : recordLines(box)) {
    if (startsWith(line, "env ")) envLines.push_back(line);
  }
  ASSERT_EQ(envLines.size(), std::size(cases));
  for (size_t i = 0; i < envLines.size(); ++i) {
    SCOPED_TRACE(cases[i].call);
    const std::string& line = envLines[i];
    size_t arrow = line.find(" -> ");
    ASSERT_NE(arrow, std::string::npos);
    EXPECT_EQ(line.substr(arrow + 4), cases[i].recorded);
  }
}

// Texts handed out stay readable through the same pointers while the core runs.
TEST(CoreHostEnvironment, HandedOutTextsStayValid) {
  Sandbox box;
  std::string script =
      "init env GET_SYSTEM_DIRECTORY slot\n"
      "init env GET_USERNAME slot\n"
      "load_game env GET_SAVE_DIRECTORY slot\n"
      "frame 1 env GET_USERNAME slot\n"
      "frame 5 strings\n"
      "frame 5 env SHUTDOWN null\n";
  HostResult r = runHost(hostLaunch(box, "core_host", script), "", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> lines = recordLines(box);
  std::vector<std::string> strings;
  for (const std::string& line : lines) {
    if (startsWith(line, "string ")) strings.push_back(line);
  }
  EXPECT_EQ(strings, (std::vector<std::string>{
                         "string cmd=9 " + recordQuote(box.system),
                         "string cmd=38 \"KESTO\"",
                         "string cmd=31 " + recordQuote(box.save),
                         "string cmd=38 \"KESTO\"",
                     }));
}

// New timing and geometry are announced from inside the call, between the
// frames around it; a value that is not a finite number empties the message.
TEST(CoreHostEnvironment, TimingAndGeometryAreAnnounced) {
  Sandbox box;
  std::string script =
      "every video 1 1\n"
      "frame 2 env SET_SYSTEM_AV_INFO avinfo 320 200 1.6 50 44100\n"
      "frame 2 sample 1 -1\n"
      "frame 3 env SET_GEOMETRY geometry 300 240 1.25\n"
      "frame 4 env SET_SYSTEM_AV_INFO avinfo 320 200 nan 50 44100\n"
      "frame 5 env SET_GEOMETRY geometry 1 1 inf\n"
      "frame 6 env SET_SYSTEM_AV_INFO avinfo 640 480 1.3333334 0 0\n"
      "frame 6 sample 2 -2\n"
      "frame 7 env SHUTDOWN null\n";
  HostResult r = runHost(hostLaunch(box, "core_host", script), "", kWaitMs);
  expectCleanExit(r);

  // What came after the running message, one letter per packet: V video,
  // A audio with its rate, or the status text.
  std::vector<std::string> after;
  bool running = false;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 3 && statusState(p.statusText()) == "running") {
      running = true;
      continue;
    }
    if (!running) continue;
    if (p.kind == 1) after.push_back("V");
    if (p.kind == 2) after.push_back("A " + std::to_string(p.audioRate()));
    if (p.kind == 3) after.push_back(p.statusText());
  }
  std::vector<std::string> expected = {
      "V",
      "V",
      "{\"aspect\":1.6,\"fps\":50,\"height\":200,\"sampleRate\":44100,\"state\":\"av\",\"width\":"
      "320}",
      "A 44100",
      "V",
      "{\"aspect\":1.25,\"height\":240,\"state\":\"geometry\",\"width\":300}",
      "V",
      "",  // NaN aspect
      "V",
      "",  // infinite aspect
      "V",
      // Reported as sent, but a sample rate of 0 is not taken.
      "{\"aspect\":1.3333334,\"fps\":0,\"height\":480,\"sampleRate\":0,\"state\":\"av\",\"width\":"
      "640}",
      "A 44100",
      "V",
      "{\"message\":\"Le core demande la fermeture\",\"state\":\"shutdown\"}",
      "{\"message\":\"Moteur arrêté\",\"state\":\"stopped\"}",
  };
  EXPECT_EQ(after, expected);
  EXPECT_EQ(countPrefix(recordLines(box), "env cmd=32 data=avinfo -> true"), 3u);
}

// A shutdown request ends the run after the frame that made it, whichever
// moment it comes from.
TEST(CoreHostEnvironment, ShutdownRequest) {
  struct Case {
    const char* script;
    size_t frames;
    std::vector<std::string> states;
  } cases[] = {
      // During content loading: av and running are still sent, then the loop
      // stops before its first frame.
      {"load_game env SHUTDOWN null",
       0,
       {"stage", "stage", "core", "stage", "shutdown", "av", "running", "stopped"}},
      {"init env SHUTDOWN buf",
       0,
       {"stage", "stage", "shutdown", "core", "stage", "av", "running", "stopped"}},
      {"frame 3 env SHUTDOWN null",
       3,
       {"stage", "stage", "core", "stage", "av", "running", "shutdown", "stopped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Sandbox box;
    // stdin stays open: only the core can end these runs.
    std::string err;
    HostProcess* host = startHost(hostLaunch(box, "core_host", c.script), &err);
    ASSERT_NE(host, nullptr) << err;
    EXPECT_TRUE(waitForStatus(host, "stopped", kWaitMs));
    HostResult r = finishHost(host, kWaitMs);
    expectCleanExit(r);
    EXPECT_EQ(statusStates(r.packets), c.states);
    std::vector<std::string> lines = recordLines(box);
    EXPECT_EQ(countPrefix(lines, "env cmd=7 "), 1u);
    EXPECT_EQ(countPrefix(lines, "env cmd=7 data=null -> true") +
                  countPrefix(lines, "env cmd=7 data=buf -> true buf=untouched"),
              1u);
    EXPECT_EQ(countPrefix(lines, "retro_run "), c.frames);
    EXPECT_EQ(entryPoints(lines).back(), "retro_deinit");
  }
}

}  // namespace
