// kesto_play as a program without a display: its usage errors, and how it
// reports a host that ends early. SDL's dummy drivers stand in for the window
// and the sound, and an empty DISPLAY keeps message boxes from opening.
#include <gtest/gtest.h>

#include "harness.h"
#include "kesto_version.h"
#include "play_run.h"

namespace {

constexpr int kWaitMs = 30000;

const EnvVars kHeadless = {{"SDL_VIDEODRIVER", "dummy"},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"DISPLAY", ""},
                           {"WAYLAND_DISPLAY", ""}};

struct Ended {
  bool byItself = false;
  int code = -1;
  std::string out, err;
};

Ended runPlay(const std::vector<std::string>& args, const EnvVars& env) {
  PlayRun run;
  Ended e;
  std::string err;
  if (!startPlay(&run, programPath("kesto_play"), args, env, &err)) {
    ADD_FAILURE() << err;
    return e;
  }
  e.byItself = finishPlay(&run, kWaitMs, &e.code, &e.err);
  for (const std::string& l : run.lines) e.out += l + "\n";
  return e;
}

TEST(PlayCli, UsageErrorsExitTwo) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"core.so"}, {"--bad", "c", "g"}}) {
    Ended e = runPlay(args, kHeadless);
    EXPECT_TRUE(e.byItself);
    EXPECT_EQ(e.code, 2);
    EXPECT_NE(e.err.find("usage: kesto_play"), std::string::npos) << e.err;
  }
  Ended help = runPlay({"--help"}, kHeadless);
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Ctrl+F5"), std::string::npos) << help.out;
  // The version answers alone, whatever follows.
  Ended version = runPlay({"--version", "core.so"}, kHeadless);
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("kesto_play ") + kKestoVersion + "\n");
}

TEST(PlayCli, HostThatEndsEarlyIsReportedWithItsCodeAndMessage) {
  TempDir dir;
  std::string missing = joinPath(dir.path, "no_such_core.so");
  Ended e = runPlay({missing, "", joinPath(dir.path, "system"), joinPath(dir.path, "save"),
                     joinPath(dir.path, "assets"), joinPath(dir.path, "playlist")},
                    kHeadless);
  ASSERT_TRUE(e.byItself);
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.out.find("host ended: exit code 3"), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("status {\"message\":\"Impossible de charger le core"), std::string::npos)
      << e.out;
  EXPECT_NE(e.err.find("the host ended early with exit code 3"), std::string::npos) << e.err;
  EXPECT_NE(e.err.find("Impossible de charger le core: Failed to load " + missing),
            std::string::npos)
      << e.err;
}

TEST(PlayCli, SoundFollowsARateChangeAndTheCoreEndsThePlay) {
  TempDir dir;
  std::string script = joinPath(dir.path, "script.txt");
  ASSERT_TRUE(writeTextFile(script,
                            "every video 16 16\n"
                            "every batch 800\n"
                            "frame 20 env SET_SYSTEM_AV_INFO avinfo 320 240 1.333 60 32000\n"
                            "frame 40 env SHUTDOWN null\n"));
  EnvVars env = kHeadless;
  env.push_back({"KESTO_TEST_CORE_SCRIPT", script});
  Ended e =
      runPlay({sharedLibraryPath("test_core"), "", dir.path, dir.path, dir.path, dir.path}, env);
  ASSERT_TRUE(e.byItself);
  // A core that asks to shut down ends the play as a success.
  EXPECT_EQ(e.code, 0) << e.err;
  size_t first = e.out.find("sound 48000 Hz\n"), second = e.out.find("sound 32000 Hz\n");
  ASSERT_NE(first, std::string::npos) << e.out;
  ASSERT_NE(second, std::string::npos) << e.out;
  EXPECT_LT(first, second);
  EXPECT_EQ(e.err.find("without sound"), std::string::npos) << e.err;
  EXPECT_NE(e.out.find("\"state\":\"shutdown\""), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("host ended: exit code 0"), std::string::npos) << e.out;
}

TEST(PlayCli, NativeHostStderrTailIsInTheReport) {
  // native_host logs every start-up stage on standard error; its last lines
  // must reach the report when it fails.
  TempDir dir;
  std::string missing = joinPath(dir.path, "no_such_core.so");
  Ended e = runPlay({"--native", missing, "", dir.path, dir.path, dir.path, dir.path}, kHeadless);
  ASSERT_TRUE(e.byItself);
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.err.find("the host ended early with exit code 3"), std::string::npos) << e.err;
  // Its log lines end in CR LF; the report shows them without the CR.
  EXPECT_NE(e.err.find("last lines of its standard error:\n  HOST_BUILD="), std::string::npos)
      << e.err;
  EXPECT_NE(e.err.find("\n  KESTO_STAGE=load-library\n"), std::string::npos) << e.err;
  EXPECT_EQ(e.err.find('\r'), std::string::npos) << e.err;
}

}  // namespace
