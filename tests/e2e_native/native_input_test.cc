// What the core reads as input: the launcher's M and K lines latched per
// poll, the pointer and the keyboard, and the analog fallback for cores that
// never read the mouse.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// The answers of one query line of the record, frame by frame.
std::vector<int> answers(const std::vector<std::string>& record, const std::string& query) {
  std::vector<int> out;
  for (const std::string& line : withPrefix(record, "input " + query + " -> ")) {
    out.push_back(std::stoi(line.substr(line.find(" -> ") + 4)));
  }
  return out;
}

TEST(NativeInput, MouseMotionReachesOneFrameButtonsAndPointerStay) {
  // The lines are in the pipe before the first frame (the core dawdles while
  // loading), so the first poll takes them.
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    "load_game sleep 300\n"
                                    "every input 0 2 0 0\n"
                                    "every input 0 2 0 1\n"
                                    "every input 0 2 0 2\n"
                                    "every input 0 2 0 3\n"
                                    "every input 0 2 0 6\n"
                                    "every input 0 2 0 4\n"
                                    "every input 0 2 0 5\n"
                                    "every input 3 258 0 0\n"  // a mouse subclass, another port
                                    "every input 0 6 0 0\n"
                                    "every input 0 6 0 1\n"
                                    "every input 0 6 0 2\n"
                                    "every input 0 6 0 3\n"
                                    "every input 0 6 0 15\n"
                                    "every input 0 3 0 97\n"
                                    "every input 0 3 0 70000\n"
                                    "frame 3 env SHUTDOWN null\n"),
                         "M 5 -3 1 -2 100 200 1\nM 0 0 5 0 100 70000 0\nK 97 1 97 0\n", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> record = recordLines(box);
  struct Case {
    const char* query;
    std::vector<int> perFrame;
  } cases[] = {
      {"port=0 device=2 index=0 id=0", {5, 0, 0}},   // x: summed, then gone
      {"port=0 device=2 index=0 id=1", {-3, 0, 0}},  // y
      {"port=0 device=2 index=0 id=2", {1, 1, 1}},   // left: the last buttons, kept
      {"port=0 device=2 index=0 id=3", {0, 0, 0}},   // right
      {"port=0 device=2 index=0 id=6", {1, 1, 1}},   // middle
      {"port=0 device=2 index=0 id=4", {0, 0, 0}},   // wheel up
      {"port=0 device=2 index=0 id=5", {1, 0, 0}},   // wheel down
      {"port=3 device=258 index=0 id=0", {5, 0, 0}},
      {"port=0 device=6 index=0 id=0", {100, 100, 100}},
      {"port=0 device=6 index=0 id=1", {4464, 4464, 4464}},  // low 16 bits
      {"port=0 device=6 index=0 id=2", {0, 0, 0}},           // pressed, but outside
      {"port=0 device=6 index=0 id=3", {0, 0, 0}},
      {"port=0 device=6 index=0 id=15", {1, 1, 1}},
      {"port=0 device=3 index=0 id=97", {1, 1, 1}},
      {"port=0 device=3 index=0 id=70000", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<int> got = answers(record, c.query);
    ASSERT_GE(got.size(), 3u) << c.query;
    got.resize(3);
    EXPECT_EQ(got, c.perFrame) << c.query;
  }

  std::vector<std::string> log;
  for (const std::string& line : logLines(r.stderrText)) {
    if (startsWith(line, "INPUT_")) log.push_back(line);
  }
  EXPECT_EQ(
      log,
      (std::vector<std::string>{
          "INPUT_LINE count=1 dx=5 dy=-3 buttons=1 wheel=-2 px=100 py=200 inside=1",
          "INPUT_LINE count=2 dx=0 dy=0 buttons=5 wheel=0 px=100 py=70000 inside=0",
          "INPUT_QUERY device=2 id=0", "INPUT_MODE physical-retromouse-active",
          "INPUT_QUERY device=2 id=1", "INPUT_QUERY device=2 id=2", "INPUT_QUERY device=2 id=3",
          "INPUT_QUERY device=2 id=6", "INPUT_QUERY device=2 id=4", "INPUT_QUERY device=2 id=5",
          "INPUT_QUERY device=6 id=0", "INPUT_MODE pointer-query-available-but-not-selected",
          "INPUT_QUERY device=6 id=1", "INPUT_QUERY device=6 id=2", "INPUT_QUERY device=6 id=3",
          "INPUT_QUERY device=6 id=15",
          // Key ids 97 and 70000 lie beyond the 64 ids reported.
      }));
}

TEST(NativeInput, AnalogFallbackOnlyForCoresThatNeverReadTheMouse) {
  // Frames 7 to 11 wait after their poll until the test has written one M
  // line, which the next frame's poll takes. A mouse query in frame 11
  // closes the fallback for good.
  const std::string script =
      "every input 0 5 0 0\n"
      "every input 0 5 0 1\n"
      "every input 0 1 0 0\n"
      "frame 11 input 0 2 0 7\n"
      "frame 13 env SHUTDOWN null\n";
  const char* lines[] = {"M 1 1 0 0 0 0 0\n", "M 1 0 0 0 0 0 0\n", "M 4 -4 0 0 0 0 0\n",
                         "M -3 100000 0 0 0 0 0\n", "M 2 2 0 0 0 0 0\n"};
  struct Case {
    const char* name;
    std::vector<int> x, y;
    bool fallbackLogged;
  } cases[] = {
      {"KestoTest",
       {0, 0, 0, 0, 0, 0, 0, 0, 8192, 32767, -24576, 0},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, -32768, 32767, 0},
       true},
      {"ScummVM", std::vector<int>(12, 0), std::vector<int>(12, 0), false},
      {"scummvm", std::vector<int>(12, 0), std::vector<int>(12, 0), false},  // the 2.7.0 core
  };
  for (const Case& c : cases) {
    Sandbox box;
    auto goFile = [&box](int frame) {
      return joinPath(box.dir.path, "go" + std::to_string(frame));
    };
    std::string named = "name " + std::string(c.name) + "\n";
    for (int frame = 7; frame <= 11; ++frame)
      named += "frame " + std::to_string(frame) + " wait_file " + jsonQuote(goFile(frame)) + "\n";
    named += script;
    std::string err;
    HostProcess* host = startHost(hostLaunch(box, "native_host", named), &err);
    ASSERT_NE(host, nullptr) << err;
    for (int frame = 7; frame <= 11; ++frame) {
      ASSERT_TRUE(waitForRecord(box, "retro_run " + std::to_string(frame) + " ", kWaitMs));
      EXPECT_TRUE(sendInput(host, lines[frame - 7], kWaitMs));
      EXPECT_TRUE(writeTextFile(goFile(frame), ""));
    }
    HostResult r = finishHost(host, kWaitMs);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> record = recordLines(box);
    std::vector<int> x = answers(record, "port=0 device=5 index=0 id=0");
    std::vector<int> y = answers(record, "port=0 device=5 index=0 id=1");
    std::vector<int> joypad = answers(record, "port=0 device=1 index=0 id=0");
    ASSERT_GE(x.size(), 12u);
    ASSERT_GE(y.size(), 12u);
    x.resize(12);
    y.resize(12);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
    for (int v : joypad) EXPECT_EQ(v, 0) << c.name;
    EXPECT_EQ(r.stderrText.find("INPUT_MODE analog-fallback-from-physical-mouse\r\n") !=
                  std::string::npos,
              c.fallbackLogged)
        << c.name;
  }
}

}  // namespace
