// Real libretro cores from Debian's packages, run by our hosts through real
// pipes on programs built by roms.cc: start-up and identity, frames of the
// expected size and colour, sound at the core's rate and in step with the
// frames, a save state that brings the same frames back, a reset that
// restarts the program, and a clean quit. Each (host, core) pair is one test;
// a core that is not unpacked or installed is skipped with the reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "harness.h"
#include "roms.h"

namespace {

constexpr int kWaitMs = 30000;

struct Machine {
  const char* name;
  const char* package;
  const char* library;   // file name of the core
  const char* identity;  // the core's library name starts with this
  std::string (*rom)(std::string*);
  const char* romName;
  // Every frame has the size the av message announced, unless a width is
  // given here: then that width and a height in the range.
  uint32_t frameWidth, frameHeightMin, frameHeightMax;
  uint32_t sampleRate;          // of every audio packet
  int spriteTop, spriteBottom;  // rows where the program's moving part may be; -1 none
};

const Machine kMachines[] = {
    {"nes", "libretro-nestopia", "nestopia_libretro.so", "Nestopia", nesRom, "test.nes", 0, 0, 0,
     48000, 80, 120},
    {"gameboy_color", "libretro-gambatte", "gambatte_libretro.so", "Gambatte", gameBoyColorRom,
     "test.gbc", 0, 0, 0, 32768, -1, -1},
    {"gba", "libretro-mgba", "mgba_libretro.so", "mGBA", gbaRom, "test.gba", 0, 0, 0, 32768, -1,
     -1},
    // The core announces 288 x 232 and sends the 256 columns the program
    // set up; how many lines it crops depends on what the host answers for
    // its options.
    {"pc_engine", "libretro-beetle-pce-fast", "mednafen_pce_fast_libretro.so", "Mednafen PCE Fast",
     pcEngineRom, "test.pce", 256, 224, 243, 44100, -1, -1},
    {"snes", "libretro-bsnes-mercury-performance", "bsnes_mercury_performance_libretro.so",
     "bsnes-mercury", snesRom, "test.sfc", 0, 0, 0, 32040, -1, -1},
};

// The hosts under test. A pair known not to work yet is skipped with its
// reason, so the report says what is missing instead of hiding it.
struct Host {
  const char* program;
  bool saveStates;                       // STATE_SAVE / STATE_LOAD are commands
  std::vector<std::string> startStates;  // status states up to "running", geometry left out
  std::vector<std::pair<std::string, std::string>> knownBroken;  // machine, reason
};

const Host kHosts[] = {
    {"core_host", true, {"stage", "stage", "core", "stage", "av", "running"}, {}},
    {"native_host",
     false,
     {"stage", "stage", "stage", "stage", "core", "stage", "stage", "av", "running"},
     {{"snes", "the core crashes in retro_init under native_host (it reads a null option value)"}}},
};

// Where the cores are looked for: KESTO_LIBRETRO_DIR, then the directory
// tests/real_cores/fetch_cores.sh unpacks them to, then the system's.
std::string findCore(const Machine& m) {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("KESTO_LIBRETRO_DIR")) dirs.push_back(env);
  dirs.push_back(KESTO_UNPACKED_CORES_DIR);
  dirs.push_back("/usr/lib/x86_64-linux-gnu/libretro");
  for (const std::string& d : dirs) {
    std::string path = joinPath(d, m.library);
    if (pathExists(path)) return path;
  }
  return "";
}

// Why `host` cannot run `m` here ("" when it can), with the paths of the
// host program and of the core.
std::string unavailable(const Host& host, const Machine& m, std::string* program,
                        std::string* core) {
  *program = programPath(host.program);
  if (!pathExists(*program)) return std::string(host.program) + " is not built";
  *core = findCore(m);
  if (core->empty()) {
    return std::string(m.library) + " not found: package " + m.package +
           " is not installed (run tests/real_cores/fetch_cores.sh)";
  }
  return "";
}

// A run directory: the program image as the content, the system, save,
// assets and playlist directories, and the host's launch on them.
struct RomRun {
  TempDir dir;
  std::vector<std::string> dirs;
  HostLaunch launch;

  RomRun(const std::string& program, const std::string& core, const std::string& rom,
         const char* romName) {
    std::string content = joinPath(dir.path, romName);
    EXPECT_TRUE(writeTextFile(content, rom));
    for (const char* name : {"system", "save", "assets", "playlist"}) {
      dirs.push_back(joinPath(dir.path, name));
      makeDirectories(dirs.back());
    }
    launch.program = program;
    launch.args = {core, content, dirs[0], dirs[1], dirs[2], dirs[3]};
    // Under the sanitizers: a core's own leaks and its new[]/free mix-ups (the
    // PC Engine core has one in retro_load_game) are not ours to report.
    launch.env = {{"ASAN_OPTIONS", "detect_leaks=0:alloc_dealloc_mismatch=0"}};
  }
};

struct Rgb {
  int r, g, b;
};

Rgb pixelAt(const DecodedPacket& f, uint32_t x, uint32_t y) {
  const uint8_t* p = f.videoPixels() + (size_t(y) * f.videoWidth() + x) * 4;
  return {p[0], p[1], p[2]};
}

// One colour at 64 points spread over the frame, the moving part's rows
// left out; that colour (of the top left point) is put in *colour.
bool uniform(const DecodedPacket& f, const Machine& m, Rgb* colour) {
  uint32_t w = f.videoWidth(), h = f.videoHeight();
  *colour = pixelAt(f, w / 16, h / 16);
  for (uint32_t i = 0; i < 8; ++i) {
    for (uint32_t j = 0; j < 8; ++j) {
      uint32_t x = w * (2 * i + 1) / 16, y = h * (2 * j + 1) / 16;
      if (int(y) >= m.spriteTop && int(y) <= m.spriteBottom) continue;
      Rgb c = pixelAt(f, x, y);
      if (c.r != colour->r || c.g != colour->g || c.b != colour->b) return false;
    }
  }
  return true;
}

// The program's first frame: red, with at most a little green and blue
// (each core maps colours its own way).
bool startsRed(const Rgb& c) { return c.r >= 140 && c.g <= 60 && c.b <= 60; }

// Every later frame keeps red strong while green and blue follow the counter.
bool staysRed(const Rgb& c) { return c.r >= 140; }

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Indices into the packet list.
size_t statusIndex(const std::vector<DecodedPacket>& packets, const std::string& state) {
  for (size_t i = 0; i < packets.size(); ++i) {
    if (packets[i].kind == 3 && statusState(packets[i].statusText()) == state) return i;
  }
  return packets.size();
}

const DecodedPacket* frameAfter(const std::vector<DecodedPacket>& packets, size_t from) {
  for (size_t i = from; i < packets.size(); ++i) {
    if (packets[i].kind == 1) return &packets[i];
  }
  return nullptr;
}

const DecodedPacket* frameBefore(const std::vector<DecodedPacket>& packets, size_t before) {
  for (size_t i = before; i-- > 0;) {
    if (packets[i].kind == 1) return &packets[i];
  }
  return nullptr;
}

using Param = std::tuple<size_t, size_t>;  // host, machine

class RealCore : public testing::TestWithParam<Param> {};

TEST_P(RealCore, RunsSavesLoadsResetsAndQuits) {
  const Host& host = kHosts[std::get<0>(GetParam())];
  const Machine& m = kMachines[std::get<1>(GetParam())];
  for (const auto& [machine, reason] : host.knownBroken) {
    if (machine == m.name) GTEST_SKIP() << host.program << " with " << m.library << ": " << reason;
  }
  std::string program, core;
  std::string missing = unavailable(host, m, &program, &core);
  if (!missing.empty()) GTEST_SKIP() << missing;

  std::string err;
  std::string rom = m.rom(&err);
  ASSERT_FALSE(rom.empty()) << err;
  RomRun setup(program, core, rom, m.romName);
  const std::vector<std::string>& dirs = setup.dirs;
  const HostLaunch& launch = setup.launch;
  std::string state = joinPath(dirs[1], "round.state");

  HostProcess* process = startHost(launch, &err);
  ASSERT_NE(process, nullptr) << err;
  bool running = waitForStatus(process, "running", kWaitMs);
  if (running) {
    pause(400);
    if (host.saveStates) {
      EXPECT_TRUE(sendInput(process, "STATE_SAVE " + state + "\n", kWaitMs));
      EXPECT_TRUE(waitForStatus(process, "state_saved", kWaitMs));
      pause(250);
      EXPECT_TRUE(sendInput(process, "STATE_LOAD " + state + "\n", kWaitMs));
      EXPECT_TRUE(waitForStatus(process, "state_loaded", kWaitMs));
      pause(250);
    }
    EXPECT_TRUE(sendInput(process, "RESET\n", kWaitMs));
    pause(400);
    EXPECT_TRUE(sendInput(process, "QUIT\n", kWaitMs));
  }
  HostResult r = finishHost(process, kWaitMs);
  ASSERT_TRUE(running) << "no running message; exit " << r.exitCode << "\n" << r.stderrText;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_EQ(r.streamError, "");

  // Start-up, identity and the end of the run.
  std::vector<std::string> states;
  std::string coreText, avText;
  for (const std::string& text : statusTexts(r.packets)) {
    std::string s = statusState(text);
    if (s == "geometry") continue;  // some cores announce theirs while loading
    states.push_back(s);
    if (s == "core") coreText = text;
    if (s == "av") avText = text;
  }
  std::vector<std::string> expected = host.startStates;
  if (host.saveStates) expected.insert(expected.end(), {"state_saved", "state_loaded"});
  expected.push_back("stopped");
  EXPECT_EQ(states, expected);
  std::string identity = statusValue(coreText, "library");
  if (identity.empty()) identity = statusValue(coreText, "message");  // native_host's form
  EXPECT_EQ(identity.rfind(m.identity, 0), 0u) << coreText;
  uint32_t avWidth = uint32_t(statusNumber(avText, "width"));
  uint32_t avHeight = uint32_t(statusNumber(avText, "height"));
  uint32_t width = m.frameWidth ? m.frameWidth : avWidth;
  uint32_t heightMin = m.frameWidth ? m.frameHeightMin : avHeight;
  uint32_t heightMax = m.frameWidth ? m.frameHeightMax : avHeight;
  double fps = statusNumber(avText, "fps");
  if (std::isnan(fps)) fps = 60;  // native_host does not announce it

  // Frames: the program's first frame is red all over; from then on every
  // frame is one colour with red kept strong, and the counter shows in them.
  // The only exception is the few frames a reset shows before the program
  // has run again.
  std::vector<const DecodedPacket*> frames;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 1) frames.push_back(&p);
  }
  ASSERT_GT(frames.size(), 40u);
  size_t first = frames.size();
  for (size_t i = 0; i < frames.size() && i < 20 && first == frames.size(); ++i) {
    Rgb c;
    if (uniform(*frames[i], m, &c) && startsRed(c)) first = i;
  }
  ASSERT_LT(first, frames.size()) << "no red frame among the first 20";
  ASSERT_LT(first + 6, frames.size());
  auto isProgramStart = [&](size_t i) {
    for (size_t k = first; k < first + 6; ++k) {
      if (frames[i]->payload == frames[k]->payload) return true;
    }
    return false;
  };
  size_t repeats = 0;
  for (size_t i = first; i < frames.size(); ++i) {
    const DecodedPacket& f = *frames[i];
    ASSERT_EQ(f.videoWidth(), width) << "frame " << i << "; " << avText;
    ASSERT_GE(f.videoHeight(), heightMin) << "frame " << i << "; " << avText;
    ASSERT_LE(f.videoHeight(), heightMax) << "frame " << i << "; " << avText;
    ASSERT_EQ(f.videoHeight(), frames[first]->videoHeight()) << "frame " << i;
    Rgb c;
    if (!uniform(f, m, &c) || !staysRed(c)) {
      bool restartsSoon = false;
      for (size_t j = i + 1; j <= i + 5 && j < frames.size(); ++j)
        restartsSoon |= isProgramStart(j);
      EXPECT_TRUE(restartsSoon) << "frame " << i << " is not red: " << c.r << "," << c.g << ","
                                << c.b;
    }
    if (i > first && frames[i]->payload == frames[i - 1]->payload) ++repeats;
  }
  EXPECT_LT(repeats, 8u) << "the picture should change with every frame";

  // Sound: at the core's rate, about as much as the frames took.
  uint64_t audioFrames = 0;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind != 2) continue;
    EXPECT_EQ(p.audioRate(), m.sampleRate);
    audioFrames += p.audioFrames();
  }
  double expectedAudio = double(frames.size()) * m.sampleRate / fps;
  EXPECT_NEAR(double(audioFrames), expectedAudio, expectedAudio * 0.1);

  // The frame after a load is the frame that followed the save, while the
  // frame just before the load had moved on.
  if (host.saveStates) {
    size_t saved = statusIndex(r.packets, "state_saved"),
           loaded = statusIndex(r.packets, "state_loaded");
    const DecodedPacket* afterSave = frameAfter(r.packets, saved);
    const DecodedPacket* beforeLoad = frameBefore(r.packets, loaded);
    const DecodedPacket* afterLoad = frameAfter(r.packets, loaded);
    ASSERT_TRUE(afterSave && beforeLoad && afterLoad);
    EXPECT_TRUE(afterLoad->payload == afterSave->payload);
    EXPECT_FALSE(beforeLoad->payload == afterSave->payload);
  }

  // After the reset the counter starts again: one of the program's first six
  // frames shows up once more, which counting alone cannot give within 256
  // frames (and a loaded state is further on than that).
  bool restarted = false;
  for (size_t i = first + 6; i < frames.size() && !restarted; ++i) restarted = isProgramStart(i);
  EXPECT_TRUE(restarted) << "no frame after RESET matches the program's first frames";
}

// A game's battery-backed RAM kept across runs: the cartridge program counts
// its starts in it, so the save file after the third run says 3 only if each
// run got the previous run's file back.
class RealCoreSaveRam : public testing::TestWithParam<size_t> {};

TEST_P(RealCoreSaveRam, GameBoyCountsItsStartsAcrossRuns) {
  const Host& host = kHosts[GetParam()];
  const Machine& m = kMachines[1];  // Gambatte
  std::string program, core;
  std::string missing = unavailable(host, m, &program, &core);
  if (!missing.empty()) GTEST_SKIP() << missing;
  std::string err;
  std::string rom = gameBoyStartCounterRom(&err);
  ASSERT_FALSE(rom.empty()) << err;
  RomRun setup(program, core, rom, "counter.gb");
  const std::vector<std::string>& dirs = setup.dirs;
  const HostLaunch& launch = setup.launch;
  const std::string srm = joinPath(dirs[1], "counter.srm");

  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    HostProcess* process = startHost(launch, &err);
    ASSERT_NE(process, nullptr) << err;
    bool running = waitForStatus(process, "running", kWaitMs);
    if (running) {
      pause(300);  // the program does its counting in its first frame
      EXPECT_TRUE(sendInput(process, "QUIT\n", kWaitMs));
    }
    HostResult r = finishHost(process, kWaitMs);
    ASSERT_TRUE(running) << "no running message; exit " << r.exitCode << "\n" << r.stderrText;
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    for (const std::string& text : statusTexts(r.packets)) {
      EXPECT_NE(statusState(text), "save_memory_error") << text;
    }
    std::string saved;
    ASSERT_TRUE(readTextFile(srm, &saved));
    EXPECT_EQ(saved.size(), 8192u);
    EXPECT_EQ(saved.substr(0, 3), std::string("KS") + char(run));
  }
  EXPECT_FALSE(pathExists(joinPath(dirs[1], "counter.rtc")));  // MBC1 has no clock
}

std::string hostName(const testing::TestParamInfo<size_t>& param) {
  return kHosts[param.param].program;
}

INSTANTIATE_TEST_SUITE_P(Debian, RealCoreSaveRam, testing::Range<size_t>(0, std::size(kHosts)),
                         hostName);

std::string paramName(const testing::TestParamInfo<Param>& info) {
  std::string host = kHosts[std::get<0>(info.param)].program;
  return host + "_" + kMachines[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Debian, RealCore,
                         testing::Combine(testing::Range<size_t>(0, std::size(kHosts)),
                                          testing::Range<size_t>(0, std::size(kMachines))),
                         paramName);

}  // namespace
