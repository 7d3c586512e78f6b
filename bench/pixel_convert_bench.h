// Shared by the pixel conversion benchmarks: the libyuv cases, which are built
// only when libyuv is installed. Frame sizes and test frames come with the
// case list.
#pragma once

#include "pixel_convert_cases.h"

// Registers libyuv's conversion of `format` at `size` under `name`, after
// checking on a small frame that it gives exactly our bytes. False when built
// without libyuv or when the check fails (the reason is printed).
bool registerLibyuvPixelBenchmark(const char* name, unsigned format, BenchFrameSize size);

// Registers every pixel conversion case: memcpy, each format through each path.
void registerPixelConvertBenchmarks();
