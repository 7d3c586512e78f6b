/*
 * Drives the input callbacks the way the program does: a test feeds command lines as bytes, polls
 * where a latch matters, then compares the answers, and in places the captured log. Poll counts,
 * mode flags and the record of logged queries live in the global host, so the fixture calls
 * startTestHost before each test, and the order of polls and queries inside a test is part of what
 * it checks.
 */
#include "native_host/input.h"

#include <gtest/gtest.h>

#include <string>

#include "contracts/libretro.h"
#include "native_host/command_reader.h"
#include "native_host/test_streams.h"

namespace native_host {

namespace {

class NativeInput : public testing::Test {
 protected:
  void SetUp() override { startTestHost(); }
  // Hands the bytes straight to the command reader without a poll, so latched values keep their
  // old state until onInputPoll runs.
  static void feed(const std::string& bytes) { takeCommandBytes(bytes.data(), bytes.size()); }
  // The index comes last with a default because only the analog test asks for a second stick.
  static int16_t query(unsigned device, unsigned id, unsigned index = 0) {
    return onInputState(0, device, index, id);
  }
  static void polls(int n) {
    for (int i = 0; i < n; ++i) onInputPoll();
  }
};

TEST_F(NativeInput, MouseMotionIsLatchedPerPoll) {
  feed("M 5 -7 0 0 0 0 0\n");
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 0);  // not polled yet
  onInputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 5);
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_Y), -7);
  // Lines after the poll wait for the next one.
  feed("M 2 0 0 0 0 0 0\n");
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 5);
  onInputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 2);
  // No line came in since the last poll, so the cleared pending motion is what gets latched.
  onInputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 0);
  // Motion is answered in its low 16 bits.
  feed("M 70000 0 0 0 0 0 0\n");
  onInputPoll();
  // 70000 - 65536 = 4464.
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 4464);
}

TEST_F(NativeInput, MouseButtonsAndWheel) {
  // Button mask 5 is binary 101: left and middle down, right up. The wheel value -2 answers as a
  // plain 1 on the wheel-down id.
  feed("M 0 0 5 -2 0 0 0\n");
  onInputPoll();
  // The last two ids have no case in mouseState and take its default.
  struct Case {
    unsigned id;
    int16_t answer;
  } cases[] = {
      {RETRO_DEVICE_ID_MOUSE_LEFT, 1},
      {RETRO_DEVICE_ID_MOUSE_RIGHT, 0},
      {RETRO_DEVICE_ID_MOUSE_MIDDLE, 1},
      {RETRO_DEVICE_ID_MOUSE_WHEELUP, 0},
      {RETRO_DEVICE_ID_MOUSE_WHEELDOWN, 1},
      {7, 0},
      {200, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(query(RETRO_DEVICE_MOUSE, c.id), c.answer) << c.id;
  // Mask 2 leaves only the right button down, and the wheel now turns the other way.
  feed("M 0 0 2 3 0 0 0\n");
  onInputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_RIGHT), 1);
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_WHEELUP), 1);
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_WHEELDOWN), 0);
}

TEST_F(NativeInput, PointerFollowsTheLastLine) {
  // No poll in this test: position and inside flag are answered as last read, and a button still
  // held counts at once.
  feed("M 0 0 1 0 100 -200 0\n");  // pressed but outside the picture
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_X), 100);
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_Y), -200);
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_PRESSED), 0);
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_IS_OFFSCREEN), 1);
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_COUNT), 0);
  // 65636 - 65536 = 100. The button was down before; the inside flag going to 1 is what turns the
  // press on.
  feed("M 0 0 1 0 65636 0 1\n");
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_X), 100);  // low 16 bits
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_PRESSED), 1);
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_IS_OFFSCREEN), 0);
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_COUNT), 1);
  // An id without a case goes on to the analog fallback, which gives 0 for a pointer.
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, 4), 0);
}

TEST_F(NativeInput, AClickBetweenTwoPollsIsSeenByOnePoll) {
  // Pressed and released before the poll, as a tap comes in one frame: each
  // button, and the pointer over the picture.
  feed("M 0 0 7 0 10 20 1\nM 0 0 0 0 10 20 1\n");
  const unsigned kPressed[][2] = {{RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_LEFT},
                                  {RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_RIGHT},
                                  {RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_MIDDLE},
                                  {RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_PRESSED}};
  // Mask 7 pressed all three buttons and the next line released them, yet this poll has to show
  // them down.
  onInputPoll();
  for (const auto& q : kPressed) EXPECT_EQ(query(q[0], q[1]), 1) << q[0] << "/" << q[1];
  // Nothing is held and no new press came in, so the same click must not be reported twice.
  onInputPoll();
  for (const auto& q : kPressed) EXPECT_EQ(query(q[0], q[1]), 0) << q[0] << "/" << q[1];
}

TEST_F(NativeInput, KeyboardAnswersTheKeyState) {
  feed("K 97 1 97 0\n");
  // The key table is read directly, so the key is down without a poll.
  EXPECT_EQ(query(RETRO_DEVICE_KEYBOARD, 97), 1);
  EXPECT_EQ(query(RETRO_DEVICE_KEYBOARD, 98), 0);
  EXPECT_EQ(query(RETRO_DEVICE_KEYBOARD, 70000), 0);
  // Cut to 16 bits this id would be 97, a key that is down; the range check has to refuse it
  // instead.
  EXPECT_EQ(query(RETRO_DEVICE_KEYBOARD, 65536 + 97), 0);
}

TEST_F(NativeInput, AnalogFallbackAfterNinePollsSaturates) {
  feed("M 1 -1 0 0 0 0 0\n");
  polls(8);  // the motion was latched by the first poll, gone by now
  feed("M 1 -1 0 0 0 0 0\n");
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 0), 0);  // 8 polls: too early
  // The ninth poll both opens the fallback and latches the second line's motion, 1 * 8192.
  onInputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 0), 8192);
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 1), -8192);
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 0, 1), 0);  // right stick
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 2), 0);
  EXPECT_EQ(query(RETRO_DEVICE_JOYPAD, 0), 0);
  // 3 * 8192 = 24576 still fits; 4 * 8192 = 32768 is one too many and is clamped, while -4 * 8192
  // = -32768 fits exactly. The largest inputs need the 64-bit product.
  struct Case {
    int32_t v;
    int16_t answer;
  } cases[] = {{3, 24576},   {4, 32767},   {100000, 32767},
               {-3, -24576}, {-4, -32768}, {-2147483647, -32768},
               {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(analogFromMotion(c.v), c.answer) << c.v;
  // The same limits, now through the callback.
  feed("M -4 4 0 0 0 0 0\n");
  onInputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 0), -32768);
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 1), 32767);
}

TEST_F(NativeInput, MouseQueryClosesTheFallbackForGood) {
  polls(9);
  feed("M 1 0 0 0 0 0 0\n");
  onInputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 0), 8192);
  // Asking for a button is enough: mouseState sets its flag before it looks at the id.
  query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_LEFT);
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 0), 0);
  feed("M 1 0 0 0 0 0 0\n");
  polls(100);
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 0), 0);
}

TEST_F(NativeInput, ScummVMNeverGetsTheFallback) {
  // This flag is tested ahead of the poll count, so 21 polls change nothing, and the return comes
  // before the mode line is logged.
  host.isScummVM = 1;
  polls(20);
  feed("M 3 3 0 0 0 0 0\n");
  onInputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_ANALOG, 0), 0);
  EXPECT_EQ(query(RETRO_DEVICE_JOYPAD, 0), 0);
  EXPECT_EQ(testStreams().log.find("analog-fallback"), std::string::npos);
}

TEST_F(NativeInput, LogsEachFirstQueryAndEachModeOnce) {
  // Nine polls open the fallback, so that the first joypad query can already write its mode line.
  polls(9);
  query(RETRO_DEVICE_JOYPAD, 3);          // reaches the fallback: its mode line
  query(RETRO_DEVICE_JOYPAD, 3);          // the same pair again: nothing
  query(RETRO_DEVICE_ANALOG, 0);          // new pair, mode already logged
  // 0x102 keeps 2 under the mask, so the plain mouse query that follows is a repeat and logs
  // nothing.
  query(0x102, RETRO_DEVICE_ID_MOUSE_X);  // a mouse subclass counts as the mouse
  query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X);
  query(RETRO_DEVICE_POINTER, 4);   // pointer mode line, then the closed fallback
  query(RETRO_DEVICE_POINTER, 64);  // id out of range: no report
  query(8, 1);                      // device out of range: no report
  // 63 is the highest id that has a bit in the record.
  query(RETRO_DEVICE_KEYBOARD, 63);
  // A query line stands before the mode line it causes, because onInputState reports first and
  // dispatches afterwards.
  EXPECT_EQ(testStreams().log,
            "INPUT_QUERY device=1 id=3\r\n"
            "INPUT_MODE analog-fallback-from-physical-mouse\r\n"
            "INPUT_QUERY device=5 id=0\r\n"
            "INPUT_QUERY device=2 id=0\r\n"
            "INPUT_MODE physical-retromouse-active\r\n"
            "INPUT_QUERY device=6 id=4\r\n"
            "INPUT_MODE pointer-query-available-but-not-selected\r\n"
            "INPUT_QUERY device=3 id=63\r\n");
}

TEST_F(NativeInput, PointerExtrasOpenTheFallbackLogLikeAnyOtherQuery) {
  polls(9);
  // The fallback logs its mode before it turns away a device that is not analog, hence an answer
  // of 0 together with a log line.
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, 5), 0);
  EXPECT_NE(testStreams().log.find("INPUT_MODE analog-fallback-from-physical-mouse"),
            std::string::npos);
}

}  // namespace

}  // namespace native_host
