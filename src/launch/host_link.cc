#include "launch/host_link.h"

namespace {

void drainStderr(HostLink* link) {
  char buffer[4096];
  for (;;) {
    long long n = readPipe(link->child.stderrPipe, buffer, sizeof buffer);
    if (n <= 0) return;
    std::lock_guard<std::mutex> lock(link->errMutex);
    link->errText.append(buffer, size_t(n));
    // Trimmed in steps of at least errKeep bytes, so each byte moves at most twice.
    if (link->errKeep && link->errText.size() > 2 * link->errKeep) {
      link->errText.erase(0, link->errText.size() - link->errKeep);
    }
  }
}

}  // namespace

bool launchHost(const HostStart& start, HostLink* link, std::string* err) {
  if (!spawnChild(start.program, start.args, start.env, &link->child, err, start.stdinFile)) return false;
  link->errKeep = start.stderrKeep;
  if (start.drainStderr) link->errDrain = std::thread(drainStderr, link);
  return true;
}

bool writeToHost(HostLink* link, const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(link->inputMutex);
  if (link->child.stdinPipe == kNoHandle) return false;
  return writePipe(link->child.stdinPipe, data, size);
}

bool sendLine(HostLink* link, const std::string& line) {
  std::string text = line + "\n";
  return writeToHost(link, text.data(), text.size());
}

void closeHostInput(HostLink* link) {
  std::lock_guard<std::mutex> lock(link->inputMutex);
  closePipe(&link->child.stdinPipe);
}

long long readHostStream(HostLink* link, void* buffer, size_t capacity) {
  return readPipe(link->child.stdoutPipe, buffer, capacity);
}

std::string hostStderr(HostLink* link) {
  std::lock_guard<std::mutex> lock(link->errMutex);
  if (link->errKeep && link->errText.size() > link->errKeep) {
    return link->errText.substr(link->errText.size() - link->errKeep);
  }
  return link->errText;
}

bool waitHost(HostLink* link, int timeoutMs, int* exitCode) {
  if (!link->ended) link->ended = waitChild(&link->child, timeoutMs, &link->exitCode);
  if (link->ended) *exitCode = link->exitCode;
  return link->ended;
}

void killHost(HostLink* link) {
  if (!link->ended) killChild(&link->child);
}

bool endHost(HostLink* link, int timeoutMs, int* exitCode) {
  closeHostInput(link);
  if (waitHost(link, timeoutMs, exitCode)) return true;
  killHost(link);
  // Reap. A kill that has not taken effect by then (or no child at all)
  // still gives the caller the code of a killed host.
  if (!waitHost(link, 10000, exitCode)) *exitCode = kKilledExitCode;
  return false;
}

void releaseHost(HostLink* link) {
  if (link->errDrain.joinable()) link->errDrain.join();
  releaseChild(&link->child);
}

std::vector<std::string> lastLines(const std::string& text, size_t count) {
  std::vector<std::string> lines;
  if (text.empty() || count == 0) return lines;
  size_t end = text.size();
  if (text[end - 1] == '\n') --end;
  for (;;) {
    size_t lf = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    size_t start = lf == std::string::npos ? 0 : lf + 1;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.insert(lines.begin(), line);
    if (lines.size() == count || lf == std::string::npos) return lines;
    end = lf;
  }
}
