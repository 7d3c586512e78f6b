/*
 * Reads input in blocks of up to 64 KiB, cuts them into lines and queues each line that parses; a
 * full queue holds up the reading too.
 */
#include "core_host/command_reader.h"

#include <vector>

#include "contracts/command_grammar.h"
#include "contracts/line_splitter.h"
#include "core_host/command_queue.h"

namespace core_host {

void enqueueCommands(FileHandle in) {
  LineSplitter splitter(kMaxCommandLine);
  LineSink sink = [](std::string_view line) {
    if (std::optional<Command> command = parseCommandLine(line)) pushCommand(std::move(*command));
  };
  std::vector<char> buffer(65536);
  for (;;) {
    long long n = readSome(in, buffer.data(), buffer.size());
    if (n <= 0) break;  // end of input or a read error: no more commands
    splitLines(&splitter, std::string_view(buffer.data(), static_cast<size_t>(n)), sink);
  }
  // A last line without LF is still held in the splitter; this passes it to the sink.
  finishLines(&splitter, sink);
}

}  // namespace core_host
