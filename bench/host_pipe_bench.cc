// The hosts' CPU time per 1080p frame through a launcher's pipe, beside a
// plain program (pipe_writer) moving packets of the same size through the
// same kind of pipe into the same drain. It starts each program through the
// launch library, as a launcher does (posix_spawn and pipes on Linux,
// CreateProcessW and real Windows pipes under Wine), so the same program
// measures both systems.
//
// usage: host_pipe_bench BIN_DIR [FRAMES] [RUNS] [SERVER_STAT]
//
// The test core hands over a 1920x1080 XRGB8888 frame in every retro_run.
// Drawing it is the core's work, in the host's own process, so the headline
// cases have the core draw it once and hand the same pixels over again
// (video ... steady 1): the host still converts and writes every frame. Two
// more core_host cases put that in context: the kept frame resent for NULL
// frames (writing only), and the core drawing every frame (the whole process
// as it would be with a core that draws). native_host converts row by row
// into a fixed staging block instead of a whole-frame packet. The plain
// writer runs with the pipe as the system makes it, with a 1 MiB pipe (what
// core_host asks for on Linux), and converting each frame before writing it:
// the least a host can spend while the system copies every write into the
// pipe.
//
// Where the writer and the drain run changes the cost of a pipe write far
// more than anything else here, so where the system lets this program choose
// its CPUs every case runs twice: both on one CPU, and each on its own.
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
  double cpuMs = 0;     // the program's own CPU per frame
  double serverMs = 0;  // the wineserver's per frame (0 without SERVER_STAT)
  double drainMs = 0;   // this process's per frame
  double wallMs = 0;
};

// Where the program and the drain run; -1: wherever the system puts them.
struct Placement {
  const char* name;
  int program, drain;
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
  const std::string record = dir + "/record.txt";
  const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight);
  // fps 200: the shortest frame the loops allow, so they hardly ever wait.
  const std::string common = "fps 200\nbase " + size + "\nframe 1 cpu\ndeinit cpu\nframe " +
                             std::to_string(frames) + " env SHUTDOWN null\n";
  const std::string exe = executableSuffix();
  const std::string core = bin + "/test_core" + sharedLibrarySuffix();
  const std::string coreHost = bin + "/core_host" + exe, nativeHost = bin + "/native_host" + exe;
  const std::string writer = bin + "/pipe_writer" + exe;
  const std::vector<std::string> writerArgs = {std::to_string(kPayload), std::to_string(frames)};
  const std::string bigPipe = std::to_string(kBigPipe);

  struct Case {
    const char* name;
    std::string program;
    std::string script;                   // the test core's, for a host; empty for pipe_writer
    std::vector<std::string> writerArgs;  // after PAYLOAD_BYTES COUNT
  };
  const Case cases[] = {
      {"core_host, steady frame: convert + write",
       coreHost,
       common + "every video " + size + " steady 1\n",
       {}},
      {"core_host, kept frame resent: write only",
       coreHost,
       common + "frame 1 video " + size + "\nevery video null " + size + "\n",
       {}},
      {"core_host, test core drawing every frame",
       coreHost,
       common + "every video " + size + "\n",
       {}},
      {"native_host, steady frame: convert + write",
       nativeHost,
       common + "set_environment env SET_PIXEL_FORMAT u32 1\nevery video " + size + " steady 1\n",
       {}},
      {"plain pipe write, pipe as made", writer, "", {}},
      {"plain pipe write, 1 MiB pipe", writer, "", {bigPipe}},
      {"plain convert + pipe write, 1 MiB pipe",
       writer,
       "",
       {bigPipe, std::to_string(kWidth), std::to_string(kHeight)}},
  };
  constexpr size_t kSteady = 0, kNative = 3, kBig = 5, kFloor = 6;
  std::vector<std::string> scripts(std::size(cases));
  for (size_t c = 0; c < std::size(cases); ++c) {
    if (cases[c].script.empty()) continue;
    scripts[c] = dir + "/script" + std::to_string(c) + ".txt";
    if (!writeTextFile(scripts[c], cases[c].script)) {
      std::fprintf(stderr, "host_pipe_bench: cannot write into %s\n", dir.c_str());
      return 1;
    }
  }

  // The first CPU this process may use and a second if there is one; where
  // the system does not say, one placement that leaves it to the system.
  const std::vector<int> cpus = usableCpus();
  std::vector<Placement> placements;
  if (cpus.empty()) placements.push_back({"any CPU", -1, -1});
  if (!cpus.empty()) placements.push_back({"one CPU", cpus[0], cpus[0]});
  if (cpus.size() > 1) placements.push_back({"two CPUs", cpus[1], cpus[0]});

  // results[c][p]: one per round.
  std::vector<std::vector<std::vector<CaseResult>>> results(
      std::size(cases), std::vector<std::vector<CaseResult>>(placements.size()));
  bool ok = true;
  for (unsigned r = 0; r < runs && ok; ++r) {
    for (size_t p = 0; p < placements.size() && ok; ++p) {
      for (size_t c = 0; c < std::size(cases) && ok; ++c) {
        const Case& what = cases[c];
        const bool host = !what.script.empty();
        std::vector<std::string> args = writerArgs;
        args.insert(args.end(), what.writerArgs.begin(), what.writerArgs.end());
        EnvVars env;
        if (host) {
          args = hostArgs(core, dir);
          env = {{"KESTO_TEST_CORE_SCRIPT", scripts[c]}, {"KESTO_TEST_CORE_RECORD", record}};
        }
        std::filesystem::remove(record);
        // The program starts where this thread runs; the drain moves on.
        if (placements[p].program >= 0) runOnCpu(placements[p].program);
        const double serverBefore = serverStat.empty() ? 0 : statCpuSeconds(serverStat);
        DrainedRun run = runDrained(what.program, args, env, nullptr, placements[p].drain);
        const double serverAfter = serverStat.empty() ? 0 : statCpuSeconds(serverStat);
        // Every frame must have reached the drain, or the figures mean nothing.
        // (native_host forwards no frame once the core asked to shut down, so
        // the last one may be missing.)
        const unsigned long long all = kPacketBytes * frames;
        const bool counted = host ? run.bytes >= all - kPacketBytes : run.bytes == all;
        double cpuSeconds = -1;
        unsigned timedFrames = frames;
        if (host) {
          std::vector<long long> us = recordNumbers(readTextFile(record), "cpu", "us");
          if (us.size() == 2 && us[0] >= 0 && us[1] >= us[0])
            cpuSeconds = double(us[1] - us[0]) / 1e6;
          timedFrames = frames - 1;  // from inside frame 1 to the end
        } else {
          long long before = -1, after = -1;
          size_t at = run.stderrText.find("cpu_ns ");
          if (at != std::string::npos &&
              std::sscanf(run.stderrText.c_str() + at, "cpu_ns %lld %lld", &before, &after) == 2 &&
              before >= 0) {
            cpuSeconds = double(after - before) / 1e9;
          }
        }
        if (!run.ok || !counted || cpuSeconds < 0) {
          std::fprintf(stderr, "host_pipe_bench: %s: exit %d, %llu bytes of %llu, cpu %s\n%s\n",
                       what.name, run.exitCode, run.bytes, all, cpuSeconds < 0 ? "missing" : "ok",
                       run.stderrText.c_str());
          ok = false;
          break;
        }
        CaseResult result;
        result.cpuMs = cpuSeconds * 1e3 / timedFrames;
        result.serverMs = (serverAfter - serverBefore) * 1e3 / frames;
        result.drainMs = run.drainCpuSeconds * 1e3 / frames;
        result.wallMs = run.wallSeconds * 1e3 / frames;
        results[c][p].push_back(result);
      }
    }
  }
  std::filesystem::remove_all(dir);
  if (!ok) return 1;

  auto medianOf = [&](size_t c, size_t p, double CaseResult::*field) {
    std::vector<double> v;
    for (const CaseResult& result : results[c][p]) v.push_back(result.*field);
    return median(v);
  };
  std::printf("%u frames of %ux%u XRGB8888 (%zu-byte packets), ms per frame, median of %u runs:\n",
              frames, kWidth, kHeight, kPacketBytes, runs);
  for (size_t p = 0; p < placements.size(); ++p) {
    std::printf("%s:\n  %-44s %9s %9s %9s %9s\n", placements[p].name, "", "own CPU", "server",
                "drain", "wall");
    for (size_t c = 0; c < std::size(cases); ++c) {
      char server[32] = "-";
      if (!serverStat.empty()) {
        std::snprintf(server, sizeof server, "%.3f", medianOf(c, p, &CaseResult::serverMs));
      }
      std::printf("  %-44s %9.3f %9s %9.3f %9.3f\n", cases[c].name,
                  medianOf(c, p, &CaseResult::cpuMs), server, medianOf(c, p, &CaseResult::drainMs),
                  medianOf(c, p, &CaseResult::wallMs));
    }
  }
  // Runs of one round ran side by side, so their ratio is steadier than the
  // ratio of the medians when the machine's load drifts.
  auto ratio = [&](size_t c, size_t base, size_t p, bool withServer) {
    std::vector<double> ratios;
    for (size_t i = 0; i < results[c][p].size(); ++i) {
      const CaseResult& h = results[c][p][i];
      const CaseResult& w = results[base][p][i];
      double mine = h.cpuMs + (withServer ? h.serverMs : 0),
             theirs = w.cpuMs + (withServer ? w.serverMs : 0);
      ratios.push_back(theirs > 0 ? mine / theirs : 0);
    }
    return median(ratios);
  };
  for (size_t c : {kSteady, kNative, kFloor}) {
    const char* label = c == kFloor    ? "plain convert + write:"
                        : c == kNative ? "native_host 1080p:"
                                       : "core_host 1080p:";
    for (size_t p = 0; p < placements.size(); ++p) {
      std::printf(
          "%-25s %.3f ms CPU/frame, x %.2f a plain pipe write (%.3f ms), x %.2f convert + write",
          label, medianOf(c, p, &CaseResult::cpuMs), ratio(c, kBig, p, false),
          medianOf(kBig, p, &CaseResult::cpuMs), ratio(c, kFloor, p, false));
      if (!serverStat.empty())
        std::printf(" (x %.2f a plain write with the wineserver's time)", ratio(c, kBig, p, true));
      std::printf(" (%s)\n", placements[p].name);
    }
  }
  return 0;
}
