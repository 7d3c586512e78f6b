/*
 * Thins a stream of frames as it arrives, then draws a chosen few into one grid image. Ask
 * sheetWants before handing a frame to sheetKeep, and set last and hasLast in the sampler for the
 * newest frame, since sheetKeep does not. sheetPicks returns pointers into the sampler, which must
 * stay unchanged until renderSheet has laid out the grid and scaled and copied each frame.
 */
#include "contact_sheet.h"

#include <cmath>

SheetLayout sheetLayout(size_t count, uint32_t cellW, uint32_t cellH, uint32_t gap) {
  SheetLayout l;
  if (count == 0) return l;
  l.columns = uint32_t(std::ceil(std::sqrt(double(count))));
  // Rounds up so that a partly filled row counts: 5 cells in 3 columns give (5 + 2) / 3 = 2 rows.
  l.rows = uint32_t((count + l.columns - 1) / l.columns);
  l.width = l.columns * cellW + (l.columns + 1) * gap;
  l.height = l.rows * cellH + (l.rows + 1) * gap;
  return l;
}

CellRect cellRect(const SheetLayout& layout, size_t i, uint32_t cellW, uint32_t cellH,
                  uint32_t gap) {
  // Needs a layout with at least one column; an empty one would divide by zero.
  uint32_t col = uint32_t(i % layout.columns), row = uint32_t(i / layout.columns);
  return {gap + col * (cellW + gap), gap + row * (cellH + gap), cellW, cellH};
}

CellRect fitInCell(uint32_t frameW, uint32_t frameH, uint32_t cellW, uint32_t cellH) {
  CellRect r;
  // The zero size returned here tells renderSheet to leave the cell empty.
  if (frameW == 0 || frameH == 0) return r;
  // Compare frameW / frameH with cellW / cellH without rounding.
  if (uint64_t(frameW) * cellH >= uint64_t(frameH) * cellW) {
    r.w = cellW;
    r.h = uint32_t(uint64_t(frameH) * cellW / frameW);
  } else {
    // A 256 x 224 frame in a 160 x 120 cell comes here, as 256 * 120 < 224 * 160: h is 120, w is
    // 256 * 120 / 224 = 137, and x becomes 11.
    r.h = cellH;
    r.w = uint32_t(uint64_t(frameW) * cellH / frameH);
  }
  if (r.w == 0) r.w = 1;
  if (r.h == 0) r.h = 1;
  r.x = (cellW - r.w) / 2;
  r.y = (cellH - r.h) / 2;
  return r;
}

void scaleRgba(const uint8_t* src, uint32_t srcW, uint32_t srcH, uint8_t* dst, uint32_t dstW,
               uint32_t dstH) {
  for (uint32_t dy = 0; dy < dstH; ++dy) {
    uint32_t y0 = uint32_t(uint64_t(dy) * srcH / dstH);
    uint32_t y1 = uint32_t(uint64_t(dy + 1) * srcH / dstH);
    // When enlarging, both bounds can fall on the same source row; one row is still needed, or n
    // below would be zero. When shrinking, each range ends where the next begins, so no row is
    // skipped or counted twice.
    if (y1 <= y0) y1 = y0 + 1;
    for (uint32_t dx = 0; dx < dstW; ++dx) {
      uint32_t x0 = uint32_t(uint64_t(dx) * srcW / dstW);
      uint32_t x1 = uint32_t(uint64_t(dx + 1) * srcW / dstW);
      if (x1 <= x0) x1 = x0 + 1;
      uint64_t sum[4] = {0, 0, 0, 0};
      for (uint32_t y = y0; y < y1; ++y) {
        const uint8_t* p = src + (size_t(y) * srcW + x0) * 4;
        for (uint32_t x = x0; x < x1; ++x, p += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
      uint8_t* out = dst + (size_t(dy) * dstW + dx) * 4;
      // Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
      for (int c = 0; c < 4; ++c) out[c] = uint8_t((sum[c] + n / 2) / n);
    }
  }
}

bool sheetWants(const SheetSampler& sampler, uint64_t index) { return index % sampler.stride == 0; }

void sheetKeep(SheetSampler* s, SheetFrame frame) {
  s->kept.push_back(std::move(frame));
  if (s->limit == 0 || s->kept.size() <= 2 * size_t(s->limit)) return;
  s->stride *= 2;
  std::vector<SheetFrame> thinned;
  for (SheetFrame& f : s->kept) {
    // Kept indexes are multiples of the old stride, so this drops every other one and frame 0
    // stays. With limit 8, frame 16 is the 17th kept: the stride becomes 2 and 9 frames remain.
    if (f.index % s->stride == 0) thinned.push_back(std::move(f));
  }
  s->kept = std::move(thinned);
}

std::vector<const SheetFrame*> sheetPicks(const SheetSampler& s) {
  std::vector<const SheetFrame*> all;
  for (const SheetFrame& f : s.kept) all.push_back(&f);
  if (s.hasLast && (all.empty() || all.back()->index != s.last.index)) all.push_back(&s.last);
  if (s.limit == 0) return {};
  if (all.size() <= s.limit) return all;
  std::vector<const SheetFrame*> picks;
  // A single pick is the newest frame; the formula below would divide by zero.
  if (s.limit == 1) return {all.back()};
  for (uint32_t i = 0; i < s.limit; ++i) {
    // Both ends are hit exactly: 17 frames and limit 8 give positions 0, 2, 4, 6, 9, 11, 13, 16.
    // There are more frames than picks here, so no position repeats.
    picks.push_back(all[size_t(uint64_t(i) * (all.size() - 1) / (s.limit - 1))]);
  }
  return picks;
}

std::vector<uint8_t> renderSheet(const std::vector<const SheetFrame*>& picks, uint32_t cellW,
                                 uint32_t cellH, uint32_t gap, SheetLayout* layout) {
  *layout = sheetLayout(picks.size(), cellW, cellH, gap);
  std::vector<uint8_t> sheet(size_t(layout->width) * layout->height * 4);
  for (size_t i = 0; i < sheet.size(); i += 4) {
    sheet[i] = sheet[i + 1] = sheet[i + 2] = 40;
    sheet[i + 3] = 255;
  }
  std::vector<uint8_t> scaled;
  for (size_t i = 0; i < picks.size(); ++i) {
    const SheetFrame& f = *picks[i];
    CellRect cell = cellRect(*layout, i, cellW, cellH, gap);
    CellRect fit = fitInCell(f.width, f.height, cellW, cellH);
    if (fit.w == 0) continue;
    scaled.assign(size_t(fit.w) * fit.h * 4, 0);
    scaleRgba(f.rgba.data(), f.width, f.height, scaled.data(), fit.w, fit.h);
    for (uint32_t y = 0; y < fit.h; ++y) {
      uint8_t* row =
          sheet.data() + ((size_t(cell.y) + fit.y + y) * layout->width + cell.x + fit.x) * 4;
      const uint8_t* from = scaled.data() + size_t(y) * fit.w * 4;
      // Copies alpha too, replacing the background instead of blending with it.
      std::copy(from, from + size_t(fit.w) * 4, row);
    }
  }
  return sheet;
}
