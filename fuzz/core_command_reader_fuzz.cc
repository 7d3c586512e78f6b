// core_host's command reader: a byte stream, cut anywhere, gives the same lines
// as when it comes in one piece and as a plain split at LF would; every line
// parses into a record whose fields keep the grammar's promises.
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "contracts/command_grammar.h"
#include "contracts/line_splitter.h"
#include "core_host/command_reader.h"
#include "fuzz_support.h"

using namespace core_host;

namespace {

std::vector<std::string> splitInOnePiece(std::string_view stream) {
  std::vector<std::string> lines;
  LineSink sink = [&lines](std::string_view line) { lines.emplace_back(line); };
  LineSplitter splitter(kMaxCommandLine);
  splitLines(&splitter, stream, sink);
  finishLines(&splitter, sink);
  return lines;
}

std::vector<std::string> splitInChunks(const std::vector<std::string_view>& chunks) {
  std::vector<std::string> lines;
  LineSink sink = [&lines](std::string_view line) { lines.emplace_back(line); };
  LineSplitter splitter(kMaxCommandLine);
  for (std::string_view chunk : chunks) splitLines(&splitter, chunk, sink);
  finishLines(&splitter, sink);
  return lines;
}

// The lines as a plain reading of the stream: cut at each LF, one CR before it
// dropped, lines too long for the reader left out, a last line without LF kept.
std::vector<std::string> expectedLines(std::string_view stream) {
  std::vector<std::string> lines;
  while (!stream.empty()) {
    const size_t lf = stream.find('\n');
    std::string_view line = stream.substr(0, lf);
    const bool fits = line.size() + 1 <= kMaxCommandLine;
    stream.remove_prefix(lf == std::string_view::npos ? stream.size() : lf + 1);
    if (!fits) continue;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return lines;
}

// The lenient integer read apart from the parser: sign, digits, clamped.
int64_t referenceInt64(std::string_view field) {
  std::string_view digits = field;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return 0;
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  const std::string text = (negative ? "-" : "") + std::string(digits);
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range)
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return value;
}

bool isTrimmed(std::string_view s) { return trimSpace(s) == s; }

void checkParsedLine(std::string_view line) {
  const std::optional<Command> command = parseCommandLine(line);
  if (!command) return;
  switch (command->kind) {
    case CommandKind::kSave:
    case CommandKind::kLoad:
    case CommandKind::kDiscAdd:
      require(command->args.empty(), "a record with a path has no fields");
      require(isTrimmed(command->path), "a path has no white space at its ends");
      break;
    case CommandKind::kQuit:
    case CommandKind::kReset:
    case CommandKind::kOptions:
    case CommandKind::kDiscs:
    case CommandKind::kDiscEject:
    case CommandKind::kDiscInsert:
      require(command->args.empty() && command->path.empty(), "a bare command carries nothing");
      break;
    case CommandKind::kDiscIndex:
      require(command->path.empty(), "a disc index record has no path");
      break;
    case CommandKind::kOption:
      // The key, then the rest of the line as the value: it may hold spaces
      // and be empty, so the field checks below are not its.
      require(command->path.empty(), "an option record has no path");
      require(command->args.empty() || command->args.size() == 2,
              "an option record holds a key and a value, or nothing");
      if (command->args.size() == 2) {
        require(!command->args[0].empty() && splitFields(command->args[0]).size() == 1,
                "an option key is one field");
        require(isTrimmed(command->args[1]), "an option value has no white space at its ends");
      }
      return;
    case CommandKind::kKey: {
      KeyArgs key;
      require(command->args.size() >= 4 && keyArgs(command->args, &key),
              "a key record has its 4 fields");
      require(key.keycode == static_cast<uint32_t>(referenceInt64(command->args[0])),
              "keycode keeps the low bits");
      require(key.modifiers == static_cast<uint16_t>(referenceInt64(command->args[3])),
              "modifiers keep the low bits");
      break;
    }
    case CommandKind::kMouse: {
      MouseArgs mouse;
      require(command->args.size() >= 7 && mouseArgs(command->args, &mouse),
              "a mouse record has its 7 fields");
      require(mouse.dx == static_cast<int16_t>(referenceInt64(command->args[0])),
              "dx keeps the low bits");
      require(mouse.py == static_cast<int16_t>(referenceInt64(command->args[5])),
              "py keeps the low bits");
      break;
    }
  }
  for (const std::string& field : command->args) {
    require(!field.empty(), "no empty field");
    const std::vector<std::string_view> inner = splitFields(field);
    require(inner.size() == 1 && inner[0] == field, "a field holds no white space");
    require(parseLenientInt64(field) == referenceInt64(field),
            "lenient integer matches the reference");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string stream = provider.ConsumeRandomLengthString();
  const std::vector<std::string_view> chunks = chunksOf(&provider, stream);

  const std::vector<std::string> whole = splitInOnePiece(stream);
  require(whole == splitInChunks(chunks), "chunked input gives the same lines");
  require(whole == expectedLines(stream), "lines are the stream cut at LF");
  for (const std::string& line : whole) checkParsedLine(line);
  // The whole stream as one line: LF and CR count as white space there.
  checkParsedLine(stream);
  return 0;
}
