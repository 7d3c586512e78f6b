// The hosts' CPU time per 1080p frame through a real pipe, beside a plain
// program (pipe_writer) moving packets of the same size through the same kind
// of pipe into the same drain. Linux: each child's user+sys time comes from
// wait4, and this process drains its standard output.
//
// usage: core_host_pipe_bench BIN_DIR [FRAMES] [RUNS]
//
// The test core hands over a 1920x1080 XRGB8888 frame in every retro_run.
// Drawing it is the core's work, in core_host's own process, so the headline
// run has the core draw it once and hand the same pixels over again (video
// ... steady 1): core_host still converts and writes every frame. Two more
// runs put that in context: the kept frame resent for NULL frames (writing
// only), and the core drawing every frame (the whole process as it would be
// with a core that draws). native_host runs the steady case too: it converts
// row by row into a fixed staging block instead of a whole-frame packet.
//
// Where the writer and the drain run changes the cost of a pipe write far
// more than anything else here, so every case runs twice: both pinned to one
// CPU, and pinned to two different CPUs.
//
// A host's start-up (loading the core, the first frame's allocations) is not
// a frame's cost: every case runs FRAMES and FRAMES/4 frames, and the cost
// per frame is the difference of the two CPU times over the difference of the
// frame counts. A last writer converts each frame before writing it, the
// least a host can spend while the system copies every write into the pipe.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr unsigned kWidth = 1920, kHeight = 1080;
constexpr size_t kPayload = 8 + size_t{kWidth} * kHeight * 4;
constexpr size_t kPacketBytes = 9 + kPayload;
constexpr size_t kBigPipe = 1 << 20;

struct Run {
  bool ok = false;
  double cpuSeconds = 0;
  double wallSeconds = 0;
  unsigned long long bytes = 0;
};

// Pins `pid` (0: this process) to one CPU; best effort.
void pin(pid_t pid, int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(pid, sizeof set, &set);
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Starts argv with standard input on /dev/null and standard output on a pipe
// that this process reads to its end on drainCpu, the child on childCpu; then
// reaps the child with its usage.
Run runDrained(const std::vector<std::string>& argv, const std::vector<std::string>& env, int childCpu,
               int drainCpu) {
  Run run;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    return run;
  }
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.push_back(*e);
  envText.insert(envText.end(), env.begin(), env.end());
  std::vector<char*> envp, args;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText = argv;
  for (std::string& a : argText) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // native_host's diagnostic log is not what is measured here.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pin(0, childCpu);  // inherited from the start, then this side moves
  auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    std::fprintf(stderr, "posix_spawn %s: %s\n", args[0], std::strerror(rc));
    close(out[0]);
    return run;
  }
  pin(0, drainCpu);
  std::vector<char> buffer(kBigPipe);
  for (;;) {
    ssize_t n = read(out[0], buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.bytes += static_cast<unsigned long long>(n);
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!run.ok) std::fprintf(stderr, "%s ended with status %d\n", args[0], status);
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  return bool(f.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: core_host_pipe_bench BIN_DIR [FRAMES] [RUNS]\n");
    return 2;
  }
  const std::string bin = argv[1];
  const unsigned frames = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 400;
  const unsigned runs = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 5;
  if (frames < 40 || runs < 1) {
    std::fprintf(stderr, "core_host_pipe_bench: at least 40 frames and 1 run\n");
    return 2;
  }
  const unsigned counts[2] = {frames / 4, frames};

  std::string dirTemplate = (std::filesystem::temp_directory_path() / "kesto-pipe-bench-XXXXXX").string();
  if (!mkdtemp(dirTemplate.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = dirTemplate;
  for (const char* sub : {"/system", "/save", "/assets", "/playlist"}) mkdir((dir + sub).c_str(), 0755);
  const std::string content = dir + "/game.exe", record = dir + "/record.txt";
  const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight);
  // The test core's script of each host case, for a run of n frames.
  const char* kScriptNames[] = {"steady", "resent", "drawn", "native"};
  auto scriptPath = [&](size_t which, unsigned n) {
    return dir + "/" + kScriptNames[which] + std::to_string(n) + ".txt";
  };
  bool written = writeFile(content, "MZ");
  for (unsigned n : counts) {
    // fps 200: the shortest frame the loop allows, so it hardly ever waits.
    const std::string common = "fps 200\nbase " + size + "\nframe " + std::to_string(n) + " env SHUTDOWN null\n";
    written = written && writeFile(scriptPath(0, n), common + "every video " + size + " steady 1\n") &&
              writeFile(scriptPath(1, n), common + "frame 1 video " + size + "\nevery video null " + size + "\n") &&
              writeFile(scriptPath(2, n), common + "every video " + size + "\n") &&
              writeFile(scriptPath(3, n), common + "set_environment env SET_PIXEL_FORMAT u32 1\nevery video " +
                                              size + " steady 1\n");
  }
  if (!written) {
    std::fprintf(stderr, "core_host_pipe_bench: cannot write into %s\n", dir.c_str());
    return 1;
  }
  const std::vector<std::string> host = {bin + "/core_host", bin + "/test_core.so", content,
                                         dir + "/system", dir + "/save", dir + "/assets",
                                         dir + "/playlist"};
  std::vector<std::string> native = host;
  native[0] = bin + "/native_host";

  // The CPUs this process may use: the first one, and a second if there is one.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c) {
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  }
  struct Placement {
    const char* name;
    int child, drain;
  };
  std::vector<Placement> placements = {{"one CPU", cpus[0], cpus[0]}};
  if (cpus.size() > 1) placements.push_back({"two CPUs", cpus[1], cpus[0]});

  struct Case {
    const char* name;
    const std::vector<std::string>* host;  // null: pipe_writer
    int script;                            // the host's script, or -1
    size_t pipeBytes;                      // pipe_writer's pipe; 0 leaves it as made
    bool convert;                          // pipe_writer converts each frame first
  };
  const Case kCases[] = {
      {"core_host, steady frame: convert + write", &host, 0, 0, false},
      {"core_host, kept frame resent: write only", &host, 1, 0, false},
      {"core_host, test core drawing every frame", &host, 2, 0, false},
      {"native_host, steady frame: convert + write", &native, 3, 0, false},
      {"plain pipe write, 64 KiB pipe", nullptr, -1, 0, false},
      {"plain pipe write, 1 MiB pipe", nullptr, -1, kBigPipe, false},
      {"plain convert + pipe write, 1 MiB pipe", nullptr, -1, kBigPipe, true},
  };
  constexpr size_t kSteady = 0, kNative = 3, kBig = 5, kFloor = 6;
  auto argvOf = [&](const Case& c, unsigned n) {
    if (c.host) return *c.host;
    std::vector<std::string> args = {bin + "/pipe_writer", std::to_string(kPayload), std::to_string(n),
                                     std::to_string(c.pipeBytes)};
    if (c.convert) {
      args.push_back(std::to_string(kWidth));
      args.push_back(std::to_string(kHeight));
    }
    return args;
  };

  // ms[c][p]: CPU ms per frame of case c in placement p, one per round.
  std::vector<std::vector<std::vector<double>>> ms(std::size(kCases),
                                                   std::vector<std::vector<double>>(placements.size()));
  bool ok = true;
  for (unsigned r = 0; r < runs && ok; ++r) {
    for (size_t p = 0; p < placements.size() && ok; ++p) {
      for (size_t c = 0; c < std::size(kCases) && ok; ++c) {
        const Case& what = kCases[c];
        double cpu[2] = {0, 0};
        for (int k = 0; k < 2 && ok; ++k) {
          std::vector<std::string> env;
          if (what.host) {
            env = {"KESTO_TEST_CORE_SCRIPT=" + scriptPath(size_t(what.script), counts[k]),
                   "KESTO_TEST_CORE_RECORD=" + record};
          }
          Run run = runDrained(argvOf(what, counts[k]), env, placements[p].child, placements[p].drain);
          // Every frame must have reached the drain, or the figures mean nothing.
          // (native_host forwards no frame once the core asked to shut down, so
          // the last one may be missing.)
          const unsigned long long all = kPacketBytes * counts[k];
          const unsigned long long least = c == kNative ? all - kPacketBytes : all;
          bool counted = what.host ? run.bytes >= least : run.bytes == all;
          if (!counted) std::fprintf(stderr, "core_host_pipe_bench: frames missing from a stream\n");
          ok = run.ok && counted;
          cpu[k] = run.cpuSeconds;
        }
        ms[c][p].push_back((cpu[1] - cpu[0]) * 1e3 / (counts[1] - counts[0]));
      }
    }
  }
  std::filesystem::remove_all(dir);
  if (!ok) return 1;

  std::printf("%u and %u frames of %ux%u XRGB8888 (%zu-byte packets), CPU ms per frame without\n"
              "start-up, median of %u runs; writer and drain pinned to one CPU, or each to its own:\n",
              counts[0], counts[1], kWidth, kHeight, kPacketBytes, runs);
  std::printf("  %-42s", "");
  for (const Placement& p : placements) std::printf(" %10s", p.name);
  std::printf("\n");
  for (size_t c = 0; c < std::size(kCases); ++c) {
    std::printf("  %-42s", kCases[c].name);
    for (size_t p = 0; p < placements.size(); ++p) std::printf(" %10.3f", median(ms[c][p]));
    std::printf("\n");
  }
  // Runs of one round ran side by side, so their ratio is steadier than the
  // ratio of the medians when the machine's load drifts.
  auto ratio = [&](size_t c, size_t base, size_t p) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ms[c][p].size(); ++i) {
      ratios.push_back(ms[base][p][i] > 0 ? ms[c][p][i] / ms[base][p][i] : 0);
    }
    return median(ratios);
  };
  for (size_t c : {kSteady, kNative, kFloor}) {
    for (size_t p = 0; p < placements.size(); ++p) {
      std::printf("%-25s %.3f ms CPU/frame, x %.2f a plain pipe write (%.3f ms), x %.2f convert + write (%s)\n",
                  c == kFloor ? "plain convert + write:" : c == kNative ? "native_host 1080p:" : "core_host 1080p:",
                  median(ms[c][p]), ratio(c, kBig, p), median(ms[kBig][p]), ratio(c, kFloor, p),
                  placements[p].name);
    }
  }
  return 0;
}
