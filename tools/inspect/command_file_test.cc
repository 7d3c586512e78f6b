/*
 * Feeds small scripts to parseCommandFile and compares either the sorted commands or the exact
 * error text. The line numbers in the expected errors also check that skipped lines are counted.
 */
#include "command_file.h"

#include <gtest/gtest.h>

namespace {

// The input mixes LF and CRLF, leading blanks, a tab after the time and a last line without a line
// end, so each of these is covered by one parse.
TEST(CommandFile, ReadsTimedLinesInTimeOrder) {
  std::string text =
      "# a comment, then a blank line\n"
      "\n"
      "500 M 5 5 1 0 10 10 1\n"
      "  100\tK 97 1 97 0  \r\n"
      "500 STATE_SAVE saves/a b.state\n"
      "0 RESET";
  std::vector<TimedCommand> commands;
  std::string err;
  ASSERT_TRUE(parseCommandFile(text, &commands, &err)) << err;
  std::vector<std::pair<uint32_t, std::string>> got;
  for (const TimedCommand& c : commands) got.push_back({c.atMs, c.line});
  // Sorted by time; the two at 500 keep their order; spaces inside a line stay.
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, std::string>>{
                     {0, "RESET"},
                     {100, "K 97 1 97 0"},
                     {500, "M 5 5 1 0 10 10 1"},
                     {500, "STATE_SAVE saves/a b.state"},
                 }));
}

TEST(CommandFile, RejectsLinesWithoutTimeOrCommand) {
  // The five digits-related and empty-command cases stop at different checks: no digit at all, a
  // minus sign, a letter right after the digits, a time beyond 32 bits, and only blanks after the
  // time.
  struct Case {
    const char* text;
    const char* err;
  } cases[] = {
      {"QUIT\n", "line 1: expected a time in milliseconds first"},
      {"10 QUIT\n-5 RESET\n", "line 2: expected a time in milliseconds first"},
      {"10QUIT\n", "line 1: expected a time in milliseconds first"},
      {"99999999999 QUIT\n", "line 1: expected a time in milliseconds first"},
      {"\n\n250   \n", "line 3: no command after the time"},
  };
  for (const Case& c : cases) {
    std::vector<TimedCommand> commands;
    std::string err;
    EXPECT_FALSE(parseCommandFile(c.text, &commands, &err)) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
  }
}

}  // namespace
