// The hosts' CPU time per 1080p frame through a launcher's pipe, beside the
// plain writer (pipe_writer) moving packets of the same size through the same
// kind of pipe into the same drain. Portable, for the Windows build under
// Wine above all: it starts each program through the launch library
// (CreateProcessW and real Windows pipes there), as a launcher does.
//
// usage: host_pipe_bench BIN_DIR [FRAMES] [RUNS] [SERVER_STAT]
//
// CPU times come from the programs themselves, since Wine's GetProcessTimes
// for another process is not its CPU time (a child that used 520 ms showed
// 50 ms): the test core records its process's time at frame 1 and at
// retro_deinit (so start-up is left out), pipe_writer around its writes.
// Under Wine a pipe's bytes pass through the wineserver process, whose time
// is nobody's own: with SERVER_STAT (its /proc/PID/stat, as a path this
// program can open) that time over each run is shown on its own, and the
// ratios are given without it and with it added to both sides (the same
// bytes cross the same pipe in both).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"
#include "platform/platform.h"

namespace {

constexpr unsigned kWidth = 1920, kHeight = 1080;
constexpr size_t kPayload = 8 + size_t{kWidth} * kHeight * 4;
constexpr size_t kPacketBytes = 9 + kPayload;
constexpr size_t kBigPipe = 1 << 20;  // what core_host asks of its pipe on Linux

// utime + stime of a /proc/PID/stat text, in seconds (USER_HZ 100); -1 when
// it cannot be read.
double statCpuSeconds(const std::string& path) {
  std::string text = readTextFile(path);
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  long long utime = -1, stime = -1;
  // After the name: state is field 3, utime field 14, stime field 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return utime < 0 || stime < 0 ? -1 : double(utime + stime) / 100.0;
}

struct CaseResult {
  bool ok = false;
  double cpuMs = 0;     // the program's own CPU per frame
  double serverMs = 0;  // the wineserver's per frame (0 without SERVER_STAT)
  double drainMs = 0;   // this process's per frame
  double wallMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: host_pipe_bench BIN_DIR [FRAMES] [RUNS] [SERVER_STAT]\n");
    return 2;
  }
  const std::string bin = argv[1];
  const unsigned frames = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 300;
  const unsigned runs = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 3;
  const std::string serverStat = argc > 4 ? argv[4] : "";
  if (frames < 10 || runs < 1) {
    std::fprintf(stderr, "host_pipe_bench: at least 10 frames and 1 run\n");
    return 2;
  }
  initProcess();
  if (!serverStat.empty() && statCpuSeconds(serverStat) < 0) {
    std::fprintf(stderr, "host_pipe_bench: cannot read %s\n", serverStat.c_str());
    return 1;
  }

  std::string dir, err;
  if (!makeBenchDir("kesto-host-pipe-bench", &dir, &err)) {
    std::fprintf(stderr, "host_pipe_bench: %s\n", err.c_str());
    return 1;
  }
  const std::string record = dir + "/record.txt", steady = dir + "/steady.txt";
  const std::string nativeSteady = dir + "/native.txt";
  const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight);
  // fps 200: the shortest frame the loops allow, so they hardly ever wait.
  // steady 1: the core draws once and hands the same pixels over again, so the
  // host's converting and writing is what is timed.
  const std::string common = "fps 200\nbase " + size + "\nframe 1 cpu\ndeinit cpu\nframe " +
                             std::to_string(frames) + " env SHUTDOWN null\n";
  if (!writeTextFile(steady, common + "every video " + size + " steady 1\n") ||
      !writeTextFile(nativeSteady, common + "set_environment env SET_PIXEL_FORMAT u32 1\nevery video " +
                                       size + " steady 1\n")) {
    std::fprintf(stderr, "host_pipe_bench: cannot write into %s\n", dir.c_str());
    return 1;
  }
  const std::string exe = executableSuffix();
  const std::string core = bin + "/test_core" + sharedLibrarySuffix();
  const EnvVars writerEnv;

  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    EnvVars env;
    bool host;
  };
  const Case cases[] = {
      {"core_host, steady frame: convert + write", bin + "/core_host" + exe, hostArgs(core, dir),
       {{"KESTO_TEST_CORE_SCRIPT", steady}, {"KESTO_TEST_CORE_RECORD", record}}, true},
      {"native_host, steady frame: convert + write", bin + "/native_host" + exe, hostArgs(core, dir),
       {{"KESTO_TEST_CORE_SCRIPT", nativeSteady}, {"KESTO_TEST_CORE_RECORD", record}}, true},
      {"plain pipe write", bin + "/pipe_writer" + exe,
       {std::to_string(kPayload), std::to_string(frames), std::to_string(kBigPipe)}, writerEnv, false},
  };
  constexpr size_t kWriter = 2;
  std::vector<std::vector<CaseResult>> results(std::size(cases));
  bool ok = true;
  for (unsigned r = 0; r < runs && ok; ++r) {
    for (size_t c = 0; c < std::size(cases) && ok; ++c) {
      std::filesystem::remove(record);
      const double serverBefore = serverStat.empty() ? 0 : statCpuSeconds(serverStat);
      DrainedRun run = runDrained(cases[c].program, cases[c].args, cases[c].env);
      const double serverAfter = serverStat.empty() ? 0 : statCpuSeconds(serverStat);
      CaseResult result;
      // Every frame must have reached the drain, or the figures mean nothing.
      // (native_host forwards no frame once the core asked to shut down, so
      // the last one may be missing.)
      const unsigned long long all = kPacketBytes * frames;
      const bool counted = cases[c].host ? run.bytes >= all - kPacketBytes : run.bytes == all;
      double cpuSeconds = -1;
      unsigned timedFrames = frames;
      if (cases[c].host) {
        std::vector<long long> us = recordNumbers(readTextFile(record), "cpu", "us");
        if (us.size() == 2 && us[0] >= 0 && us[1] >= us[0]) cpuSeconds = double(us[1] - us[0]) / 1e6;
        timedFrames = frames - 1;  // from inside frame 1 to the end
      } else {
        long long before = -1, after = -1;
        size_t at = run.stderrText.find("cpu_ns ");
        if (at != std::string::npos &&
            std::sscanf(run.stderrText.c_str() + at, "cpu_ns %lld %lld", &before, &after) == 2 && before >= 0) {
          cpuSeconds = double(after - before) / 1e9;
        }
      }
      if (!run.ok || !counted || cpuSeconds < 0) {
        std::fprintf(stderr, "host_pipe_bench: %s: exit %d, %llu bytes of %llu, cpu %s\n%s\n", cases[c].name,
                     run.exitCode, run.bytes, all, cpuSeconds < 0 ? "missing" : "ok", run.stderrText.c_str());
        ok = false;
        break;
      }
      result.ok = true;
      result.cpuMs = cpuSeconds * 1e3 / timedFrames;
      result.serverMs = (serverAfter - serverBefore) * 1e3 / frames;
      result.drainMs = run.drainCpuSeconds * 1e3 / frames;
      result.wallMs = run.wallSeconds * 1e3 / frames;
      results[c].push_back(result);
    }
  }
  std::filesystem::remove_all(dir);
  if (!ok) return 1;

  auto medianOf = [&](size_t c, double CaseResult::*field) {
    std::vector<double> v;
    for (const CaseResult& result : results[c]) v.push_back(result.*field);
    return median(v);
  };
  std::printf("%u frames of %ux%u XRGB8888 (%zu-byte packets), ms per frame, median of %u runs:\n", frames,
              kWidth, kHeight, kPacketBytes, runs);
  std::printf("  %-44s %9s %9s %9s %9s\n", "", "own CPU", "server", "drain", "wall");
  for (size_t c = 0; c < std::size(cases); ++c) {
    char server[32] = "-";
    if (!serverStat.empty()) std::snprintf(server, sizeof server, "%.3f", medianOf(c, &CaseResult::serverMs));
    std::printf("  %-44s %9.3f %9s %9.3f %9.3f\n", cases[c].name, medianOf(c, &CaseResult::cpuMs), server,
                medianOf(c, &CaseResult::drainMs), medianOf(c, &CaseResult::wallMs));
  }
  for (size_t c = 0; c < kWriter; ++c) {
    // Runs of one round ran side by side, so their ratio is steadier than the
    // ratio of the medians when the machine's load drifts.
    std::vector<double> own, withServer;
    for (size_t i = 0; i < results[c].size(); ++i) {
      const CaseResult& h = results[c][i];
      const CaseResult& w = results[kWriter][i];
      own.push_back(w.cpuMs > 0 ? h.cpuMs / w.cpuMs : 0);
      withServer.push_back(w.cpuMs + w.serverMs > 0 ? (h.cpuMs + h.serverMs) / (w.cpuMs + w.serverMs) : 0);
    }
    std::printf("%s 1080p: %.3f ms CPU/frame, plain pipe write: %.3f ms/frame, ratio %.2f",
                c == 0 ? "core_host" : "native_host", medianOf(c, &CaseResult::cpuMs),
                medianOf(kWriter, &CaseResult::cpuMs), median(own));
    if (!serverStat.empty()) std::printf(" (%.2f with the wineserver's time)", median(withServer));
    std::printf("\n");
  }
  return 0;
}
