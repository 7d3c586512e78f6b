/*
 * Decodes UTF-8 strictly and classifies white space, without tables or state. The first byte fixes
 * the length and the range allowed for the second; later bytes need only be continuation bytes.
 */
#include "contracts/utf8.h"

size_t decodeUtf8(std::string_view s, uint32_t* cp) {
  if (s.empty()) {
    *cp = 0;
    return 0;
  }
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t b0 = byte(0);
  *cp = b0;
  if (b0 < 0x80) return 1;

  size_t length;
  uint32_t value;
  // The bounds of the second byte exclude overlong forms, surrogates and
  // values above U+10FFFF in one check.
  uint8_t low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    value = b0 & 0x0F;
    // E0 with a second byte below A0 would encode less than U+0800, which fits in two bytes; ED
    // above 9F would reach the surrogates.
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Checked before any later byte is read, so a cut sequence never indexes past the end.
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  // For C3 A9, 0x03 shifted left by six plus 0x29 gives 0xE9.
  value = (value << 6) | (byte(1) & 0x3F);
  for (size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  *cp = value;
  return length;
}

bool isUnicodeSpace(uint32_t cp) {
  switch (cp) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return cp >= 0x2000 && cp <= 0x200A;
  }
}
