#include "contracts/native_command.h"

namespace {

// Reads `count` numbers after the command letter and its space. No step moves
// past a byte that is neither a space, a minus sign nor a digit, so once a
// number stops at such a byte every later number reads 0.
void readNumbers(std::string_view text, int32_t* numbers, int count) {
  size_t i = 0;
  for (int n = 0; n < count; ++n) {
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
      negative = true;
      ++i;
    }
    uint32_t value = 0;  // unsigned, so that overflow wraps
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10u + static_cast<uint32_t>(text[i] - '0');
      ++i;
    }
    numbers[n] = static_cast<int32_t>(negative ? 0u - value : value);
  }
}

}  // namespace

NativeCommand parseNativeLine(std::string_view line) {
  NativeCommand command;
  if (line == "QUIT") {
    command.kind = NativeCommandKind::kQuit;
  } else if (line == "RESET") {
    command.kind = NativeCommandKind::kReset;
  } else if (line.size() >= 2 && line[0] == 'M' && line[1] == ' ') {
    command.kind = NativeCommandKind::kMouse;
    readNumbers(line.substr(2), command.numbers, 7);
  } else if (line == "OPTIONS") {
    command.kind = NativeCommandKind::kOptions;
  } else if (line.substr(0, 7) == "OPTION ") {
    command.kind = NativeCommandKind::kOption;
    std::string_view rest = line.substr(7);
    size_t space = rest.find(' ');
    command.key = rest.substr(0, space);
    if (space != std::string_view::npos) command.value = rest.substr(space + 1);
  } else if (line.size() >= 2 && line[0] == 'K' && line[1] == ' ') {
    command.kind = NativeCommandKind::kKey;
    readNumbers(line.substr(2), command.numbers, 4);
  }
  return command;
}
