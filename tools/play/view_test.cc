#include "view.h"

#include <gtest/gtest.h>

std::ostream& operator<<(std::ostream& os, const ViewRect& v) {
  return os << v.x << "," << v.y << " " << v.w << "x" << v.h;
}

namespace {

TEST(FitPicture, IntegerScaleWhenItFitsElseLargestFit) {
  struct Case {
    const char* what;
    uint32_t picW, picH;
    double aspect;
    int winW, winH;
    ViewRect want;
  };
  const Case cases[] = {
      {"exact double", 320, 240, 4.0 / 3, 640, 480, {0, 0, 640, 480}},
      {"double, bars all round", 320, 240, 4.0 / 3, 800, 600, {80, 60, 640, 480}},
      {"wide window: quadruple, pillarbox", 320, 240, 4.0 / 3, 1920, 1080, {320, 60, 1280, 960}},
      {"square pixels when the aspect is unknown", 256, 224, 0, 512, 448, {0, 0, 512, 448}},
      {"tall pixels: 320x200 shown at 4:3", 320, 200, 4.0 / 3, 1280, 800, {106, 0, 1067, 800}},
      {"the width limits the scale", 320, 200, 4.0 / 3, 700, 600, {83, 100, 533, 400}},
      {"smaller than the picture: fit, letterbox", 320, 240, 4.0 / 3, 200, 300, {0, 75, 200, 150}},
      {"smaller than the picture: fit, pillarbox", 640, 480, 4.0 / 3, 400, 200, {66, 0, 267, 200}},
      {"no picture", 0, 0, 4.0 / 3, 640, 480, {0, 0, 0, 0}},
      {"no window", 320, 240, 4.0 / 3, 0, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitPicture(c.picW, c.picH, c.aspect, c.winW, c.winH), c.want) << c.what;
  }
}

TEST(PointerAt, MapsWindowPixelsOntoThePointerRange) {
  const ViewRect view{80, 60, 640, 480};  // a 320x240 picture at double size
  struct Case {
    int mx, my;
    PointerSpot want;
  };
  const Case cases[] = {
      {80, 60, {-32767, -32767, true}},     // first pixel
      {719, 539, {32767, 32767, true}},     // last pixel
      {81, 61, {-32767, -32767, true}},     // still the first picture pixel
      {82, 62, {-32561, -32492, true}},     // second picture pixel: ceil(65534 / 319) - 32767
      {79, 300, {-32767, 138, false}},      // left of the picture: held at the edge
      {720, 300, {32767, 138, false}},      // right of it
      {400, 0, {103, -32767, false}},       // above
      {-50, 1000, {-32767, 32767, false}},  // outside the window too
  };
  for (const Case& c : cases) {
    PointerSpot s = pointerAt(view, 320, 240, c.mx, c.my);
    EXPECT_EQ(s.x, c.want.x) << c.mx << "," << c.my;
    EXPECT_EQ(s.y, c.want.y) << c.mx << "," << c.my;
    EXPECT_EQ(s.inside, c.want.inside) << c.mx << "," << c.my;
  }
}

TEST(PointerAt, LandsBackOnThePixelUnderTheMouse) {
  // A core maps the pointer back to a pixel with (v + 32767) * (n - 1) / 65534,
  // rounding down; every picture pixel must come back as itself.
  for (uint32_t n : {2u, 200u, 240u, 320u, 1920u}) {
    ViewRect view{0, 0, int(n), int(n)};
    for (uint32_t px = 0; px < n; ++px) {
      PointerSpot s = pointerAt(view, n, n, int(px), 0);
      ASSERT_EQ((int64_t(s.x) + 32767) * (n - 1) / 65534, px) << "size " << n;
    }
  }
}

TEST(ScaleMotion, PicturePixelsWithTheRemainderCarried) {
  const ViewRect view{0, 0, 960, 720};  // 320x240 at triple size
  MotionScale scale;
  int dx = 0, dy = 0;
  scaleMotion(&scale, view, 320, 240, 30, -30, &dx, &dy);
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, -10);
  // One window pixel at a time: a third of a picture pixel each, so every
  // third motion moves by one.
  int total = 0;
  for (int i = 0; i < 9; ++i) {
    scaleMotion(&scale, view, 320, 240, 1, 0, &dx, &dy);
    total += dx;
  }
  EXPECT_EQ(total, 3);
  // Back the other way: the fractions cancel out, nothing drifts.
  for (int i = 0; i < 9; ++i) {
    scaleMotion(&scale, view, 320, 240, -1, 0, &dx, &dy);
    total += dx;
  }
  EXPECT_EQ(total, 0);
  // Before the first picture the motion passes as it is.
  MotionScale fresh;
  scaleMotion(&fresh, ViewRect{}, 0, 0, 7, -2, &dx, &dy);
  EXPECT_EQ(dx, 7);
  EXPECT_EQ(dy, -2);
}

}  // namespace
