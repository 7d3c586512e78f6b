// libyuv doing our conversion with its public calls, for comparison. Its
// "ARGB" is our source byte order B,G,R,X and its "ABGR" our R,G,B,A:
//   XRGB8888: ARGBToABGR, then alpha forced to 255 (ARGBCopyAlpha from an
//             opaque row repeated with stride 0; this libyuv has no SetAlpha).
//   RGB565:   RGB565ToARGB (alpha already 255), then ARGBToABGR in place.
//   0RGB1555: ARGB1555ToARGB (alpha taken from bit 15), ARGBToABGR in place,
//             then the alpha pass.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdio>
#include <vector>

#include "contracts/pixel_convert.h"
#include "pixel_convert_bench.h"

namespace {

void libyuvFrame(unsigned format, const uint8_t* src, const uint8_t* opaqueRow, uint8_t* dst,
                 BenchFrameSize size) {
  int w = static_cast<int>(size.width);
  int h = static_cast<int>(size.height);
  int dstStride = w * 4;
  if (format == 1) {
    libyuv::ARGBToABGR(src, w * 4, dst, dstStride, w, h);
    libyuv::ARGBCopyAlpha(opaqueRow, 0, dst, dstStride, w, h);
  } else if (format == 2) {
    libyuv::RGB565ToARGB(src, w * 2, dst, dstStride, w, h);
    libyuv::ARGBToABGR(dst, dstStride, dst, dstStride, w, h);
  } else {
    libyuv::ARGB1555ToARGB(src, w * 2, dst, dstStride, w, h);
    libyuv::ARGBToABGR(dst, dstStride, dst, dstStride, w, h);
    libyuv::ARGBCopyAlpha(opaqueRow, 0, dst, dstStride, w, h);
  }
}

bool sameBytesAsOurs(unsigned format) {
  // Odd width so libyuv's own row tails are part of the check.
  BenchFrameSize size = {67, 3};
  std::vector<uint8_t> src = benchSourceFrame(format, size);
  std::vector<uint8_t> opaque(size.width * 4, 0xFF);
  std::vector<uint8_t> theirs(size.width * size.height * 4);
  std::vector<uint8_t> ours(theirs.size());
  libyuvFrame(format, src.data(), opaque.data(), theirs.data(), size);
  convertFrame(format, src.data(), size.width * sourcePixelBytes(format), size.width, size.height,
               ours.data());
  return theirs == ours;
}

void benchLibyuv(benchmark::State& state, unsigned format, BenchFrameSize size) {
  std::vector<uint8_t> src = benchSourceFrame(format, size);
  std::vector<uint8_t> opaque(size.width * 4, 0xFF);
  std::vector<uint8_t> dst(size.width * size.height * 4);
  for (auto _ : state) {
    libyuvFrame(format, src.data(), opaque.data(), dst.data(), size);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dst.size()));
}

}  // namespace

bool registerLibyuvPixelBenchmark(const char* name, unsigned format, BenchFrameSize size) {
  if (!sameBytesAsOurs(format)) {
    std::fprintf(stderr, "%s: libyuv's bytes differ from ours; case left out\n", name);
    return false;
  }
  benchmark::RegisterBenchmark(name, benchLibyuv, format, size);
  return true;
}
