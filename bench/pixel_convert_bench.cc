// Whole frames through convertFrame and through each row path, beside a memcpy
// of the output size (the floor any conversion is measured against) and
// libyuv's way of producing the same RGBA bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "contracts/pixel_convert.h"
#include "contracts/pixel_convert_paths.h"
#include "pixel_convert_bench.h"

namespace {

constexpr BenchFrameSize kSizes[] = {{640, 480}, {1920, 1080}};

struct Format {
  unsigned code;
  const char* name;
};

constexpr Format kFormats[] = {{1, "xrgb8888"}, {2, "rgb565"}, {0, "0rgb1555"}};

std::string caseName(BenchFrameSize size, const std::string& what) {
  return "pixel/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/" + what;
}

void setOutputBytes(benchmark::State& state, BenchFrameSize size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.width * size.height * 4));
}

void benchMemcpy(benchmark::State& state, BenchFrameSize size) {
  std::vector<uint8_t> src(size.width * size.height * 4, 0x5A);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  setOutputBytes(state, size);
}

void benchDispatched(benchmark::State& state, unsigned format, BenchFrameSize size) {
  std::vector<uint8_t> src = benchSourceFrame(format, size);
  std::vector<uint8_t> dst(size.width * size.height * 4);
  size_t pitch = size.width * sourcePixelBytes(format);
  for (auto _ : state) {
    convertFrame(format, src.data(), pitch, size.width, size.height, dst.data());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  setOutputBytes(state, size);
}

// One path's row function over every row, as convertFrame would do with it.
void benchPath(benchmark::State& state, ConvertRowFn row, unsigned format, BenchFrameSize size) {
  std::vector<uint8_t> src = benchSourceFrame(format, size);
  std::vector<uint8_t> dst(size.width * size.height * 4);
  size_t pitch = size.width * sourcePixelBytes(format);
  for (auto _ : state) {
    for (size_t r = 0; r < size.height; ++r) {
      row(src.data() + r * pitch, dst.data() + r * size.width * 4, size.width);
    }
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  setOutputBytes(state, size);
}

}  // namespace

std::vector<uint8_t> benchSourceFrame(unsigned format, BenchFrameSize size) {
  std::vector<uint8_t> src(size.width * size.height * sourcePixelBytes(format));
  std::mt19937 rng(static_cast<unsigned>(size.width * 31 + size.height + format));
  for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
  return src;
}

void registerPixelConvertBenchmarks() {
  for (BenchFrameSize size : kSizes) {
    benchmark::RegisterBenchmark(caseName(size, "memcpy").c_str(), benchMemcpy, size);
    for (const Format& f : kFormats) {
      std::string prefix = std::string(f.name) + "/";
      benchmark::RegisterBenchmark(caseName(size, prefix + "dispatched").c_str(), benchDispatched,
                                   f.code, size);
      for (const PixelConvertPath& path : pixelConvertPaths()) {
        if (!path.cpuHasIt()) continue;
        benchmark::RegisterBenchmark(caseName(size, prefix + path.name).c_str(), benchPath,
                                     pathRowFunction(path, f.code), f.code, size);
      }
      registerLibyuvPixelBenchmark(caseName(size, prefix + "libyuv").c_str(), f.code, size);
    }
  }
}
