#include "core_host/command_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace core_host {

namespace {

std::vector<std::string> split(const std::vector<std::string>& chunks) {
  std::vector<std::string> lines;
  LineSink sink = [&](std::string_view line) { lines.emplace_back(line); };
  LineSplitter splitter;
  for (const std::string& chunk : chunks) splitLines(&splitter, chunk, sink);
  finishLines(&splitter, sink);
  return lines;
}

}  // namespace

TEST(LineSplitter, EndsLinesAtLfAndDropsOneCr) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(split({"QUIT\n"}), Lines({"QUIT"}));
  EXPECT_EQ(split({"QUIT\r\n"}), Lines({"QUIT"}));
  EXPECT_EQ(split({"A\r\r\n"}), Lines({"A\r"}));
  EXPECT_EQ(split({"RE", "SET\nQU", "IT"}), Lines({"RESET", "QUIT"}));
  EXPECT_EQ(split({"\n\nX\n"}), Lines({"", "", "X"}));
  EXPECT_EQ(split({"a\nb\n"}), Lines({"a", "b"}));
}

TEST(LineSplitter, DropsAnOverlongLineAndReadsOn) {
  // The longest line that fits: its text and LF fill the buffer exactly.
  std::string fits(kMaxCommandLine - 1, 'x');
  std::vector<std::string> lines = split({fits + "\n", "QUIT\n"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), kMaxCommandLine - 1);
  EXPECT_EQ(lines[1], "QUIT");

  // One byte more is dropped up to its LF, even when it arrives in pieces.
  std::string tooLong(kMaxCommandLine, 'y');
  lines = split({"RESET\n" + tooLong.substr(0, 1000), tooLong.substr(1000) + "\nQUIT\n"});
  EXPECT_EQ(lines, std::vector<std::string>({"RESET", "QUIT"}));

  // An overlong last line without LF is dropped too.
  EXPECT_TRUE(split({tooLong + "zz"}).empty());
}

}  // namespace core_host
