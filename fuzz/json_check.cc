/*
 * Recursive descent over one Reader: parseStrictJson starts readValue, which picks a reader from
 * the next character, and objects and arrays call back into it for what they hold. Position, depth
 * and the fault found live in the Reader, so returning false is enough to unwind the whole parse.
 * Non-ASCII string bytes go through validUtf8SequenceAt, the same check with which isValidUtf8 and
 * replaceInvalidUtf8 step through a text.
 */
#include "json_check.h"

#include <cstdint>

#include "contracts/utf8.h"

namespace {

// State of one parse. The text is a view, so its bytes must outlive the Reader; `at` never passes
// text.size(), which the substr calls and the subtraction in readHex4 rely on.
struct Reader {
  std::string_view text;
  size_t at = 0;
  std::string error;
  int depth = 0;
};

// Deep enough for anything we write; a bound so hostile input cannot blow the stack.
constexpr int kMaxDepth = 64;

// Returns false so a reader can record the fault and give up in one statement. An error already
// set is kept, and the message points to wherever `at` stands at the call.
bool fail(Reader* r, const char* what) {
  if (r->error.empty()) r->error = "offset " + std::to_string(r->at) + ": " + what;
  return false;
}

void skipSpace(Reader* r) {
  while (r->at < r->text.size()) {
    const char c = r->text[r->at];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++r->at;
  }
}

bool peek(const Reader& r, char c) { return r.at < r.text.size() && r.text[r.at] == c; }

bool readHex4(Reader* r, uint32_t* value) {
  // Checked once up front so the loop can index four characters without a bounds test.
  if (r->text.size() - r->at < 4) return fail(r, "short \\u escape");
  *value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = r->text[r->at++];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return fail(r, "bad hex digit in \\u escape");
    }
    *value = *value * 16 + digit;
  }
  return true;
}

// After the opening quote; consumes the closing one.
bool readString(Reader* r, std::string* out) {
  for (;;) {
    if (r->at >= r->text.size()) return fail(r, "unterminated string");
    // Unsigned, since with a signed char the bytes from 0x80 up would be negative and pass for
    // control characters.
    const unsigned char c = static_cast<unsigned char>(r->text[r->at]);
    if (c == '"') {
      ++r->at;
      return true;
    }
    if (c < 0x20) return fail(r, "raw control character in string");
    if (c >= 0x80) {
      const size_t length = validUtf8SequenceAt(r->text.substr(r->at));
      if (length == 0) return fail(r, "invalid UTF-8 in string");
      out->append(r->text.substr(r->at, length));
      r->at += length;
      continue;
    }
    ++r->at;
    if (c != '\\') {
      out->push_back(static_cast<char>(c));
      continue;
    }
    if (r->at >= r->text.size()) return fail(r, "unterminated escape");
    const char e = r->text[r->at++];
    switch (e) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case '/': out->push_back('/'); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'u': {
        uint32_t cp;
        if (!readHex4(r, &cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(r, "lone low surrogate escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // Only a following low surrogate makes this a character.
          if (r->text.substr(r->at, 2) != "\\u") return fail(r, "lone high surrogate escape");
          r->at += 2;
          uint32_t low;
          if (!readHex4(r, &low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail(r, "high surrogate without its low half");
          // Each half carries ten bits: for D83D DE00, 0x3D << 10 is 0xF400, and adding 0x200 and
          // 0x10000 gives U+1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
        break;
      }
      // Steps back so the offset names the character after the backslash.
      default: --r->at; return fail(r, "unknown escape");
    }
  }
}

bool isDigit(const Reader& r) {
  return r.at < r.text.size() && r.text[r.at] >= '0' && r.text[r.at] <= '9';
}

// Checks the grammar only and hands back the literal text, so no precision is lost and 1.0 stays
// distinct from 1.
bool readNumber(Reader* r, std::string* out) {
  const size_t start = r->at;
  if (peek(*r, '-')) ++r->at;
  if (peek(*r, '0')) {
    ++r->at;
    // A zero must be the whole integer part: 0.5 passes, 01 fails at offset 1.
    if (isDigit(*r)) return fail(r, "leading zero");
  } else if (isDigit(*r)) {
    while (isDigit(*r)) ++r->at;
  } else {
    return fail(r, "number without digits");
  }
  if (peek(*r, '.')) {
    ++r->at;
    if (!isDigit(*r)) return fail(r, "no digits after the decimal point");
    while (isDigit(*r)) ++r->at;
  }
  if (peek(*r, 'e') || peek(*r, 'E')) {
    ++r->at;
    if (peek(*r, '+') || peek(*r, '-')) ++r->at;
    if (!isDigit(*r)) return fail(r, "no digits in the exponent");
    while (isDigit(*r)) ++r->at;
  }
  *out = std::string(r->text.substr(start, r->at - start));
  return true;
}

bool readLiteral(Reader* r, std::string_view word) {
  // substr clamps at the end of the text, so a cut word such as tru simply compares unequal.
  if (r->text.substr(r->at, word.size()) != word) return fail(r, "unexpected character");
  r->at += word.size();
  return true;
}

// Declared early because objects and arrays recurse into it. Only strings and numbers write to
// *text; for the other kinds it stays as the caller left it.
bool readValue(Reader* r, JsonKind* kind, std::string* text, std::vector<JsonMember>* members);

bool readObject(Reader* r, std::vector<JsonMember>* members) {
  skipSpace(r);
  if (peek(*r, '}')) {
    ++r->at;
    return true;
  }
  for (;;) {
    skipSpace(r);
    if (!peek(*r, '"')) return fail(r, "object key is not a string");
    ++r->at;
    JsonMember member;
    if (!readString(r, &member.key)) return false;
    skipSpace(r);
    if (!peek(*r, ':')) return fail(r, "missing colon");
    ++r->at;
    // The null stops collection below the top level: nested members are still checked, then
    // dropped.
    if (!readValue(r, &member.kind, &member.value, nullptr)) return false;
    // Repeated keys are all kept, in the order read.
    if (members != nullptr) members->push_back(std::move(member));
    skipSpace(r);
    if (peek(*r, '}')) {
      ++r->at;
      return true;
    }
    // After a comma the loop demands another key, which is what rejects {"a":1,}.
    if (!peek(*r, ',')) return fail(r, "missing comma or closing brace");
    ++r->at;
  }
}

bool readArray(Reader* r) {
  skipSpace(r);
  if (peek(*r, ']')) {
    ++r->at;
    return true;
  }
  for (;;) {
    JsonKind kind;
    std::string text;
    // A ']' right after a comma ends up in readNumber and fails, so [1,] is rejected.
    if (!readValue(r, &kind, &text, nullptr)) return false;
    skipSpace(r);
    if (peek(*r, ']')) {
      ++r->at;
      return true;
    }
    if (!peek(*r, ',')) return fail(r, "missing comma or closing bracket");
    ++r->at;
  }
}

// `members` collects the members when the value is an object (top level only).
bool readValue(Reader* r, JsonKind* kind, std::string* text, std::vector<JsonMember>* members) {
  skipSpace(r);
  if (r->at >= r->text.size()) return fail(r, "missing value");
  const char c = r->text[r->at];
  if (c == '{' || c == '[') {
    // Counts open containers, so the 65th nested bracket fails. Testing before `at` moves makes
    // the offset point at that bracket.
    if (++r->depth > kMaxDepth) return fail(r, "nested too deep");
    ++r->at;
    *kind = c == '{' ? JsonKind::kObject : JsonKind::kArray;
    const bool ok = c == '{' ? readObject(r, members) : readArray(r);
    --r->depth;
    return ok;
  }
  if (c == '"') {
    ++r->at;
    *kind = JsonKind::kString;
    return readString(r, text);
  }
  if (c == 't') {
    *kind = JsonKind::kTrue;
    return readLiteral(r, "true");
  }
  if (c == 'f') {
    *kind = JsonKind::kFalse;
    return readLiteral(r, "false");
  }
  if (c == 'n') {
    *kind = JsonKind::kNull;
    return readLiteral(r, "null");
  }
  *kind = JsonKind::kNumber;
  // Whatever matched nothing above lands here, so NaN, +1 and .5 fail as numbers without digits.
  return readNumber(r, text);
}

}  // namespace

// The lead byte gives the length, the first payload bits and the least code point that needs that
// length. C0, C1 and F5 upwards can start no valid sequence and are refused at once.
size_t validUtf8SequenceAt(std::string_view s) {
  if (s.empty()) return 0;
  const unsigned char b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  size_t length;
  uint32_t cp;
  uint32_t least;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // A permitted lead can still yield a bad value: E0 80 AF decodes to 0x2F, below 0x800, and ED A0
  // 80 to the surrogate 0xD800.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

bool isValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t length = validUtf8SequenceAt(bytes.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string replaceInvalidUtf8(std::string_view bytes) {
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t length = validUtf8SequenceAt(bytes.substr(i));
    if (length == 0) {
      out.append("\xEF\xBF\xBD");
      // Skips one byte only, so the rest of a broken sequence is tried again from its next byte.
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

// Empties *members first and again on failure, so a partial list never gets out. *err is written
// only on failure.
bool parseStrictJson(std::string_view text, std::vector<JsonMember>* members, std::string* err) {
  Reader r;
  r.text = text;
  members->clear();
  JsonKind kind;
  std::string value;
  bool ok = readValue(&r, &kind, &value, members);
  if (ok) {
    skipSpace(&r);
    // readValue stops where the first value ends, so without this {} {} would pass.
    if (r.at != text.size()) ok = fail(&r, "text after the value");
  }
  if (!ok) {
    members->clear();
    *err = r.error;
  }
  return ok;
}
