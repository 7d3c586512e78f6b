/*
 * Cuts chunks of any size into lines for a sink. Text without an LF waits in the splitter between
 * calls, so finishLines has to follow the last chunk or an unended line is never handed over.
 */
#include "contracts/line_splitter.h"

#include <utility>

namespace {

void emit(std::string_view line, const LineSink& sink) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  sink(line);
}

}  // namespace

void splitLines(LineSplitter* s, std::string_view chunk, const LineSink& sink) {
  while (!chunk.empty()) {
    const size_t lf = chunk.find('\n');
    const std::string_view part = chunk.substr(0, lf);
    chunk.remove_prefix(lf == std::string_view::npos ? chunk.size() : lf + 1);
    // The 1 counts the LF: with capacity 8, 7 bytes of text pass and 8 do not.
    if (!s->dropping && s->held.size() + part.size() + 1 > s->capacity) {
      s->dropping = true;
      std::string().swap(s->held);  // an overlong line gives its memory back
    }
    if (lf == std::string_view::npos) {
      if (!s->dropping) s->held.append(part);
      return;
    }
    if (s->dropping) {
      s->dropping = false;
    } else if (s->held.empty()) {
      emit(part, sink);  // the whole line is in this chunk: no copy
    } else {
      std::string line = std::move(s->held);
      // A moved-from string has unspecified content, so it is emptied explicitly.
      s->held.clear();
      line.append(part);
      emit(line, sink);
    }
  }
}

void finishLines(LineSplitter* s, const LineSink& sink) {
  std::string line = std::move(s->held);
  const bool dropped = s->dropping;
  s->held.clear();
  s->dropping = false;
  if (!dropped && !line.empty()) emit(line, sink);
}
