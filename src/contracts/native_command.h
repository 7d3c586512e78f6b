// native_host's command language: exact lines, space-separated numbers in
// 32-bit wrapping arithmetic, nothing trimmed.
#pragma once

#include <cstdint>
#include <string_view>

enum class NativeCommandKind { kNone, kQuit, kReset, kKey, kMouse, kOptions, kOption };

struct NativeCommand {
  NativeCommandKind kind = NativeCommandKind::kNone;
  int32_t numbers[7] =
      {};  // K: keycode, down, character, modifiers; M: dx dy buttons wheel px py inside
  // OPTION: views into the parsed line; the value is empty when the line has none.
  std::string_view key;
  std::string_view value;
};

// Parses one line without its LF (a CR before the LF already removed); kNone
// for a line the language ignores. Each number is any spaces, an optional '-'
// and digits; reading never moves past any other byte, so the numbers after
// one are 0, and so are missing ones. "OPTIONS" is an exact line; "OPTION "
// (one space) is followed by the key up to the next space, then the value,
// everything after that space, exact.
NativeCommand parseNativeLine(std::string_view line);
