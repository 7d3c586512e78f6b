/*
 * Prepares a host run and observes it through files. A Sandbox lays out the paths, hostLaunch
 * writes the script there and passes the paths on as arguments and environment, and the record
 * file is then read back, either polled during the run or checked as a whole by recordLines. The
 * remaining functions filter, quote or split text and touch no files.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

Sandbox::Sandbox(const std::string& coreName) {
  core = sharedLibraryPath(coreName);
  // content names the directory first, so that it can be created, and then the file inside it.
  content = joinPath(dir.path, "game dir");
  makeDirectories(content);
  content = joinPath(content, "jeu é.exe");
  writeTextFile(content, "MZ");
  system = joinPath(dir.path, "system");
  save = joinPath(joinPath(dir.path, "saves"), "nested");
  assets = joinPath(dir.path, "assets");
  playlist = joinPath(dir.path, "playlists");
  for (const std::string* d : {&system, &assets, &playlist}) makeDirectories(*d);
  script = joinPath(dir.path, "script.txt");
  record = joinPath(dir.path, "record.txt");
}

HostLaunch hostLaunch(const Sandbox& box, const std::string& program, const std::string& script) {
  // A failed write marks the test as failed but does not stop it; the launch is still returned.
  EXPECT_TRUE(writeTextFile(box.script, script)) << box.script;
  HostLaunch launch;
  launch.program = programPath(program);
  launch.args = {box.core, box.content, box.system, box.save, box.assets, box.playlist};
  launch.env = {{"KESTO_TEST_CORE_SCRIPT", box.script}, {"KESTO_TEST_CORE_RECORD", box.record}};
  return launch;
}

std::vector<std::string> recordLines(const Sandbox& box) {
  std::vector<std::string> lines = readLines(box.record);
  for (const std::string& line : lines) {
    if (startsWith(line, "script_error") || startsWith(line, "wrong_thread") ||
        startsWith(line, "reentered") || startsWith(line, "destructors_under_thread")) {
      // ADD_FAILURE does not return, so every offending line is reported and the caller still gets
      // the full record.
      ADD_FAILURE() << "test core: " << line;
    }
  }
  return lines;
}

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the clock, so it is asked at least once even with a timeout of
  // 0. The steady clock keeps the deadline unaffected by changes to the system time.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

bool waitFor(const std::function<bool()>& done) { return waitUntil(done, kWaitMs); }

bool waitForRecord(const Sandbox& box, const std::string& prefix, int timeoutMs) {
  return waitUntil(
      [&] {
        // The file is read afresh on each poll, since the host may still be adding to it; a file
        // that does not exist yet reads as no lines.
        for (const std::string& line : readLines(box.record))
          if (startsWith(line, prefix)) return true;
        return false;
      },
      timeoutMs);
}

size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& line : lines) n += startsWith(line, prefix);
  return n;
}

std::vector<std::string> withPrefix(const std::vector<std::string>& lines,
                                    const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (startsWith(line, prefix)) out.push_back(line);
  }
  return out;
}

std::string jsonQuote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    // Only backslash and quote are escaped, so control characters must not occur in s.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::vector<std::string> logLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Stepping by 2 skips the CR LF pair. "a\r\n\r\nb" gives "a", "" and "b"; a text ending in CR LF
  // adds no empty last line.
  for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(log.substr(start, end - start));
  }
  if (start < log.size()) lines.push_back(log.substr(start));
  return lines;
}
