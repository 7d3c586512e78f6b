// Whole frames through convertFrame and through each row path, beside a memcpy
// of the output size (the floor any conversion is measured against) and
// libyuv's way of producing the same RGBA bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "pixel_convert_bench.h"

namespace {

void benchCase(benchmark::State& state, const PixelCase& c) {
  PixelCaseFrames frames = pixelCaseFrames(c);
  for (auto _ : state) {
    runPixelCase(c, &frames);
    benchmark::DoNotOptimize(frames.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames.dst.size()));
}

}  // namespace

void registerPixelConvertBenchmarks() {
  const std::vector<PixelCase> cases = pixelCases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const PixelCase& c = cases[i];
    benchmark::RegisterBenchmark(c.name.c_str(), benchCase, c);
    // libyuv closes each format's group.
    bool groupEnds = i + 1 == cases.size() || cases[i + 1].group != c.group;
    if (c.kind != PixelCaseKind::kMemcpy && groupEnds) {
      registerLibyuvPixelBenchmark((c.group + "/libyuv").c_str(), c.format, c.size);
    }
  }
}
