#include "core_host/command_reader.h"

#include <vector>

#include "contracts/command_grammar.h"
#include "core_host/command_queue.h"

namespace core_host {

namespace {

void emit(std::string* line, const LineSink& sink) {
  if (!line->empty() && line->back() == '\r') line->pop_back();
  sink(*line);
  line->clear();
}

}  // namespace

void splitLines(LineSplitter* s, std::string_view chunk, const LineSink& sink) {
  while (!chunk.empty()) {
    size_t lf = chunk.find('\n');
    std::string_view part = chunk.substr(0, lf);
    if (!s->dropping) {
      // Text plus its LF must fit; anything longer is dropped whole.
      if (s->line.size() + part.size() + 1 > kMaxCommandLine) {
        s->dropping = true;
        s->line.clear();
        s->line.shrink_to_fit();
      } else {
        s->line.append(part);
      }
    }
    if (lf == std::string_view::npos) return;
    if (s->dropping) {
      s->dropping = false;
    } else {
      emit(&s->line, sink);
    }
    chunk.remove_prefix(lf + 1);
  }
}

void finishLines(LineSplitter* s, const LineSink& sink) {
  if (!s->dropping && !s->line.empty()) emit(&s->line, sink);
  s->line.clear();
  s->dropping = false;
}

void enqueueCommands(FileHandle in) {
  LineSplitter splitter;
  LineSink sink = [](std::string_view line) {
    if (std::optional<Command> command = parseCommandLine(line)) pushCommand(std::move(*command));
  };
  std::vector<char> buffer(65536);
  for (;;) {
    long long n = readSome(in, buffer.data(), buffer.size());
    if (n <= 0) break;  // end of input or a read error: no more commands
    splitLines(&splitter, std::string_view(buffer.data(), static_cast<size_t>(n)), sink);
  }
  finishLines(&splitter, sink);
}

}  // namespace core_host
