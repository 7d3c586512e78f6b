#include "run_host.h"

#include <chrono>

#include "out_files.h"

namespace {

void feedCommands(HostRun* run, std::vector<TimedCommand> commands) {
  auto start = std::chrono::steady_clock::now();
  for (const TimedCommand& c : commands) {
    {
      std::unique_lock<std::mutex> lock(run->mutex);
      if (run->stopped.wait_until(lock, start + std::chrono::milliseconds(c.atMs),
                                  [run] { return run->stopping; })) {
        return;
      }
    }
    // A host that no longer reads ends the feeding; its exit tells the rest.
    if (!sendLine(&run->link, c.line)) return;
  }
}

}  // namespace

bool startHostRun(const std::string& program, const std::vector<std::string>& paths,
                  const std::vector<TimedCommand>& commands, uint32_t quitAfterMs,
                  const std::string& errPath, HostRun* run, std::string* err) {
  // Fail before starting anything when the file cannot be written.
  if (!writeOutFile(errPath, "", err)) return false;
  run->errPath = errPath;
  if (!launchHost(HostStart{program, paths, {}}, &run->link, err)) return false;
  std::vector<TimedCommand> all = commands;
  if (quitAfterMs > 0) {
    auto at = all.begin();
    while (at != all.end() && at->atMs <= quitAfterMs) ++at;
    all.insert(at, TimedCommand{quitAfterMs, "QUIT"});
  }
  run->feeder = std::thread(feedCommands, run, std::move(all));
  return true;
}

long long readHostOutput(HostRun* run, void* buffer, size_t capacity) {
  return readHostStream(&run->link, buffer, capacity);
}

bool finishHostRun(HostRun* run, int timeoutMs, int* exitCode, std::string* problem) {
  {
    std::lock_guard<std::mutex> lock(run->mutex);
    run->stopping = true;
  }
  run->stopped.notify_all();
  HostEnd end = finishHostLink(&run->link, timeoutMs);
  // Its input is closed by now, so a command still being written fails.
  run->feeder.join();
  *exitCode = end.exitCode;
  std::string err;
  if (!writeOutFile(run->errPath, end.stderrText, &err)) *problem = err;
  return end.exited;
}
