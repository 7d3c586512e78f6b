#include "contracts/button_latch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Steps: a number is an M line's buttons, "P" a poll; what the core sees is
// taken after each poll.
std::vector<uint32_t> seenAtPolls(const std::string& steps) {
  ButtonLatch latch;
  std::vector<uint32_t> seen;
  std::istringstream in(steps);
  for (std::string step; in >> step;) {
    if (step == "P") {
      pollButtons(&latch);
      seen.push_back(buttonsSeen(latch));
    } else {
      setButtons(&latch, uint32_t(std::stoul(step)));
    }
  }
  return seen;
}

TEST(ButtonLatch, APressShowsAtTheNextPollAndItsReleaseAtTheOneAfter) {
  struct Case {
    const char* steps;
    std::vector<uint32_t> seen;
  } cases[] = {
      // A click between two polls: down for one poll, then up.
      {"1 0 P P", {1, 0}},
      {"P 4 0 P P P", {0, 4, 0, 0}},
      // Held across polls, released between two: up at once.
      {"1 P P 0 P", {1, 1, 0}},
      // Dragging, then letting go: the release is not held back.
      {"1 P 1 1 0 P", {1, 0}},
      // Let go and pressed again between two polls: still down.
      {"1 P 0 1 P 0 P", {1, 1, 0}},
      // Two buttons in one short chord, each kept.
      {"1 3 2 0 P P", {3, 0}},
      // Presses of one button between two polls count once.
      {"1 0 1 0 P P", {1, 0}},
      // Every bit of the field is a button.
      {"2147483648 0 P P", {2147483648u, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(seenAtPolls(c.steps), c.seen) << c.steps;
}

TEST(ButtonLatch, BetweenPollsTheHeldButtonsShowAtOnce) {
  ButtonLatch latch;
  setButtons(&latch, 1);
  EXPECT_EQ(buttonsSeen(latch), 1u);  // held, before any poll
  setButtons(&latch, 0);
  EXPECT_EQ(buttonsSeen(latch), 0u);  // the press waits for the poll
  pollButtons(&latch);
  EXPECT_EQ(buttonsSeen(latch), 1u);
  // The caught press stays until the next poll, whatever comes between.
  setButtons(&latch, 2);
  EXPECT_EQ(buttonsSeen(latch), 3u);
  pollButtons(&latch);
  EXPECT_EQ(buttonsSeen(latch), 2u);
}

}  // namespace
