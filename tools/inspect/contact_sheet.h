// The contact sheet: an evenly spread selection of a run's frames, each
// scaled into a cell of a grid, as one RGBA image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SheetLayout {
  uint32_t columns = 0, rows = 0;
  uint32_t width = 0, height = 0;  // of the whole sheet, in pixels
};

// The grid for `count` cells of cellW × cellH with `gap` pixels around and
// between cells: as many columns as the square root of count, rounded up.
// count 0 gives an empty layout.
SheetLayout sheetLayout(size_t count, uint32_t cellW, uint32_t cellH, uint32_t gap);

struct CellRect {
  uint32_t x = 0, y = 0, w = 0, h = 0;
};

// Where cell i lies on the sheet, row by row.
CellRect cellRect(const SheetLayout& layout, size_t i, uint32_t cellW, uint32_t cellH,
                  uint32_t gap);

// The largest rectangle with the frame's proportions (at least 1 × 1) that
// fits in a cell, centred in it; x and y are relative to the cell.
CellRect fitInCell(uint32_t frameW, uint32_t frameH, uint32_t cellW, uint32_t cellH);

// Scales RGBA pixels to dstW × dstH: each target pixel is the mean of the
// source pixels under it (the nearest one when enlarging).
void scaleRgba(const uint8_t* src, uint32_t srcW, uint32_t srcH, uint8_t* dst, uint32_t dstW,
               uint32_t dstH);

// Which frames of an unknown-length run to keep for the sheet: every
// `stride`-th; when more than twice `limit` are kept, every other one goes and
// the stride doubles. So memory stays bounded and the picks stay even.
struct SheetFrame {
  uint64_t index = 0;  // frame number in the stream, from 0
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4
};

struct SheetSampler {
  uint32_t limit = 16;
  uint64_t stride = 1;
  std::vector<SheetFrame> kept;
  SheetFrame last;  // the newest frame, so the sheet ends where the run did
  bool hasLast = false;
};

bool sheetWants(const SheetSampler& sampler, uint64_t index);
void sheetKeep(SheetSampler* sampler, SheetFrame frame);

// The frames the sheet shows: up to `limit`, evenly spread, the first and the
// newest included, in stream order.
std::vector<const SheetFrame*> sheetPicks(const SheetSampler& sampler);

// Draws the picks into an RGBA sheet (dark grey background). Empty when
// there is no frame.
std::vector<uint8_t> renderSheet(const std::vector<const SheetFrame*>& picks, uint32_t cellW,
                                 uint32_t cellH, uint32_t gap, SheetLayout* layout);
