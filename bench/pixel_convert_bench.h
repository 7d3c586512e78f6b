// Shared by the pixel conversion benchmarks: frame sizes, test frames and the
// libyuv cases, which are built only when libyuv is installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BenchFrameSize {
  size_t width;
  size_t height;
};

// Source pixels for a width x height frame of `format` with packed rows,
// random but the same on every run.
std::vector<uint8_t> benchSourceFrame(unsigned format, BenchFrameSize size);

// Registers libyuv's conversion of `format` at `size` under `name`, after
// checking on a small frame that it gives exactly our bytes. False when built
// without libyuv or when the check fails (the reason is printed).
bool registerLibyuvPixelBenchmark(const char* name, unsigned format, BenchFrameSize size);

// Registers every pixel conversion case: memcpy, each format through each path.
void registerPixelConvertBenchmarks();
