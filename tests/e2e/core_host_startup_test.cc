// core_host's start-up: the exports it does without, and the identity, the
// paths and the audio/video values it reports.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// The status texts of a run of `script` that QUIT ends cleanly: seven of
// them, padded with empty texts when fewer came (the size check fails then).
std::vector<std::string> runToQuit(const std::string& script) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "core_host", script), "QUIT\n", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> texts = statusTexts(r.packets);
  EXPECT_EQ(texts.size(), 7u);
  texts.resize(7);
  return texts;
}

// A core without some exports runs: without retro_reset (and the controller
// export) RESET does nothing, and save states need all three state exports.
TEST(CoreHostStartup, CoresWithoutSomeExportsRunWithoutSaveStates) {
  struct Case {
    const char* core;
    const char* input;
    size_t controllerPortCalls;
  } cases[] = {
      {"test_core_bare", "RESET\nQUIT\n", 0},
      {"test_core_no_unserialize", "QUIT\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.core);
    Sandbox box(c.core);
    HostResult r = runHost(hostLaunch(box, "core_host", ""), c.input, kWaitMs);
    expectCleanExit(r);
    std::vector<std::string> texts = statusTexts(r.packets);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[5],
              "{\"message\":\"Moteur Libretro natif actif\",\"saveStates\":false,"
              "\"state\":\"running\"}");
    std::vector<std::string> calls = entryPoints(recordLines(box));
    EXPECT_EQ(countPrefix(calls, "retro_set_controller_port_device"), c.controllerPortCalls);
    EXPECT_EQ(calls.back(), "retro_deinit");
  }
}

// The av message after start-up: what the core reports, filtered by the
// start-up rules (frame rate above 1, sample rate above 1000, aspect as is).
TEST(CoreHostStartup, AvMessageTakesOnlyPlausibleTiming) {
  struct Case {
    const char* script;
    const char* av;  // empty: the message cannot be encoded
  } cases[] = {
      {"base 320 200\nfps 59.94\nrate 44100\naspect 1.6",
       "{\"aspect\":1.6,\"fps\":59.94,\"height\":200,\"sampleRate\":44100,\"state\":\"av\","
       "\"width\":320}"},
      {"fps 0\nrate 1000\naspect 0",
       "{\"aspect\":0,\"fps\":60,\"height\":240,\"sampleRate\":48000,\"state\":\"av\",\"width\":"
       "320}"},
      {"fps nan\nrate nan\nbase 0 0",
       "{\"aspect\":1.3333334,\"fps\":60,\"height\":0,\"sampleRate\":48000,\"state\":\"av\","
       "\"width\":0}"},
      {"fps -30\nrate 1000.5",
       "{\"aspect\":1.3333334,\"fps\":60,\"height\":240,\"sampleRate\":1000.5,\"state\":\"av\","
       "\"width\":320}"},
      {"fps inf", ""},
      {"aspect nan", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> texts = runToQuit(c.script);
    EXPECT_EQ(texts[4], c.av);
    EXPECT_EQ(statusState(texts[5]), "running");
  }
}

// The core message: library name and version as the core gives them, cut at
// 512 bytes, escaped for JSON; null pointers read as empty texts.
TEST(CoreHostStartup, CoreMessageCarriesTheIdentity) {
  std::string longName(600, 'n');
  struct Case {
    std::string script;
    std::string core;
  } cases[] = {
      {"name @null\nversion @null",
       "{\"library\":\"\",\"message\":\"Moteur Libretro "
       "chargé\",\"state\":\"core\",\"version\":\"\"}"},
      {"name \"A&B <x> \\\"q\\\"\"\nversion \"v\\xff1\"",
       "{\"library\":\"A\\u0026B \\u003cx\\u003e \\\"q\\\"\",\"message\":\"Moteur Libretro "
       "chargé\","
       "\"state\":\"core\",\"version\":\"v\\ufffd1\"}"},
      {"name @fill:600:n\nversion 2",
       "{\"library\":\"" + longName.substr(0, 512) +
           "\",\"message\":\"Moteur Libretro chargé\",\"state\":\"core\",\"version\":\"2\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> texts = runToQuit(c.script);
    EXPECT_EQ(texts[2], c.core);
  }
}

// Paths reach the core exactly as they stood on the command line, spaces and
// accents included (on Windows they travel through the UTF-16 command line).
TEST(CoreHostStartup, PathsReachTheCoreUnchanged) {
  Sandbox box;
  std::string script =
      "init env GET_SYSTEM_DIRECTORY slot\n"
      "init env GET_LIBRETRO_PATH slot\n"
      "init env GET_GAME_PATH slot\n";
  HostResult r = runHost(hostLaunch(box, "core_host", script), "QUIT\n", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> lines = recordLines(box);
  EXPECT_EQ(countPrefix(lines, "env cmd=9 data=slot -> true str=" + recordQuote(box.system)), 1u);
  EXPECT_EQ(countPrefix(lines, "env cmd=19 data=slot -> true str=" + recordQuote(box.core)), 1u);
  EXPECT_EQ(countPrefix(lines, "env cmd=80 data=slot -> true str=" + recordQuote(box.content)), 1u);
  EXPECT_EQ(countPrefix(lines, "retro_load_game path=" + recordQuote(box.content) + " "), 1u);
}

}  // namespace
