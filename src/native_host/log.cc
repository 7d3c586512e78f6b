/*
 * Builds log lines in LogText buffers and sends them through host.write, the hook that lets unit
 * tests record the output. The host's own lines end in CR LF; a core's message keeps a line end it
 * already has.
 */
#include "native_host/log.h"

#include <cstring>

#include "native_host/host_state.h"

namespace native_host {

// Text beyond the limit is cut off without notice, so length never passes it.
void appendText(LogText* line, std::string_view text) {
  size_t room = line->limit - line->length;
  size_t n = text.size() < room ? text.size() : room;
  memcpy(line->text + line->length, text.data(), n);
  line->length += n;
}

void appendUnsigned(LogText* line, uint64_t value) {
  // Twenty digits hold the largest 64-bit value. They are filled from the back, and the do-while
  // gives 0 its one digit.
  char digits[20];
  size_t n = 0;
  do {
    digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  appendText(line, std::string_view(digits + sizeof digits - n, n));
}

void appendSigned(LogText* line, int64_t value) {
  if (value < 0) {
    appendText(line, "-");
    // Through unsigned so the most negative value negates cleanly.
    appendUnsigned(line, 0 - static_cast<uint64_t>(value));
  } else {
    appendUnsigned(line, static_cast<uint64_t>(value));
  }
}

void logLine(std::string_view text) {
  // Short lines go out in one write with their CR LF.
  char joined[1024];
  // Up to 1022 bytes of text fit; longer text takes two writes.
  if (text.size() + 2 <= sizeof joined) {
    memcpy(joined, text.data(), text.size());
    joined[text.size()] = '\r';
    joined[text.size() + 1] = '\n';
    host.write(host.logOut, joined, text.size() + 2);
    return;
  }
  host.write(host.logOut, text.data(), text.size());
  host.write(host.logOut, "\r\n", 2);
}

void onCoreLog(int level, const char* format, ...) {
  LogText header;
  appendText(&header, "CORELOG level=");
  appendSigned(&header, level < 0 ? 0 : level);
  appendText(&header, " | ");
  host.write(host.logOut, header.text, header.length);
  if (format == nullptr || format[0] == '\0') {
    host.write(host.logOut, "(empty)\r\n", 9);
    return;
  }
  // The core's text as it is: the arguments are never formatted in.
  size_t length = strlen(format);
  host.write(host.logOut, format, length);
  // The empty case returned above, so length is at least 1 here.
  if (format[length - 1] != '\n') host.write(host.logOut, "\r\n", 2);
}

}  // namespace native_host
