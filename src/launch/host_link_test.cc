#include "launch/host_link.h"

#include <gtest/gtest.h>

TEST(LastLines, KeepsTheLatestLinesWithoutTheirEnds) {
  struct Case {
    const char* text;
    size_t count;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"", 3, {}},
      {"\n", 3, {""}},
      {"one", 3, {"one"}},
      {"one\ntwo\nthree\n", 2, {"two", "three"}},
      {"one\r\ntwo\r\nthree", 2, {"two", "three"}},  // CR LF, last line open
      {"a\n\nb\n", 5, {"a", "", "b"}},               // an empty line counts
      {"a\nb\n", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastLines(c.text, c.count), c.want) << '"' << c.text << "\" " << c.count;
  }
}

TEST(HostLink, EndGivesACodeEvenWhenNoHostCanBeReaped) {
  // Nothing to wait for, nothing the kill can end: the end still says how the
  // host went, as killed.
  HostLink link;
  int code = 12345;
  EXPECT_FALSE(endHost(&link, 0, &code));
  EXPECT_EQ(code, kKilledExitCode);
  releaseHost(&link);
}
