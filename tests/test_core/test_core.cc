// A libretro core for the tests: whatever a host asks of it and whatever it
// does to the host is set by a script (KESTO_TEST_CORE_SCRIPT) and written to
// a record file (KESTO_TEST_CORE_RECORD), one line per observation.
//
// Build variants leave exports out with KESTO_NO_RESET, KESTO_NO_CONTROLLER_PORT,
// KESTO_NO_SERIALIZE (all three save-state exports), KESTO_NO_UNSERIALIZE,
// KESTO_NO_RUN and KESTO_NO_API_VERSION.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "contracts/libretro.h"
#include "disc_control.h"
#include "environment_call.h"
#include "script.h"
#include "test_core.h"

namespace {

bool loaded = false;
Script script;
int64_t startMicros = 0;
uint64_t hostThread = 0;

RetroEnvironmentFn environmentFn = nullptr;
RetroVideoRefreshFn videoRefreshFn = nullptr;
RetroAudioSampleFn audioSampleFn = nullptr;
RetroAudioSampleBatchFn audioSampleBatchFn = nullptr;
RetroInputPollFn inputPollFn = nullptr;
RetroInputStateFn inputStateFn = nullptr;

// The game's save RAM and clock, as big as the script says, zero at start.
std::vector<uint8_t> saveRam;
std::vector<uint8_t> rtc;

// Moves while a `linger` thread runs the core's code.
std::atomic<uint64_t> lingerBeat{0};

uint64_t runCount = 0;   // retro_run calls so far
uint64_t gameFrame = 0;  // the emulated frame counter: saved and restored with states
bool insideRun = false;

void scriptError(int line, const std::string& what) {
  std::string text = "script_error line " + std::to_string(line) + ": " + what;
  recordLine(text);
  fprintf(stderr, "test_core: %s\n", text.c_str());
  fflush(stderr);
}

// Loads the script at the first entry point the host calls.
void ensureLoaded() {
  if (loaded) return;
  loaded = true;
  startMicros = nowMicros();
  hostThread = currentThreadId();
  std::string path = readEnvVar("KESTO_TEST_CORE_SCRIPT");
  std::string text;
  bool readOk = path.empty() || readFileText(path, &text);
  parseScript(text, &script);
  saveRam.assign(size_t(script.saveRamSize), 0);
  rtc.assign(size_t(script.rtcSize), 0);
  setDiscRefusals(script.discRefusals);
  std::string recordPath = readEnvVar("KESTO_TEST_CORE_RECORD");
  openRecord(recordPath.empty() ? script.recordPath : recordPath);
  if (!readOk) scriptError(0, "cannot read " + path);
  for (const std::string& e : script.errors) {
    recordLine("script_error " + e);
    fprintf(stderr, "test_core: script_error %s\n", e.c_str());
    fflush(stderr);
  }
}

// Every entry point and callback is expected on the thread of the first call.
void enter(const std::string& line) {
  ensureLoaded();
  if (currentThreadId() != hostThread) recordLine("wrong_thread " + line);
  recordLine(line);
}

// An export; no host may call one while retro_run is still running.
void enterExport(const std::string& line) {
  if (insideRun) recordLine("reentered " + line);
  enter(line);
}

std::string elapsed() { return "t=" + std::to_string(nowMicros() - startMicros); }

// Runs with the process's exit handlers, beside its static destructors: a
// host that leaves through exit() instead of ending the process at once. When
// a lingering thread still beats, it runs the core's code while the process
// tears down what that code may use. (Windows ends the other threads before a
// library's exit handlers run, so there the beat has stopped.)
void checkLingerAtExit() {
  const uint64_t before = lingerBeat.load();
  const int64_t end = nowMicros() + 200 * 1000;
  while (nowMicros() < end) {
    if (lingerBeat.load() != before) {
      recordLine("destructors_under_thread");
      return;
    }
    sleepMillis(1);
  }
}

// A frame: `video W H [pitch P] [bpp 2|4] [fill V] [steady 1]`, `video null|hw|bad W H [pitch P]`.
void doVideo(const Action& a) {
  if (!videoRefreshFn) return recordLine("video unavailable");
  uint64_t w = 0, h = 0;
  const std::string& kind = a.args[0].text;
  if (kind == "null" || kind == "hw" || kind == "bad") {
    // An optional pitch, so that a host ignoring the marker is not saved by
    // refusing pitch 0.
    uint64_t markerPitch = 0;
    bool withPitch =
        a.args.size() == 5 && a.args[3].text == "pitch" && parseU64(a.args[4].text, &markerPitch);
    if ((a.args.size() != 3 && !withPitch) || !parseU64(a.args[1].text, &w) ||
        !parseU64(a.args[2].text, &h)) {
      return scriptError(a.line, "video null|hw|bad W H [pitch P]");
    }
    const void* data = kind == "null" ? nullptr : retroHwFrameMarker();
    if (kind == "bad") {
      // A core's broken frame pointer: nothing is ever mapped at 0x10.
      data = reinterpret_cast<const void*>(uintptr_t{0x10});
      if (!withPitch) markerPitch = w * 4;
      recordLine("video bad at 0x10");
    }
    videoRefreshFn(data, unsigned(w), unsigned(h), size_t(markerPitch));
    return;
  }
  uint64_t bpp = 4, pitch = 0, fill = 0;
  bool hasPitch = false, hasFill = false, steady = false;
  if (!parseU64(a.args[0].text, &w) || !parseU64(a.args[1].text, &h)) {
    return scriptError(a.line, "video W H");
  }
  for (size_t i = 2; i + 1 < a.args.size(); i += 2) {
    const std::string& key = a.args[i].text;
    uint64_t v = 0;
    if (!parseU64(a.args[i + 1].text, &v)) return scriptError(a.line, "bad number");
    if (key == "pitch") {
      pitch = v;
      hasPitch = true;
    } else if (key == "bpp" && (v == 2 || v == 4)) {
      bpp = v;
    } else if (key == "fill") {
      fill = v;
      hasFill = true;
    } else if (key == "steady") {
      steady = v != 0;
    } else {
      return scriptError(a.line, "video option " + key);
    }
  }
  if (a.args.size() % 2 != 0) return scriptError(a.line, "video option without value");
  if (!hasPitch) pitch = w * bpp;
  // steady 1: the frame this line drew first is handed over again, undrawn,
  // so that a benchmark times the host rather than the core.
  static std::map<int, std::vector<uint8_t>> steadyFrames;
  static uint8_t noPixels;
  if (steady && steadyFrames.count(a.line)) {
    const std::vector<uint8_t>& kept = steadyFrames[a.line];
    videoRefreshFn(kept.empty() ? &noPixels : kept.data(), unsigned(w), unsigned(h), size_t(pitch));
    return;
  }
  // Exactly height x pitch bytes, so the sanitizers catch a host reading past
  // them; spare bytes past each row's pixels are 0xEE, so a host showing them
  // is seen in its output.
  std::vector<uint8_t> pixels(size_t(h * pitch), 0xEE);
  for (uint64_t y = 0; y < h; ++y) {
    for (uint64_t x = 0; x < w; ++x) {
      uint64_t at = y * pitch + x * bpp;
      if (at + bpp > h * pitch) break;
      uint8_t* p = &pixels[size_t(at)];
      if (bpp == 4) {
        uint32_t v = hasFill ? uint32_t(fill)
                             : (0x5Au << 24) | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 |
                                   uint32_t(runCount & 255);
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
      } else {
        uint16_t v =
            hasFill ? uint16_t(fill) : uint16_t((x & 31) << 11 | (y & 63) << 5 | (runCount & 31));
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
      }
    }
  }
  videoRefreshFn(pixels.empty() ? &noPixels : pixels.data(), unsigned(w), unsigned(h),
                 size_t(pitch));
  if (steady) steadyFrames[a.line] = std::move(pixels);
}

void doBatch(const Action& a) {
  if (!audioSampleBatchFn) return recordLine("batch unavailable");
  uint64_t frames = 0;
  if (!parseU64(a.args[0].text, &frames)) return scriptError(a.line, "batch N [null]");
  bool null = a.args.size() == 2 && a.args[1].text == "null";
  if (a.args.size() == 2 && !null) return scriptError(a.line, "batch N [null]");
  // Exactly the frames announced, so the sanitizers catch an over-read.
  std::vector<int16_t> samples;
  static int16_t noSamples[2];
  if (!null) {
    samples.resize(size_t(frames) * 2);
    for (uint64_t i = 0; i < frames; ++i) {
      samples[size_t(2 * i)] = int16_t(i & 0x7FFF);
      samples[size_t(2 * i + 1)] = int16_t(-int32_t(i & 0x7FFF));
    }
  }
  const int16_t* data = null ? nullptr : samples.empty() ? noSamples : samples.data();
  size_t taken = audioSampleBatchFn(data, size_t(frames));
  recordLine("batch frames=" + std::to_string(frames) + " -> " + std::to_string(taken));
}

// `thread_batch start N` starts a thread of the core's own that hands
// batches of N frames to the batch callback, back to back, as a core that
// mixes its sound on its own thread does; `thread_batch stop` ends it and
// records `thread_batch sent=K`. Between the two the host gets the thread's
// sound while it handles what the frame thread does meanwhile (a frame).
std::thread soundThread;
std::atomic<bool> soundStop{false};
std::atomic<bool> soundStarted{false};
uint64_t soundSent = 0;     // by the thread's current run; read after the join
uint64_t soundBatches = 0;  // by every run so far: frame i of batch k is (k & 0x7FFF, i & 0x7FFF)

void stopSoundThread() {
  if (!soundThread.joinable()) return;
  soundStop = true;
  soundThread.join();
  recordLine("thread_batch sent=" + std::to_string(soundSent));
}

void doThreadBatch(const Action& a) {
  if (a.args[0].text == "stop" && a.args.size() == 1) return stopSoundThread();
  uint64_t frames = 0;
  if (a.args[0].text != "start" || a.args.size() != 2 || !parseU64(a.args[1].text, &frames)) {
    return scriptError(a.line, "thread_batch start N | thread_batch stop");
  }
  if (!audioSampleBatchFn) return recordLine("batch unavailable");
  stopSoundThread();
  RetroAudioSampleBatchFn fn = audioSampleBatchFn;
  soundStop = false;
  soundStarted = false;
  soundSent = 0;
  soundThread = std::thread([fn, frames] {
    std::vector<int16_t> samples(size_t(frames) * 2 + 2);  // never empty
    do {
      uint64_t k = soundBatches++;
      for (uint64_t i = 0; i < frames; ++i) {
        samples[size_t(2 * i)] = int16_t(k & 0x7FFF);
        samples[size_t(2 * i + 1)] = int16_t(i & 0x7FFF);
      }
      fn(samples.data(), size_t(frames));
      ++soundSent;
      soundStarted = true;
    } while (!soundStop);
  });
  // The thread is sending before the entry point goes on.
  while (!soundStarted) std::this_thread::yield();
}

void doInput(const Action& a) {
  uint64_t v[4];
  for (int i = 0; i < 4; ++i) {
    if (!parseU64(a.args[size_t(i)].text, &v[i])) return scriptError(a.line, "input P D I ID");
  }
  if (!inputStateFn) return recordLine("input unavailable");
  int16_t answer = inputStateFn(unsigned(v[0]), unsigned(v[1]), unsigned(v[2]), unsigned(v[3]));
  recordLine("input port=" + std::to_string(v[0]) + " device=" + std::to_string(v[1]) +
             " index=" + std::to_string(v[2]) + " id=" + std::to_string(v[3]) + " -> " +
             std::to_string(answer));
}

// Dies of the fault named: "write" stores to address 0x10 (a field of a null
// record), "illegal" runs an undefined instruction, "divide" divides an integer
// by zero, "abort" calls abort(). The sanitizers stay out: they would report
// and exit in their own way instead of letting the fault happen.
__attribute__((no_sanitize("address", "undefined"))) void doCrash(const Action& a) {
  const std::string& kind = a.args[0].text;
  recordLine("crash " + kind);
  if (kind == "write") {
    int* volatile target = reinterpret_cast<int*>(uintptr_t{0x10});
    *target = 1;
  } else if (kind == "illegal") {
    __builtin_trap();
  } else if (kind == "divide") {
    // Both operands unknown, so the compiler must emit the division itself.
    volatile int numerator = 7;
    volatile int zero = 0;
    volatile int quotient = numerator / zero;
    (void)quotient;
  } else if (kind == "abort") {
    abort();
  }
  scriptError(a.line, "crash write|illegal|divide|abort");
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) out += std::string{kHex[b >> 4], kHex[b & 15]};
  return out;
}

// `memory save_ram|rtc record`, `... set OFFSET HEX`, `... fill V`, `... inc OFFSET`.
void doMemory(const Action& a) {
  const std::string& region = a.args[0].text;
  if (region != "save_ram" && region != "rtc")
    return scriptError(a.line, "memory save_ram|rtc ...");
  std::vector<uint8_t>& memory = region == "rtc" ? rtc : saveRam;
  const std::string& op = a.args[1].text;
  uint64_t n = 0;
  if (op == "record" && a.args.size() == 2) {
    recordLine("memory " + region + " size=" + std::to_string(memory.size()) +
               " bytes=" + hexOf(memory));
  } else if (op == "fill" && a.args.size() == 3 && parseU64(a.args[2].text, &n)) {
    for (uint8_t& b : memory) b = uint8_t(n);
  } else if (op == "inc" && a.args.size() == 3 && parseU64(a.args[2].text, &n) &&
             n < memory.size()) {
    ++memory[size_t(n)];
  } else if (op == "set" && a.args.size() == 4 && parseU64(a.args[2].text, &n)) {
    const std::string& hex = a.args[3].text;
    if (hex.size() % 2 != 0 || n + hex.size() / 2 > memory.size())
      return scriptError(a.line, "memory set out of range");
    for (size_t i = 0; i < hex.size(); i += 2) {
      int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) return scriptError(a.line, "memory set HEX");
      memory[size_t(n) + i / 2] = uint8_t(hi * 16 + lo);
    }
  } else {
    scriptError(a.line, "memory " + region + " record|fill V|inc OFFSET|set OFFSET HEX");
  }
}

void perform(const Action& a) {
  const std::string& verb = a.verb;
  if (verb == "env") {
    std::string err;
    if (!environmentFn) {
      recordLine("env unavailable");
    } else if (!callEnvironment(environmentFn, a.args, &err)) {
      scriptError(a.line, err);
    }
  } else if (verb == "video") {
    doVideo(a);
  } else if (verb == "sample") {
    int64_t l = 0, r = 0;
    if (!parseI64(a.args[0].text, &l) || !parseI64(a.args[1].text, &r)) {
      return scriptError(a.line, "sample L R");
    }
    if (audioSampleFn) audioSampleFn(int16_t(l), int16_t(r));
  } else if (verb == "batch") {
    doBatch(a);
  } else if (verb == "thread_batch") {
    doThreadBatch(a);
  } else if (verb == "input") {
    doInput(a);
  } else if (verb == "print") {
    printf("%s", a.args[0].text.c_str());
    fflush(stdout);
  } else if (verb == "rawprint") {
    rawWriteStdout(a.args[0].text);
  } else if (verb == "eprint") {
    fprintf(stderr, "%s", a.args[0].text.c_str());
    fflush(stderr);
  } else if (verb == "sleep") {
    uint64_t ms = 0;
    if (!parseU64(a.args[0].text, &ms)) return scriptError(a.line, "sleep MS");
    sleepMillis(uint32_t(ms));
    recordLine("slept ms=" + std::to_string(ms) + " " + elapsed());
  } else if (verb == "wait_file") {
    // The test makes the file once it has done what the core must see next,
    // so the core waits for that rather than for a time that load can outrun.
    const std::string& path = a.args[0].text;
    bool found = existsOnDisk(path);
    for (int waited = 0; !found && waited < 30000; waited += 5) {
      sleepMillis(5);
      found = existsOnDisk(path);
    }
    recordLine(std::string("waited found=") + (found ? "1 " : "0 ") + elapsed());
  } else if (verb == "log") {
    int64_t level = 0;
    if (!parseI64(a.args[0].text, &level)) return scriptError(a.line, "log LEVEL TEXT");
    RetroLogPrintfFn fn = environmentLogFunction();
    if (!fn) return recordLine("log unavailable");
    // Extra arguments, so that a host that does expand the format reads valid ones.
    fn(int(level), a.args[1].isNull ? nullptr : a.args[1].text.c_str(), "ARG", 42);
    recordLine("log level=" + std::to_string(level));
  } else if (verb == "strings") {
    recordReceivedStrings();
  } else if (verb == "poll") {
    if (inputPollFn) inputPollFn();
  } else if (verb == "crash") {
    doCrash(a);
  } else if (verb == "exit") {
    uint64_t code = 0;
    if (!parseU64(a.args[0].text, &code)) return scriptError(a.line, "exit CODE");
    recordLine("exit " + std::to_string(code));
    // As a core ends the process after a fatal error of its own.
    exit(static_cast<int>(code));
  } else if (verb == "memory") {
    doMemory(a);
  } else if (verb == "leak") {
    uint64_t bytes = 0;
    if (!parseU64(a.args[0].text, &bytes)) return scriptError(a.line, "leak BYTES");
    // Lost on purpose: the pointer lives only in this volatile local.
    void* volatile lost = malloc(size_t(bytes));
    if (lost == nullptr) return recordLine("leak failed");
    lost = nullptr;
    recordLine("leaked bytes=" + std::to_string(bytes));
  } else if (verb == "cpu") {
    recordLine("cpu us=" + std::to_string(processCpuMicros()));
  } else if (verb == "linger") {
    uint64_t ms = 0;
    if (!parseU64(a.args[0].text, &ms)) return scriptError(a.line, "linger MS");
    // A worker of the core's own, still running the core's code after the
    // entry point returns, as a core's threads may on their way out.
    // It has started before the entry point returns.
    static std::atomic<bool> started{false};
    static bool watchingExit = false;
    if (!watchingExit) {
      watchingExit = true;
      std::atexit(checkLingerAtExit);
    }
    started = false;
    std::thread([ms] {
      const int64_t end = nowMicros() + int64_t(ms) * 1000;
      started = true;
      while (nowMicros() < end) lingerBeat.fetch_add(1, std::memory_order_relaxed);
    }).detach();
    while (!started) std::this_thread::yield();
    recordLine("lingering ms=" + std::to_string(ms));
  }
}

void runActions(Moment moment) {
  for (const Action& a : script.actions) {
    bool due = a.moment == moment;
    if (moment == Moment::kFrame) {
      due = a.moment == Moment::kEvery || (a.moment == Moment::kFrame && a.frame == runCount);
    }
    if (due) perform(a);
  }
}

const char* textOf(const Token& t) { return t.isNull ? nullptr : t.text.c_str(); }

void keyboardEvent(bool down, unsigned keycode, uint32_t character, uint16_t modifiers) {
  enter("keyboard down=" + std::to_string(down ? 1 : 0) + " keycode=" + std::to_string(keycode) +
        " character=" + std::to_string(character) + " modifiers=" + std::to_string(modifiers) +
        " in_run=" + std::to_string(insideRun ? 1 : 0));
}

}  // namespace

RetroKeyboardEventFn coreKeyboardFunction() { return keyboardEvent; }

void recordHostCall(const std::string& line) { enterExport(line); }

// ---- Exports ---------------------------------------------------------------------------

KESTO_EXPORT void retro_set_environment(RetroEnvironmentFn fn) {
  enterExport("retro_set_environment");
  environmentFn = fn;
  runActions(Moment::kSetEnvironment);
}

KESTO_EXPORT void retro_set_video_refresh(RetroVideoRefreshFn fn) {
  enterExport("retro_set_video_refresh");
  videoRefreshFn = fn;
}

KESTO_EXPORT void retro_set_audio_sample(RetroAudioSampleFn fn) {
  enterExport("retro_set_audio_sample");
  audioSampleFn = fn;
}

KESTO_EXPORT void retro_set_audio_sample_batch(RetroAudioSampleBatchFn fn) {
  enterExport("retro_set_audio_sample_batch");
  audioSampleBatchFn = fn;
}

KESTO_EXPORT void retro_set_input_poll(RetroInputPollFn fn) {
  enterExport("retro_set_input_poll");
  inputPollFn = fn;
}

KESTO_EXPORT void retro_set_input_state(RetroInputStateFn fn) {
  enterExport("retro_set_input_state");
  inputStateFn = fn;
}

KESTO_EXPORT void retro_init(void) {
  enterExport("retro_init");
  runActions(Moment::kInit);
}

KESTO_EXPORT void retro_deinit(void) {
  enterExport("retro_deinit");
  stopSoundThread();
  runActions(Moment::kDeinit);
}

#if !defined(KESTO_NO_API_VERSION)
KESTO_EXPORT unsigned retro_api_version(void) {
  enterExport("retro_api_version");
  return script.apiVersion;
}
#endif

KESTO_EXPORT void retro_get_system_info(RetroSystemInfo* info) {
  enterExport("retro_get_system_info");
  info->library_name = textOf(script.libraryName);
  info->library_version = textOf(script.libraryVersion);
  info->valid_extensions = textOf(script.validExtensions);
  info->need_fullpath = script.needFullpath;
  info->block_extract = script.blockExtract;
  runActions(Moment::kSystemInfo);
}

KESTO_EXPORT void retro_get_system_av_info(RetroSystemAvInfo* info) {
  enterExport("retro_get_system_av_info");
  runActions(Moment::kAvInfo);
  info->geometry.base_width = script.baseWidth;
  info->geometry.base_height = script.baseHeight;
  info->geometry.max_width = script.baseWidth;
  info->geometry.max_height = script.baseHeight;
  info->geometry.aspect_ratio = script.aspect;
  info->timing.fps = script.fps;
  info->timing.sample_rate = script.sampleRate;
}

#if !defined(KESTO_NO_CONTROLLER_PORT)
KESTO_EXPORT void retro_set_controller_port_device(unsigned port, unsigned device) {
  enterExport("retro_set_controller_port_device port=" + std::to_string(port) +
              " device=" + std::to_string(device));
}
#endif

#if !defined(KESTO_NO_RESET)
KESTO_EXPORT void retro_reset(void) {
  enterExport("retro_reset");
  runActions(Moment::kReset);
}
#endif

#if !defined(KESTO_NO_RUN)
KESTO_EXPORT void retro_run(void) {
  ++runCount;
  enterExport("retro_run " + std::to_string(runCount) + " " + elapsed());
  insideRun = true;
  if (script.poll && inputPollFn) inputPollFn();
  runActions(Moment::kFrame);
  ++gameFrame;
  insideRun = false;
}
#endif

#if !defined(KESTO_NO_SERIALIZE)
// The state: the game frame (8 bytes, little-endian), then bytes (i * 7 + 3).
static void writeState(uint8_t* out, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    out[i] = i < 8 ? uint8_t(gameFrame >> (8 * i)) : uint8_t(i * 7 + 3);
  }
}

KESTO_EXPORT size_t retro_serialize_size(void) {
  enterExport("retro_serialize_size -> " + std::to_string(script.stateSize));
  return size_t(script.stateSize);
}

KESTO_EXPORT bool retro_serialize(void* data, size_t size) {
  ensureLoaded();
  bool ok = script.serializeOk && data != nullptr;
  if (ok) writeState(static_cast<uint8_t*>(data), size);
  enterExport("retro_serialize size=" + std::to_string(size) +
              " game=" + std::to_string(gameFrame) + " -> " + (ok ? "true" : "false"));
  return ok;
}
#endif

#if !defined(KESTO_NO_SERIALIZE) && !defined(KESTO_NO_UNSERIALIZE)
KESTO_EXPORT bool retro_unserialize(const void* data, size_t size) {
  ensureLoaded();
  const uint8_t* in = static_cast<const uint8_t*>(data);
  std::string why;
  if (!script.unserializeOk)
    why = " (refused)";
  else if (!in || size != script.stateSize)
    why = " (size)";
  for (size_t i = 8; why.empty() && i < size; ++i) {
    if (in[i] != uint8_t(i * 7 + 3)) why = " (pattern)";
  }
  if (why.empty()) {
    uint64_t frame = 0;
    for (size_t i = 0; i < 8 && i < size; ++i) frame |= uint64_t(in[i]) << (8 * i);
    gameFrame = frame;
  }
  enterExport("retro_unserialize size=" + std::to_string(size) + " -> " +
              (why.empty() ? "true game=" + std::to_string(gameFrame) : "false" + why));
  return why.empty();
}
#endif

namespace {

// The content bytes the host handed over, read again at unload: a host must
// keep them until then.
const void* gameData = nullptr;
size_t gameSize = 0;

// FNV-1a over the bytes, as eight hex digits: the record shows what arrived
// without printing the content.
std::string fnv1a(const void* data, size_t size) {
  uint32_t h = 2166136261u;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
  char text[16];
  snprintf(text, sizeof text, "%08x", h);
  return text;
}

}  // namespace

KESTO_EXPORT bool retro_load_game(const RetroGameInfo* game) {
  std::string line = "retro_load_game";
  if (!game) {
    line += " (null)";
  } else {
    line += " path=" + (game->path ? quoted(game->path) : std::string("(null)"));
    line +=
        " data=" + (game->data ? "fnv1a:" + fnv1a(game->data, game->size) : std::string("null"));
    gameData = game->data;
    gameSize = game->size;
    line += " size=" + std::to_string(game->size);
    line += " meta=" + (game->meta ? quoted(game->meta) : std::string("null"));
  }
  enterExport(line);
  runActions(Moment::kLoadGame);
  return script.loadResult;
}

KESTO_EXPORT void retro_unload_game(void) {
  enterExport("retro_unload_game");
  stopSoundThread();
  if (gameData) recordLine("game_data at unload fnv1a:" + fnv1a(gameData, gameSize));
  runActions(Moment::kUnloadGame);
}

// The rest of the published interface; no host of ours calls these.
KESTO_EXPORT bool retro_load_game_special(unsigned type, const RetroGameInfo*, size_t count) {
  enterExport("retro_load_game_special type=" + std::to_string(type) +
              " count=" + std::to_string(count));
  return false;
}

KESTO_EXPORT void retro_cheat_reset(void) { enterExport("retro_cheat_reset"); }

KESTO_EXPORT void retro_cheat_set(unsigned index, bool enabled, const char*) {
  enterExport("retro_cheat_set index=" + std::to_string(index) +
              " enabled=" + (enabled ? "1" : "0"));
}

KESTO_EXPORT unsigned retro_get_region(void) {
  enterExport("retro_get_region");
  return 0;
}

// Save RAM is id 0, the clock id 1; other memories the core does not have.
KESTO_EXPORT void* retro_get_memory_data(unsigned id) {
  enterExport("retro_get_memory_data id=" + std::to_string(id));
  if (id == 0 && !script.saveRamNull && !saveRam.empty()) return saveRam.data();
  if (id == 1 && !script.rtcNull && !rtc.empty()) return rtc.data();
  return nullptr;
}

KESTO_EXPORT size_t retro_get_memory_size(unsigned id) {
  enterExport("retro_get_memory_size id=" + std::to_string(id));
  return id == 0 ? saveRam.size() : id == 1 ? rtc.size() : 0;
}
