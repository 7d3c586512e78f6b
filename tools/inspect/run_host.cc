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
    std::string line = c.line + "\n";
    // A host that no longer reads ends the feeding; its exit tells the rest.
    if (!writePipe(run->child.stdinPipe, line.data(), line.size())) return;
  }
}

void copyErrors(HostRun* run) {
  char buffer[4096];
  for (;;) {
    long long n = readPipe(run->child.stderrPipe, buffer, sizeof buffer);
    if (n <= 0) return;
    run->errFile.write(buffer, std::streamsize(n));
    run->errFile.flush();
  }
}

}  // namespace

bool startHostRun(const std::string& program, const std::vector<std::string>& paths,
                  const std::vector<TimedCommand>& commands, uint32_t quitAfterMs,
                  const std::string& errPath, HostRun* run, std::string* err) {
  run->errFile.open(pathOf(errPath), std::ios::binary | std::ios::trunc);
  if (!run->errFile) {
    *err = "open " + errPath + ": failed";
    return false;
  }
  if (!spawnChild(program, paths, {}, &run->child, err)) return false;
  std::vector<TimedCommand> all = commands;
  if (quitAfterMs > 0) {
    auto at = all.begin();
    while (at != all.end() && at->atMs <= quitAfterMs) ++at;
    all.insert(at, TimedCommand{quitAfterMs, "QUIT"});
  }
  run->feeder = std::thread(feedCommands, run, std::move(all));
  run->errCopier = std::thread(copyErrors, run);
  return true;
}

long long readHostOutput(HostRun* run, void* buffer, size_t capacity) {
  return readPipe(run->child.stdoutPipe, buffer, capacity);
}

bool finishHostRun(HostRun* run, int timeoutMs, int* exitCode) {
  {
    std::lock_guard<std::mutex> lock(run->mutex);
    run->stopping = true;
  }
  run->stopped.notify_all();
  bool exited = waitChild(&run->child, timeoutMs, exitCode);
  if (!exited) {
    killChild(&run->child);
    int ignored = 0;
    waitChild(&run->child, 10000, &ignored);  // reap; the host is reported as killed
  }
  // A write to a host that has exited fails at once, so the feeder ends.
  run->feeder.join();
  closePipe(&run->child.stdinPipe);
  run->errCopier.join();
  run->errFile.close();
  releaseChild(&run->child);
  return exited;
}
