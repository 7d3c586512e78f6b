/*
 * Runs tables of command lines through parseNativeLine. The first test looks only at the kind, the
 * second also at all seven numbers, the third at the key and value. Each table sets well-formed
 * lines beside ones that differ by a byte or so, which pins down where the parser stops, wraps or
 * ignores a line.
 */
#include "contracts/native_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The space belongs to the M and K commands: "M " is a mouse command with no numbers, all read as
// 0, while "M" alone is nothing.
TEST(NativeCommand, ExactQuitAndReset) {
  struct Case {
    std::string line;
    NativeCommandKind kind;
  };
  const Case cases[] = {
      {"QUIT", NativeCommandKind::kQuit},   {"RESET", NativeCommandKind::kReset},
      {"QUIT ", NativeCommandKind::kNone},  {" QUIT", NativeCommandKind::kNone},
      {"QUIT\r", NativeCommandKind::kNone},  // the reader removes the CR before the LF
      {"quit", NativeCommandKind::kNone},   {"RESET 1", NativeCommandKind::kNone},
      {"", NativeCommandKind::kNone},       {"M", NativeCommandKind::kNone},
      {"M\t1 2", NativeCommandKind::kNone}, {" M 1", NativeCommandKind::kNone},
      {"m 1", NativeCommandKind::kNone},    {"K", NativeCommandKind::kNone},
      {"KK 1", NativeCommandKind::kNone},   {"STATE_SAVE a.state", NativeCommandKind::kNone},
      {"M ", NativeCommandKind::kMouse},    {"K ", NativeCommandKind::kKey},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseNativeLine(c.line).kind, c.kind) << testing::PrintToString(c.line);
}

TEST(NativeCommand, Numbers) {
  struct Case {
    std::string line;
    NativeCommandKind kind;
    // Numbers the line does not supply must be 0, and so must the last three of a K line, which
    // the parser leaves at their initial value.
    std::vector<int32_t> numbers;  // all seven
  };
  const auto kKey = NativeCommandKind::kKey;
  const auto kMouse = NativeCommandKind::kMouse;
  // Wrapping is modulo 2^32: 4294967361 is 2^32 + 65 and reads as 65, and 99999999999 less 23 *
  // 2^32 leaves 1215752191. For -2147483649 the digits are read first and then negated, which
  // gives 2^32 - 2147483649 = 2147483647, or INT32_MAX.
  const Case cases[] = {
      {"M 5 -3 1 0 100 200 1", kMouse, {5, -3, 1, 0, 100, 200, 1}},
      {"M 5", kMouse, {5, 0, 0, 0, 0, 0, 0}},
      {"M    7     8 ", kMouse, {7, 8, 0, 0, 0, 0, 0}},
      {"M 1 2 3 4 5 6 7 8 9", kMouse, {1, 2, 3, 4, 5, 6, 7}},
      // A number that stops at anything but a space ends the reading.
      {"M 1 x 2 3", kMouse, {1, 0, 0, 0, 0, 0, 0}},
      {"M 12x 2 3", kMouse, {12, 0, 0, 0, 0, 0, 0}},
      {"M 1\t2 3", kMouse, {1, 0, 0, 0, 0, 0, 0}},
      {"M 1 +2 3", kMouse, {1, 0, 0, 0, 0, 0, 0}},
      // A minus sign is stepped over even right after a number.
      {"M 1-2 3", kMouse, {1, -2, 3, 0, 0, 0, 0}},
      {"M 1--2 3", kMouse, {1, 0, -2, 3, 0, 0, 0}},
      {"M - 4", kMouse, {0, 4, 0, 0, 0, 0, 0}},  // a lone minus is a number without digits
      {"M -0 -2147483648", kMouse, {0, INT32_MIN, 0, 0, 0, 0, 0}},
      {"K 65 1 97 0", kKey, {65, 1, 97, 0, 0, 0, 0}},
      {"K 65 yes 97 0", kKey, {65, 0, 0, 0, 0, 0, 0}},
      {"K 65 1 97 0 5 6 7", kKey, {65, 1, 97, 0, 0, 0, 0}},  // only four are read
      {"K 70000 1 0 0", kKey, {70000, 1, 0, 0, 0, 0, 0}},
      // 32-bit wrapping arithmetic.
      {"K 4294967361 1 0 0", kKey, {65, 1, 0, 0, 0, 0, 0}},
      {"K 2147483648 -2147483649", kKey, {INT32_MIN, INT32_MAX, 0, 0, 0, 0, 0}},
      {"K 99999999999", kKey, {1215752191, 0, 0, 0, 0, 0, 0}},
      {"K 13 1 13 0\r", kKey, {13, 1, 13, 0, 0, 0, 0}},  // text after the last number is ignored
  };
  for (const Case& c : cases) {
    const NativeCommand command = parseNativeLine(c.line);
    EXPECT_EQ(command.kind, c.kind) << c.line;
    EXPECT_EQ(std::vector<int32_t>(command.numbers, command.numbers + 7), c.numbers) << c.line;
  }
}

TEST(NativeCommand, Options) {
  struct Case {
    // The parsed key and value are views into this string, so it has to outlive the command; the
    // table does.
    std::string line;
    NativeCommandKind kind;
    std::string key, value;
  };
  const auto kOption = NativeCommandKind::kOption;
  const auto kNone = NativeCommandKind::kNone;
  // Only the first space after the prefix divides key from value. In "OPTION k  v" the second
  // space therefore opens the value, and in "OPTION  v" the key ends at once and is empty.
  const Case cases[] = {
      {"OPTIONS", NativeCommandKind::kOptions, "", ""},
      {"OPTIONS ", kNone, "", ""},
      {"OPTION cycles max", kOption, "cycles", "max"},
      // The value is everything after the key's space, exact.
      {"OPTION scale 1x (native) ", kOption, "scale", "1x (native) "},
      {"OPTION k  v", kOption, "k", " v"},
      {"OPTION k\tv", kOption, "k\tv", ""},
      {"OPTION cycles", kOption, "cycles", ""},
      {"OPTION ", kOption, "", ""},
      {"OPTION  v", kOption, "", "v"},
      {"OPTION", kNone, "", ""},
      {"OPTION\tk v", kNone, "", ""},
      {" OPTION k v", kNone, "", ""},
  };
  for (const Case& c : cases) {
    const NativeCommand command = parseNativeLine(c.line);
    // PrintToString quotes and escapes the line, so a tab or a trailing space can be seen in a
    // failure message.
    EXPECT_EQ(command.kind, c.kind) << testing::PrintToString(c.line);
    EXPECT_EQ(command.key, c.key) << testing::PrintToString(c.line);
    EXPECT_EQ(command.value, c.value) << testing::PrintToString(c.line);
  }
}
