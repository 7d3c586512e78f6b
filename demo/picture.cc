/*
 * Turns a DemoState into a finished XRGB8888 picture and changes that state between frames.
 * Nothing is remembered here: state and pixel buffers belong to the caller, so equal states give
 * equal pictures. Drawing goes back to front through clipped rectangles, text included, and later
 * shapes cover earlier ones. The 16-bit conversions take a picture that is already drawn, while
 * the state functions keep the cursor, square, held keys and typed text within the bounds the
 * drawing uses.
 */
#include "picture.h"

#include <cstring>

namespace {

constexpr uint32_t kBand = 0x181828;
constexpr uint32_t kBox = 0xFF8000;
constexpr uint32_t kText = 0xE0E0E0;
constexpr uint32_t kPointer = 0x00FF40;
constexpr int kBoxSize = 16;
constexpr int kBoxTop = kDemoBarsHeight + 2;
constexpr int kBoxBottom = 190;  // the text lines start below
constexpr int kScale = 2;        // font pixels per glyph dot
// A glyph is 6 pixels wide, so a step of 8 leaves a 2-pixel gap.
constexpr int kAdvance = 4 * kScale;

// A 3 × 5 font: each glyph is five rows of three dots, left to right, top to
// bottom. Enough for key names, typed letters and numbers.
struct Glyph {
  char c;
  const char* dots;
};
const Glyph kFont[] = {
    {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"},
    {'3', "111001111001111"}, {'4', "101101111001001"}, {'5', "111100111001111"},
    {'6', "111100111101111"}, {'7', "111001010010010"}, {'8', "111101111101111"},
    {'9', "111101111001111"}, {'A', "010101111101101"}, {'B', "110101110101110"},
    {'C', "011100100100011"}, {'D', "110101101101110"}, {'E', "111100110100111"},
    {'F', "111100110100100"}, {'G', "011100101101011"}, {'H', "101101111101101"},
    {'I', "111010010010111"}, {'J', "001001001101010"}, {'K', "101101110101101"},
    {'L', "100100100100111"}, {'M', "101111111101101"}, {'N', "110101101101101"},
    {'O', "010101101101010"}, {'P', "110101110100100"}, {'Q', "010101101110011"},
    {'R', "110101110101101"}, {'S', "011100010001110"}, {'T', "111010010010010"},
    {'U', "101101101101111"}, {'V', "101101101101010"}, {'W', "101101111111101"},
    {'X', "101101010101101"}, {'Y', "101101010010010"}, {'Z', "111001010100111"},
    {':', "000010000010000"}, {'#', "101111101111101"}, {'?', "111001010000010"},
    {'-', "000000111000000"},
};

const char* glyphOf(char c) {
  // The font has capitals only, so 'h' is drawn as 'H'.
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  for (const Glyph& g : kFont) {
    if (g.c == c) return g.dots;
  }
  // A space gives null, which drawText skips while still advancing.
  return c == ' ' ? nullptr : "111001010000010";  // '?' for what the font lacks
}

void fillRect(uint32_t* pixels, int x, int y, int w, int h, uint32_t colour) {
  for (int row = y; row < y + h; ++row) {
    // Clipping is per row and column, so shapes may hang over an edge or have negative
    // coordinates.
    if (row < 0 || row >= kDemoHeight) continue;
    for (int col = x; col < x + w; ++col) {
      if (col >= 0 && col < kDemoWidth) pixels[row * kDemoWidth + col] = colour;
    }
  }
}

void drawText(uint32_t* pixels, int x, int y, const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i, x += kAdvance) {
    const char* dots = glyphOf(text[i]);
    if (!dots) continue;
    for (int d = 0; d < 15; ++d) {
      // Dot 7, for example, is column 1 of row 2: 2 pixels right and 4 down.
      if (dots[d] == '1')
        fillRect(pixels, x + (d % 3) * kScale, y + (d / 3) * kScale, kScale, kScale, kText);
    }
  }
}

void drawText(uint32_t* pixels, int x, int y, const char* text) {
  drawText(pixels, x, y, text, std::strlen(text));
}

// The name a key code shows as: letters and digits as themselves (libretro
// key codes follow ASCII there), anything else as '#'.
char keyName(uint32_t keycode) {
  if ((keycode >= 'a' && keycode <= 'z') || (keycode >= '0' && keycode <= '9'))
    return char(keycode);
  return '#';
}

// Writes `value` in decimal at the end of `out`.
void appendNumber(char* out, uint32_t value) {
  char digits[12];
  int n = 0;
  // Digits come out lowest first and are copied back reversed; testing after the first pass makes
  // 0 print as "0".
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  size_t at = std::strlen(out);
  while (n) out[at++] = digits[--n];
  out[at] = '\0';
}

int pointerToPixel(int32_t v, int size) {
  if (v < -0x7fff) v = -0x7fff;
  if (v > 0x7fff) v = 0x7fff;
  // Maps the clamped range onto 0..size - 1: with size 320, -0x7fff gives 0, 0 gives 159 and
  // 0x7fff gives 319.
  return int((int64_t(v) + 0x7fff) * (size - 1) / 0xfffe);
}

}  // namespace

void drawPicture(const DemoState& s, uint32_t* pixels) {
  for (int y = 0; y < kDemoHeight; ++y) {
    for (int x = 0; x < kDemoWidth; ++x) {
      // Integer division picks the bar: x = 39 gives 0, x = 40 gives 1.
      pixels[y * kDemoWidth + x] =
          y < kDemoBarsHeight ? kDemoBarColours[x * 8 / kDemoWidth] : kBand;
    }
  }
  fillRect(pixels, s.boxX, s.boxY, kBoxSize, kBoxSize, kBox);

  char line[64] = "KEYS:";
  size_t at = std::strlen(line);
  // At most 12 keys of two characters follow the 5-character label, so the line fits its buffer.
  for (uint32_t i = 0; i < s.keyCount && i < uint32_t(kDemoKeysMax); ++i) {
    line[at++] = ' ';
    line[at++] = keyName(s.keys[i]);
  }
  line[at] = '\0';
  drawText(pixels, 4, 194, line);
  drawText(pixels, 4, 208, "TYPED:");
  // Starts one blank cell after the six-character label. The typed text has no terminator, so its
  // length is passed.
  drawText(pixels, 4 + 7 * kAdvance, 208, s.typed, s.typedCount);
  char frame[32] = "FRAME ";
  appendNumber(frame, s.frame);
  drawText(pixels, 4, 222, frame);

  if (s.pointerInside) {
    int px = pointerToPixel(s.pointerX, kDemoWidth), py = pointerToPixel(s.pointerY, kDemoHeight);
    // Four strips form a hollow 21 × 21 square around the pointer, leaving its centre visible.
    fillRect(pixels, px - 10, py - 10, 21, 2, kPointer);
    fillRect(pixels, px - 10, py + 9, 21, 2, kPointer);
    fillRect(pixels, px - 10, py - 10, 2, 21, kPointer);
    fillRect(pixels, px + 9, py - 10, 2, 21, kPointer);
  }
  // Left wins when both buttons are held.
  uint32_t cursor = (s.buttons & 1) ? 0xFF2020 : (s.buttons & 2) ? 0x2040FF : 0xFFFFFF;
  // Both black bars go first; drawn later, they would cover the coloured cross they outline.
  fillRect(pixels, s.cursorX - 8, s.cursorY - 1, 17, 3, 0x000000);
  fillRect(pixels, s.cursorX - 1, s.cursorY - 8, 3, 17, 0x000000);
  fillRect(pixels, s.cursorX - 7, s.cursorY, 15, 1, cursor);
  fillRect(pixels, s.cursorX, s.cursorY - 7, 1, 15, cursor);
}

void toRgb565(const uint32_t* in, size_t count, uint16_t* out) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t p = in[i];
    // Keeps the top 5, 6 and 5 bits of each channel: 0xFF8000 becomes 0xFC00.
    out[i] = uint16_t(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
  }
}

void to0rgb1555(const uint32_t* in, size_t count, uint16_t* out) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t p = in[i];
    // Green keeps 5 bits here and the top bit stays clear: 0xFF8000 becomes 0x7E00.
    out[i] = uint16_t(((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
  }
}

void stepAnimation(DemoState* s) {
  ++s->frame;
  s->boxX += s->boxDx;
  s->boxY += s->boxDy;
  if (s->boxX < 0 || s->boxX > kDemoWidth - kBoxSize) {
    s->boxDx = -s->boxDx;
    // Undoes the step and takes one the other way: from 302, 305 passes the limit of 304, so the
    // square lands on 299.
    s->boxX += 2 * s->boxDx;
  }
  if (s->boxY < kBoxTop || s->boxY > kBoxBottom - kBoxSize) {
    s->boxDy = -s->boxDy;
    s->boxY += 2 * s->boxDy;
  }
}

void moveCursor(DemoState* s, int dx, int dy) {
  s->cursorX += dx;
  s->cursorY += dy;
  if (s->cursorX < 0) s->cursorX = 0;
  if (s->cursorX >= kDemoWidth) s->cursorX = kDemoWidth - 1;
  if (s->cursorY < 0) s->cursorY = 0;
  if (s->cursorY >= kDemoHeight) s->cursorY = kDemoHeight - 1;
}

void setKeyDown(DemoState* s, uint32_t keycode, bool down) {
  uint32_t n = s->keyCount;
  uint32_t at = 0;
  while (at < n && s->keys[at] != keycode) ++at;
  // A key already listed is not added again, so this can be called every frame. When the list is
  // full a new key is ignored, but a later call adds it once a slot is free.
  if (down && at == n && n < uint32_t(kDemoKeysMax)) s->keys[s->keyCount++] = keycode;
  if (!down && at < n) {
    // Closing the gap keeps the remaining keys oldest first.
    for (uint32_t i = at; i + 1 < n; ++i) s->keys[i] = s->keys[i + 1];
    --s->keyCount;
  }
}

void typeCharacter(DemoState* s, uint32_t character) {
  if (character < 0x20 || character >= 0x7f) return;
  if (s->typedCount == uint32_t(kDemoTypedMax)) {
    // The ranges overlap, hence memmove; shifting by one frees the last slot.
    std::memmove(s->typed, s->typed + 1, kDemoTypedMax - 1);
    --s->typedCount;
  }
  s->typed[s->typedCount++] = char(character);
}
