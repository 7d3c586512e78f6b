/*
 * Reads the test core's record as plain text lines: the readers that select lines do it with
 * startsWith, and times come from the text after " t=". runTimes produces the list whose indices
 * meanPeriodMs takes. Nothing is kept between calls.
 */
#include "core_record.h"

std::vector<std::string> entryPoints(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (!startsWith(line, "retro_") || startsWith(line, "retro_get_memory_")) continue;
    size_t t = line.find(" t=");
    out.push_back(t == std::string::npos ? line : line.substr(0, t));
  }
  return out;
}

int64_t timeOf(const std::string& line) {
  size_t t = line.find(" t=");
  return t == std::string::npos ? -1 : std::stoll(line.substr(t + 3));
}

int64_t lastTimeOf(const std::vector<std::string>& lines, const std::string& prefix) {
  int64_t last = -1;
  for (const std::string& line : lines) {
    // A later match replaces an earlier one even when it has no stamp, so the result can return to
    // -1.
    if (startsWith(line, prefix)) last = timeOf(line);
  }
  return last;
}

std::vector<int64_t> runTimes(const std::vector<std::string>& lines) {
  std::vector<int64_t> times;
  for (const std::string& line : lines) {
    if (startsWith(line, "retro_run ")) times.push_back(timeOf(line));
  }
  return times;
}

double meanPeriodMs(const std::vector<int64_t>& times, size_t first, size_t last) {
  // Needs last > first; at() throws on an index past the end. Stamps 0, 16000 and 33000 with first
  // 0 and last 2 give 33000 / 2 / 1000 = 16.5.
  return double(times.at(last) - times.at(first)) / double(last - first) / 1000.0;
}

std::string recordQuote(const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // As unsigned char, UTF-8 bytes from 0x80 up fail the < 0x20 test and pass unchanged, while 0x1b
  // becomes \x1b.
  for (unsigned char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7f)
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else
      out += char(c);
  }
  return out + "\"";
}

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
