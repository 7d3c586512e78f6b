/*
 * Appends lines to one record file, flushing each so a later crash cannot lose it, and escapes
 * text onto one line.
 */
#include "test_core.h"

namespace {
FILE* recordFile = nullptr;
}

void openRecord(const std::string& path) {
  // The first file opened stays in use; later calls change nothing.
  if (path.empty() || recordFile) return;
  recordFile = openAppendFile(path);
}

void recordLine(const std::string& line) {
  if (!recordFile) return;
  std::string text = line + "\n";
  fwrite(text.data(), 1, text.size(), recordFile);
  fflush(recordFile);
}

std::string quoted(const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Byte 0x1b becomes \x1b; bytes from 0x80 up pass through unchanged.
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}
