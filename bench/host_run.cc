/*
 * Gives a benchmark what it needs to run a host: a scratch directory, the argument list, a run
 * whose output is read to the end, and helpers to get figures out of text. makeBenchDir lays out
 * the paths that hostArgs names, and runDrained takes such a list as its args.
 */
#include "host_run.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"

bool makeBenchDir(const std::string& name, std::string* dir, std::string* err) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    *err = "temporary directory: " + ec.message();
    return false;
  }
  // The clock makes the name unique enough for runs that follow each other.
  fs::path path = base / (name + "-" + std::to_string(monotonicNanos()));
  for (const char* sub : {"system", "save", "assets", "playlist"}) {
    // create_directories also returns false, with ec clear, for a directory that already exists,
    // so a name clash fails here instead of mixing two runs' files.
    if (!fs::create_directories(path / sub, ec)) {
      *err = "mkdir " + (path / sub).string() + ": " + ec.message();
      return false;
    }
  }
  *dir = path.string();
  // *dir is already set, so a failure here leaves it naming the directories just made, which stay
  // on disk.
  if (!writeTextFile(*dir + "/game.exe", "MZ")) {
    *err = "cannot write into " + *dir;
    return false;
  }
  return true;
}

std::vector<std::string> hostArgs(const std::string& core, const std::string& dir) {
  return {core,          dir + "/game.exe", dir + "/system",
          dir + "/save", dir + "/assets",   dir + "/playlist"};
}

bool writeTextFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  // Flushing before the state is tested makes a failed write show in the result, as a failed open
  // does.
  return bool(f.flush());
}

std::string readTextFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

DrainedRun runDrained(const std::string& program, const std::vector<std::string>& args,
                      const EnvVars& env,
                      const std::function<void(const uint8_t*, size_t, int64_t)>& onData,
                      int drainCpu) {
  DrainedRun run;
  HostStart start{program, args, env};
  start.stderrKeep = 64 * 1024;
  start.streamReadSize = 1 << 20;  // a frame in a few reads: the drain's cost stays small
  const int64_t wallStart = monotonicNanos();
  const int64_t cpuStart = processCpuNanos();
  bool first = true;
  start.onStream = [&](const uint8_t* data, size_t size) {
    if (first && drainCpu >= 0) runOnCpu(drainCpu);  // the reading thread moves, the host stays
    first = false;
    // An empty piece marks the end of the stream. Both clocks are read here, not after
    // runHostToEnd returns, and drainCpuSeconds keeps its -1 if either CPU reading was negative.
    if (size == 0) {
      run.wallSeconds = double(monotonicNanos() - wallStart) / 1e9;
      const int64_t cpuEnd = processCpuNanos();
      if (cpuStart >= 0 && cpuEnd >= 0) run.drainCpuSeconds = double(cpuEnd - cpuStart) / 1e9;
      return false;
    }
    if (onData) onData(data, size, monotonicNanos());
    run.bytes += size;
    return true;
  };
  // The early return below leaves ok false and exitCode at -1; otherwise stderrText is overwritten
  // with the program's own error output.
  HostEnd end;
  // Neither host takes the end of its input for a quit.
  if (!runHostToEnd(start, "", 60000, &end, &run.stderrText)) return run;
  run.exitCode = end.exitCode;
  run.stderrText = end.stderrText;
  run.ok = end.exited && end.exitCode == 0;
  return run;
}

std::vector<long long> recordNumbers(const std::string& text, const std::string& prefix,
                                     const std::string& key) {
  std::vector<long long> numbers;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    size_t at = line.find(" " + key + "=");
    // The leading space keeps a key from matching the tail of a longer one. With key "n", "v n=12"
    // matches at 1, and 1 + 1 + 2 = 4 is where "12" starts. Lines without the key add nothing, so
    // results can be fewer than records.
    if (at != std::string::npos) numbers.push_back(std::atoll(line.c_str() + at + key.size() + 2));
  }
  return numbers;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // An even count gives the upper middle value, not a mean: {1, 2, 3, 4} yields v[2], which is 3.
  return v[v.size() / 2];
}
