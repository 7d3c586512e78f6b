// UTF-8 decoding and the white space set, shared by the JSON encoder and the
// command grammar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Decodes one UTF-8 sequence at the start of `s`. Returns its length (1 to 4)
// and the code point in *cp, or 0 when the first byte does not start a valid,
// shortest-form sequence of a scalar value (surrogates and values above
// U+10FFFF are invalid); *cp is then the byte itself (0 for an empty `s`).
size_t decodeUtf8(std::string_view s, uint32_t* cp);

// The white space of the command language: tab, LF, VT, FF, CR, space, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool isUnicodeSpace(uint32_t cp);
