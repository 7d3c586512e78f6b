/*
 * Turns script text into settings and a list of timed actions. parseScript cuts the text into
 * lines, tokenizeLine splits each into tokens, and the first token decides whether the line
 * becomes an Action or goes to applySetting. A bad line is noted with its number and skipped, so
 * the lines around it still count. Actions are checked here for verb and argument count; the
 * meaning of their arguments is left to the code that performs them.
 */
#include "script.h"

#include <cerrno>
#include <cstdlib>
#include <map>

namespace {

// A carriage return counts as blank, so lines ending in CRLF give the same tokens as lines ending
// in LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// @fill:N:text and @seq:N:prefix. Returns false when `word` is a malformed
// generator; true (with the tokens appended) otherwise.
bool expandGenerator(const std::string& word, std::vector<Token>* tokens, std::string* err) {
  // tokenizeLine passes only words with one of the two prefixes, so a word that is not @fill:
  // starts with the five characters of @seq:.
  bool fill = word.rfind("@fill:", 0) == 0;
  size_t start = fill ? 6 : 5;
  size_t colon = word.find(':', start);
  uint64_t count = 0;
  if (colon == std::string::npos || !parseU64(word.substr(start, colon - start), &count) ||
      count > 100000000) {
    *err = "bad generator " + word;
    return false;
  }
  // The text may hold further colons. @fill:3:ab gives the single token ababab and @seq:3:ab gives
  // ab0, ab1, ab2; with a count of 0, @fill still adds one empty token while @seq adds none.
  std::string text = word.substr(colon + 1);
  if (fill) {
    Token t;
    for (uint64_t i = 0; i < count; ++i) t.text += text;
    tokens->push_back(t);
  } else {
    for (uint64_t i = 0; i < count; ++i) tokens->push_back(Token{text + std::to_string(i), false});
  }
  return true;
}

// "frame" is absent because it takes a number; parseScript handles it separately.
const std::map<std::string, Moment>& momentNames() {
  static const std::map<std::string, Moment> names = {
      {"set_environment", Moment::kSetEnvironment},
      {"init", Moment::kInit},
      {"system_info", Moment::kSystemInfo},
      {"av_info", Moment::kAvInfo},
      {"load_game", Moment::kLoadGame},
      {"reset", Moment::kReset},
      {"unload_game", Moment::kUnloadGame},
      {"deinit", Moment::kDeinit},
      {"every", Moment::kEvery},
  };
  return names;
}

// Verbs and their argument counts (min, max).
struct Arity {
  // Both bounds are inclusive and leave out the moment and the verb. SIZE_MAX means no upper
  // limit.
  size_t min, max;
};
const std::map<std::string, Arity>& verbArity() {
  static const std::map<std::string, Arity> verbs = {
      {"env", {2, SIZE_MAX}}, {"video", {2, 8}},  {"sample", {2, 2}},       {"batch", {1, 2}},
      {"input", {4, 4}},      {"print", {1, 1}},  {"rawprint", {1, 1}},     {"eprint", {1, 1}},
      {"sleep", {1, 1}},      {"log", {2, 2}},    {"strings", {0, 0}},      {"poll", {0, 0}},
      {"crash", {1, 1}},      {"memory", {2, 4}}, {"leak", {1, 1}},         {"cpu", {0, 0}},
      {"linger", {1, 1}},     {"exit", {1, 1}},   {"thread_batch", {1, 2}}, {"wait_file", {1, 1}},
  };
  return verbs;
}

bool parseBoolWord(const std::string& s, bool* out) {
  // The comma makes the result true whatever value is stored, so "off" succeeds with *out false.
  // An unknown word leaves *out alone.
  if (s == "1" || s == "true" || s == "on" || s == "ok") return *out = true, true;
  if (s == "0" || s == "false" || s == "off" || s == "fail") return *out = false, true;
  return false;
}

// Applies one setting line. Returns false when `key` is no setting.
bool applySetting(const std::vector<Token>& t, Script* s, std::string* err) {
  const std::string& key = t[0].text;
  // Has to come first in each check: num, real and flag index t without testing its size.
  auto want = [&](size_t n) {
    if (t.size() != n + 1) {
      *err = key + " takes " + std::to_string(n) + " argument(s)";
      return false;
    }
    return true;
  };
  auto num = [&](size_t i, uint64_t* out) {
    if (!parseU64(t[i].text, out)) {
      *err = "bad number " + t[i].text;
      return false;
    }
    return true;
  };
  auto real = [&](size_t i, double* out) {
    if (!parseDouble(t[i].text, out)) {
      *err = "bad number " + t[i].text;
      return false;
    }
    return true;
  };
  auto flag = [&](size_t i, bool* out) {
    if (!parseBoolWord(t[i].text, out)) {
      *err = "bad flag " + t[i].text;
      return false;
    }
    return true;
  };
  uint64_t u = 0, v = 0;
  double d = 0;
  // The whole Token is kept, not just its text, so @null survives and the host can be given a null
  // pointer.
  if (key == "name") return want(1) && (s->libraryName = t[1], true);
  if (key == "version") return want(1) && (s->libraryVersion = t[1], true);
  if (key == "extensions") return want(1) && (s->validExtensions = t[1], true);
  if (key == "record") return want(1) && (s->recordPath = t[1].text, true);
  if (key == "api") return want(1) && num(1, &u) && (s->apiVersion = unsigned(u), true);
  if (key == "need_fullpath") return want(1) && flag(1, &s->needFullpath);
  if (key == "block_extract") return want(1) && flag(1, &s->blockExtract);
  if (key == "base") {
    // Both numbers are read before either is stored, so a bad height does not leave a new width
    // behind.
    if (!want(2) || !num(1, &u) || !num(2, &v)) return false;
    s->baseWidth = uint32_t(u);
    s->baseHeight = uint32_t(v);
    return true;
  }
  if (key == "aspect") return want(1) && real(1, &d) && (s->aspect = float(d), true);
  // The parser may write straight into the setting because it stores only on success; a bad number
  // keeps the default.
  if (key == "fps") return want(1) && real(1, &s->fps);
  if (key == "rate") return want(1) && real(1, &s->sampleRate);
  if (key == "load_result") return want(1) && flag(1, &s->loadResult);
  if (key == "poll") return want(1) && flag(1, &s->poll);
  if (key == "state_size") return want(1) && num(1, &s->stateSize);
  if (key == "serialize") return want(1) && flag(1, &s->serializeOk);
  if (key == "unserialize") return want(1) && flag(1, &s->unserializeOk);
  if (key == "save_ram" || key == "rtc") {
    // SIZE [null]
    bool null = t.size() == 3 && t[2].text == "null";
    if (t.size() != 2 && !null) {
      *err = key + " takes a size and an optional null";
      return false;
    }
    if (!num(1, key == "rtc" ? &s->rtcSize : &s->saveRamSize)) return false;
    (key == "rtc" ? s->rtcNull : s->saveRamNull) = null;
    return true;
  }
  if (key == "disc_refuse") {
    // Names add up over several lines.
    for (size_t i = 1; i < t.size(); ++i) s->discRefusals.push_back(t[i].text);
    return true;
  }
  *err = "unknown line " + key;
  return false;
}

}  // namespace

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parseU64(const std::string& s, uint64_t* out) {
  // strtoull would accept a minus sign and wrap the value around, so signs are refused beforehand.
  if (s.empty() || s[0] == '-' || s[0] == '+' || s[0] == ' ') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would
  // otherwise look like a new one.
  errno = 0;
  // Base 0 picks the base from the prefix: 0x10 is 16, and 010 is 8.
  unsigned long long v = std::strtoull(s.c_str(), &end, 0);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

bool parseI64(const std::string& s, int64_t* out) {
  // Unlike parseU64, this lets a sign through.
  if (s.empty() || s[0] == ' ') return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

bool parseDouble(const std::string& s, double* out) {
  if (s.empty() || s[0] == ' ') return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // Only leftover characters count as failure; errno is not consulted, so 1e999 is accepted as
  // infinity.
  if (*end != '\0') return false;
  *out = v;
  return true;
}

bool tokenizeLine(const std::string& line, std::vector<Token>* tokens, std::string* err) {
  size_t i = 0;
  while (i < line.size()) {
    if (isBlank(line[i])) {
      ++i;
      continue;
    }
    // This is tested only where a token could start, so a#b stays one word.
    if (line[i] == '#') break;
    // Quoted text is never taken for a generator or @null, and a word may follow the closing quote
    // without a blank: "a"b gives two tokens.
    if (line[i] == '"') {
      Token t;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          t.text += c;
          continue;
        }
        // A backslash at the end of the line leaves closed false and is reported as an
        // unterminated quote.
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case 'n': t.text += '\n'; break;
          case 'r': t.text += '\r'; break;
          case 't': t.text += '\t'; break;
          case '0': t.text += '\0'; break;
          case '\\': t.text += '\\'; break;
          case '"': t.text += '"'; break;
          case 'x': {
            // Missing digits count as bad ones, so \x4 at the end of a line fails instead of
            // reading past it. \x41 gives 4 * 16 + 1 = 65.
            int hi = i < line.size() ? hexDigit(line[i]) : -1;
            int lo = i + 1 < line.size() ? hexDigit(line[i + 1]) : -1;
            if (hi < 0 || lo < 0) {
              *err = "bad \\x escape";
              return false;
            }
            t.text += char(hi * 16 + lo);
            i += 2;
            break;
          }
          default: *err = std::string("unknown escape \\") + e; return false;
        }
      }
      if (!closed) {
        *err = "unterminated quote";
        return false;
      }
      tokens->push_back(t);
      continue;
    }
    size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    std::string word = line.substr(start, i - start);
    if (word == "@null") {
      tokens->push_back(Token{"", true});
    } else if (word.rfind("@fill:", 0) == 0 || word.rfind("@seq:", 0) == 0) {
      if (!expandGenerator(word, tokens, err)) return false;
    } else {
      tokens->push_back(Token{word, false});
    }
  }
  return true;
}

void parseScript(const std::string& text, Script* script) {
  size_t pos = 0;
  int lineNo = 0;
  // With <= an empty last line gets its own pass, which yields no tokens. The loop still ends,
  // because the last line sets pos to size + 1.
  while (pos <= text.size()) {
    size_t lf = text.find('\n', pos);
    if (lf == std::string::npos) lf = text.size();
    std::string line = text.substr(pos, lf - pos);
    pos = lf + 1;
    ++lineNo;
    std::vector<Token> t;
    std::string err;
    auto fail = [&](const std::string& what) {
      script->errors.push_back("line " + std::to_string(lineNo) + ": " + what);
    };
    if (!tokenizeLine(line, &t, &err)) {
      fail(err);
      continue;
    }
    if (t.empty()) continue;

    Action a;
    a.line = lineNo;
    // Index of the verb: 1 after a named moment, 2 after "frame N", and 0 for a setting line. In
    // "frame 3 video 320 240" the verb is token 2 and two arguments remain.
    size_t verbAt = 0;
    auto moment = momentNames().find(t[0].text);
    if (moment != momentNames().end()) {
      a.moment = moment->second;
      verbAt = 1;
    } else if (t[0].text == "frame") {
      // retro_run raises its counter before it looks for due actions, so frame 0 would never come
      // up.
      if (t.size() < 2 || !parseU64(t[1].text, &a.frame) || a.frame == 0) {
        fail("frame needs a number from 1");
        continue;
      }
      a.moment = Moment::kFrame;
      verbAt = 2;
    }
    if (verbAt == 0) {
      if (!applySetting(t, script, &err)) fail(err);
      continue;
    }
    if (t.size() <= verbAt) {
      fail("moment without action");
      continue;
    }
    a.verb = t[verbAt].text;
    auto arity = verbArity().find(a.verb);
    if (arity == verbArity().end()) {
      fail("unknown action " + a.verb);
      continue;
    }
    a.args.assign(t.begin() + long(verbAt) + 1, t.end());
    // Generators are already expanded here, so @seq:3:x counts as three arguments. The code
    // performing a verb relies on the minimum when it indexes args.
    if (a.args.size() < arity->second.min || a.args.size() > arity->second.max) {
      fail("wrong argument count for " + a.verb);
      continue;
    }
    // Script order is kept, and actions due at the same moment run in that order.
    script->actions.push_back(a);
  }
}
