/*
 * Checks the line formatter and the queue by calling them directly, without the writer thread, so
 * the results don't depend on timing. The formatter tests cover prefixes, control bytes and the
 * cut; the queue tests fill it to its limit and check where the drop notices come out.
 */
#include "core_host/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace core_host {

namespace {

std::string format(int level, const char* text, ...) {
  char out[kLogLineBytes];
  va_list args;
  va_start(args, text);
  size_t length = formatLogLine(out, level, text, args);
  va_end(args);
  // Built from the returned length, since formatLogLine does not end its output with a NUL.
  return std::string(out, length);
}

TEST(CoreHostLogLine, FormatsOneLineWithItsLevel) {
  EXPECT_EQ(format(RETRO_LOG_INFO, "loaded %s in %d ms\n", "GAME.EXE", 42),
            "[INFO] loaded GAME.EXE in 42 ms");
  struct Case {
    int level;
    const char* text;
    std::string line;
  } cases[] = {
      {0, "a", "[DEBUG] a"},
      {2, "a", "[WARN] a"},
      {3, "a", "[ERROR] a"},
      {7, "a", "[LEVEL 7] a"},
      {-1, "a", "[LEVEL -1] a"},
      // Line breaks at the end go; inside, they and other control bytes
      // become spaces so the line stays one line. Tabs stay.
      {1, "a\r\n\n", "[INFO] a"},
      {1, "a\nb\rc", "[INFO] a b c"},
      {1, "\x1b[1mbold\x7f\tx", "[INFO]  [1mbold \tx"},
      {1, "", "[INFO] "},
      {1, nullptr, "[INFO] "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(c.level, c.text), c.line) << (c.text ? c.text : "(null)");
  }
}

TEST(CoreHostLogLine, CutsLongMessagesAtACharacterBoundary) {
  const std::string full(kLogMessageBytes, 'x');
  // Exactly at the limit nothing is cut and no marker is added.
  EXPECT_EQ(format(1, "%s", full.c_str()), "[INFO] " + full);
  EXPECT_EQ(format(1, "%s", (full + "yz").c_str()), "[INFO] " + full + "...");
  // "é" (two bytes) would straddle the cut: it goes whole.
  const std::string head(kLogMessageBytes - 1, 'x');
  EXPECT_EQ(format(1, "%s", (head + "\xc3\xa9tail").c_str()), "[INFO] " + head + "...");
  // One character fewer in front: the two bytes now sit at 1022 and 1023, inside the 1024 kept, so
  // the character stays.
  EXPECT_EQ(format(1, "%s", (head.substr(1) + "\xc3\xa9tail").c_str()),
            "[INFO] " + head.substr(1) + "\xc3\xa9...");
}

std::string pop(LogQueue* queue) {
  char out[kLogOutputBytes];
  return std::string(out, popLogLine(queue, out));
}

bool push(LogQueue* queue, const std::string& text) {
  return pushLogLine(queue, text.data(), text.size());
}

TEST(CoreHostLogQueue, KeepsOrderAndDropsWhenFull) {
  // On the heap because the queue holds 128 lines of over 1 KB each, more than 130 KB.
  auto queue = std::make_unique<LogQueue>();
  EXPECT_EQ(pop(queue.get()), "");
  for (size_t i = 0; i < kLogQueueLines; ++i) EXPECT_TRUE(push(queue.get(), std::to_string(i)));
  EXPECT_FALSE(push(queue.get(), "lost"));
  EXPECT_FALSE(push(queue.get(), "lost too"));
  for (size_t i = 0; i < kLogQueueLines; ++i) EXPECT_EQ(pop(queue.get()), std::to_string(i) + "\n");
  // Lines lost after the last queued one are reported once, at the end.
  EXPECT_EQ(pop(queue.get()), "[HOST] 2 log lines dropped\n");
  // The notice cleared the count, so nothing is left to write.
  EXPECT_EQ(pop(queue.get()), "");
}

TEST(CoreHostLogQueue, ReportsDropsWhereTheyHappened) {
  auto queue = std::make_unique<LogQueue>();
  for (size_t i = 0; i < kLogQueueLines; ++i) push(queue.get(), "early");
  EXPECT_FALSE(push(queue.get(), "lost"));
  EXPECT_EQ(pop(queue.get()), "early\n");
  EXPECT_EQ(pop(queue.get()), "early\n");
  // The two pops freed two slots. "late" takes the first and carries the count of 1 with it;
  // "later" carries 0.
  EXPECT_TRUE(push(queue.get(), "late"));
  EXPECT_TRUE(push(queue.get(), "later"));
  // Starts at 2 because two of the early lines are already out.
  for (size_t i = 2; i < kLogQueueLines; ++i) EXPECT_EQ(pop(queue.get()), "early\n");
  // The notice and the line it precedes come out of a single pop.
  EXPECT_EQ(pop(queue.get()), "[HOST] 1 log line dropped\nlate\n");
  EXPECT_EQ(pop(queue.get()), "later\n");
  EXPECT_EQ(pop(queue.get()), "");
}

TEST(CoreHostLogQueue, CutsAnOverlongLine) {
  auto queue = std::make_unique<LogQueue>();
  push(queue.get(), std::string(kLogLineBytes + 10, 'x'));
  // The 10 extra bytes are lost without a marker; the LF is added by the pop and does not count
  // towards the limit.
  EXPECT_EQ(pop(queue.get()), std::string(kLogLineBytes, 'x') + "\n");
}

}  // namespace

}  // namespace core_host
