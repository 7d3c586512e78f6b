// The demo core's test picture, drawn from its state. Pure functions, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo_state.h"

// The eight colour bars across the top of the picture, left to right, as
// 0xRRGGBB; each is kDemoWidth / 8 pixels wide and kDemoBarsHeight tall.
constexpr int kDemoBarsHeight = 150;
inline constexpr uint32_t kDemoBarColours[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                                0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};

// Draws the whole picture into `pixels` (kDemoWidth × kDemoHeight, XRGB8888,
// rows top to bottom without padding).
void drawPicture(const DemoState& state, uint32_t* pixels);

// Converts XRGB8888 pixels to RGB565 (format 2) or 0RGB1555 (format 0).
void toRgb565(const uint32_t* in, size_t count, uint16_t* out);
void to0rgb1555(const uint32_t* in, size_t count, uint16_t* out);

// Advances the animation by one frame: the square bounces inside the band
// below the bars.
void stepAnimation(DemoState* state);

// Mouse motion moves the cursor, kept inside the picture.
void moveCursor(DemoState* state, int dx, int dy);

// Adds a key to the set shown as held, or takes it out.
void setKeyDown(DemoState* state, uint32_t keycode, bool down);

// Appends a printable ASCII character to the typed text, dropping the oldest
// when full; anything else is ignored.
void typeCharacter(DemoState* state, uint32_t character);
