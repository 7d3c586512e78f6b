// The pixel conversion cases, shared by the Google Benchmark cases (Linux) and
// pixel_convert_timer (the Windows build, under Wine), so both measure the
// same work: per frame size, a memcpy of the output size, then each format
// through convertFrame and through each row path this CPU can run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/pixel_convert_paths.h"

struct BenchFrameSize {
  size_t width;
  size_t height;
};

enum class PixelCaseKind { kMemcpy, kDispatched, kPath };

struct PixelCase {
  std::string name;   // "pixel/640x480/memcpy", "pixel/1920x1080/rgb565/avx2", ...
  std::string group;  // the size and format part ("pixel/640x480/rgb565"); memcpy: the size
  BenchFrameSize size;
  unsigned format;  // source pixel format code (1 XRGB8888, 2 RGB565, 0 0RGB1555)
  PixelCaseKind kind;
  ConvertRowFn row;  // kPath: the path's row function
};

// A case's frames: random source pixels (the same on every run) and the output.
struct PixelCaseFrames {
  std::vector<uint8_t> src;
  std::vector<uint8_t> dst;
};

// Every case, sizes 640x480 and 1920x1080, in the order the tables list them.
std::vector<PixelCase> pixelCases();

// Source pixels for a width x height frame of `format` with packed rows,
// random but the same on every run.
std::vector<uint8_t> benchSourceFrame(unsigned format, BenchFrameSize size);

PixelCaseFrames pixelCaseFrames(const PixelCase& c);

// Converts (or copies) one whole frame of the case into frames->dst.
void runPixelCase(const PixelCase& c, PixelCaseFrames* frames);
