// Where the picture goes in the window, and where the mouse is in the
// picture. Pure functions over sizes.
#pragma once

#include <cstdint>

struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;  // in window pixels
  bool operator==(const ViewRect&) const = default;
};

// The picture's place in a window of winW × winH pixels: shown at the display
// aspect ratio `aspect` (shown width / shown height; 0 or less when unknown:
// square pixels), at the largest whole multiple of its height that fits (so
// rows repeat evenly), or as large as fits when not even one does; centred,
// with black bars around. An empty rectangle for an empty picture or window.
ViewRect fitPicture(uint32_t picW, uint32_t picH, double aspect, int winW, int winH);

// The pointer over a picture of picW × picH pixels shown in `view`, in the
// range cores take pointer positions in: -32767 on the first column (row),
// 32767 on the last, so a core that maps back to pixels lands on the pixel
// under the mouse. Outside the picture the position is held at the nearest
// edge and `inside` is false.
struct PointerSpot {
  int16_t x = 0, y = 0;
  bool inside = false;
};
PointerSpot pointerAt(const ViewRect& view, uint32_t picW, uint32_t picH, int mouseX, int mouseY);

// Turns mouse motion in window pixels into picture pixels, so a core's own
// cursor keeps pace with the mouse. Fractions carry over to the next motion.
struct MotionScale {
  double restX = 0, restY = 0;
};
void scaleMotion(MotionScale* scale, const ViewRect& view, uint32_t picW, uint32_t picH, int dx,
                 int dy, int* outDx, int* outDy);
