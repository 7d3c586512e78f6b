#include "contracts/line_splitter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

Lines split(size_t capacity, const Lines& chunks) {
  Lines lines;
  LineSink sink = [&](std::string_view line) { lines.emplace_back(line); };
  LineSplitter splitter(capacity);
  for (const std::string& chunk : chunks) splitLines(&splitter, chunk, sink);
  finishLines(&splitter, sink);
  return lines;
}

TEST(LineSplitter, SplitsAtLfWhateverTheChunks) {
  struct Case {
    Lines chunks;
    Lines lines;
  };
  const Case cases[] = {
      {{"QUIT\n"}, {"QUIT"}},
      {{"QUIT\r\n"}, {"QUIT"}},
      {{"A\r\r\n"}, {"A\r"}},                        // only one CR goes
      {{"A\r", "\n"}, {"A"}},                        // the CR and its LF in two chunks
      {{"RE", "SET\nQU", "IT"}, {"RESET", "QUIT"}},  // a last line without LF
      {{"\n\nX\n"}, {"", "", "X"}},
      {{"a\nb\n", "", "c\n"}, {"a", "b", "c"}},
      {{"tail\r"}, {"tail"}},  // the end of input ends the line too
  };
  for (const Case& c : cases)
    EXPECT_EQ(split(64, c.chunks), c.lines) << ::testing::PrintToString(c.chunks);
}

TEST(LineSplitter, DropsAnOverlongLineUpToItsLfAndReadsOn) {
  // The capacity holds a line's text and its LF.
  for (size_t capacity : {size_t{8}, size_t{8191}, size_t{1048576}}) {
    SCOPED_TRACE(capacity);
    const std::string fits(capacity - 1, 'x');
    const std::string tooLong(capacity, 'y');
    EXPECT_EQ(split(capacity, {fits + "\n", "QUIT\n"}), Lines({fits, "QUIT"}));
    // One byte more is dropped, also when it comes in pieces.
    EXPECT_EQ(split(capacity, {"K\n" + tooLong.substr(0, 3), tooLong.substr(3) + "\nQUIT\n"}),
              Lines({"K", "QUIT"}));
    EXPECT_EQ(split(capacity, {tooLong + "\n", "a\n"}), Lines({"a"}));
    // An overlong last line without LF is dropped too; one that fits counts.
    EXPECT_EQ(split(capacity, {tooLong + "zz"}), Lines());
    EXPECT_EQ(split(capacity, {fits}), Lines({fits}));
  }
}

TEST(LineSplitter, TheSinkMayFeedTheSameSplitter) {
  // A command's effect can read more input (a core that polls its input while
  // handling a key): the line in hand stays whole and nothing is read twice.
  LineSplitter splitter(64);
  Lines lines;
  LineSink sink = [&](std::string_view line) {
    lines.emplace_back(line);
    if (line == "first") splitLines(&splitter, "inner\n", sink);
  };
  splitLines(&splitter, "fi", sink);
  splitLines(&splitter, "rst\nlast", sink);
  finishLines(&splitter, sink);
  EXPECT_EQ(lines, Lines({"first", "inner", "last"}));
}

}  // namespace
