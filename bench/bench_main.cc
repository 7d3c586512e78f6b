// One binary for every benchmark: each area registers its cases here.
#include <benchmark/benchmark.h>

#include "contracts/pixel_convert.h"
#include "pixel_convert_bench.h"
#include "save_memory_bench.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("pixel_convert_path", pixelConvertPath());
  registerPixelConvertBenchmarks();
  registerSaveMemoryBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
