/*
 * Feeds events through applyMouse and applyKey and checks what inputState answers before and after
 * inputPoll. The tests share one input record and gHost, so a button left held or a callback left
 * registered carries over into the next test unless it is cleared. Motion is expected only after a
 * poll, key states at once.
 */
#include "core_host/input.h"

#include <gtest/gtest.h>

#include "contracts/libretro.h"
#include "core_host/host_state.h"

namespace core_host {

// The input record is process-wide; each test starts by polling twice so no
// motion is left over.

namespace {

// One poll is not enough: the first moves leftover motion into the polled fields, where queries
// would still see it, and the second overwrites it with zeros.
void settle() {
  inputPoll();
  inputPoll();
}

MouseArgs mouse(int16_t dx, int16_t dy, uint32_t buttons, int16_t wheel, int16_t px = 0,
                int16_t py = 0, bool inside = false) {
  return MouseArgs{dx, dy, buttons, wheel, px, py, inside};
}

// Puts device and id first and defaults index and port to 0, the only port that is answered.
int16_t query(unsigned device, unsigned id, unsigned index = 0, unsigned port = 0) {
  return inputState(port, device, index, id);
}

}  // namespace

TEST(CoreHostInput, MotionIsLatchedPerPollAndWraps) {
  settle();
  applyMouse(mouse(5, -3, 0, 0));
  applyMouse(mouse(5, 0, 0, 0));
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 0);  // not polled yet
  inputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 10);
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 10);  // same until next poll
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_Y), -3);
  // A poll with no motion since the last one gives 0, not the old value.
  inputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), 0);

  applyMouse(mouse(30000, 0, 0, 0));
  applyMouse(mouse(10000, 0, 0, 0));
  inputPoll();
  // The sum 40000 is above the int16_t maximum of 32767, so it wraps by 65536.
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X), -25536);
}

TEST(CoreHostInput, ButtonsWheelAndPointer) {
  settle();
  // Button mask 5 is binary 101: left and middle are down, right is up.
  applyMouse(mouse(0, 0, 5, 3, 100, -7, true));
  inputPoll();
  // An unknown id, a second pointer index and devices that are never fed must answer 0 rather than
  // some neighbouring value.
  struct Case {
    unsigned device, index, id;
    int16_t answer;
  } cases[] = {
      {RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT, 1},
      {RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_RIGHT, 0},
      {RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_MIDDLE, 1},
      {RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_WHEELUP, 1},
      {RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_WHEELDOWN, 0},
      {RETRO_DEVICE_MOUSE, 0, 99, 0},
      {RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_X, 100},
      {RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_Y, -7},
      {RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_PRESSED, 1},
      {RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_COUNT, 1},
      {RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_IS_OFFSCREEN, 0},
      {RETRO_DEVICE_POINTER, 1, RETRO_DEVICE_ID_POINTER_X, 0},
      {RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK, 0},
      {RETRO_DEVICE_ANALOG, 0, 0, 0},
      {0x102, 0, RETRO_DEVICE_ID_MOUSE_LEFT, 1},  // subclass of the mouse
  };
  for (const Case& c : cases)
    EXPECT_EQ(query(c.device, c.id, c.index), c.answer)
        << c.device << "/" << c.index << "/" << c.id;
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_LEFT, 0, 1), 0);  // port 1

  // Outside the picture the left button does not press the pointer.
  applyMouse(mouse(0, 0, 1, -1, 0, 0, false));
  inputPoll();
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_PRESSED), 0);
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_COUNT), 0);
  EXPECT_EQ(query(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_IS_OFFSCREEN), 1);
  // The previous poll has used up the wheel's +3, so -1 stands alone and reads as down; added to
  // it, the sum would be 2 and read as up.
  EXPECT_EQ(query(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_WHEELDOWN), 1);
}

TEST(CoreHostInput, AClickBetweenTwoPollsIsSeenByOnePoll) {
  // Releases any button an earlier test left held, as the one above does with the left button;
  // otherwise the zeros expected at the end would not come.
  applyMouse(mouse(0, 0, 0, 0, 10, 20, true));
  settle();
  // Pressed and released before the frame: each button, and the pointer.
  applyMouse(mouse(0, 0, 7, 0, 10, 20, true));
  // The current mask is 0 again by the time of the poll, so only the latch can still tell of the
  // presses.
  applyMouse(mouse(0, 0, 0, 0, 10, 20, true));
  const unsigned kPressed[][2] = {{RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_LEFT},
                                  {RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_RIGHT},
                                  {RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_MIDDLE},
                                  {RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_PRESSED}};
  inputPoll();
  for (const auto& q : kPressed) EXPECT_EQ(query(q[0], q[1]), 1) << q[0] << "/" << q[1];
  // With no new press, the second poll must end the click; otherwise the core would see the button
  // as held.
  inputPoll();
  for (const auto& q : kPressed) EXPECT_EQ(query(q[0], q[1]), 0) << q[0] << "/" << q[1];
}

TEST(CoreHostInput, KeysAreTrackedAndForwardedToTheCore) {
  // Static, so that the lambda below can reach them without a capture and still convert to a plain
  // function pointer.
  static int calls;
  static bool lastDown;
  static unsigned lastCode;
  static uint32_t lastChar;
  static uint16_t lastMods;
  calls = 0;
  gHost.keyboardCallback = nullptr;
  applyKey(KeyArgs{65, true, 97, 0});  // no function registered yet: only the table
  EXPECT_EQ(query(RETRO_DEVICE_KEYBOARD, 65), 1);
  EXPECT_EQ(query(0x103, 65), 1);

  gHost.keyboardCallback = [](bool down, unsigned code, uint32_t ch, uint16_t mods) {
    ++calls;
    lastDown = down;
    lastCode = code;
    lastChar = ch;
    lastMods = mods;
  };
  applyKey(KeyArgs{65, false, 97, 3});
  // No inputPoll comes before this: the key table is read directly.
  EXPECT_EQ(query(RETRO_DEVICE_KEYBOARD, 65), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(lastDown);
  EXPECT_EQ(lastCode, 65u);
  EXPECT_EQ(lastChar, 97u);
  EXPECT_EQ(lastMods, 3);
  EXPECT_EQ(query(RETRO_DEVICE_KEYBOARD, 66), 0);
  // gHost outlives the test, so the callback is taken out again before other code applies keys.
  gHost.keyboardCallback = nullptr;
}

}  // namespace core_host
