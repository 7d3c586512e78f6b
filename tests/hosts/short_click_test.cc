// A click shorter than a frame, through both hosts: its press and release
// come before the same input poll, yet the core sees the buttons down at
// that poll and up again at the next.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

// The left and right buttons, then the pointer's press, in every frame.
const char kScript[] =
    "fps 20\n"
    "every input 0 2 0 2\n"
    "every input 0 2 0 3\n"
    "every input 0 6 0 2\n";

// One click, press and release in one write: both reach the host together.
const char kClick[] = "M 0 0 3 0 40 30 1\nM 0 0 0 0 40 30 1\n";

// The number of the latest retro_run in the record; 0 before the first.
uint64_t lastRun(const Sandbox& box) {
  uint64_t last = 0;
  for (const std::string& line : readLines(box.record)) {
    if (startsWith(line, "retro_run ")) last = std::stoull(line.substr(10));
  }
  return last;
}

bool waitForRun(const Sandbox& box, uint64_t run) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (lastRun(box) < run) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Each frame's three answers as "left right pressed", by frame number.
std::map<uint64_t, std::string> answersByFrame(const std::vector<std::string>& lines) {
  std::map<uint64_t, std::string> out;
  uint64_t frame = 0;
  for (const std::string& line : lines) {
    if (startsWith(line, "retro_run ")) frame = std::stoull(line.substr(10));
    if (!startsWith(line, "input ")) continue;
    std::string& text = out[frame];
    text += (text.empty() ? "" : " ") + line.substr(line.rfind(' ') + 1);
  }
  return out;
}

class ShortClick : public testing::TestWithParam<HostRow> {};

TEST_P(ShortClick, EachClickIsSeenByOnePollItsReleaseByTheNext) {
  Sandbox box;
  std::string err;
  HostProcess* host = startHost(hostLaunch(box, GetParam().program, kScript), &err);
  ASSERT_NE(host, nullptr) << err;
  // Two clicks a few frames apart: the second finds the first one's press
  // gone and is seen all the same.
  std::vector<uint64_t> sentAfter;
  for (int click = 0; click < 2; ++click) {
    EXPECT_TRUE(waitForRun(box, lastRun(box) + 3));
    sentAfter.push_back(lastRun(box));
    EXPECT_TRUE(sendInput(host, kClick, kWaitMs));
  }
  EXPECT_TRUE(waitForRun(box, lastRun(box) + 3));
  EXPECT_TRUE(sendInput(host, "QUIT\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  expectCleanExit(r);

  std::map<uint64_t, std::string> answers = answersByFrame(recordLines(box));
  std::vector<uint64_t> down;
  for (const auto& [frame, text] : answers) {
    if (text == "0 0 0") continue;
    EXPECT_EQ(text, "1 1 1") << "frame " << frame;
    down.push_back(frame);
  }
  // One frame per click, after it was sent, and a frame with the buttons up
  // after each.
  ASSERT_EQ(down.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_GT(down[i], sentAfter[i]);
    EXPECT_EQ(answers[down[i] + 1], "0 0 0") << "frame " << down[i] + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(BothHosts, ShortClick, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
