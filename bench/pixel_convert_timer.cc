// The pixel conversion cases timed without Google Benchmark, for the Windows
// build (Debian has no mingw build of it), run under Wine. Writes a CSV in
// Google Benchmark's layout (one "_median" row per case, times in ns per
// frame), so one script reads both.
//
// usage: pixel_convert_timer [MIN_SECONDS [REPETITIONS]]
//
// CPU time, as Google Benchmark reports it. The process clock may move in
// coarse steps (Wine's in 10 ms), so each repetition starts right after a
// step and ends right after the step that makes it at least MIN_SECONDS: both
// ends then sit on a step, and the figure is good to a frame's time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "contracts/pixel_convert.h"
#include "pixel_convert_cases.h"
#include "platform/platform.h"

namespace {

// The process clock right after its next step.
int64_t nextCpuStep() {
  const int64_t now = processCpuNanos();
  int64_t t = now;
  while (t == now) t = processCpuNanos();
  return t;
}

struct Repetition {
  double cpuNanosPerFrame;
  double wallNanosPerFrame;
  long long frames;
};

Repetition timeCase(const PixelCase& c, PixelCaseFrames* frames, double minSeconds) {
  const int64_t minNanos = static_cast<int64_t>(minSeconds * 1e9);
  const int64_t cpuStart = nextCpuStep();
  const int64_t wallStart = monotonicNanos();
  long long count = 0;
  int64_t cpu = cpuStart;
  do {
    runPixelCase(c, frames);
    ++count;
    cpu = processCpuNanos();
  } while (cpu - cpuStart < minNanos);
  const int64_t wall = monotonicNanos() - wallStart;
  return {double(cpu - cpuStart) / double(count), double(wall) / double(count), count};
}

}  // namespace

int main(int argc, char** argv) {
  const double minSeconds = argc > 1 ? std::strtod(argv[1], nullptr) : 0.2;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 3;
  if (minSeconds <= 0 || repetitions < 1) {
    std::fprintf(stderr, "usage: pixel_convert_timer [MIN_SECONDS [REPETITIONS]]\n");
    return 2;
  }
  initProcess();
  if (processCpuNanos() < 0) {
    std::fprintf(stderr, "pixel_convert_timer: this system gives no process CPU time\n");
    return 1;
  }
  std::printf("# pixel_convert_path %s\n", pixelConvertPath());
  std::printf("name,iterations,real_time,cpu_time,time_unit\n");
  for (const PixelCase& c : pixelCases()) {
    PixelCaseFrames frames = pixelCaseFrames(c);
    runPixelCase(c, &frames);  // every page touched before the clock runs
    std::vector<Repetition> reps;
    for (int r = 0; r < repetitions; ++r) reps.push_back(timeCase(c, &frames, minSeconds));
    std::sort(reps.begin(), reps.end(), [](const Repetition& a, const Repetition& b) {
      return a.cpuNanosPerFrame < b.cpuNanosPerFrame;
    });
    const Repetition& mid = reps[reps.size() / 2];
    std::printf("\"%s_median\",%lld,%.1f,%.1f,ns\n", c.name.c_str(), mid.frames,
                mid.wallNanosPerFrame, mid.cpuNanosPerFrame);
    std::fflush(stdout);
  }
  return 0;
}
