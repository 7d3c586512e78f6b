#include "view.h"

#include <algorithm>
#include <cmath>

ViewRect fitPicture(uint32_t picW, uint32_t picH, double aspect, int winW, int winH) {
  ViewRect v;
  if (picW == 0 || picH == 0 || winW <= 0 || winH <= 0) return v;
  if (!(aspect > 0)) aspect = double(picW) / double(picH);
  int scale = 0;
  for (int s = 1; int64_t(picH) * s <= winH; ++s) {
    if (std::lround(double(picH) * s * aspect) > winW) break;
    scale = s;
  }
  if (scale > 0) {
    v.h = int(picH) * scale;
    v.w = int(std::lround(double(v.h) * aspect));
  } else if (double(winW) / winH > aspect) {
    v.h = winH;
    v.w = std::max(1, int(std::lround(winH * aspect)));
  } else {
    v.w = winW;
    v.h = std::max(1, int(std::lround(winW / aspect)));
  }
  v.x = (winW - v.w) / 2;
  v.y = (winH - v.h) / 2;
  return v;
}

namespace {

// Pixel p of n onto -32767..32767, rounded up so that mapping back with a
// floor gives p again.
int16_t toPointerRange(int64_t p, uint32_t n) {
  if (n < 2) return 0;
  return int16_t((p * 0xfffe + (n - 2)) / (n - 1) - 0x7fff);
}

// Window coordinate `m` over a span of `span` window pixels starting at
// `start`, showing `n` picture pixels: the picture pixel, held inside.
int64_t pictureIndex(int m, int start, int span, uint32_t n, bool* inside) {
  int64_t p = span > 0 ? (int64_t(m) - start) * n / span : 0;
  if (m < start) p = -1;  // the division rounds towards zero
  *inside = *inside && p >= 0 && p < int64_t(n);
  return std::clamp<int64_t>(p, 0, int64_t(n) - 1);
}

}  // namespace

PointerSpot pointerAt(const ViewRect& view, uint32_t picW, uint32_t picH, int mouseX, int mouseY) {
  PointerSpot spot;
  if (picW == 0 || picH == 0) return spot;
  spot.inside = true;
  spot.x = toPointerRange(pictureIndex(mouseX, view.x, view.w, picW, &spot.inside), picW);
  spot.y = toPointerRange(pictureIndex(mouseY, view.y, view.h, picH, &spot.inside), picH);
  return spot;
}

void scaleMotion(MotionScale* s, const ViewRect& view, uint32_t picW, uint32_t picH, int dx, int dy,
                 int* outDx, int* outDy) {
  double fx = view.w > 0 && picW > 0 ? double(picW) / view.w : 1;
  double fy = view.h > 0 && picH > 0 ? double(picH) / view.h : 1;
  double x = s->restX + dx * fx, y = s->restY + dy * fy;
  *outDx = int(std::trunc(x));
  *outDy = int(std::trunc(y));
  s->restX = x - *outDx;
  s->restY = y - *outDy;
}
