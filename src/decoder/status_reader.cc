/*
 * Parses one flat JSON object in a single forward pass, with no tree and no recursion.
 * readStatusMessage walks the pairs of key and value; its helpers share a Reader and move its
 * position past what they accept. On a fault the position is left or put at the spot to blame,
 * then fail writes it into *err and the false result goes up the chain. The lookup functions
 * search the stored fields, which own their text and do not refer to the payload.
 */
#include "decoder/status_reader.h"

#include <charconv>
#include <cstdio>

#include "contracts/utf8.h"

namespace {

struct Reader {
  std::string_view text;
  // Must not pass text.size(): substr would throw and the subtraction in readHex4 would wrap.
  size_t at = 0;
  std::string* err;
};

// Returns false so that a caller can report and give up in one statement. The offset is wherever
// r->at stands, so move it first when the fault lies elsewhere.
bool fail(Reader* r, const std::string& what) {
  *r->err = "offset " + std::to_string(r->at) + ": " + what;
  return false;
}

bool atEnd(const Reader& r) { return r.at >= r.text.size(); }

void skipSpace(Reader* r) {
  while (!atEnd(*r)) {
    const char c = r->text[r->at];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++r->at;
  }
}

bool peek(const Reader& r, char c) { return !atEnd(r) && r.text[r.at] == c; }

// Skips space before the test, so an error names the offset of the wrong byte: three blanks alone
// give offset 3.
bool expect(Reader* r, char c, const char* what) {
  skipSpace(r);
  if (!peek(*r, c)) return fail(r, std::string("expected ") + what);
  ++r->at;
  return true;
}

// Four hex digits at r->at, consumed only when all four are there.
bool readHex4(Reader* r, uint32_t* value) {
  if (r->text.size() - r->at < 4) return false;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char c = r->text[r->at + i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    v = v * 16 + static_cast<uint32_t>(digit);
  }
  r->at += 4;
  *value = v;
  return true;
}

// After "\u": one escaped character, or a surrogate pair written as two.
bool readUnicodeEscape(Reader* r, std::string* out) {
  uint32_t cp = 0;
  if (!readHex4(r, &cp)) return fail(r, "\\u needs four hex digits");
  if (cp >= 0xD800 && cp < 0xDC00 && r->text.substr(r->at, 2) == "\\u") {
    // Looks ahead on a copy. When no low half follows, r->at still stands before the second
    // escape, and readString decodes that one by itself.
    Reader low = *r;
    low.at += 2;
    uint32_t second = 0;
    if (readHex4(&low, &second) && second >= 0xDC00 && second < 0xE000) {
      // Each half gives 10 bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (second - 0xDC00);
      r->at = low.at;
    }
  }
  if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;  // a surrogate without its other half
  appendUtf8(out, cp);
  return true;
}

// A string literal at r->at (after any space), unescaped into *out.
bool readString(Reader* r, std::string* out) {
  if (!expect(r, '"', "a string")) return false;
  out->clear();
  while (!atEnd(*r)) {
    // Bytes up to the next quote or backslash go over as they are, but for
    // control bytes, which JSON (and both hosts) escape.
    const size_t end = r->text.find_first_of("\"\\", r->at);
    // Without a further quote or backslash the string cannot end, so it is reported as
    // unterminated even if a control byte stands in the rest.
    if (end == std::string_view::npos) break;
    for (size_t i = r->at; i < end; ++i) {
      // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
      // byte without this cast.
      const auto byte = static_cast<unsigned char>(r->text[i]);
      if (byte >= 0x20) continue;
      r->at = i;
      char what[40];
      std::snprintf(what, sizeof what, "control byte 0x%02x in a string", byte);
      return fail(r, what);
    }
    out->append(r->text.substr(r->at, end - r->at));
    r->at = end + 1;
    if (r->text[end] == '"') return true;
    if (atEnd(*r)) break;
    const char e = r->text[r->at++];
    switch (e) {
      case '"':
      case '\\':
      case '/': out->push_back(e); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'u':
        if (!readUnicodeEscape(r, out)) return false;
        break;
      // r->at is already past the letter; stepping back makes the offset point at it.
      default: --r->at; return fail(r, std::string("unknown escape \\") + e);
    }
  }
  r->at = r->text.size();
  return fail(r, "unterminated string");
}

size_t skipDigits(std::string_view s, size_t at) {
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  return at;
}

// A JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool readNumber(Reader* r, StatusField* field) {
  const std::string_view s = r->text;
  const size_t start = r->at;
  size_t at = start;
  if (at < s.size() && s[at] == '-') ++at;
  size_t digits = skipDigits(s, at);
  // A leading zero must stand alone: "0" passes and "01" fails. "0x10" passes as 0 here, and the x
  // then fails as a missing comma.
  bool ok = digits > at && (s[at] != '0' || digits == at + 1);
  at = digits;
  if (ok && at < s.size() && s[at] == '.') {
    digits = skipDigits(s, at + 1);
    ok = digits > at + 1;
    at = digits;
  }
  if (ok && at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    digits = skipDigits(s, at);
    ok = digits > at;
    at = digits;
  }
  if (!ok) return fail(r, "malformed number");
  field->text.assign(s.substr(start, at - start));
  // from_chars reads the C locale's form whatever locale the launcher set.
  const auto [end, ec] = std::from_chars(s.data() + start, s.data() + at, field->number);
  // Text can fit the grammar and still not fit a double, such as 1e999. r->at has not moved yet,
  // so the error points at the number's first byte.
  if (ec != std::errc() || end != s.data() + at) return fail(r, "number out of range");
  field->type = StatusType::kNumber;
  r->at = at;
  return true;
}

// Does not look at what follows the word: "truex" matches here, and the caller then stops at the
// x.
bool readWord(Reader* r, std::string_view word) {
  if (r->text.substr(r->at, word.size()) != word) return false;
  r->at += word.size();
  return true;
}

// The first byte decides the type. field->key must be set beforehand, since two of the errors name
// it.
bool readValue(Reader* r, StatusField* field) {
  skipSpace(r);
  if (atEnd(*r)) return fail(r, "expected a value");
  const char c = r->text[r->at];
  if (c == '"') {
    field->type = StatusType::kString;
    return readString(r, &field->text);
  }
  if (c == '-' || (c >= '0' && c <= '9')) return readNumber(r, field);
  for (const bool value : {true, false}) {
    const char* word = value ? "true" : "false";
    if (!readWord(r, word)) continue;
    field->type = StatusType::kBoolean;
    field->text = word;
    field->number = value ? 1 : 0;
    return true;
  }
  if (c == '{' || c == '[') {
    return fail(r, "nested value for \"" + field->key + "\": status messages are flat");
  }
  if (readWord(r, "null")) {
    // readWord moved past the word; going back makes the error point at its start.
    r->at -= 4;
    return fail(r, "null value for \"" + field->key + "\"");
  }
  return fail(r, "expected a string, number or boolean");
}

}  // namespace

bool readStatusMessage(std::string_view payload, StatusMessage* message, std::string* err) {
  message->fields.clear();
  err->clear();
  Reader r{payload, 0, err};
  if (payload.empty()) return fail(&r, "empty payload");
  if (!expect(&r, '{', "'{'")) return false;
  skipSpace(&r);
  // The empty object is handled apart because the loop demands a key on entry and after a comma,
  // which is how {"a":1,} gets refused.
  if (peek(r, '}')) {
    ++r.at;
  } else {
    for (;;) {
      StatusField field;
      skipSpace(&r);
      const size_t keyAt = r.at;
      if (!readString(&r, &field.key)) return false;
      if (findStatusField(*message, field.key)) {
        r.at = keyAt;
        return fail(&r, "key \"" + field.key + "\" given twice");
      }
      if (!expect(&r, ':', "':'") || !readValue(&r, &field)) return false;
      // Stored only once its value is read, so a message left by a failure holds whole fields.
      message->fields.push_back(std::move(field));
      skipSpace(&r);
      if (peek(r, '}')) {
        ++r.at;
        break;
      }
      if (!expect(&r, ',', "',' or '}'")) return false;
    }
  }
  skipSpace(&r);
  if (!atEnd(r)) return fail(&r, "text after the object");
  return true;
}

// The pointer leads into message.fields, so it is valid only until that vector changes or the
// message goes away.
const StatusField* findStatusField(const StatusMessage& message, std::string_view key) {
  for (const StatusField& f : message.fields) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

std::string stringField(const StatusMessage& message, std::string_view key) {
  const StatusField* f = findStatusField(message, key);
  return f && f->type == StatusType::kString ? f->text : std::string();
}

double numberField(const StatusMessage& message, std::string_view key, double fallback) {
  const StatusField* f = findStatusField(message, key);
  return f && f->type == StatusType::kNumber ? f->number : fallback;
}

bool booleanField(const StatusMessage& message, std::string_view key, bool fallback) {
  const StatusField* f = findStatusField(message, key);
  return f && f->type == StatusType::kBoolean ? f->number == 1 : fallback;
}
