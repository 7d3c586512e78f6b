#include "play_run.h"

#include <chrono>

namespace {

void readLines(PlayRun* run) {
  char buffer[4096];
  std::string partial;
  for (;;) {
    long long n = readHostStream(&run->link, buffer, sizeof buffer);
    std::lock_guard<std::mutex> lock(run->mutex);
    if (n <= 0) {
      if (!partial.empty()) run->lines.push_back(partial);
      run->ended = true;
      run->changed.notify_all();
      return;
    }
    partial.append(buffer, size_t(n));
    for (size_t lf; (lf = partial.find('\n')) != std::string::npos; partial.erase(0, lf + 1)) {
      run->lines.push_back(partial.substr(0, lf));
    }
    run->changed.notify_all();
  }
}

}  // namespace

bool startPlay(PlayRun* run, const std::string& program, const std::vector<std::string>& args,
               const EnvVars& env, std::string* err) {
  if (!launchHost(HostStart{program, args, env}, &run->link, err)) return false;
  run->reader = std::thread(readLines, run);
  return true;
}

std::string waitForLine(PlayRun* run, const std::string& text, int timeoutMs) {
  std::unique_lock<std::mutex> lock(run->mutex);
  std::string found;
  size_t seen = 0;
  run->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (; seen < run->lines.size(); ++seen) {
      if (run->lines[seen].find(text) != std::string::npos) {
        found = run->lines[seen];
        return true;
      }
    }
    return run->ended;
  });
  return found;
}

bool finishPlay(PlayRun* run, int timeoutMs, int* exitCode, std::string* stderrText) {
  bool byItself = waitHost(&run->link, timeoutMs, exitCode);
  if (!byItself) endHost(&run->link, 0, exitCode);
  run->reader.join();
  releaseHost(&run->link);
  *stderrText = hostStderr(&run->link);
  return byItself;
}
