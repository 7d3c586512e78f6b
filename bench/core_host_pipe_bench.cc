// core_host's CPU time per 1080p frame through a real pipe, beside a plain
// program (pipe_writer) moving packets of the same size through the same kind
// of pipe into the same drain. Linux: each child's user+sys time comes from
// wait4, and this process drains its standard output.
//
// usage: core_host_pipe_bench BIN_DIR [FRAMES] [RUNS]
//
// The test core draws a 1920x1080 XRGB8888 frame in every retro_run, in
// core_host's own process. Drawing is the core's work, not the host's, so a
// second run has the core draw the same frames with a pitch one pixel short
// of a row, which the host refuses unread: the difference between the two
// runs is what core_host spends per frame on converting and writing.
#include <errno.h>
#include <fcntl.h>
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

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Starts argv with standard input on /dev/null and standard output on a pipe
// that this process reads to its end; then reaps the child with its usage.
Run runDrained(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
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
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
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

  char dirTemplate[] = "/tmp/kesto-pipe-bench-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = dirTemplate;
  for (const char* sub : {"/system", "/save", "/assets", "/playlist"}) mkdir((dir + sub).c_str(), 0755);
  const std::string content = dir + "/game.exe", record = dir + "/record.txt";
  const std::string drawn = dir + "/drawn.txt", refused = dir + "/refused.txt";
  const std::string video = "video " + std::to_string(kWidth) + " " + std::to_string(kHeight);
  // fps 200: the shortest frame the loop allows, so it never waits.
  const std::string common = "fps 200\nbase " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
                             "\nframe " + std::to_string(frames) + " env SHUTDOWN null\n";
  if (!writeFile(content, "MZ") || !writeFile(drawn, common + "every " + video + "\n") ||
      !writeFile(refused, common + "every " + video + " pitch " + std::to_string(kWidth * 4 - 4) + "\n")) {
    std::fprintf(stderr, "core_host_pipe_bench: cannot write into %s\n", dir.c_str());
    return 1;
  }
  const std::vector<std::string> host = {bin + "/core_host", bin + "/test_core.so", content,
                                         dir + "/system", dir + "/save", dir + "/assets",
                                         dir + "/playlist"};
  auto hostEnv = [&](const std::string& script) {
    return std::vector<std::string>{"KESTO_TEST_CORE_SCRIPT=" + script, "KESTO_TEST_CORE_RECORD=" + record};
  };
  auto writer = [&](size_t pipeBytes) {
    return std::vector<std::string>{bin + "/pipe_writer", std::to_string(kPayload), std::to_string(frames),
                                    std::to_string(pipeBytes)};
  };

  std::vector<double> whole, drawing, small, big;
  bool ok = true;
  for (unsigned r = 0; r < runs && ok; ++r) {
    Run a = runDrained(host, hostEnv(drawn));
    Run b = runDrained(host, hostEnv(refused));
    Run c = runDrained(writer(0), {});
    Run d = runDrained(writer(kBigPipe), {});
    ok = a.ok && b.ok && c.ok && d.ok;
    // Every frame must have reached the drain, or the figures mean nothing.
    if (a.bytes < kPacketBytes * frames || b.bytes >= kPacketBytes ||
        c.bytes != kPacketBytes * frames || d.bytes != kPacketBytes * frames) {
      std::fprintf(stderr, "core_host_pipe_bench: unexpected byte counts %llu %llu %llu %llu\n", a.bytes,
                   b.bytes, c.bytes, d.bytes);
      ok = false;
    }
    whole.push_back(a.cpuSeconds * 1e3 / frames);
    drawing.push_back(b.cpuSeconds * 1e3 / frames);
    small.push_back(c.cpuSeconds * 1e3 / frames);
    big.push_back(d.cpuSeconds * 1e3 / frames);
  }
  std::filesystem::remove_all(dir);
  if (!ok) return 1;

  const double hostMs = median(whole) - median(drawing);
  const double pipeMs = median(big);
  std::printf("%u frames of %ux%u XRGB8888 (%zu-byte packets), median of %u runs, CPU ms per frame:\n",
              frames, kWidth, kHeight, kPacketBytes, runs);
  std::printf("  core_host process, test core included  %8.3f\n", median(whole));
  std::printf("  test core drawing alone (host refuses) %8.3f\n", median(drawing));
  std::printf("  plain pipe write, 64 KiB pipe          %8.3f\n", median(small));
  std::printf("  plain pipe write, 1 MiB pipe           %8.3f\n", median(big));
  std::printf("core_host 1080p: %.3f ms CPU/frame, plain pipe write: %.3f ms/frame, ratio %.2f\n", hostMs,
              pipeMs, pipeMs > 0 ? hostMs / pipeMs : 0.0);
  return 0;
}
