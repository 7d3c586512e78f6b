#include "contracts/command_grammar.h"

#include <limits>

#include "contracts/utf8.h"

namespace {

// Length of the character at the start of `s`, and whether it is white space.
// A byte that is not valid UTF-8 counts as one non-space character.
size_t nextChar(std::string_view s, bool* space) {
  uint32_t cp;
  const size_t length = decodeUtf8(s, &cp);
  *space = length != 0 && isUnicodeSpace(cp);
  return length == 0 ? 1 : length;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string_view trimSpace(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    bool space;
    const size_t length = nextChar(s.substr(begin), &space);
    if (!space) break;
    begin += length;
  }
  // Decode forwards only, the same way as above, and remember where the last
  // non-space character ended.
  size_t end = begin;
  size_t i = begin;
  while (i < s.size()) {
    bool space;
    i += nextChar(s.substr(i), &space);
    if (!space) end = i;
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string_view> splitFields(std::string_view s) {
  std::vector<std::string_view> fields;
  size_t fieldStart = 0;
  bool inField = false;
  size_t i = 0;
  while (i < s.size()) {
    bool space;
    const size_t length = nextChar(s.substr(i), &space);
    if (space && inField) {
      fields.push_back(s.substr(fieldStart, i - fieldStart));
      inField = false;
    } else if (!space && !inField) {
      fieldStart = i;
      inField = true;
    }
    i += length;
  }
  if (inField) fields.push_back(s.substr(fieldStart));
  return fields;
}

std::optional<Command> parseCommandLine(std::string_view line) {
  const std::string_view text = trimSpace(line);
  if (text.empty()) return std::nullopt;

  // The path keeps its inner spaces, so these two are not split into fields.
  const std::string_view kSavePrefix = "STATE_SAVE ";
  const std::string_view kLoadPrefix = "STATE_LOAD ";
  if (startsWith(text, kSavePrefix)) {
    return Command{CommandKind::kSave, {}, std::string(trimSpace(text.substr(kSavePrefix.size())))};
  }
  if (startsWith(text, kLoadPrefix)) {
    return Command{CommandKind::kLoad, {}, std::string(trimSpace(text.substr(kLoadPrefix.size())))};
  }

  const std::vector<std::string_view> fields = splitFields(text);
  const std::string_view word = fields[0];
  if (word == "QUIT") return Command{CommandKind::kQuit, {}, {}};
  if (word == "RESET") return Command{CommandKind::kReset, {}, {}};
  // Disc commands make a record even without their argument, so that the
  // launcher hears why nothing changed.
  if (word == "DISCS") return Command{CommandKind::kDiscs, {}, {}};
  if (word == "DISC_EJECT") return Command{CommandKind::kDiscEject, {}, {}};
  if (word == "DISC_INSERT") return Command{CommandKind::kDiscInsert, {}, {}};
  if (word == "DISC_INDEX") {
    Command command{CommandKind::kDiscIndex, {}, {}};
    command.args.assign(fields.begin() + 1, fields.end());
    return command;
  }
  if (word == "DISC_ADD") {
    // The path is the rest of the line and keeps its inner spaces.
    return Command{CommandKind::kDiscAdd, {}, std::string(trimSpace(text.substr(word.size())))};
  }
  if (word == "OPTIONS") return Command{CommandKind::kOptions, {}, {}};
  if (word == "OPTION") {
    // The value is the rest of the line after the key: values may hold spaces.
    Command command{CommandKind::kOption, {}, {}};
    if (fields.size() >= 2) {
      const std::string_view key = fields[1];
      const size_t keyEnd = static_cast<size_t>(key.data() - text.data()) + key.size();
      command.args = {std::string(key), std::string(trimSpace(text.substr(keyEnd)))};
    }
    return command;
  }
  CommandKind kind;
  if (word == "K" && fields.size() >= 5) {
    kind = CommandKind::kKey;
  } else if (word == "M" && fields.size() >= 8) {
    kind = CommandKind::kMouse;
  } else {
    return std::nullopt;
  }
  Command command{kind, {}, {}};
  command.args.assign(fields.begin() + 1, fields.end());
  return command;
}

int64_t parseLenientInt64(std::string_view field) {
  bool negative = false;
  if (!field.empty() && (field[0] == '+' || field[0] == '-')) {
    negative = field[0] == '-';
    field.remove_prefix(1);
  }
  if (field.empty()) return 0;
  // Accumulate the magnitude negatively: the negative range is the larger one.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  bool clamped = false;
  for (const char c : field) {
    if (c < '0' || c > '9') return 0;
    const int digit = c - '0';
    if (clamped) continue;
    if (value < (kMin + digit) / 10) {
      clamped = true;
      continue;
    }
    value = value * 10 - digit;
  }
  if (clamped) return negative ? kMin : kMax;
  if (negative) return value;
  return value == kMin ? kMax : -value;
}

bool keyArgs(const std::vector<std::string>& args, KeyArgs* out) {
  if (args.size() < 4) return false;
  out->keycode = static_cast<uint32_t>(parseLenientInt64(args[0]));
  out->down = parseLenientInt64(args[1]) != 0;
  out->character = static_cast<uint32_t>(parseLenientInt64(args[2]));
  out->modifiers = static_cast<uint16_t>(parseLenientInt64(args[3]));
  return true;
}

bool mouseArgs(const std::vector<std::string>& args, MouseArgs* out) {
  if (args.size() < 7) return false;
  // Conversions to narrower integers keep the low bits (two's complement).
  out->dx = static_cast<int16_t>(parseLenientInt64(args[0]));
  out->dy = static_cast<int16_t>(parseLenientInt64(args[1]));
  out->buttons = static_cast<uint32_t>(parseLenientInt64(args[2]));
  out->wheel = static_cast<int16_t>(parseLenientInt64(args[3]));
  out->px = static_cast<int16_t>(parseLenientInt64(args[4]));
  out->py = static_cast<int16_t>(parseLenientInt64(args[5]));
  out->inside = parseLenientInt64(args[6]) != 0;
  return true;
}

bool discIndexArg(const std::vector<std::string>& args, uint64_t* index) {
  if (args.empty()) return false;
  std::string_view field = args[0];
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  if (field.empty()) return false;
  for (const char c : field) {
    if (c < '0' || c > '9') return false;
  }
  *index = static_cast<uint64_t>(parseLenientInt64(args[0]));
  return true;
}
