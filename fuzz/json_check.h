// A strict reader of JSON text for the fuzz targets: it accepts exactly the
// grammar of RFC 8259 over valid UTF-8 and nothing else, and returns the
// members of a top-level object so a target can compare them with what it
// encoded. Written apart from the encoders on purpose, so that it shares none
// of their mistakes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class JsonKind { kString, kNumber, kTrue, kFalse, kNull, kObject, kArray };

struct JsonMember {
  std::string key;  // decoded (escapes resolved), UTF-8
  JsonKind kind;
  std::string value;  // decoded text of a string; the literal text of a number
};

// Whether `bytes` is valid UTF-8: shortest forms only, no surrogates, nothing
// above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Length of the valid UTF-8 sequence at the start of `bytes`, or 0 when none starts there.
size_t validUtf8SequenceAt(std::string_view bytes);

// `bytes` with every byte that is not part of a valid sequence replaced by
// U+FFFD, one replacement per byte.
std::string replaceInvalidUtf8(std::string_view bytes);

// Parses one JSON text (white space around it allowed, nothing else). Returns
// false with *err naming the offset and the fault. When the text is an object,
// *members receives its members in order (nested values keep only their kind).
bool parseStrictJson(std::string_view text, std::vector<JsonMember>* members, std::string* err);
