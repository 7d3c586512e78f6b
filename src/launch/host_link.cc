/*
 * Runs a host process from start to release on top of the child-process functions. Launching may
 * start two threads, one collecting standard error and one passing the stream to a sink; both use
 * the caller's link, so it must stay in place until the release has joined them. One mutex
 * serialises writing and closing the input, another guards the collected error text. Ending goes
 * in a fixed order: reap or kill the process, then join the readers, then close what is left.
 */
#include "launch/host_link.h"

namespace {

void drainStderr(HostLink* link) {
  char buffer[4096];
  for (;;) {
    // The read blocks outside the lock, so hostStderr can take the text while the host is silent.
    long long n = readSome(link->child.stderrPipe, buffer, sizeof buffer);
    if (n <= 0) return;
    std::lock_guard<std::mutex> lock(link->errMutex);
    link->errText.append(buffer, size_t(n));
    // Trimmed in steps of at least errKeep bytes, so each byte moves at most twice.
    if (link->errKeep && link->errText.size() > 2 * link->errKeep) {
      link->errText.erase(0, link->errText.size() - link->errKeep);
    }
  }
}

// The sink gets its closing call with size 0 on each way out: end of stream, read error or its own
// refusal.
void drainStream(HostLink* link, StreamSink onStream, size_t readSize) {
  // At least one byte, because a read into an empty buffer would give 0 and look like the end of
  // the stream.
  std::vector<uint8_t> buffer(readSize > 0 ? readSize : 1);
  for (;;) {
    long long n = readSome(link->child.stdoutPipe, buffer.data(), buffer.size());
    if (n <= 0) break;
    if (!onStream(buffer.data(), size_t(n))) {
      closeHandle(&link->child.stdoutPipe);
      break;
    }
  }
  onStream(nullptr, 0);
}

}  // namespace

bool launchHost(const HostStart& start, HostLink* link, std::string* err) {
  if (!spawnChild(start.program, start.args, start.env, &link->child, err, start.stdinFile))
    return false;
  link->errKeep = start.stderrKeep;
  if (start.stderrUse == StderrUse::kDrain) link->errDrain = std::thread(drainStderr, link);
  if (start.stderrUse == StderrUse::kClose) closeHandle(&link->child.stderrPipe);
  if (start.onStream)
    link->streamDrain = std::thread(drainStream, link, start.onStream, start.streamReadSize);
  return true;
}

bool writeToHost(HostLink* link, const void* data, size_t size) {
  // Held for the whole write, so lines from different threads stay whole and the pipe cannot be
  // closed under a writer.
  std::lock_guard<std::mutex> lock(link->inputMutex);
  if (!link->child.stdinPipe.valid()) return false;
  return writeAll(link->child.stdinPipe, data, size);
}

bool sendLine(HostLink* link, const std::string& line) {
  // Joined into one buffer so that no other writer can get in between the line and its LF.
  std::string text = line + "\n";
  return writeToHost(link, text.data(), text.size());
}

void closeHostInput(HostLink* link) {
  std::lock_guard<std::mutex> lock(link->inputMutex);
  closeHandle(&link->child.stdinPipe);
}

long long readHostStream(HostLink* link, void* buffer, size_t capacity) {
  return readSome(link->child.stdoutPipe, buffer, capacity);
}

std::string hostStderr(HostLink* link) {
  std::lock_guard<std::mutex> lock(link->errMutex);
  // The drain lets the text grow to twice errKeep before trimming, so the surplus is cut here.
  // With errKeep 100 and 150 bytes held, the last 100 are returned.
  if (link->errKeep && link->errText.size() > link->errKeep) {
    return link->errText.substr(link->errText.size() - link->errKeep);
  }
  return link->errText;
}

bool waitHost(HostLink* link, int timeoutMs, int* exitCode) {
  // A child can be reaped only once, so the code is kept in the link and later calls answer from
  // there.
  if (!link->ended) link->ended = waitChild(&link->child, timeoutMs, &link->exitCode);
  if (link->ended) *exitCode = link->exitCode;
  return link->ended;
}

void killHost(HostLink* link) {
  if (!link->ended) killChild(&link->child);
}

void askHostToStop(HostLink* link) {
  if (!link->ended) askChildToStop(&link->child);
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
  // The threads read from the child's pipes, so they are joined before releaseChild closes those.
  if (link->errDrain.joinable()) link->errDrain.join();
  if (link->streamDrain.joinable()) link->streamDrain.join();
  releaseChild(&link->child);
}

HostEnd finishHostLink(HostLink* link, int timeoutMs) {
  HostEnd end;
  end.exited = waitHost(link, timeoutMs, &end.exitCode);
  if (!end.exited) {
    // Killed first: a writer on another thread, blocked on a host that does
    // not read, holds the input until its write fails.
    killHost(link);
    if (!waitHost(link, 10000, &end.exitCode)) end.exitCode = kKilledExitCode;
  }
  closeHostInput(link);
  releaseHost(link);
  // Taken after the release, when the drain thread has been joined and nothing more can be
  // appended.
  end.stderrText = hostStderr(link);
  return end;
}

bool runHostToEnd(const HostStart& start, const std::string& input, int timeoutMs, HostEnd* end,
                  std::string* err) {
  HostLink link;
  if (!launchHost(start, &link, err)) return false;
  std::thread feeder([&link, &input] {
    // A host that stops reading ends the feeding; its exit tells the rest.
    if (!input.empty()) writeToHost(&link, input.data(), input.size());
    closeHostInput(&link);
  });
  *end = finishHostLink(&link, timeoutMs);
  // The feeder uses link and input by reference, so it must finish before either goes out of
  // scope.
  feeder.join();
  return true;
}

// Walks backwards from the end, so only the wanted lines are looked at. "a\nb\r\nc\n" with count 2
// drops the final LF, takes "c", then "b" without its CR, and gives b, c.
std::vector<std::string> lastLines(const std::string& text, size_t count) {
  std::vector<std::string> lines;
  if (text.empty() || count == 0) return lines;
  size_t end = text.size();
  if (text[end - 1] == '\n') --end;
  for (;;) {
    // With end at 0, end - 1 would wrap round and search the whole text again; the line there is
    // an empty first one.
    size_t lf = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    size_t start = lf == std::string::npos ? 0 : lf + 1;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.insert(lines.begin(), line);
    if (lines.size() == count || lf == std::string::npos) return lines;
    end = lf;
  }
}
