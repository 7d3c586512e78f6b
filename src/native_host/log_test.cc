/*
 * Pins down the exact bytes the log functions write and where LogText cuts. startTestHost replaces
 * the host's writer with one that appends to testStreams().log, so the checks compare recorded
 * text with the full expected bytes, line ends included. The LogText test needs no host, since
 * appending touches only the struct.
 */
#include "native_host/log.h"

#include <gtest/gtest.h>

#include <string>

#include "native_host/test_streams.h"

namespace native_host {

namespace {

class NativeCoreLog : public testing::Test {
 protected:
  void SetUp() override { startTestHost(); }
};

TEST_F(NativeCoreLog, WritesTheCoreTextLiterally) {
  // The format is never expanded: "%s" stays, the argument is ignored, and a
  // text ending in LF gets no CR before it.
  onCoreLog(1, "loading %s\n", "game.ini");
  onCoreLog(2, "abc");
  // Only the last character decides the ending: the LF in the middle stays bare and CR LF still
  // follows.
  onCoreLog(1, "a\nb");
  EXPECT_EQ(testStreams().log,
            "CORELOG level=1 | loading %s\n"
            "CORELOG level=2 | abc\r\n"
            "CORELOG level=1 | a\nb\r\n");
}

TEST_F(NativeCoreLog, MarksEmptyTextsAndClampsLevels) {
  // Negative levels are expected as 0, while large ones print unchanged up to the largest int.
  struct Case {
    int level;
    const char* text;
    const char* expected;
  } cases[] = {
      {3, nullptr, "CORELOG level=3 | (empty)\r\n"},
      {3, "", "CORELOG level=3 | (empty)\r\n"},
      {-5, "x", "CORELOG level=0 | x\r\n"},
      {0, "x", "CORELOG level=0 | x\r\n"},
      {12, "x", "CORELOG level=12 | x\r\n"},
      {2147483647, "x", "CORELOG level=2147483647 | x\r\n"},
  };
  for (const Case& c : cases) {
    testStreams().log.clear();
    onCoreLog(c.level, c.text);
    EXPECT_EQ(testStreams().log, c.expected) << c.level;
  }
}

TEST(NativeLogLine, EndsEveryLineWithCrLfWhateverItsLength) {
  startTestHost();
  // Far longer than LogText's 512 characters: logLine itself must not cut.
  std::string longText(5000, 'x');
  logLine("short");
  logLine(longText);
  logLine("");
  EXPECT_EQ(testStreams().log, "short\r\n" + longText + "\r\n\r\n");
}

TEST(NativeLogText, NumbersAndCuts) {
  LogText line;
  appendSigned(&line, -2147483648LL);
  appendText(&line, " ");
  appendUnsigned(&line, 4294967295u);
  appendText(&line, " ");
  appendSigned(&line, 0);
  EXPECT_EQ(line.view(), "-2147483648 4294967295 0");

  LogText cut;
  // "abc" leaves room for two characters, so 12345 keeps only its leading digits, 12.
  cut.limit = 5;
  appendText(&cut, "abc");
  appendUnsigned(&cut, 12345);
  EXPECT_EQ(cut.view(), "abc12");
}

}  // namespace

}  // namespace native_host
