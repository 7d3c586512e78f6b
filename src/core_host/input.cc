/*
 * Turns mouse and key events into answers to the core's input queries. Motion passes through two
 * stages: applyMouse adds it to the accum fields, inputPoll moves it to the polled fields, and
 * inputState reads only those. Pointer position and key states skip the poll, so the next query
 * already sees them.
 */
#include "core_host/input.h"

#include <mutex>
#include <unordered_map>

#include "common/crash_report.h"
#include "contracts/button_latch.h"
#include "contracts/libretro.h"
#include "core_host/host_state.h"

namespace core_host {

namespace {

struct InputRecord {
  int16_t accumDX = 0, accumDY = 0, accumWheel = 0;
  int16_t polledDX = 0, polledDY = 0, polledWheel = 0;
  ButtonLatch buttons;
  int16_t pointerX = 0, pointerY = 0;
  bool pointerInside = false;
};

std::mutex inputLock;
InputRecord input;
std::unordered_map<uint32_t, bool> keyDown;

// The narrowing back to 16 bits wraps the sum: 30000 + 10000 = 40000 comes out as 40000 - 65536 =
// -25536.
int16_t wrapAdd(int16_t a, int16_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}

// The caller holds inputLock. The wheel is answered as a direction only: a polled sum of 3 gives 1
// for WHEELUP, and +1 and -1 between two polls cancel out.
int16_t mouseAnswer(unsigned id) {
  const uint32_t buttons = buttonsSeen(input.buttons);
  switch (id) {
    case RETRO_DEVICE_ID_MOUSE_X: return input.polledDX;
    case RETRO_DEVICE_ID_MOUSE_Y: return input.polledDY;
    case RETRO_DEVICE_ID_MOUSE_LEFT: return buttons & 1;
    case RETRO_DEVICE_ID_MOUSE_RIGHT: return (buttons >> 1) & 1;
    case RETRO_DEVICE_ID_MOUSE_WHEELUP: return input.polledWheel > 0;
    case RETRO_DEVICE_ID_MOUSE_WHEELDOWN: return input.polledWheel < 0;
    case RETRO_DEVICE_ID_MOUSE_MIDDLE: return (buttons >> 2) & 1;
    default: return 0;
  }
}

// The caller holds inputLock. There is a single contact, index 0, so the count is 1 inside the
// picture and 0 outside.
int16_t pointerAnswer(unsigned index, unsigned id) {
  if (index != 0) return 0;
  switch (id) {
    case RETRO_DEVICE_ID_POINTER_X: return input.pointerX;
    case RETRO_DEVICE_ID_POINTER_Y: return input.pointerY;
    case RETRO_DEVICE_ID_POINTER_PRESSED:
      return input.pointerInside && (buttonsSeen(input.buttons) & 1);
    case RETRO_DEVICE_ID_POINTER_COUNT: return input.pointerInside;
    case RETRO_DEVICE_ID_POINTER_IS_OFFSCREEN: return !input.pointerInside;
    default: return 0;
  }
}

}  // namespace

void applyMouse(const MouseArgs& mouse) {
  std::lock_guard<std::mutex> lock(inputLock);
  input.accumDX = wrapAdd(input.accumDX, mouse.dx);
  input.accumDY = wrapAdd(input.accumDY, mouse.dy);
  input.accumWheel = wrapAdd(input.accumWheel, mouse.wheel);
  setButtons(&input.buttons, mouse.buttons);
  input.pointerX = mouse.px;
  input.pointerY = mouse.py;
  input.pointerInside = mouse.inside;
}

void applyKey(const KeyArgs& key) {
  {
    std::lock_guard<std::mutex> lock(inputLock);
    keyDown[key.keycode] = key.down;
  }
  // Called after the lock is released: the core's function may itself query inputState, which
  // takes the same non-recursive mutex and would deadlock.
  if (gHost.keyboardCallback) {
    callCore("retro_keyboard_event", gHost.keyboardCallback, key.down, key.keycode, key.character,
             key.modifiers);
  }
}

void inputPoll() {
  std::lock_guard<std::mutex> lock(inputLock);
  input.polledDX = input.accumDX;
  input.polledDY = input.accumDY;
  input.polledWheel = input.accumWheel;
  // Without this reset the next poll would deliver the same motion again.
  input.accumDX = input.accumDY = input.accumWheel = 0;
  pollButtons(&input.buttons);
}

int16_t inputState(unsigned port, unsigned device, unsigned index, unsigned id) {
  if (port != 0) return 0;
  std::lock_guard<std::mutex> lock(inputLock);
  switch (device & RETRO_DEVICE_MASK) {
    case RETRO_DEVICE_MOUSE: return mouseAnswer(id);
    case RETRO_DEVICE_KEYBOARD: {
      // A lookup with find adds no entry for a key that was never reported; such a key counts as
      // up.
      auto found = keyDown.find(id);
      return found != keyDown.end() && found->second;
    }
    case RETRO_DEVICE_POINTER: return pointerAnswer(index, id);
    default: return 0;  // joypad, analog and the rest are never fed
  }
}

}  // namespace core_host
