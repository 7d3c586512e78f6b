/*
 * Prepares one host run for a test and reads back what the test core recorded. A Sandbox fixes the
 * paths, hostLaunch writes the script and passes the script and record paths through the
 * environment, and the record's lines are then narrowed down by prefix. The two quoting functions
 * build expected texts, so their escapes must match what the test core and the host write.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

Sandbox::Sandbox(const std::string& coreName) {
  core = sharedLibraryPath(coreName);
  content = joinPath(dir.path, "game dir");
  makeDirectories(content);
  // From here `content` names the file, not its folder; the spaces and the accented letter send
  // such a path through the launch arguments.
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
  // A failed write marks the test as failed, but the launch is still returned.
  EXPECT_TRUE(writeTextFile(box.script, script)) << box.script;
  HostLaunch launch;
  launch.program = programPath(program);
  // The order is positional: tests replace args[0] to change the core path.
  launch.args = {box.core, box.content, box.system, box.save, box.assets, box.playlist};
  launch.env = {{"KESTO_TEST_CORE_SCRIPT", box.script}, {"KESTO_TEST_CORE_RECORD", box.record}};
  return launch;
}

std::vector<std::string> recordLines(const Sandbox& box) {
  std::vector<std::string> lines = readLines(box.record);
  for (const std::string& line : lines) {
    // These failures do not stop the test, and the offending lines stay in the returned list.
    if (startsWith(line, "script_error") || startsWith(line, "wrong_thread") ||
        startsWith(line, "reentered")) {
      ADD_FAILURE() << "test core: " << line;
    }
  }
  return lines;
}

// Keeps the "retro_" lines and cuts the time, so that calls compare equal between runs:
// "retro_deinit t=120" becomes "retro_deinit".
std::vector<std::string> entryPoints(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (!startsWith(line, "retro_")) continue;
    size_t t = line.find(" t=");
    out.push_back(t == std::string::npos ? line : line.substr(0, t));
  }
  return out;
}

size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& line : lines) n += startsWith(line, prefix);
  return n;
}

// Gives -1 for a line without a time; otherwise the digits after the three characters of " t=" are
// read.
int64_t timeOf(const std::string& line) {
  size_t t = line.find(" t=");
  return t == std::string::npos ? -1 : std::stoll(line.substr(t + 3));
}

std::vector<int64_t> runTimes(const std::vector<std::string>& lines) {
  std::vector<int64_t> times;
  for (const std::string& line : lines) {
    // The trailing space keeps out longer names that begin the same way.
    if (startsWith(line, "retro_run ")) times.push_back(timeOf(line));
  }
  return times;
}

std::string recordQuote(const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up, as in "é", do not compare below 0x20 and are copied
  // unchanged. Byte 0x1f becomes \x1f: the high half gives 1, the low half f.
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7f) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else out += char(c);
  }
  return out + "\"";
}

// Escapes just backslashes and quotes, so the text must hold no control characters.
std::string jsonQuote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a suffix longer than
  // the text.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
