/*
 * Feeds command lines and raw argument fields to the parser and checks the results through tables
 * of cases. Lines are parsed into records, and a small describing function turns each record into
 * text, so that kind, arguments and path are compared as one string. The numeric readers are
 * tested apart from the line parser with hand-made argument lists, because a record keeps its
 * fields as text and a malformed number does not stop a line from parsing. The white space
 * constants and hexadecimal escapes make the cases exercise decoding by character and not by byte.
 */
#include "contracts/command_grammar.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Some white space beyond ASCII, in UTF-8.
const std::string kNbsp = "\xC2\xA0";
// Begins with the same byte 0xC2 as kNbsp, which is what makes a lone 0xC2 a useful partial
// character in the trimming test.
const std::string kNel = "\xC2\x85";
const std::string kIdeographicSpace = "\xE3\x80\x80";
const std::string kLineSeparator = "\xE2\x80\xA8";

// Arguments are bracketed so that an empty one still shows: "OPTION cycles" gives "option [cycles]
// []", while a bare "OPTION" gives "option" with no brackets.
std::string describe(const std::optional<Command>& c) {
  if (!c) return "ignored";
  // Indexed by the numeric value of the kind, so the names must stand in the order in which
  // CommandKind declares its first eight kinds. The disc kinds come after these and are described
  // by describeDisc.
  const char* kNames[] = {"save", "load", "key", "mouse", "quit", "reset", "options", "option"};
  std::string text = kNames[static_cast<int>(c->kind)];
  for (const std::string& arg : c->args) text += " [" + arg + "]";
  // An empty path is left out, so kinds that carry none need no suffix in their expected text.
  if (!c->path.empty()) text += " path=[" + c->path + "]";
  return text;
}

}  // namespace

// Trimming comes before the word is matched, which decides several cases. "STATE_SAVE   " shrinks
// to "STATE_SAVE", no longer starts with the prefix that ends in a space, and is ignored. A tab or
// no-break space after STATE_SAVE does not match that prefix either, whereas K, M and OPTION are
// split into fields and accept any white space after the word.
TEST(CommandGrammar, Lines) {
  struct Case {
    std::string line;
    std::string parsed;
  };
  const Case cases[] = {
      {"QUIT", "quit"},
      {"  QUIT\t", "quit"},
      {"QUIT now", "quit"},
      {"RESET 1", "reset"},
      {kNbsp + "RESET" + kIdeographicSpace, "reset"},
      {"QUIT\r", "quit"},  // a CR left by the line splitter is white space
      {"quit", "ignored"},
      {"Quit", "ignored"},
      {"QUITX", "ignored"},
      {"", "ignored"},
      {" \t\v\f\r", "ignored"},
      {kNel + kNbsp, "ignored"},
      // Save and load keep the inner spaces of the path.
      {"  STATE_SAVE   C:\\saves\\a b.state  ", "save path=[C:\\saves\\a b.state]"},
      {"STATE_LOAD a.state", "load path=[a.state]"},
      {"STATE_LOAD \t x\ty " + kNbsp, "load path=[x\ty]"},
      {"STATE_SAVE", "ignored"},
      {"STATE_SAVE   ", "ignored"},
      {"STATE_SAVE\tfile", "ignored"},
      {"STATE_SAVE" + kNbsp + "file", "ignored"},
      {"state_save x", "ignored"},
      {"STATE_SAVEX y", "ignored"},
      // K needs four numbers and M seven; extra fields are kept.
      {"K 65 1 97 0", "key [65] [1] [97] [0]"},
      {"K 65 1 97", "ignored"},
      {"K", "ignored"},
      {"K 65 1 97 0 extra", "key [65] [1] [97] [0] [extra]"},
      {"K\t65  1\t\t97 " + kNbsp + "0", "key [65] [1] [97] [0]"},
      {"K 65 yes 97 0", "key [65] [yes] [97] [0]"},
      {"k 65 1 97 0", "ignored"},
      {"K65 1 97 0 0", "ignored"},
      {"M 1 2 3 4 5 6 7", "mouse [1] [2] [3] [4] [5] [6] [7]"},
      {"M 1 2 3 4 5 6", "ignored"},
      {"M" + kLineSeparator + "1 2 3 4 5 6 7 8", "mouse [1] [2] [3] [4] [5] [6] [7] [8]"},
      // An invalid byte is not white space: it belongs to its field.
      {"K 6\xFF"
       "5 1 97 0",
       "key [6\xFF"
       "5] [1] [97] [0]"},
      {"\xFFQUIT", "ignored"},
      // OPTION: the key is a field, the value the trimmed rest with its spaces.
      {"OPTIONS", "options"},
      {" OPTIONS all\t", "options"},
      {"OPTION cycles max", "option [cycles] [max]"},
      {"OPTION\tscale \t 1x  (native) \t", "option [scale] [1x  (native)]"},
      {"OPTION key" + kNbsp + "v" + kNbsp, "option [key] [v]"},
      {"OPTION cycles", "option [cycles] []"},
      {"OPTION cycles   ", "option [cycles] []"},
      {"OPTION", "option"},
      {"option cycles max", "ignored"},
      {"OPTIONX cycles max", "ignored"},
  };
  // PrintToString escapes control characters, so a failing line with tabs or a CR stays readable
  // in the message.
  for (const Case& c : cases)
    EXPECT_EQ(describe(parseCommandLine(c.line)), c.parsed) << testing::PrintToString(c.line);
}

// Both functions step through the text with the same decoder, so they must agree on what a space
// is and must never cut a multi-byte character in two.
TEST(CommandGrammar, TrimAndSplitUseUnicodeSpace) {
  EXPECT_EQ(trimSpace(kNel + " a b" + kNbsp + "\t" + kIdeographicSpace), "a b");
  // An undecodable byte counts as one non-space character, so it stops the trimming at either end
  // and shields the spaces inside it.
  EXPECT_EQ(trimSpace("\xFF a \xFF"), "\xFF a \xFF");
  EXPECT_EQ(trimSpace(" \xE2\x80\x8B "), "\xE2\x80\x8B");  // zero-width space is not white space
  EXPECT_EQ(trimSpace(kNbsp + kNbsp), "");
  // A partial character at the end is not white space, even if its prefix looks like one.
  EXPECT_EQ(trimSpace("a\xC2"), "a\xC2");

  // The text needs a named string that outlives the fields: splitFields returns views into it, and
  // views into a temporary would dangle by the time they are compared.
  const std::string line = " a\t\tb" + kNbsp + "c" + kNel + kLineSeparator + "d ";
  const std::vector<std::string_view> fields = splitFields(line);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"a", "b", "c", "d"}));
  EXPECT_TRUE(splitFields(" \t ").empty());
  // The bytes 0xC3 0xA9 form one letter, so the word must come back whole as a single field.
  EXPECT_EQ(splitFields("\xC3\xA9t\xC3\xA9"), (std::vector<std::string_view>{"\xC3\xA9t\xC3\xA9"}));
}

// The limit cases sit on both sides of the clamp. Before the last digit of 9223372036854775807 the
// value is -922337203685477580, and multiplying by ten and subtracting 7 still fits. A last digit
// of 8 lands exactly on the minimum, which a positive number turns into kMax. A last digit of 9
// fails the check before the multiplication and clamps. Later characters are still examined after
// a clamp, so a trailing "x" gives 0.
TEST(CommandGrammar, LenientInt64) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* field;
    int64_t value;
  };
  const Case cases[] = {
      {"0", 0},
      {"65", 65},
      {"+65", 65},
      {"-65", -65},
      {"007", 7},
      {"-0", 0},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"+99999999999999999999999", kMax},
      {"-9223372036854775808", kMin},
      {"-9223372036854775809", kMin},
      {"-99999999999999999999999", kMin},
      // Anything else is 0, also after digits that would clamp.
      {"", 0},
      {"+", 0},
      {"-", 0},
      {"+-5", 0},
      {"--5", 0},
      {"yes", 0},
      {"1.5", 0},
      {"0x10", 0},
      {"1_000", 0},
      {" 5", 0},
      {"5 ", 0},
      {"99999999999999999999x", 0},
      {"\xEF\xBC\x95", 0},  // fullwidth digit five
  };
  for (const Case& c : cases) EXPECT_EQ(parseLenientInt64(c.field), c.value) << c.field;
}

// Numbers are read as 64-bit values and then cut to the field's width: 4294967361 is 2^32 + 65 and
// leaves keycode 65, and 65537 leaves 1 in the 16-bit modifiers. Text that is not a number reads
// as 0, so "yes" means not down.
TEST(CommandGrammar, KeyArgsKeepLowBits) {
  struct Case {
    std::vector<std::string> args;
    uint32_t keycode;
    bool down;
    uint32_t character;
    uint16_t modifiers;
  };
  const Case cases[] = {
      {{"65", "1", "97", "0"}, 65, true, 97, 0},
      {{"+65", "1", "97", "0"}, 65, true, 97, 0},
      {{"65", "yes", "97", "0"}, 65, false, 97, 0},
      {{"4294967361", "1", "0", "0"}, 65, true, 0, 0},
      {{"-1", "-7", "233", "65537"}, 0xFFFFFFFFu, true, 233, 1},
      {{"13", "4294967296", "0", "-1"}, 13, true, 0, 0xFFFF},  // down is tested before narrowing
      {{"13", "0", "0", "0", "extra"}, 13, false, 0, 0},
  };
  for (const Case& c : cases) {
    KeyArgs key{};
    ASSERT_TRUE(keyArgs(c.args, &key));
    EXPECT_EQ(key.keycode, c.keycode) << c.args[0];
    EXPECT_EQ(key.down, c.down) << c.args[1];
    EXPECT_EQ(key.character, c.character) << c.args[2];
    EXPECT_EQ(key.modifiers, c.modifiers) << c.args[3];
  }
  // The count is checked before anything is read, so three fields are refused even though each is
  // a valid number.
  KeyArgs key{};
  EXPECT_FALSE(keyArgs({"65", "1", "97"}, &key));
}

// The signed 16-bit fields wrap: 70000 - 65536 = 4464, 32768 becomes -32768, and 99999 - 65536 =
// 34463 becomes -31073. Clamping to 64 bits happens first, so 9223372036854775808 turns into the
// maximum, whose low 16 bits are all ones and read as -1. The inside flag is tested at full width,
// so 65536 is true although its low 16 bits are zero.
TEST(CommandGrammar, MouseArgsKeepLowBits) {
  struct Case {
    std::vector<std::string> args;
    MouseArgs expected;
  };
  const Case cases[] = {
      {{"5", "-3", "1", "0", "100", "200", "1"}, {5, -3, 1, 0, 100, 200, true}},
      {{"70000", "0", "0", "0", "0", "0", "0"}, {4464, 0, 0, 0, 0, 0, false}},
      {{"32768", "-32769", "4294967301", "65535", "-1", "99999", "65536"},
       {-32768, 32767, 5, -1, -1, -31073, true}},
      {{"x", "1.5", "-1", "-2", "+7", "9223372036854775808", "-0"},
       {0, 0, 0xFFFFFFFFu, -2, 7, -1, false}},
  };
  for (const Case& c : cases) {
    MouseArgs m{};
    ASSERT_TRUE(mouseArgs(c.args, &m));
    EXPECT_EQ(m.dx, c.expected.dx);
    EXPECT_EQ(m.dy, c.expected.dy);
    EXPECT_EQ(m.buttons, c.expected.buttons);
    EXPECT_EQ(m.wheel, c.expected.wheel);
    EXPECT_EQ(m.px, c.expected.px);
    EXPECT_EQ(m.py, c.expected.py);
    EXPECT_EQ(m.inside, c.expected.inside);
  }
  MouseArgs m{};
  EXPECT_FALSE(mouseArgs({"1", "2", "3", "4", "5", "6"}, &m));
}

// The disc commands make a record even without their argument: the host
// answers such a line with a refusal instead of staying silent.
TEST(CommandGrammar, DiscLines) {
  // Unlike describe, this prints the path of an add record even when it is empty, so that
  // "DISC_ADD" without a path is seen to give a record and not an ignored line.
  auto describeDisc = [](const std::optional<Command>& c) -> std::string {
    if (!c) return "ignored";
    std::string text;
    switch (c->kind) {
      case CommandKind::kDiscs: text = "discs"; break;
      case CommandKind::kDiscEject: text = "eject"; break;
      case CommandKind::kDiscInsert: text = "insert"; break;
      case CommandKind::kDiscIndex: text = "index"; break;
      case CommandKind::kDiscAdd: text = "add"; break;
      // A kind outside the disc group matches no expected text, so a disc word parsed as something
      // else fails its case.
      default: return "other";
    }
    for (const std::string& arg : c->args) text += " [" + arg + "]";
    if (c->kind == CommandKind::kDiscAdd) text += " path=[" + c->path + "]";
    return text;
  };
  struct Case {
    std::string line;
    std::string parsed;
  };
  // DISC_ADD is recognised as a field and not by a prefix with a space, so a no-break space may
  // separate it from its path, which STATE_SAVE does not allow. DISC_INDEX keeps all its fields,
  // including surplus ones, and leaves their checking to discIndexArg.
  const Case cases[] = {
      {"DISCS", "discs"},
      {" DISCS now\r", "discs"},
      {"DISC_EJECT", "eject"},
      {"DISC_INSERT\t1", "insert"},
      {"DISC_INDEX 2", "index [2]"},
      {"DISC_INDEX\t+2  7", "index [+2] [7]"},
      {"DISC_INDEX", "index"},
      {"DISC_INDEX   ", "index"},
      // The path is the rest of the line, trimmed, inner spaces kept.
      {"DISC_ADD C:\\jeux\\disque 2.img", "add path=[C:\\jeux\\disque 2.img]"},
      {"  DISC_ADD \t a  b " + kNbsp, "add path=[a  b]"},
      {"DISC_ADD" + kNbsp + "d\xC3\xA9.img", "add path=[d\xC3\xA9.img]"},
      {"DISC_ADD", "add path=[]"},
      {"DISC_ADD  \t", "add path=[]"},
      // Exact words only.
      {"discs", "ignored"},
      {"DISC", "ignored"},
      {"DISCSX", "ignored"},
      {"DISC_ADDX a.img", "ignored"},
      {"DISC_INDEX2", "ignored"},
      {"Disc_Eject", "ignored"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describeDisc(parseCommandLine(c.line)), c.parsed) << testing::PrintToString(c.line);
  }
}

// Stricter than parseLenientInt64, which would turn "x" into 0 and so select the first image. Here
// such text is refused, as is a minus sign, while an oversized number still clamps to the signed
// 64-bit maximum.
TEST(CommandGrammar, DiscIndexArg) {
  struct Case {
    std::vector<std::string> args;
    bool valid;
    uint64_t index;
  };
  const Case cases[] = {
      {{"0"}, true, 0},
      {{"2", "extra"}, true, 2},
      {{"+3"}, true, 3},
      {{"007"}, true, 7},
      {{"4294967296"}, true, 4294967296u},  // too big for the core's index: the host refuses it
      {{"99999999999999999999"}, true, 9223372036854775807u},
      {{}, false, 0},
      {{"-1"}, false, 0},
      {{"+"}, false, 0},
      {{"x"}, false, 0},
      {{"1.0"}, false, 0},
      {{"0x1"}, false, 0},
  };
  for (const Case& c : cases) {
    // A start value that no case expects, so a call that reports success without storing an index
    // is caught.
    uint64_t index = 12345;
    EXPECT_EQ(discIndexArg(c.args, &index), c.valid) << testing::PrintToString(c.args);
    // For a refused field only the return value is checked; the content of index is not part of
    // what this test demands.
    if (c.valid) {
      EXPECT_EQ(index, c.index) << testing::PrintToString(c.args);
    }
  }
}
