// core_host's command language: one trimmed line of standard input becomes at
// most one command record; its numeric fields are read when it is applied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class CommandKind {
  kSave,
  kLoad,
  kKey,
  kMouse,
  kQuit,
  kReset,
  kOptions,
  kOption,
  kDiscs,
  kDiscEject,
  kDiscInsert,
  kDiscIndex,
  kDiscAdd,
};

struct Command {
  CommandKind kind;
  // key, mouse: the fields after the letter; option: the key and the value
  // (empty when the line has none), or nothing when the line has no key;
  // disc index: the fields after the word
  std::vector<std::string> args;
  std::string path;  // save, load, disc add (empty when the line has none)
};

// Parses one line (without its LF; a CR before the LF already removed).
// Returns nothing for a line the language ignores.
std::optional<Command> parseCommandLine(std::string_view line);

// Removes white space (isUnicodeSpace) at both ends.
std::string_view trimSpace(std::string_view s);

// Splits at runs of white space (isUnicodeSpace); no empty fields.
std::vector<std::string_view> splitFields(std::string_view s);

// An optional "+" or "-" then one or more ASCII digits and nothing else, as a
// signed 64-bit value clamped at the limits; any other text gives 0.
int64_t parseLenientInt64(std::string_view field);

struct KeyArgs {
  uint32_t keycode;
  bool down;
  uint32_t character;
  uint16_t modifiers;
};

struct MouseArgs {
  int16_t dx, dy;
  uint32_t buttons;
  int16_t wheel;
  int16_t px, py;
  bool inside;
};

// Narrow the fields of a key (4 needed) or mouse (7 needed) command to their
// widths by keeping the low bits. False when too few fields.
bool keyArgs(const std::vector<std::string>& args, KeyArgs* out);
bool mouseArgs(const std::vector<std::string>& args, MouseArgs* out);

// The image index of a DISC_INDEX record: its first field, an optional "+"
// then ASCII digits and nothing else, clamped at the signed 64-bit limit.
// False when the field is missing or has any other form.
bool discIndexArg(const std::vector<std::string>& args, uint64_t* index);
