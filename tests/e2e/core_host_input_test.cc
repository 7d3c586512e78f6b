// M and K lines through core_host to the core's input queries and keyboard
// function. The core sleeps in every frame after its poll, so a line sent
// while frame K is recorded is applied before frame K+1 and first seen there.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "e2e_support.h"

namespace {

// The queries the core makes in every frame, in this order.
struct Query {
  const char* name;
  const char* args;  // port device index id
};
const Query kQueries[] = {
    {"x", "0 2 0 0"},      {"x", "0 2 0 0"},  // twice: both see the same latch
    {"y", "0 2 0 1"},      {"left", "0 2 0 2"},   {"right", "0 2 0 3"},
    {"up", "0 2 0 4"},     {"down", "0 2 0 5"},   {"middle", "0 2 0 6"},
    {"px", "0 6 0 0"},     {"py", "0 6 0 1"},     {"pressed", "0 6 0 2"},
    {"count", "0 6 0 3"},  {"off", "0 6 0 15"},   {"px1", "0 6 1 0"},
    {"port1", "1 2 0 2"},  {"key65", "0 3 0 65"}, {"key65sub", "0 0x103 0 65"},
    {"key66", "0 3 0 66"}, {"joy", "0 1 0 0"},    {"joymask", "0 1 0 256"},
};

std::string queryScript() {
  std::string s = "fps 10\nevery sleep 150\n";
  for (const Query& q : kQueries) s += std::string("every input ") + q.args + "\n";
  return s;
}

int64_t answerOf(const std::string& line) { return std::stoll(line.substr(line.rfind(' ') + 1)); }

// Each frame's answers as "name=value ...", by frame number.
std::map<uint64_t, std::string> answersByFrame(const std::vector<std::string>& lines) {
  std::map<uint64_t, std::string> out;
  std::map<uint64_t, size_t> count;
  uint64_t frame = 0;
  for (const std::string& line : lines) {
    if (startsWith(line, "retro_run ")) frame = std::stoull(line.substr(10));
    if (!startsWith(line, "input ")) continue;
    size_t i = count[frame]++;
    if (i >= std::size(kQueries)) continue;
    std::string& text = out[frame];
    text += std::string(text.empty() ? "" : " ") + kQueries[i].name + "=" +
            std::to_string(answerOf(line));
  }
  return out;
}

// Keyboard calls, each with the number of the frame recorded before it.
std::vector<std::string> keyboardCalls(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  uint64_t frame = 0;
  for (const std::string& line : lines) {
    if (startsWith(line, "retro_run ")) frame = std::stoull(line.substr(10));
    if (startsWith(line, "keyboard "))
      out.push_back("after " + std::to_string(frame) + ": " + line);
  }
  return out;
}

// The number of the latest retro_run in the record, once it is at least
// `atLeast`; 0 when that does not happen within the wait.
uint64_t waitForFrame(const Sandbox& box, uint64_t atLeast) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < end) {
    uint64_t last = 0;
    for (const std::string& line : readLines(box.record)) {
      if (startsWith(line, "retro_run ")) last = std::stoull(line.substr(10));
    }
    if (last >= atLeast) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

struct Step {
  std::string lines;
  uint64_t notBefore;  // the frame to wait for before sending
  std::string next;    // the answers in the frame after the one the lines were sent in
  std::string after;   // and in the frame after that, when it is checked
};

// Sends each step's lines during a frame K and checks frames K+1 and K+2.
// Returns the K of each step.
std::vector<uint64_t> sendSteps(HostProcess* host, const Sandbox& box,
                                const std::vector<Step>& steps) {
  std::vector<uint64_t> sentIn;
  uint64_t frame = 1;
  for (const Step& step : steps) {
    frame = waitForFrame(box, std::max(frame, step.notBefore));
    if (frame == 0) {
      ADD_FAILURE() << "no frame";
      return sentIn;
    }
    EXPECT_TRUE(sendInput(host, step.lines, kWaitMs));
    sentIn.push_back(frame);
    frame += 2;  // next step once K+2 runs, so that K+1 is complete
  }
  EXPECT_NE(waitForFrame(box, frame + 1), 0u);
  std::map<uint64_t, std::string> answers = answersByFrame(readLines(box.record));
  for (size_t i = 0; i < steps.size() && i < sentIn.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + steps[i].lines);
    EXPECT_EQ(answers[sentIn[i] + 1], steps[i].next);
    if (!steps[i].after.empty()) {
      EXPECT_EQ(answers[sentIn[i] + 2], steps[i].after);
    }
  }
  return sentIn;
}

// Runs core_host with `script`, sends the steps once it runs, then QUIT; the
// run must end cleanly. Returns the K of each step sent.
std::vector<uint64_t> runSteps(const Sandbox& box, const std::string& script,
                               const std::vector<Step>& steps) {
  std::string err;
  HostProcess* host = startHost(hostLaunch(box, "core_host", script), &err);
  if (!host) {
    ADD_FAILURE() << err;
    return {};
  }
  if (!waitForStatus(host, "running", kWaitMs)) {
    ADD_FAILURE() << "not running";
    finishHost(host, kWaitMs);
    return {};
  }
  std::vector<uint64_t> sentIn = sendSteps(host, box, steps);
  EXPECT_TRUE(sendInput(host, "QUIT\n", kWaitMs));
  expectCleanExit(finishHost(host, kWaitMs));
  return sentIn;
}

TEST(CoreHostInput, LinesReachTheCoresQueries) {
  Sandbox box;
  std::string script = queryScript() +
                       "init env SET_KEYBOARD_CALLBACK keyboard\n"
                       "frame 16 env SET_KEYBOARD_CALLBACK keyboard null\n";
  const std::vector<Step> steps = {
      // Keys: the table, the device subclass, and down = 2 as pressed.
      {"K 65 1 97 0\n", 0,
       "x=0 x=0 y=0 left=0 right=0 up=0 down=0 middle=0 px=0 py=0 pressed=0 count=0 off=1 px1=0 "
       "port1=0 key65=1 key65sub=1 key66=0 joy=0 joymask=0",
       ""},
      {"K 65 0 97 0\nK 66 2 0 3\n", 0,
       "x=0 x=0 y=0 left=0 right=0 up=0 down=0 middle=0 px=0 py=0 pressed=0 count=0 off=1 px1=0 "
       "port1=0 key65=0 key65sub=0 key66=1 joy=0 joymask=0",
       ""},
      // Motion adds up until the poll, then is seen for one frame only.
      {"M 5 -3 0 0 0 0 0\nM 5 -3 0 0 0 0 0\n", 0,
       "x=10 x=10 y=-6 left=0 right=0 up=0 down=0 middle=0 px=0 py=0 pressed=0 count=0 off=1 "
       "px1=0 port1=0 key65=0 key65sub=0 key66=1 joy=0 joymask=0",
       "x=0 x=0 y=0 left=0 right=0 up=0 down=0 middle=0 px=0 py=0 pressed=0 count=0 off=1 px1=0 "
       "port1=0 key65=0 key65sub=0 key66=1 joy=0 joymask=0"},
      // Left and middle held, wheel up, pointer inside; x wraps in 16 bits.
      // Buttons and pointer stay, the wheel goes with the next poll.
      {"M 40000 0 5 3 100 -200 1\n", 0,
       "x=-25536 x=-25536 y=0 left=1 right=0 up=1 down=0 middle=1 px=100 py=-200 pressed=1 "
       "count=1 off=0 px1=0 port1=0 key65=0 key65sub=0 key66=1 joy=0 joymask=0",
       "x=0 x=0 y=0 left=1 right=0 up=0 down=0 middle=1 px=100 py=-200 pressed=1 count=1 off=0 "
       "px1=0 port1=0 key65=0 key65sub=0 key66=1 joy=0 joymask=0"},
      // Outside the picture a held left button does not press the pointer.
      {"M 0 0 3 -2 70000 5 0\n", 0,
       "x=0 x=0 y=0 left=1 right=1 up=0 down=1 middle=0 px=4464 py=5 pressed=0 count=0 off=1 "
       "px1=0 port1=0 key65=0 key65sub=0 key66=1 joy=0 joymask=0",
       ""},
      // The core took its keyboard function back: the table still changes.
      {"K 66 0 0 0\n", 17,
       "x=0 x=0 y=0 left=1 right=1 up=0 down=0 middle=0 px=4464 py=5 pressed=0 count=0 off=1 "
       "px1=0 port1=0 key65=0 key65sub=0 key66=0 joy=0 joymask=0",
       ""},
  };
  std::vector<uint64_t> sentIn = runSteps(box, script, steps);
  ASSERT_EQ(sentIn.size(), steps.size());
  ASSERT_LT(sentIn[1] + 1, 16u) << "too slow to reach the keyboard function in time";
  // Called between frames K and K+1, never inside retro_run.
  std::string k1 = std::to_string(sentIn[0]), k2 = std::to_string(sentIn[1]);
  EXPECT_EQ(keyboardCalls(recordLines(box)),
            (std::vector<std::string>{
                "after " + k1 + ": keyboard down=1 keycode=65 character=97 modifiers=0 in_run=0",
                "after " + k2 + ": keyboard down=0 keycode=65 character=97 modifiers=0 in_run=0",
                "after " + k2 + ": keyboard down=1 keycode=66 character=0 modifiers=3 in_run=0",
            }));
}

// Motion is latched by the core's poll only; the rest is answered as the
// latest line left it. Keys sent before the core registers a keyboard
// function only change the table.
TEST(CoreHostInput, NoPollNoMotionAndKeysBeforeAKeyboardFunction) {
  Sandbox box;
  std::string script =
      "poll off\n" + queryScript() + "frame 8 env SET_KEYBOARD_CALLBACK keyboard\n";
  const std::vector<Step> steps = {
      {"M 5 3 1 2 7 8 1\nK 65 1 97 0\n", 0,
       "x=0 x=0 y=0 left=1 right=0 up=0 down=0 middle=0 px=7 py=8 pressed=1 count=1 off=0 px1=0 "
       "port1=0 key65=1 key65sub=1 key66=0 joy=0 joymask=0",
       ""},
      {"K 65 0 97 0\n", 9,
       "x=0 x=0 y=0 left=1 right=0 up=0 down=0 middle=0 px=7 py=8 pressed=1 count=1 off=0 px1=0 "
       "port1=0 key65=0 key65sub=0 key66=0 joy=0 joymask=0",
       ""},
  };
  std::vector<uint64_t> sentIn = runSteps(box, script, steps);
  ASSERT_EQ(sentIn.size(), steps.size());
  ASSERT_LT(sentIn[0] + 1, 8u) << "too slow to come before the keyboard function";
  EXPECT_EQ(keyboardCalls(recordLines(box)),
            (std::vector<std::string>{"after " + std::to_string(sentIn[1]) +
                                      ": keyboard down=0 keycode=65 character=97 modifiers=0 "
                                      "in_run=0"}));
}

}  // namespace
