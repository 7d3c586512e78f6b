/*
 * Starts the player and collects its output as lines that a test can wait for. The stream callback
 * fills the PlayRun under its mutex and signals each change; waitForLine sleeps on that signal.
 */
#include "play_run.h"

#include <chrono>

namespace {

// Takes the output on the link's reading thread.
bool takeOutput(PlayRun* run, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(run->mutex);
  std::string& partial = run->partial;
  if (size == 0) {
    // An empty read marks the end; a last line without LF is kept before ended is set, so a waiter
    // still finds it.
    if (!partial.empty()) run->lines.push_back(partial);
    run->ended = true;
    run->changed.notify_all();
    return false;
  }
  partial.append(reinterpret_cast<const char*>(data), size);
  // One read may hold several lines or part of one; the rest stays in partial.
  for (size_t lf; (lf = partial.find('\n')) != std::string::npos; partial.erase(0, lf + 1)) {
    run->lines.push_back(partial.substr(0, lf));
  }
  run->changed.notify_all();
  return true;
}

}  // namespace

bool startPlay(PlayRun* run, const std::string& program, const std::vector<std::string>& args,
               const EnvVars& env, std::string* err) {
  HostStart start{program, args, env};
  // The callback keeps the bare pointer, so the PlayRun must outlive the reading.
  start.onStream = [run](const uint8_t* data, size_t size) { return takeOutput(run, data, size); };
  return launchHost(start, &run->link, err);
}

std::string waitForLine(PlayRun* run, const std::string& text, int timeoutMs) {
  std::unique_lock<std::mutex> lock(run->mutex);
  std::string found;
  // Kept across wake-ups, so each line is searched once.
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
  HostEnd end = finishHostLink(&run->link, timeoutMs);
  *exitCode = end.exitCode;
  *stderrText = std::move(end.stderrText);
  return end.exited;
}
