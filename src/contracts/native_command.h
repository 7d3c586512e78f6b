// native_host's command language: exact lines, space-separated numbers in
// 32-bit wrapping arithmetic, nothing trimmed.
#pragma once

#include <cstdint>
#include <string_view>

enum class NativeCommandKind { kNone, kQuit, kReset, kKey, kMouse };

struct NativeCommand {
  NativeCommandKind kind = NativeCommandKind::kNone;
  int32_t numbers[7] = {};  // K: keycode, down, character, modifiers; M: dx dy buttons wheel px py inside
};

// Parses one line without its LF (a CR before the LF already removed).
NativeCommand parseNativeLine(std::string_view line);
