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
  if (frames < 10 || runs < 1) {
    std::fprintf(stderr, "core_host_pipe_bench: at least 10 frames and 1 run\n");
    return 2;
  }

  std::string dirTemplate = (std::filesystem::temp_directory_path() / "kesto-pipe-bench-XXXXXX").string();
  if (!mkdtemp(dirTemplate.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = dirTemplate;
  for (const char* sub : {"/system", "/save", "/assets", "/playlist"}) mkdir((dir + sub).c_str(), 0755);
  const std::string content = dir + "/game.exe", record = dir + "/record.txt";
  const std::string steady = dir + "/steady.txt", resent = dir + "/resent.txt";
  const std::string drawn = dir + "/drawn.txt", nativeSteady = dir + "/native.txt";
  const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight);
  // fps 200: the shortest frame the loop allows, so it hardly ever waits.
  const std::string common = "fps 200\nbase " + size + "\nframe " + std::to_string(frames) +
                             " env SHUTDOWN null\n";
  if (!writeFile(content, "MZ") || !writeFile(steady, common + "every video " + size + " steady 1\n") ||
      !writeFile(resent, common + "frame 1 video " + size + "\nevery video null " + size + "\n") ||
      !writeFile(drawn, common + "every video " + size + "\n") ||
      !writeFile(nativeSteady, common + "set_environment env SET_PIXEL_FORMAT u32 1\nevery video " +
                                   size + " steady 1\n")) {
    std::fprintf(stderr, "core_host_pipe_bench: cannot write into %s\n", dir.c_str());
    return 1;
  }
  const std::vector<std::string> host = {bin + "/core_host", bin + "/test_core.so", content,
                                         dir + "/system", dir + "/save", dir + "/assets",
                                         dir + "/playlist"};
  std::vector<std::string> native = host;
  native[0] = bin + "/native_host";
  auto hostEnv = [&](const std::string& script) {
    return std::vector<std::string>{"KESTO_TEST_CORE_SCRIPT=" + script, "KESTO_TEST_CORE_RECORD=" + record};
  };
  auto writer = [&](size_t pipeBytes) {
    return std::vector<std::string>{bin + "/pipe_writer", std::to_string(kPayload), std::to_string(frames),
                                    std::to_string(pipeBytes)};
  };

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

  // cases[c][p]: CPU ms per frame of case c in placement p, one per round.
  const char* kCases[] = {"core_host, steady frame: convert + write", "core_host, kept frame resent: write only",
                          "core_host, test core drawing every frame", "plain pipe write, 64 KiB pipe",
                          "plain pipe write, 1 MiB pipe", "native_host, steady frame: convert + write"};
  constexpr size_t kSteady = 0, kBig = 4, kNative = 5;
  std::vector<std::vector<std::vector<double>>> ms(std::size(kCases),
                                                   std::vector<std::vector<double>>(placements.size()));
  const unsigned long long all = kPacketBytes * frames;
  bool ok = true;
  for (unsigned r = 0; r < runs && ok; ++r) {
    for (size_t p = 0; p < placements.size() && ok; ++p) {
      const std::vector<std::string>* argvs[] = {&host, &host, &host, nullptr, nullptr, &native};
      const std::string* scripts[] = {&steady, &resent, &drawn, nullptr, nullptr, &nativeSteady};
      for (size_t c = 0; c < std::size(kCases) && ok; ++c) {
        std::vector<std::string> argvText = argvs[c] ? *argvs[c] : writer(c == kBig ? kBigPipe : 0);
        Run run = runDrained(argvText, scripts[c] ? hostEnv(*scripts[c]) : std::vector<std::string>{},
                             placements[p].child, placements[p].drain);
        // Every frame must have reached the drain, or the figures mean nothing.
        // (native_host forwards no frame once the core asked to shut down, so
        // the last one may be missing.)
        const unsigned long long least = c == kNative ? all - kPacketBytes : all;
        bool counted = argvs[c] ? run.bytes >= least : run.bytes == all;
        if (!counted) std::fprintf(stderr, "core_host_pipe_bench: frames missing from a stream\n");
        ok = run.ok && counted;
        ms[c][p].push_back(run.cpuSeconds * 1e3 / frames);
      }
    }
  }
  std::filesystem::remove_all(dir);
  if (!ok) return 1;

  std::printf("%u frames of %ux%u XRGB8888 (%zu-byte packets), CPU ms per frame, median of %u runs;\n"
              "writer and drain pinned to one CPU, or each to its own:\n",
              frames, kWidth, kHeight, kPacketBytes, runs);
  std::printf("  %-42s", "");
  for (const Placement& p : placements) std::printf(" %10s", p.name);
  std::printf("\n");
  for (size_t c = 0; c < std::size(kCases); ++c) {
    std::printf("  %-42s", kCases[c]);
    for (size_t p = 0; p < placements.size(); ++p) std::printf(" %10.3f", median(ms[c][p]));
    std::printf("\n");
  }
  for (size_t hostCase : {kSteady, kNative}) {
    for (size_t p = 0; p < placements.size(); ++p) {
      // Runs of one round ran side by side, so their ratio is steadier than
      // the ratio of the medians when the machine's load drifts.
      std::vector<double> ratios;
      for (size_t i = 0; i < ms[hostCase][p].size(); ++i) {
        ratios.push_back(ms[kBig][p][i] > 0 ? ms[hostCase][p][i] / ms[kBig][p][i] : 0);
      }
      std::printf("%s 1080p: %.3f ms CPU/frame, plain pipe write: %.3f ms/frame, ratio %.2f (%s)\n",
                  hostCase == kNative ? "native_host" : "core_host", median(ms[hostCase][p]),
                  median(ms[kBig][p]), median(ratios), placements[p].name);
    }
  }
  return 0;
}
