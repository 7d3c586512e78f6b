// core_host from start to stop: the status bytes of each stage, the order of
// the calls into the core, and the audio/video values the start-up reports.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

const char kLoadDll[] =
    "{\"message\":\"Chargement du core DOSBox Pure…\",\"stage\":\"load-dll\",\"state\":\"stage\"}";
const char kCoreInit[] =
    "{\"message\":\"Initialisation du core…\",\"stage\":\"core-init\",\"state\":\"stage\"}";
const char kLoadContent[] =
    "{\"message\":\"Chargement du jeu DOS…\",\"stage\":\"load-content\",\"state\":\"stage\"}";
const char kStopped[] = "{\"message\":\"Moteur arrêté\",\"state\":\"stopped\"}";

TEST(CoreHostStartup, AnnouncesEachStageAndStopsOnQuit) {
  Sandbox box;
  std::string err;
  HostProcess* host = startHost(
      hostLaunch(box, "core_host", "name Example\nversion 1.0\nbase 640 480\n"), &err);
  ASSERT_NE(host, nullptr) << err;
  // QUIT only once running, so the run is known to have gone on until told.
  EXPECT_TRUE(waitForStatus(host, "running", kWaitMs));
  EXPECT_FALSE(waitForStatus(host, "stopped", 200));
  EXPECT_TRUE(sendInput(host, "QUIT\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);

  expectCleanExit(r);
  EXPECT_EQ(r.stderrText, "");
  std::vector<std::string> expected = {
      kLoadDll,
      kCoreInit,
      "{\"library\":\"Example\",\"message\":\"Moteur Libretro chargé\",\"state\":\"core\","
      "\"version\":\"1.0\"}",
      kLoadContent,
      "{\"aspect\":1.3333334,\"fps\":60,\"height\":480,\"sampleRate\":48000,\"state\":\"av\","
      "\"width\":640}",
      "{\"message\":\"Moteur Libretro natif actif\",\"saveStates\":true,\"state\":\"running\"}",
      kStopped,
  };
  EXPECT_EQ(statusTexts(r.packets), expected);

  std::vector<std::string> calls = entryPoints(recordLines(box));
  std::vector<std::string> startup = {
      "retro_set_environment",
      "retro_set_video_refresh",
      "retro_set_audio_sample",
      "retro_set_audio_sample_batch",
      "retro_set_input_poll",
      "retro_set_input_state",
      "retro_init",
      "retro_get_system_info",
      "retro_set_controller_port_device port=0 device=1",
      "retro_load_game path=" + recordQuote(box.content) + " data=null size=0 meta=null",
      "retro_get_system_av_info",
  };
  ASSERT_GT(calls.size(), startup.size() + 2);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(startup.size())), startup);
  // Frames in between, then the reverse of arming.
  for (size_t i = startup.size(); i + 2 < calls.size(); ++i) {
    EXPECT_TRUE(startsWith(calls[i], "retro_run ")) << calls[i];
  }
  EXPECT_EQ(calls[calls.size() - 2], "retro_unload_game");
  EXPECT_EQ(calls.back(), "retro_deinit");
  // The save directory is created with its parents.
  EXPECT_TRUE(pathExists(box.save));
}

TEST(CoreHostStartup, ExtraArgumentsAreIgnored) {
  Sandbox box;
  HostLaunch launch = hostLaunch(box, "core_host", "");
  launch.args.push_back("--seventh");
  launch.args.push_back("eighth");
  HostResult r = runHost(launch, "QUIT\n", kWaitMs);
  expectCleanExit(r);
  EXPECT_EQ(r.stderrText, "");
  EXPECT_EQ(statusStates(r.packets).back(), "stopped");
}

TEST(CoreHostStartup, CoreWithoutOptionalExportsRuns) {
  Sandbox box("test_core_bare");
  HostResult r = runHost(hostLaunch(box, "core_host", ""), "RESET\nQUIT\n", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> texts = statusTexts(r.packets);
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[5],
            "{\"message\":\"Moteur Libretro natif actif\",\"saveStates\":false,\"state\":\"running\"}");
  std::vector<std::string> calls = entryPoints(recordLines(box));
  EXPECT_EQ(countPrefix(calls, "retro_set_controller_port_device"), 0u);
  EXPECT_EQ(calls.back(), "retro_deinit");
}

TEST(CoreHostStartup, SaveStatesNeedAllThreeExports) {
  Sandbox box("test_core_no_unserialize");
  HostResult r = runHost(hostLaunch(box, "core_host", ""), "QUIT\n", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> texts = statusTexts(r.packets);
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[5],
            "{\"message\":\"Moteur Libretro natif actif\",\"saveStates\":false,\"state\":\"running\"}");
}

// The av message after start-up: what the core reports, filtered by the
// start-up rules (frame rate above 1, sample rate above 1000, aspect as is).
TEST(CoreHostStartup, AvMessageTakesOnlyPlausibleTiming) {
  struct Case {
    const char* script;
    const char* av;  // empty: the message cannot be encoded
  } cases[] = {
      {"base 320 200\nfps 59.94\nrate 44100\naspect 1.6",
       "{\"aspect\":1.6,\"fps\":59.94,\"height\":200,\"sampleRate\":44100,\"state\":\"av\",\"width\":320}"},
      {"fps 0\nrate 1000\naspect 0",
       "{\"aspect\":0,\"fps\":60,\"height\":240,\"sampleRate\":48000,\"state\":\"av\",\"width\":320}"},
      {"fps nan\nrate nan\nbase 0 0",
       "{\"aspect\":1.3333334,\"fps\":60,\"height\":0,\"sampleRate\":48000,\"state\":\"av\",\"width\":0}"},
      {"fps -30\nrate 1000.5",
       "{\"aspect\":1.3333334,\"fps\":60,\"height\":240,\"sampleRate\":1000.5,\"state\":\"av\",\"width\":320}"},
      {"fps inf", ""},
      {"aspect nan", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Sandbox box;
    HostResult r = runHost(hostLaunch(box, "core_host", c.script), "QUIT\n", kWaitMs);
    expectCleanExit(r);
    std::vector<std::string> texts = statusTexts(r.packets);
    ASSERT_EQ(texts.size(), 7u);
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
       "{\"library\":\"\",\"message\":\"Moteur Libretro chargé\",\"state\":\"core\",\"version\":\"\"}"},
      {"name \"A&B <x> \\\"q\\\"\"\nversion \"v\\xff1\"",
       "{\"library\":\"A\\u0026B \\u003cx\\u003e \\\"q\\\"\",\"message\":\"Moteur Libretro chargé\","
       "\"state\":\"core\",\"version\":\"v\\ufffd1\"}"},
      {"name @fill:600:n\nversion 2",
       "{\"library\":\"" + longName.substr(0, 512) +
           "\",\"message\":\"Moteur Libretro chargé\",\"state\":\"core\",\"version\":\"2\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Sandbox box;
    HostResult r = runHost(hostLaunch(box, "core_host", c.script), "QUIT\n", kWaitMs);
    expectCleanExit(r);
    std::vector<std::string> texts = statusTexts(r.packets);
    ASSERT_EQ(texts.size(), 7u);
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
