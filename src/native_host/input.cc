/*
 * Answers a core's input questions from the shared host.input. Each poll runs the command reader,
 * then moves the pending motion into per-frame fields, which mouse and analog queries read until
 * the next poll. Keys and pointer position skip that latch and are answered as the reader last
 * left them. The first mouse query sets a flag that shuts the analog fallback from then on.
 */
#include "native_host/input.h"

#include "contracts/libretro.h"
#include "native_host/command_reader.h"
#include "native_host/host_state.h"
#include "native_host/log.h"

namespace native_host {

namespace {

// Polls a core that is not ScummVM gets before mouse motion reaches its
// analog stick: a core that reads the mouse does so in its first frames.
constexpr uint32_t kAnalogFallbackPolls = 9;

// Wraps where analogFromMotion saturates: 40000 comes out as 40000 - 65536 = -25536.
int16_t low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

void reportFirstQuery(unsigned type, unsigned id) {
  // Checked before the shift, since shifting a 64-bit value by 64 or more is undefined. Such
  // queries are still answered, only not logged.
  if (type >= 8 || id >= 64) return;
  uint64_t bit = uint64_t{1} << id;
  if ((host.input.queryLogged[type] & bit) != 0) return;
  host.input.queryLogged[type] |= bit;
  LogText line;
  appendText(&line, "INPUT_QUERY device=");
  appendUnsigned(&line, type);
  appendText(&line, " id=");
  appendUnsigned(&line, id);
  logLine(line.view());
}

int16_t analogFallback(unsigned type, unsigned index, unsigned id) {
  InputState& in = host.input;
  if (host.isScummVM != 0 || in.mouseQueried || in.pollCount < kAnalogFallbackPolls) return 0;
  // Logged before the device is looked at, so a joypad query can write this line and still get 0.
  if (!in.analogFallbackLogged) {
    in.analogFallbackLogged = true;
    logLine("INPUT_MODE analog-fallback-from-physical-mouse");
  }
  if (type != RETRO_DEVICE_ANALOG || index != 0) return 0;  // left stick only
  if (id == 0) return analogFromMotion(in.frameDx);
  if (id == 1) return analogFromMotion(in.frameDy);
  return 0;
}

int16_t mouseState(unsigned id) {
  InputState& in = host.input;
  if (!in.mouseQueried) {
    in.mouseQueried = true;
    logLine("INPUT_MODE physical-retromouse-active");
  }
  const uint32_t buttons = buttonsSeen(in.buttons);
  switch (id) {
    case RETRO_DEVICE_ID_MOUSE_X: return low16(in.frameDx);
    case RETRO_DEVICE_ID_MOUSE_Y: return low16(in.frameDy);
    case RETRO_DEVICE_ID_MOUSE_LEFT: return buttons & 1;
    case RETRO_DEVICE_ID_MOUSE_RIGHT: return (buttons >> 1) & 1;
    // Only the sign counts: three notches in one frame still answer 1.
    case RETRO_DEVICE_ID_MOUSE_WHEELUP: return in.frameWheel > 0 ? 1 : 0;
    case RETRO_DEVICE_ID_MOUSE_WHEELDOWN: return in.frameWheel < 0 ? 1 : 0;
    case RETRO_DEVICE_ID_MOUSE_MIDDLE: return (buttons >> 2) & 1;
    default: return 0;
  }
}

int16_t pointerState(unsigned index, unsigned id) {
  InputState& in = host.input;
  if (!in.pointerQueried) {
    in.pointerQueried = true;
    logLine("INPUT_MODE pointer-query-available-but-not-selected");
  }
  switch (id) {
    case RETRO_DEVICE_ID_POINTER_X: return low16(in.pointerX);
    case RETRO_DEVICE_ID_POINTER_Y: return low16(in.pointerY);
    case RETRO_DEVICE_ID_POINTER_PRESSED:
      return in.pointerInside != 0 && (buttonsSeen(in.buttons) & 1) != 0;
    case RETRO_DEVICE_ID_POINTER_COUNT: return in.pointerInside;
    case RETRO_DEVICE_ID_POINTER_IS_OFFSCREEN: return in.pointerInside == 0 ? 1 : 0;
    default: return analogFallback(RETRO_DEVICE_POINTER, index, id);
  }
}

}  // namespace

int16_t analogFromMotion(int32_t v) {
  // Widened first: from 262144 on, the product no longer fits 32 bits.
  int64_t scaled = int64_t{v} * 8192;
  if (scaled > 32767) return 32767;
  if (scaled < -32768) return -32768;
  return static_cast<int16_t>(scaled);
}

void onInputPoll() {
  // Must come before the copies below, so that motion read now belongs to this frame.
  runCommandReader();
  InputState& in = host.input;
  in.pollCount += 1;
  in.frameDx = in.pendingDx;
  in.frameDy = in.pendingDy;
  in.frameWheel = in.pendingWheel;
  // Cleared once copied, so a poll without new motion reports none.
  in.pendingDx = 0;
  in.pendingDy = 0;
  in.pendingWheel = 0;
  pollButtons(&in.buttons);
}

int16_t onInputState(unsigned port, unsigned device, unsigned index, unsigned id) {
  unsigned type = device & RETRO_DEVICE_MASK;
  reportFirstQuery(type, id);
  switch (type) {
    case RETRO_DEVICE_MOUSE: return mouseState(id);
    case RETRO_DEVICE_POINTER: return pointerState(index, id);
    case RETRO_DEVICE_KEYBOARD: return id <= 65535 ? host.input.keyState[id] : 0;
    default: return analogFallback(type, index, id);
  }
}

}  // namespace native_host
