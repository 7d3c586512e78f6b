// Built instead of pixel_convert_libyuv.cc when libyuv is not installed.
#include <cstdio>

#include "pixel_convert_bench.h"

bool registerLibyuvPixelBenchmark(const char*, unsigned, BenchFrameSize) {
  static const bool told =
      std::fprintf(stderr, "kesto_bench was built without libyuv: no libyuv cases\n") > 0;
  (void)told;
  return false;
}
