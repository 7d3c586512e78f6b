// The demo core's whole animation and input state: plain data, so a save
// state is its bytes and a loaded state gives the same frames again.
#pragma once

#include <cstdint>

constexpr int kDemoWidth = 320;
constexpr int kDemoHeight = 240;
constexpr int kDemoTypedMax = 24;                 // characters of typed text kept on screen
constexpr int kDemoKeysMax = 12;                  // pressed keys shown at once
constexpr uint32_t kDemoStateMagic = 0x4F4D4544;  // "DEMO"

struct DemoState {
  uint32_t magic = kDemoStateMagic;
  uint32_t frame = 0;             // frames run since load or reset
  int32_t boxX = 20, boxY = 172;  // the moving square, top left
  int32_t boxDx = 3, boxDy = 2;
  int32_t cursorX = kDemoWidth / 2, cursorY = kDemoHeight / 2;  // moved by mouse motion
  uint32_t buttons = 0;                // mouse bits: 1 left, 2 right, 4 middle
  int32_t pointerX = 0, pointerY = 0;  // libretro pointer range, -0x7fff..0x7fff
  uint32_t pointerInside = 0;
  uint32_t tonePhase = 0;  // sample index within one second of the tone
  uint32_t keyCount = 0;
  uint32_t keys[kDemoKeysMax] = {};  // libretro key codes held down, oldest first
  uint32_t typedCount = 0;
  char typed[kDemoTypedMax] = {};  // last characters typed, oldest first
};
