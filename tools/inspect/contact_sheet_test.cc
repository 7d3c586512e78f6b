#include "contact_sheet.h"

#include <gtest/gtest.h>

namespace {

TEST(ContactSheet, GridIsNearlySquare) {
  struct Case {
    size_t count;
    uint32_t columns, rows, width, height;
  } cases[] = {
      // cells 160 x 120, gap 4
      {0, 0, 0, 0, 0},     {1, 1, 1, 168, 128},  {2, 2, 1, 332, 128},  {4, 2, 2, 332, 252},
      {5, 3, 2, 496, 252}, {16, 4, 4, 660, 500}, {17, 5, 4, 824, 500},
  };
  for (const Case& c : cases) {
    SheetLayout l = sheetLayout(c.count, 160, 120, 4);
    EXPECT_EQ(l.columns, c.columns) << c.count;
    EXPECT_EQ(l.rows, c.rows) << c.count;
    EXPECT_EQ(l.width, c.width) << c.count;
    EXPECT_EQ(l.height, c.height) << c.count;
  }
  SheetLayout l = sheetLayout(5, 160, 120, 4);
  CellRect last = cellRect(l, 4, 160, 120, 4);  // second row, second column
  EXPECT_EQ(last.x, 4u + 164u);
  EXPECT_EQ(last.y, 4u + 124u);
}

TEST(ContactSheet, FramesKeepTheirProportionsInACell) {
  struct Case {
    uint32_t frameW, frameH;
    uint32_t x, y, w, h;
  } cases[] = {
      {320, 240, 0, 0, 160, 120},   // same shape: fills the cell
      {256, 224, 11, 0, 137, 120},  // taller than the cell: bars left and right
      {240, 160, 0, 7, 160, 106},   // wider: bars above and below
      {160, 144, 13, 0, 133, 120}, {8192, 1, 0, 59, 160, 1},  // never thinner than a pixel
  };
  for (const Case& c : cases) {
    CellRect r = fitInCell(c.frameW, c.frameH, 160, 120);
    EXPECT_EQ(r.x, c.x) << c.frameW << "x" << c.frameH;
    EXPECT_EQ(r.y, c.y) << c.frameW << "x" << c.frameH;
    EXPECT_EQ(r.w, c.w) << c.frameW << "x" << c.frameH;
    EXPECT_EQ(r.h, c.h) << c.frameW << "x" << c.frameH;
  }
}

TEST(ContactSheet, ScalingAveragesThePixelsUnderEachTarget) {
  // 4 x 2 -> 2 x 1: each target pixel is the mean of a 2 x 2 block.
  std::vector<uint8_t> src = {
      0,   0, 0, 255, 100, 0, 0, 255, 10, 20, 30, 255, 10, 20, 30, 255,
      200, 0, 0, 255, 100, 0, 0, 255, 30, 40, 50, 255, 30, 40, 50, 255,
  };
  std::vector<uint8_t> dst(2 * 4);
  scaleRgba(src.data(), 4, 2, dst.data(), 2, 1);
  EXPECT_EQ(dst, (std::vector<uint8_t>{100, 0, 0, 255, 20, 30, 40, 255}));
  // Enlarging repeats the nearest pixel.
  std::vector<uint8_t> one = {7, 8, 9, 255};
  std::vector<uint8_t> big(3 * 2 * 4);
  scaleRgba(one.data(), 1, 1, big.data(), 3, 2);
  for (size_t i = 0; i < big.size(); i += 4) EXPECT_EQ(big[i + 2], 9);
}

// Frames come one by one with no known end: the sheet still shows an even
// spread from the first frame to the newest one, in order.
TEST(ContactSheet, PicksSpreadEvenlyOverAnUnknownLength) {
  for (uint64_t total : {1ull, 5ull, 16ull, 17ull, 100ull, 1000ull, 12345ull}) {
    SheetSampler s;
    s.limit = 8;
    for (uint64_t i = 0; i < total; ++i) {
      SheetFrame f{i, 1, 1, {0, 0, 0, 255}};
      if (sheetWants(s, i)) sheetKeep(&s, f);
      s.last = f;
      s.hasLast = true;
      ASSERT_LE(s.kept.size(), 2u * s.limit);
    }
    std::vector<const SheetFrame*> picks = sheetPicks(s);
    ASSERT_EQ(picks.size(), std::min<uint64_t>(total, 8)) << total;
    EXPECT_EQ(picks.front()->index, 0u);
    EXPECT_EQ(picks.back()->index, total - 1);
    for (size_t i = 1; i < picks.size(); ++i) {
      EXPECT_GT(picks[i]->index, picks[i - 1]->index);
      // No gap is more than about twice the even spacing.
      if (total > 16) {
        EXPECT_LE(picks[i]->index - picks[i - 1]->index, 3 * total / 7) << total;
      }
    }
  }
}

TEST(ContactSheet, RenderPutsEachFrameInItsCell) {
  SheetFrame red{0, 2, 2, {}}, blue{1, 2, 2, {}};
  for (int i = 0; i < 4; ++i) {
    red.rgba.insert(red.rgba.end(), {255, 0, 0, 255});
    blue.rgba.insert(blue.rgba.end(), {0, 0, 255, 255});
  }
  SheetLayout l;
  std::vector<uint8_t> sheet = renderSheet({&red, &blue}, 8, 6, 2, &l);
  ASSERT_EQ(l.width, 2u + 8 + 2 + 8 + 2);
  ASSERT_EQ(l.height, 2u + 6 + 2);
  ASSERT_EQ(sheet.size(), size_t(l.width) * l.height * 4);
  auto pixel = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = &sheet[(size_t(y) * l.width + x) * 4];
    return std::vector<uint8_t>(p, p + 4);
  };
  // A square frame in an 8 x 6 cell is 6 x 6, one column in from each side.
  EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{40, 40, 40, 255}));
  EXPECT_EQ(pixel(2, 4), (std::vector<uint8_t>{40, 40, 40, 255}));
  EXPECT_EQ(pixel(3, 2), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(8, 7), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(13, 2), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(18, 7), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(19, 7), (std::vector<uint8_t>{40, 40, 40, 255}));
}

}  // namespace
