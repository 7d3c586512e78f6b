// DOSBox Pure, the DOS core core_host exists for, run by our hosts through
// real pipes on the paint program of dos_programs.cc. core_host, in one run:
// start-up and the core's identity, frames of the mode's size no faster than
// the core's rate, keys and the mouse reaching the program, sound at the
// announced rate and in step with the frames, a click shorter than a frame
// seen all the same, a save state bringing the earlier picture back, a switch
// to 640 x 480 that the frame rate follows, a reset and a clean quit.
// native_host: start-up, frames, a short click and quit.
//
// The core libraries are found in KESTO_DOS_CORE_DIR (environment, else the
// directory set at build time) and must have the expected SHA-256; otherwise
// the tests are skipped with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "dos_programs.h"
#include "harness.h"
#include "host_expectations.h"

namespace {

constexpr int kStartMs = 60000;  // the core boots DOS while loading the content
constexpr int kStepMs = 15000;

// The core library, or why it cannot be used.
struct DosCore {
  std::string path;
  std::string problem;
};

const DosCore& dosCore() {
  static const DosCore core = [] {
    const char* env = std::getenv("KESTO_DOS_CORE_DIR");
    std::string dir = env && *env ? env : KESTO_DOS_CORE_DIR;
    std::string path = joinPath(dir, std::string("dosbox_pure_libretro") + sharedLibrarySuffix());
    std::string bytes;
    if (!readTextFile(path, &bytes)) {
      return DosCore{"", path + " not found (set KESTO_DOS_CORE_DIR to the directory of the "
                               "DOSBox Pure libraries, or build them with scripts/build-dos-core)"};
    }
    std::string sum = sha256Hex(bytes);
    if (sum != KESTO_DOS_CORE_SHA256) {
      return DosCore{"", path + " has SHA-256 " + sum + ", not the expected " + KESTO_DOS_CORE_SHA256};
    }
    return DosCore{path, ""};
  }();
  return core;
}

// A run directory with the program as content.
struct DosBox {
  DosBox() {
    std::string err;
    std::string program = dosPaintProgram(&err);
    EXPECT_FALSE(program.empty()) << err;
    content = joinPath(dir.path, "PAINT.COM");
    EXPECT_TRUE(writeTextFile(content, program));
    for (const char* name : {"system", "save", "assets", "playlist"}) {
      dirs.push_back(joinPath(dir.path, name));
      makeDirectories(dirs.back());
    }
  }
  HostLaunch launch(const std::string& program) const {
    HostLaunch l;
    l.program = programPath(program);
    l.args = {dosCore().path, content, dirs[0], dirs[1], dirs[2], dirs[3]};
    // Under the sanitizers: the core's own leaks are not ours to report.
    l.env = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    return l;
  }
  TempDir dir;
  std::string content;
  std::vector<std::string> dirs;  // system, save, assets, playlist
};

// ---- Pictures -----------------------------------------------------------------

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Colours of the default VGA palette as the core converts them.
constexpr Rgb kBlue{0, 0, 170}, kGreen{0, 170, 0}, kRed{170, 0, 0};
constexpr Rgb kWhite{255, 255, 255}, kYellow{255, 255, 85};

Rgb pixelAt(const DecodedPacket& f, uint32_t x, uint32_t y) {
  const uint8_t* p = f.videoPixels() + (size_t(y) * f.videoWidth() + x) * 4;
  return {p[0], p[1], p[2]};
}

// A 320 x 200 frame whose four corners show `background`.
bool hasBackground(const DecodedPacket& f, Rgb background) {
  if (f.kind != 1 || f.videoWidth() != 320 || f.videoHeight() != 200) return false;
  return pixelAt(f, 0, 0) == background && pixelAt(f, 319, 0) == background &&
         pixelAt(f, 0, 199) == background && pixelAt(f, 319, 199) == background;
}

// The pointer: the top left corner of an 8 x 8 square of `colour`.
bool findPointer(const DecodedPacket& f, Rgb colour, int* x, int* y) {
  if (f.kind != 1 || f.videoWidth() != 320 || f.videoHeight() != 200) return false;
  for (uint32_t py = 0; py + 8 <= 200; ++py) {
    for (uint32_t px = 0; px + 8 <= 320; ++px) {
      if (!(pixelAt(f, px, py) == colour)) continue;
      bool square = true;
      for (uint32_t k = 0; k < 8 && square; ++k) {
        square = pixelAt(f, px + 7, py + k) == colour && pixelAt(f, px + k, py + 7) == colour;
      }
      if (!square) return false;
      *x = int(px);
      *y = int(py);
      return true;
    }
  }
  return false;
}

bool showsPicture(const DecodedPacket& f, Rgb background, Rgb pointer, int x, int y) {
  int px = -1, py = -1;
  return hasBackground(f, background) && findPointer(f, pointer, &px, &py) && px == x && py == y;
}

// ---- Reading the run --------------------------------------------------------------

bool isStatus(const DecodedPacket& p, const std::string& state) {
  return p.kind == 3 && statusState(p.statusText()) == state;
}

// An "av" message announcing `fps`.
bool announcesRate(const DecodedPacket& p, double fps) {
  return isStatus(p, "av") && std::fabs(statusNumber(p.statusText(), "fps") - fps) < 0.01;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Frames of one size in packets [from, to): how many, their mean period by
// arrival, and the sound that came between the first and the last of them.
struct Stretch {
  size_t frames = 0;
  double periodMs = 0;
  double audioPerFrame = 0;
  std::vector<int16_t> left;  // the left channel of that sound
};

Stretch stretchOf(const HostResult& r, size_t from, size_t to, uint32_t width) {
  Stretch s;
  size_t first = to, last = to;
  uint64_t audio = 0;
  for (size_t i = from; i < to && i < r.packets.size(); ++i) {
    const DecodedPacket& p = r.packets[i];
    if (p.kind == 1 && p.videoWidth() == width) {
      if (first == to) first = i;
      last = i;
      ++s.frames;
    }
  }
  if (s.frames < 2) return s;
  for (size_t i = first; i < last; ++i) {
    const DecodedPacket& p = r.packets[i];
    if (p.kind != 2) continue;
    audio += p.audioFrames();
    const uint8_t* samples = p.payload.data() + 8;
    for (uint32_t k = 0; k < p.audioFrames(); ++k) {
      s.left.push_back(int16_t(samples[4 * k] | samples[4 * k + 1] << 8));
    }
  }
  s.periodMs = double(r.arrivalMicros[last] - r.arrivalMicros[first]) / double(s.frames - 1) / 1000.0;
  s.audioPerFrame = double(audio) / double(s.frames - 1);
  return s;
}

// The frequency of a square-ish tone: half a period is the median time
// between swings from the lower quarter of its range to the upper quarter
// and back. Clicks and short silences, which the core may leave in its sound
// on a busy machine, neither add swings nor move the median.
double toneFrequency(const std::vector<int16_t>& samples, double rate) {
  if (samples.size() < 2) return 0;
  auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  double mid = (double(*low) + double(*high)) / 2, band = (double(*high) - double(*low)) / 4;
  std::vector<size_t> halves;
  int side = 0;
  size_t last = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    int now = samples[i] > mid + band ? 1 : samples[i] < mid - band ? -1 : side;
    if (now != side) {
      if (side != 0) halves.push_back(i - last);
      side = now;
      last = i;
    }
  }
  if (halves.empty()) return 0;
  std::nth_element(halves.begin(), halves.begin() + halves.size() / 2, halves.end());
  return rate / (2.0 * double(halves[halves.size() / 2]));
}

// The mean period by arrival. Frames never come faster than the announced
// rate: catching up late frames at most makes up the lateness of the first
// one (four periods, beyond which the schedule restarts, plus its delivery,
// say 50 ms), spread over the stretch. Running at 70 frames a second where
// 59.94 was announced makes the period 14 % short. Slower is not checked: a
// machine busy with other work, or Wine, may deliver frames far later than
// their deadlines (the test core's pacing tests hold the host to its
// schedule).
void expectNotFaster(const Stretch& s, double fps) {
  ASSERT_GE(s.frames, 10u) << fps << " frames a second";
  double nominal = 1000 / fps;
  EXPECT_GT(s.periodMs, nominal - (4 * nominal + 50) / double(s.frames - 1)) << fps << " frames a second";
}

// ---- The run ----------------------------------------------------------------------

std::string keyLines(int code) {
  std::string c = std::to_string(code);
  return "K " + c + " 1 " + c + " 0\nK " + c + " 0 0 0\n";
}

// A left click of 0 ms: press and release written together.
constexpr char kShortClick[] = "M 0 0 1 0 0 0 1\nM 0 0 0 0 0 0 1\n";

// Packet indices of the moments the checks after the run look at.
struct Marks {
  size_t modeSwitch = 0;  // the av message announcing 59.94
  size_t resetSent = 0;   // packets received when RESET was written
};

using Match = std::function<bool(const DecodedPacket&)>;

Match picture(Rgb background, Rgb pointer, int x, int y) {
  return [=](const DecodedPacket& f) { return showsPicture(f, background, pointer, x, y); };
}

Match status(const std::string& state) {
  return [=](const DecodedPacket& p) { return isStatus(p, state); };
}

Match avAt(double fps) {
  return [=](const DecodedPacket& p) { return announcesRate(p, fps); };
}

// Drives the paint program step by step; stops at the first step that fails.
void drivePaint(HostProcess* host, const std::string& statePath, Marks* marks) {
  // Waits for a packet from index `from` on; its index goes to *at.
  auto waitFor = [host](const char* what, size_t from, const Match& match, size_t* at = nullptr) {
    long long found = waitForPacket(host, from, match, kStepMs);
    if (found < 0) ADD_FAILURE() << "no " << what;
    if (found >= 0 && at) *at = size_t(found);
    return found >= 0;
  };
  auto send = [host](const std::string& lines) {
    size_t from = packetsSoFar(host);
    EXPECT_TRUE(sendInput(host, lines, kStepMs));
    return from;
  };

  // The program's first picture: blue, the white pointer in the middle.
  if (!waitFor("first picture", 0, picture(kBlue, kWhite, 160, 100))) return;

  // A key: 'b' paints the background green.
  size_t from = send(keyLines('b'));
  if (!waitFor("green after 'b'", from, picture(kGreen, kWhite, 160, 100))) return;

  // The mouse: moving left moves the pointer left; the left button turns it
  // yellow, releasing it white again.
  from = send("M -40 0 0 0 0 0 1\n");
  int x = -1, y = -1;
  auto movedLeft = [&](const DecodedPacket& f) {
    return hasBackground(f, kGreen) && findPointer(f, kWhite, &x, &y) && x < 150 && y == 100;
  };
  if (!waitFor("pointer moved left", from, movedLeft)) return;
  from = send("M 0 0 1 0 0 0 1\n");
  if (!waitFor("yellow pointer", from, picture(kGreen, kYellow, x, 100))) return;
  from = send("M 0 0 0 0 0 0 1\n");
  if (!waitFor("white pointer", from, picture(kGreen, kWhite, x, 100))) return;
  // A click shorter than a frame, its press and release in one write: the
  // program still sees the button down, for a frame at least.
  size_t yellow = 0;
  from = send(kShortClick);
  if (!waitFor("yellow pointer after a 0 ms click", from, picture(kGreen, kYellow, x, 100), &yellow)) return;
  if (!waitFor("white pointer after the 0 ms click", yellow, picture(kGreen, kWhite, x, 100))) return;

  // A state saved on green, a red background, then the load: green again.
  from = send("STATE_SAVE " + statePath + "\n");
  if (!waitFor("state_saved", from, status("state_saved"))) return;
  from = send(keyLines('d'));
  if (!waitFor("red after 'd'", from, [](const DecodedPacket& f) { return hasBackground(f, kRed); })) return;
  size_t loaded = 0;
  from = send("STATE_LOAD " + statePath + "\n");
  if (!waitFor("state_loaded", from, status("state_loaded"), &loaded)) return;
  if (!waitFor("green after the load", loaded, picture(kGreen, kWhite, x, 100))) return;
  pause(1200);  // more 320 x 200 frames to measure

  // 'm': mode 12h, which the core announces at 59.94 frames a second.
  from = send(keyLines('m'));
  if (!waitFor("av at 59.94", from, avAt(59.94), &marks->modeSwitch)) return;
  auto isLarge = [](const DecodedPacket& f) {
    return f.kind == 1 && f.videoWidth() == 640 && f.videoHeight() == 480;
  };
  if (!waitFor("640 x 480 frame", marks->modeSwitch, isLarge)) return;
  pause(1500);  // 640 x 480 frames to measure

  // A reset restarts the program: 320 x 200 at 70.086 again.
  marks->resetSent = send("RESET\n");
  if (!waitFor("av at 70.086 after RESET", marks->resetSent, avAt(70.086))) return;
  waitFor("first picture after RESET", marks->resetSent, picture(kBlue, kWhite, 160, 100));
}

TEST(DosCore, CoreHostRunsThePaintProgram) {
  if (!dosCore().problem.empty()) GTEST_SKIP() << dosCore().problem;
  DosBox box;
  std::string err;
  HostProcess* host = startHost(box.launch("core_host"), &err);
  ASSERT_NE(host, nullptr) << err;
  bool running = waitForStatus(host, "running", kStartMs);
  Marks marks;
  if (running) drivePaint(host, joinPath(box.dirs[1], "paint.state"), &marks);
  EXPECT_TRUE(sendInput(host, "QUIT\n", kStepMs));
  HostResult r = finishHost(host, kStepMs);
  ASSERT_TRUE(running) << "no running message; exit " << r.exitCode << "\n" << r.stderrText;
  expectCleanExit(r);

  // Start-up and the core's identity.
  std::vector<std::string> texts = statusTexts(r.packets);
  std::vector<std::string> start;
  for (const std::string& text : texts) {
    start.push_back(statusState(text));
    if (start.back() == "running") break;
  }
  EXPECT_EQ(start, (std::vector<std::string>{"stage", "stage", "core", "stage", "av", "running"}));
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(statusValue(texts[2], "library"), "DOSBox-pure") << texts[2];
  EXPECT_EQ(statusValue(texts[2], "version"), "1.0-preview6") << texts[2];
  const std::string& av = texts[4];
  EXPECT_EQ(statusNumber(av, "width"), 320) << av;
  EXPECT_EQ(statusNumber(av, "height"), 200) << av;
  EXPECT_NEAR(statusNumber(av, "fps"), 70.086, 0.001) << av;
  EXPECT_EQ(statusState(texts.back()), "stopped");
  ASSERT_GT(marks.resetSent, marks.modeSwitch) << "the run stopped early";

  // Sound: every packet at the announced rate.
  double rate = statusNumber(av, "sampleRate");
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 2) {
      ASSERT_EQ(p.audioRate(), uint32_t(rate));
    }
  }

  // Up to the switch: 320 x 200 frames at 70.086 a second at most, with the
  // sound of one frame in each, and the speaker's 440 Hz in it.
  Stretch low = stretchOf(r, 0, marks.modeSwitch, 320);
  expectNotFaster(low, 70.086);
  EXPECT_NEAR(low.audioPerFrame, rate / 70.086, rate / 70.086 * 0.1);
  EXPECT_NEAR(toneFrequency(low.left, rate), 440, 440 * 0.05);

  // After it: 640 x 480 at 59.94 at most, with the sound of one such frame in each.
  Stretch high = stretchOf(r, marks.modeSwitch, marks.resetSent, 640);
  expectNotFaster(high, 59.94);
  EXPECT_NEAR(high.audioPerFrame, rate / 59.94, rate / 59.94 * 0.1);

  // The core logs through the log function: every line of standard error
  // carries a level, none is the core's own printing.
  const std::string& log = r.stderrText;
  size_t lines = 0;
  for (size_t at = 0, end; at < log.size(); at = end + 1, ++lines) {
    end = std::min(log.find('\n', at), log.size());
    std::string line = log.substr(at, end - at);
    EXPECT_TRUE(line.rfind("[INFO] ", 0) == 0 || line.rfind("[WARN] ", 0) == 0 ||
                line.rfind("[ERROR] ", 0) == 0 || line.rfind("[DEBUG] ", 0) == 0)
        << line;
  }
  EXPECT_GT(lines, 0u);
}

// native_host answers the core's options with values meant for another core;
// the program still starts, runs and sees a short click.
TEST(DosCore, NativeHostRunsThePaintProgram) {
  if (!dosCore().problem.empty()) GTEST_SKIP() << dosCore().problem;
  DosBox box;
  std::string err;
  HostProcess* host = startHost(box.launch("native_host"), &err);
  ASSERT_NE(host, nullptr) << err;
  bool running = waitForStatus(host, "running", kStartMs);
  if (running) {
    long long first = waitForPacket(host, 0, picture(kBlue, kWhite, 160, 100), kStepMs);
    EXPECT_GE(first, 0) << "no first picture";
    // A 0 ms click turns the pointer yellow for a frame at least.
    size_t from = packetsSoFar(host);
    EXPECT_TRUE(sendInput(host, kShortClick, kStepMs));
    long long yellow = waitForPacket(host, from, picture(kBlue, kYellow, 160, 100), kStepMs);
    EXPECT_GE(yellow, 0) << "no yellow pointer after a 0 ms click";
    if (yellow >= 0) {
      EXPECT_GE(waitForPacket(host, size_t(yellow), picture(kBlue, kWhite, 160, 100), kStepMs), 0)
          << "no white pointer after the 0 ms click";
    }
    pause(1000);
  }
  EXPECT_TRUE(sendInput(host, "QUIT\n", kStepMs));
  HostResult r = finishHost(host, kStepMs);
  ASSERT_TRUE(running) << "no running message; exit " << r.exitCode << "\n" << r.stderrText;
  expectCleanExit(r);
  EXPECT_GE(countPackets(r.packets, 1), 10u);
  std::vector<std::string> states = statusStates(r.packets);
  EXPECT_EQ(states.back(), "stopped") << r.packets.back().statusText();
}

}  // namespace
