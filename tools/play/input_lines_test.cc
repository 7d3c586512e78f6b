#include "input_lines.h"

#include <gtest/gtest.h>

TEST(InputLines, KeyLine) {
  EXPECT_EQ(keyLine(97, true, 'a', 0), "K 97 1 97 0");
  EXPECT_EQ(keyLine(304, false, 0, 1), "K 304 0 0 1");
  EXPECT_EQ(keyLine(0, true, 0x20AC, 0x41), "K 0 1 8364 65");
}

TEST(InputLines, MouseLineTellsAndClearsTheGatheredMotion) {
  MouseReport r;
  r.dx = 5;
  r.dy = -3;
  r.wheel = -1;
  r.buttons = 5;
  r.pointer = {-32767, 120, true};
  r.pending = true;
  EXPECT_EQ(takeMouseLine(&r), "M 5 -3 5 -1 -32767 120 1");
  EXPECT_FALSE(r.pending);
  // Motion and wheel were told; buttons and pointer are state and stay.
  EXPECT_EQ(takeMouseLine(&r), "M 0 0 5 0 -32767 120 1");
  r.pointer.inside = false;
  EXPECT_EQ(takeMouseLine(&r), "M 0 0 5 0 -32767 120 0");
}

TEST(InputLines, HugeMotionIsHeldAtSixteenBits) {
  MouseReport r;
  r.dx = 40000;  // kept to 16 bits by a host, this would read -25536
  r.dy = -70000;
  r.wheel = 1 << 20;
  EXPECT_EQ(takeMouseLine(&r), "M 32767 -32767 0 32767 0 0 0");
}
