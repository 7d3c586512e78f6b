#include "contracts/utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, DecodesValidAndRejectsInvalidSequences) {
  struct Case {
    std::string bytes;
    size_t length;
    uint32_t cp;
  };
  const Case cases[] = {
      {"A", 1, 'A'},
      {std::string(1, '\0'), 1, 0},
      {"\x7F", 1, 0x7F},
      {"\xC3\xA9z", 2, 0xE9},       // é, trailing byte not taken
      {"\xE2\x80\xA6", 3, 0x2026},  // …
      {"\xEF\xBF\xBD", 3, 0xFFFD},  // the replacement character itself is valid
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xED\x9F\xBF", 3, 0xD7FF},  // last before the surrogates
      // Invalid: *cp is the first byte.
      {"", 0, 0},
      {"\x80", 0, 0x80},              // lone continuation byte
      {"\xC0\x80", 0, 0xC0},          // overlong NUL
      {"\xC1\xBF", 0, 0xC1},          // overlong
      {"\xE0\x9F\xBF", 0, 0xE0},      // overlong 3-byte
      {"\xF0\x8F\xBF\xBF", 0, 0xF0},  // overlong 4-byte
      {"\xED\xA0\x80", 0, 0xED},      // surrogate U+D800
      {"\xF4\x90\x80\x80", 0, 0xF4},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0xF5},
      {"\xFF", 0, 0xFF},
      {"\xE2\x82", 0, 0xE2},      // cut short at the end
      {"\xE2\x82\x41", 0, 0xE2},  // cut short by an ASCII byte
      {"\xC3\xC3\xA9", 0, 0xC3},  // lead byte followed by a lead byte
  };
  for (const Case& c : cases) {
    uint32_t cp = 12345;
    EXPECT_EQ(decodeUtf8(c.bytes, &cp), c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(cp, c.cp) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, UnicodeSpaceSet) {
  const uint32_t spaces[] = {'\t',   '\n',   '\v',   '\f',   '\r',   ' ',    0x85,   0xA0,  0x1680,
                             0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (const uint32_t cp : spaces) EXPECT_TRUE(isUnicodeSpace(cp)) << std::hex << cp;
  // Near misses: other controls, zero-width characters and the BOM are not space.
  const uint32_t others[] = {0,      0x08,   0x0E,   0x1C,   0x1F,   'A',    0x7F,
                             0x84,   0x86,   0x9F,   0xA1,   0x180E, 0x1FFF, 0x200B,
                             0x2027, 0x202A, 0x2060, 0xFEFF, 0x3001};
  for (const uint32_t cp : others) EXPECT_FALSE(isUnicodeSpace(cp)) << std::hex << cp;
}

TEST(Utf8, EncodesEachLengthAndReadsBack) {
  struct Case {
    uint32_t cp;
    std::string bytes;
  };
  const Case cases[] = {
      {0, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    appendUtf8(&out, c.cp);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << c.cp;
    uint32_t back = 0;
    EXPECT_EQ(decodeUtf8(c.bytes, &back), c.bytes.size()) << std::hex << c.cp;
    EXPECT_EQ(back, c.cp);
  }
}
