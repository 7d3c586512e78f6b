#include "native_host/command_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/crash_report.h"
#include "native_host/test_streams.h"

namespace native_host {

namespace {

struct KeyCall {
  bool down;
  unsigned keycode;
  uint32_t character;
  uint16_t modifiers;
  bool operator==(const KeyCall&) const = default;
};

std::vector<KeyCall>& keyCalls() {
  static std::vector<KeyCall> calls;
  return calls;
}
void recordKey(bool down, unsigned keycode, uint32_t character, uint16_t modifiers) {
  keyCalls().push_back({down, keycode, character, modifiers});
}

int& resets() {
  static int count = 0;
  return count;
}
void countReset() { resets() += 1; }

class NativeCommandReader : public testing::Test {
 protected:
  void SetUp() override {
    startTestHost();
    keyCalls().clear();
    resets() = 0;
    host.keyboardCallback = recordKey;
    host.core.reset = countReset;
  }
  static void feed(const std::string& bytes) { takeCommandBytes(bytes.data(), bytes.size()); }
};

TEST_F(NativeCommandReader, OnlyTheExactQuitLineQuits) {
  for (const char* line : {"QUIT \n", " QUIT\n", "quit\n", "QUIT\r\r\n", "QUITX\n", "\n", "\r\n",
                           "STATE_SAVE a.state\n"}) {
    feed(line);
    EXPECT_EQ(host.running, 1) << line;
  }
  feed("QUIT\r\n");
  EXPECT_EQ(host.running, 0);
}

TEST_F(NativeCommandReader, LinesSplitAcrossReadsAreHandledOnceWhenComplete) {
  feed("M 3 ");
  feed("4 0 0");
  EXPECT_EQ(host.input.pendingDx, 0);
  EXPECT_EQ(host.input.mouseLineCount, 0u);
  feed(" 0 0 1\nM 1");
  EXPECT_EQ(host.input.pendingDx, 3);
  EXPECT_EQ(host.input.pendingDy, 4);
  EXPECT_EQ(host.input.mouseLineCount, 1u);
  feed("\n");
  EXPECT_EQ(host.input.pendingDx, 4);
  EXPECT_EQ(host.input.mouseLineCount, 2u);
}

TEST_F(NativeCommandReader, EveryLineOfAReadIsAppliedEvenAfterQuit) {
  feed("RESET\nQUIT\nK 13 1 13 0\n");
  EXPECT_EQ(resets(), 1);
  EXPECT_EQ(host.running, 0);
  EXPECT_EQ(host.input.keyState[13], 1);
  EXPECT_EQ(keyCalls(), (std::vector<KeyCall>{{true, 13, 13, 0}}));
}

TEST_F(NativeCommandReader, ResetReadInsideTheCoreWaitsUntilItReturns) {
  {
    // As from the input poll, inside retro_run: the core must not be reset
    // from inside its own frame.
    CoreCall inside("retro_run");
    feed("RESET\nK 13 1 13 0\nRESET\n");
    EXPECT_EQ(resets(), 0);
    EXPECT_EQ(keyCalls().size(), 1u);  // everything else applies at once
  }
  applyPendingReset();
  EXPECT_EQ(resets(), 1);  // once for the frame, however many were read in it
  applyPendingReset();
  EXPECT_EQ(resets(), 1);
  // Between frames it is immediate.
  feed("RESET\n");
  EXPECT_EQ(resets(), 2);
}

TEST_F(NativeCommandReader, AnUnfinishedLineCountsAtTheEndOfInput) {
  struct Case {
    std::string bytes;
    int running;
    size_t keys;
  } cases[] = {
      {"QUIT", 0, 0},
      {"QUIT\r", 0, 0},
      {"K 13 1 13 0\nK 14 1 14 0", 1, 2},
      {"QUIT ", 1, 0},                          // still not the exact line
      {std::string(9000, 'x') + "QUIT", 1, 0},  // dropped for its length, even now
  };
  for (const Case& c : cases) {
    SetUp();
    feed(c.bytes);
    finishCommandInput();
    finishCommandInput();  // the end is seen at every later frame: handled once
    EXPECT_EQ(host.running, c.running) << c.bytes.substr(0, 20);
    EXPECT_EQ(keyCalls().size(), c.keys) << c.bytes.substr(0, 20);
  }
}

TEST_F(NativeCommandReader, MouseLinesUpdateTheInputState) {
  struct Case {
    const char* line;
    int32_t dx, dy;
    uint32_t buttons;
    int32_t wheel, px, py;
    uint8_t inside;
  } cases[] = {
      {"M 5 -3 1 0 100 200 1", 5, -3, 1, 0, 100, 200, 1},
      {"M 5", 5, 0, 0, 0, 0, 0, 0},
      {"M 1 x 2 3", 1, 0, 0, 0, 0, 0, 0},
      {"M  2   3 6 -1 -7 8 9 trailing", 2, 3, 6, -1, -7, 8, 1},
      {"M 0 0 -1 0 0 0 0", 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},
      {"M\t5 5 5 5 5 5 5", 0, 0, 0, 0, 0, 0, 0},                     // not an M line
      {"M 4294967297 -4294967297 0 0 0 0 0", 1, -1, 0, 0, 0, 0, 0},  // 32-bit wrap
  };
  for (const Case& c : cases) {
    startTestHost();
    feed(std::string(c.line) + "\n");
    const InputState& in = host.input;
    EXPECT_EQ(in.pendingDx, c.dx) << c.line;
    EXPECT_EQ(in.pendingDy, c.dy) << c.line;
    EXPECT_EQ(in.buttons.held, c.buttons) << c.line;
    EXPECT_EQ(in.pendingWheel, c.wheel) << c.line;
    EXPECT_EQ(in.pointerX, c.px) << c.line;
    EXPECT_EQ(in.pointerY, c.py) << c.line;
    EXPECT_EQ(in.pointerInside, c.inside) << c.line;
  }
}

TEST_F(NativeCommandReader, MotionAndWheelAccumulateButtonsAndPointerAreReplaced) {
  feed("M 5 1 3 1 10 20 1\nM -2 1 0 1 30 40 0\n");
  EXPECT_EQ(host.input.pendingDx, 3);
  EXPECT_EQ(host.input.pendingDy, 2);
  EXPECT_EQ(host.input.pendingWheel, 2);
  EXPECT_EQ(host.input.buttons.held, 0u);
  EXPECT_EQ(host.input.pointerX, 30);
  EXPECT_EQ(host.input.pointerInside, 0);
}

TEST_F(NativeCommandReader, KeyLinesSetTheStateAndAlwaysCallTheCore) {
  feed("K 13 1 13 0\nK 70000 1 0 0\nK 65 yes 97 0\nK 65536 1 0 65537\nK 13 0 0 0\n");
  EXPECT_EQ(host.input.keyState[13], 0);
  EXPECT_EQ(host.input.keyState[65], 0);
  EXPECT_EQ(host.input.keyState[70000 & 0xFFFF], 0);  // out of range: no state, no wrap
  EXPECT_EQ(host.input.keyState[0], 0);
  EXPECT_EQ(keyCalls(), (std::vector<KeyCall>{{true, 13, 13, 0},
                                              {true, 70000, 0, 0},
                                              {false, 65, 0, 0},  // "yes" stops the numbers
                                              {true, 65536, 0, 1},
                                              {false, 13, 0, 0}}));
  // Without a keyboard callback the state is still kept.
  host.keyboardCallback = nullptr;
  feed("K 65535 1 0 0\n");
  EXPECT_EQ(host.input.keyState[65535], 1);
}

TEST_F(NativeCommandReader, SampledMouseLinesAreLogged) {
  std::string expected;
  for (uint32_t n = 1; n <= 2000; ++n) {
    feed("M 1 -2 3 -4 5 -6 7\n");
    if (mouseLineSampled(n)) {
      expected += "INPUT_LINE count=" + std::to_string(n) +
                  " dx=1 dy=-2 buttons=3 wheel=-4 px=5 py=-6 inside=1\r\n";
    }
  }
  EXPECT_EQ(testStreams().log, expected);
  std::vector<uint32_t> sampled;
  for (uint32_t n = 1; n <= 3000; ++n) {
    if (mouseLineSampled(n)) sampled.push_back(n);
  }
  EXPECT_EQ(sampled, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 30, 120, 1000, 2000, 3000}));
}

TEST_F(NativeCommandReader, LoggedButtonsAreUnsigned) {
  feed("M 0 0 -1 0 0 0 0\n");
  EXPECT_EQ(testStreams().log,
            "INPUT_LINE count=1 dx=0 dy=0 buttons=4294967295 wheel=0 px=0 py=0 inside=0\r\n");
}

TEST_F(NativeCommandReader, LongestLineFitsAndLongerOnesAreDroppedWhole) {
  // 8190 bytes and LF: the largest line that fits.
  std::string fits = "M 7" + std::string(8190 - 3, ' ') + "\n";
  feed(fits);
  EXPECT_EQ(host.input.pendingDx, 7);

  // A longer line, even one ending like a command, is dropped up to its LF,
  // in one piece or many, and reading goes on after it.
  std::string tooLong = std::string(20000, 'x') + "QUIT\n";
  feed(tooLong + "M 1\n");
  EXPECT_EQ(host.running, 1);
  EXPECT_EQ(host.input.pendingDx, 8);
  for (size_t i = 0; i < tooLong.size(); i += 1000) feed(tooLong.substr(i, 1000));
  feed("QUIT\n");
  EXPECT_EQ(host.running, 0);

  // Exactly 8191 bytes before the LF is one too many; the next line counts.
  startTestHost();
  feed("M 1" + std::string(8188, ' ') + "\nM 2\n");
  EXPECT_EQ(host.input.pendingDx, 2);
  EXPECT_EQ(host.input.mouseLineCount, 1u);
}

}  // namespace

}  // namespace native_host
