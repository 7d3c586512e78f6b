/*
 * Parses one flat JSON object into a map of text values, and turns such a text into a number on
 * request. A Cursor walks the input once: readStatusFields alternates keys and values, choosing
 * readString or readBare by the value's first character. Each helper returns false at the first
 * fault, which ends the parse with the earlier fields still in the map. A repeated key keeps its
 * last value.
 */
#include "status_fields.h"

#include <cstdlib>

namespace {

// Holds a reference, so the text must outlive the cursor.
struct Cursor {
  const std::string& text;
  size_t at = 0;
};

void skipSpace(Cursor* c) {
  while (c->at < c->text.size() && (c->text[c->at] == ' ' || c->text[c->at] == '\t' ||
                                    c->text[c->at] == '\n' || c->text[c->at] == '\r')) {
    ++c->at;
  }
}

bool take(Cursor* c, char ch) {
  skipSpace(c);
  if (c->at >= c->text.size() || c->text[c->at] != ch) return false;
  ++c->at;
  return true;
}

// U+00E9 takes the two-byte branch: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give A9.
void appendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    *out += char(cp);
  } else if (cp < 0x800) {
    *out += char(0xC0 | (cp >> 6));
    *out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += char(0xE0 | (cp >> 12));
    *out += char(0x80 | ((cp >> 6) & 0x3F));
    *out += char(0x80 | (cp & 0x3F));
  } else {
    *out += char(0xF0 | (cp >> 18));
    *out += char(0x80 | ((cp >> 12) & 0x3F));
    *out += char(0x80 | ((cp >> 6) & 0x3F));
    *out += char(0x80 | (cp & 0x3F));
  }
}

// The cursor advances even when a digit is bad, so a caller that may need to back out has to pass
// a copy.
bool hex4(Cursor* c, uint32_t* v) {
  if (c->at + 4 > c->text.size()) return false;
  *v = 0;
  for (int i = 0; i < 4; ++i) {
    char h = c->text[c->at++];
    int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
    if (d < 0) return false;
    *v = *v * 16 + uint32_t(d);
  }
  return true;
}

bool readString(Cursor* c, std::string* out) {
  if (!take(c, '"')) return false;
  out->clear();
  while (c->at < c->text.size()) {
    char ch = c->text[c->at++];
    if (ch == '"') return true;
    if (ch != '\\') {
      *out += ch;
      continue;
    }
    if (c->at >= c->text.size()) return false;
    char e = c->text[c->at++];
    switch (e) {
      case '"': case '\\': case '/': *out += e; break;
      case 'b': *out += '\b'; break;
      case 'f': *out += '\f'; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case 't': *out += '\t'; break;
      case 'u': {
        uint32_t cp = 0;
        if (!hex4(c, &cp)) return false;
        if (cp >= 0xD800 && cp < 0xDC00 && c->text.compare(c->at, 2, "\\u") == 0) {
          // A copy looks ahead: if no low surrogate follows, c stays put and the second escape is
          // read again on its own.
          Cursor low{c->text, c->at + 2};
          uint32_t lo = 0;
          if (hex4(&low, &lo) && lo >= 0xDC00 && lo < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            c->at = low.at;
          }
        }
        if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;  // a lone surrogate
        appendUtf8(out, cp);
        break;
      }
      default: return false;
    }
  }
  return false;
}

// A number, true or false, as its text.
bool readBare(Cursor* c, std::string* out) {
  skipSpace(c);
  size_t start = c->at;
  while (c->at < c->text.size() && c->text[c->at] != ',' && c->text[c->at] != '}' &&
         c->text[c->at] != ' ') {
    ++c->at;
  }
  *out = c->text.substr(start, c->at - start);
  if (*out == "true" || *out == "false") return true;
  char* end = nullptr;
  std::strtod(out->c_str(), &end);
  // The number must use up the whole text, which also turns away nested objects and arrays. Empty
  // text needs its own test, since strtod then stops at the start, which is also the end.
  return !out->empty() && end == out->c_str() + out->size();
}

}  // namespace

bool readStatusFields(const std::string& json, std::map<std::string, std::string>* fields) {
  fields->clear();
  Cursor c{json};
  if (!take(&c, '{')) return false;
  if (take(&c, '}')) return true;
  for (;;) {
    std::string key, value;
    if (!readString(&c, &key) || !take(&c, ':')) return false;
    skipSpace(&c);
    bool ok = c.at < json.size() && json[c.at] == '"' ? readString(&c, &value) : readBare(&c, &value);
    if (!ok) return false;
    (*fields)[key] = value;
    if (take(&c, '}')) {
      skipSpace(&c);
      return c.at == json.size();
    }
    // After a comma the loop demands another key, so {"a":1,} fails.
    if (!take(&c, ',')) return false;
  }
}

double numberField(const std::map<std::string, std::string>& fields, const std::string& key,
                   double fallback) {
  auto it = fields.find(key);
  if (it == fields.end() || it->second.empty()) return fallback;
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  return end == it->second.c_str() + it->second.size() ? v : fallback;
}
