// The test core's script: settings that shape its identity and timing, and
// actions to perform at given moments. Parsed once, when the host first calls
// into the core; the language is described in README.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One argument of a script line: a word, a quoted text, or @null.
struct Token {
  std::string text;
  bool isNull = false;  // @null: a null pointer where a text is expected
};

enum class Moment {
  kSetEnvironment,
  kInit,
  kSystemInfo,
  kAvInfo,
  kLoadGame,
  kReset,
  kUnloadGame,
  kDeinit,
  kFrame,  // one retro_run, by its 1-based number
  kEvery,  // every retro_run
};

struct Action {
  Moment moment = Moment::kEvery;
  uint64_t frame = 0;  // kFrame only
  std::string verb;    // env, video, sample, batch, input, print, rawprint, eprint, sleep, log,
                       // strings, poll, crash, memory, leak, cpu, linger, thread_batch
  std::vector<Token> args;
  int line = 0;
};

struct Script {
  // Identity (retro_get_system_info, retro_api_version).
  Token libraryName{"KestoTest", false};
  Token libraryVersion{"1.0", false};
  Token validExtensions{"exe|com|bat", false};
  bool needFullpath = true;
  bool blockExtract = false;
  unsigned apiVersion = 1;
  // retro_get_system_av_info.
  uint32_t baseWidth = 320;
  uint32_t baseHeight = 240;
  float aspect = 4.0f / 3.0f;
  double fps = 60.0;
  double sampleRate = 48000.0;
  // Behaviour.
  bool loadResult = true;
  bool poll = true;  // retro_run calls the input poll callback first
  uint64_t stateSize = 64;
  bool serializeOk = true;
  bool unserializeOk = true;
  std::string recordPath;  // from the script; the environment variable wins
  // retro_get_memory_size / retro_get_memory_data for save RAM and the
  // clock: the size, and whether the data pointer is null despite it.
  uint64_t saveRamSize = 0;
  bool saveRamNull = false;
  uint64_t rtcSize = 0;
  bool rtcNull = false;
  // Disc-control functions that answer false (`disc_refuse NAME...`).
  std::vector<std::string> discRefusals;

  std::vector<Action> actions;
  std::vector<std::string> errors;  // "line N: what"
};

// Parses script text. Errors are collected in script->errors; the lines that
// parse are kept.
void parseScript(const std::string& text, Script* script);

// Splits one line into tokens: words separated by blanks, "quoted texts" with
// \\ \" \n \r \t \xHH escapes, @null, @fill:N:text (text repeated N times) and
// @seq:N:prefix (N tokens prefix0 .. prefixN-1). A # outside quotes starts a
// comment. False with *err on a malformed token.
bool tokenizeLine(const std::string& line, std::vector<Token>* tokens, std::string* err);

// Number parsing for script values: decimal or 0x hexadecimal integers, and
// floats as strtod reads them (nan, inf, -inf included).
bool parseU64(const std::string& s, uint64_t* out);
bool parseI64(const std::string& s, int64_t* out);
bool parseDouble(const std::string& s, double* out);

// The value of one hexadecimal digit, or -1.
int hexDigit(char c);
