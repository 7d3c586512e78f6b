// UTF-8 decoding and encoding and the white space set, shared by the JSON
// encoder, the command grammar and the status reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decodes one UTF-8 sequence at the start of `s`. Returns its length (1 to 4)
// and the code point in *cp, or 0 when the first byte does not start a valid,
// shortest-form sequence of a scalar value (surrogates and values above
// U+10FFFF are invalid); *cp is then the byte itself (0 for an empty `s`).
size_t decodeUtf8(std::string_view s, uint32_t* cp);

// The white space of the command language: tab, LF, VT, FF, CR, space, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool isUnicodeSpace(uint32_t cp);

// Appends code point `cp` (at most U+10FFFF, not a surrogate) as UTF-8.
// Inline, so that the installed decoder library needs none of the contracts'
// compiled code.
inline void appendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}
