// DOSBox Pure, the DOS core core_host exists for, run by our hosts through
// real pipes on the paint program of dos_programs.cc (and, for its CPU speed
// option, on the counting program). core_host, in one run:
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
#include "fat12_image.h"
#include "harness.h"
#include "host_expectations.h"
#include "peer_run.h"

namespace {

constexpr int kStartMs = 60000;  // the core boots DOS while loading the content
constexpr int kStepMs = 15000;

const PeerCore& dosCore() {
  static const PeerCore core = findPeerCore(
      "KESTO_DOS_CORE_DIR", KESTO_DOS_CORE_DIR, "dosbox_pure_libretro", KESTO_DOS_CORE_SHA256,
      " of DOSBox Pure, or build them with scripts/build-dos-core");
  return core;
}

// A run directory with a program as content (the paint program unless named).
struct DosBox {
  explicit DosBox(std::string (*build)(std::string*) = dosPaintProgram,
                  const char* fileName = "PAINT.COM") {
    std::string err;
    std::string program = build(&err);
    EXPECT_FALSE(program.empty()) << err;
    content = joinPath(dir.path, fileName);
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

// Colours of the default VGA palette as the core converts them.
constexpr Rgb kBlue{0, 0, 170}, kGreen{0, 170, 0}, kRed{170, 0, 0};
constexpr Rgb kWhite{255, 255, 255}, kYellow{255, 255, 85};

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

// An "av" message announcing `fps`.
bool announcesRate(const DecodedPacket& p, double fps) {
  return isStatus(p, "av") && std::fabs(statusNumber(p.statusText(), "fps") - fps) < 0.01;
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

// ---- The run ----------------------------------------------------------------------

// A left click of 0 ms: press and release written together.
constexpr char kShortClick[] = "M 0 0 1 0 0 0 1\nM 0 0 0 0 0 0 1\n";

// Packet indices of the moments the checks after the run look at.
struct Marks {
  size_t modeSwitch = 0;  // the av message announcing 59.94
  size_t resetSent = 0;   // packets received when RESET was written
};

Match picture(Rgb background, Rgb pointer, int x, int y) {
  return [=](const DecodedPacket& f) { return showsPicture(f, background, pointer, x, y); };
}

Match avAt(double fps) {
  return [=](const DecodedPacket& p) { return announcesRate(p, fps); };
}

// Drives the paint program step by step; stops at the first step that fails.
void drivePaint(HostProcess* host, const std::string& statePath, Marks* marks) {
  auto waitFor = [host](const char* what, size_t from, const Match& match, size_t* at = nullptr) {
    return expectPacket(host, what, from, match, kStepMs, at);
  };
  auto send = [host](const std::string& lines) { return sendLines(host, lines, kStepMs); };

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
  if (!waitFor("yellow pointer after a 0 ms click", from, picture(kGreen, kYellow, x, 100),
               &yellow))
    return;
  if (!waitFor("white pointer after the 0 ms click", yellow, picture(kGreen, kWhite, x, 100)))
    return;

  // A state saved on green, a red background, then the load: green again.
  from = send("STATE_SAVE " + statePath + "\n");
  if (!waitFor("state_saved", from, status("state_saved"))) return;
  from = send(keyLines('d'));
  if (!waitFor("red after 'd'", from,
               [](const DecodedPacket& f) { return hasBackground(f, kRed); }))
    return;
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

// Sends one disc command and returns the host's answer, a "discs" or
// "refused" message; empty when none came.
std::string discAnswer(HostProcess* host, const std::string& line) {
  std::string answer;
  size_t from = sendLines(host, line + "\n", kStepMs);
  waitForPacket(
      host, from,
      [&answer](const DecodedPacket& p) {
        if (!isStatus(p, "discs") && !isStatus(p, "refused")) return false;
        answer = p.statusText();
        return true;
      },
      kStepMs);
  EXPECT_FALSE(answer.empty()) << "no answer to " << line;
  return answer;
}

// A floppy the test makes, holding DISC.TXT with `text`.
std::string writeFloppy(const std::string& dir, const std::string& name, const std::string& text) {
  std::string err;
  std::string image = fat12FloppyImage("KESTO", {{"DISC.TXT", text}}, &err);
  EXPECT_FALSE(image.empty()) << err;
  std::string path = joinPath(dir, name);
  EXPECT_TRUE(writeTextFile(path, image));
  return path;
}

// Disc changes as the DOS core sees them: the disc reader runs from the
// content's folder, two floppies the test makes (kept elsewhere, as the core
// takes any image in the content's folder on its own) are added with
// DISC_ADD, and after eject, index and insert the program reads the floppy
// in drive A:. The core gives labels, not paths, for its images.
TEST(DosCore, CoreHostChangesDiscs) {
  if (!dosCore().problem.empty()) GTEST_SKIP() << dosCore().problem;
  DosBox box(dosDiscReaderProgram, "DISCS.COM");
  TempDir floppies;
  const std::string red = writeFloppy(floppies.path, "rouge 1.img", "4");
  const std::string green = writeFloppy(floppies.path, "vert 2.img", "2");
  std::string err;
  HostProcess* host = startHost(box.launch("core_host"), &err);
  ASSERT_NE(host, nullptr) << err;
  bool running = waitForStatus(host, "running", kStartMs);
  auto background = [](Rgb c) {
    return [c](const DecodedPacket& f) { return hasBackground(f, c); };
  };
  std::vector<std::string> answers;
  size_t redInserted = 0, greenInserted = 0;  // packets received when each insert was written
  auto change = [&](const std::vector<std::string>& lines, size_t* insertSent) {
    for (const std::string& line : lines) {
      if (line == "DISC_INSERT") *insertSent = packetsSoFar(host);
      answers.push_back(discAnswer(host, line));
    }
  };
  if (running && expectPacket(host, "blue picture", 0, background(kBlue), kStepMs)) {
    answers.push_back(discAnswer(host, "DISCS"));
    answers.push_back(discAnswer(host, "DISC_ADD " + red));
    answers.push_back(discAnswer(host, "DISC_ADD " + green));
    change({"DISC_EJECT", "DISC_INDEX 0", "DISC_INSERT"}, &redInserted);
    if (expectPacket(host, "red picture", redInserted, background(kRed), kStepMs)) {
      change({"DISC_EJECT", "DISC_INDEX 1", "DISC_INSERT"}, &greenInserted);
      expectPacket(host, "green picture", greenInserted, background(kGreen), kStepMs);
    }
  }
  EXPECT_TRUE(sendInput(host, "QUIT\n", kStepMs));
  HostResult r = finishHost(host, kStepMs);
  ASSERT_TRUE(running) << "no running message; exit " << r.exitCode << "\n" << r.stderrText;
  expectCleanExit(r);

  auto report = [](int count, int index, bool ejected, const char* label) {
    std::string text = "{\"count\":" + std::to_string(count) +
                       ",\"ejected\":" + (ejected ? "true" : "false") +
                       ",\"index\":" + std::to_string(index);
    if (label != nullptr) text += ",\"label\":\"" + std::string(label) + "\"";
    return text + ",\"state\":\"discs\"}";
  };
  // The drive starts empty; an added image leaves the tray open.
  EXPECT_EQ(answers, (std::vector<std::string>{
                         report(0, 0, true, nullptr),
                         report(1, 0, true, "rouge 1.img"),
                         report(2, 0, true, "rouge 1.img"),
                         report(2, 0, true, "rouge 1.img"),
                         report(2, 0, true, "rouge 1.img"),
                         report(2, 0, false, "rouge 1.img"),
                         report(2, 0, true, "rouge 1.img"),
                         report(2, 1, true, "vert 2.img"),
                         report(2, 1, false, "vert 2.img"),
                     }));
  // The program read each floppy only once it was in the drive.
  ASSERT_GT(greenInserted, redInserted) << "the run stopped early";
  for (size_t i = 0; i < std::min(greenInserted, r.packets.size()); ++i) {
    EXPECT_FALSE(i < redInserted && hasBackground(r.packets[i], kRed)) << "packet " << i;
    EXPECT_FALSE(hasBackground(r.packets[i], kGreen)) << "packet " << i;
  }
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

// ---- Options: the emulated CPU speed ---------------------------------------------

// The core's speed option, as its OPTIONS listing names it, and two of its
// values far apart.
constexpr char kCyclesKey[] = "dosbox_pure_cycles";
constexpr char kSlow[] = "315";
constexpr char kFast[] = "7800";

// The count the counting program shows in a frame, or -1 when the frame is
// not one of its pictures.
int64_t shownCount(const DecodedPacket& f) {
  if (f.kind != 1 || f.videoWidth() != 320 || f.videoHeight() != 200) return -1;
  int64_t count = 0;
  for (uint32_t bit = 0; bit < 32; ++bit) {
    Rgb p = pixelAt(f, bit, 0);
    if (p == Rgb{255, 255, 255}) {
      count |= int64_t{1} << bit;
    } else if (!(p == Rgb{0, 0, 0})) {
      return -1;
    }
  }
  return count;
}

// The median count gained from one frame to the next over packets
// [from, to). A torn count or a repeated frame only moves a few of the steps.
double countPerFrame(const HostResult& r, size_t from, size_t to) {
  std::vector<int64_t> steps;
  int64_t last = -1;
  for (size_t i = from; i < to && i < r.packets.size(); ++i) {
    int64_t count = shownCount(r.packets[i]);
    if (count < 0) continue;
    if (last >= 0) steps.push_back(count - last);
    last = count;
  }
  if (steps.empty()) return 0;
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  return double(steps[steps.size() / 2]);
}

// Waits for `frames` video frames from packet `from` on; returns the packet
// count after the last, or 0 when they do not come.
size_t afterFrames(HostProcess* host, size_t from, int frames) {
  for (int i = 0; i < frames; ++i) {
    long long at = waitForPacket(
        host, from, [](const DecodedPacket& p) { return p.kind == 1; }, kStepMs);
    if (at < 0) return 0;
    from = size_t(at) + 1;
  }
  return from;
}

class DosCoreOptions : public testing::TestWithParam<const char*> {};

// The slow speed given at start-up applies from the first frame; the fast
// one set while running makes each frame count far more; the slow one set
// again brings it back down. Speeds are compared per emulated frame, so a
// busy machine only slows the run down, not the ratio.
TEST_P(DosCoreOptions, CyclesOptionSetsTheSpeed) {
  if (!dosCore().problem.empty()) GTEST_SKIP() << dosCore().problem;
  DosBox box(dosCountProgram, "COUNT.COM");
  HostLaunch launch = box.launch(GetParam());
  launch.args.insert(launch.args.end(), {"--option", std::string(kCyclesKey) + "=" + kSlow});
  std::string err;
  HostProcess* host = startHost(launch, &err);
  ASSERT_NE(host, nullptr) << err;
  bool running = waitForStatus(host, "running", kStartMs);
  const int kFrames = 60;
  size_t marks[6] = {};  // slow, fast and slow again: start and end of each stretch
  std::string listed;
  if (running) {
    size_t from = sendLines(host, "OPTIONS\n", kStepMs);
    size_t end = 0;
    if (expectPacket(host, "options", from, status("options"), kStepMs, &end)) {
      for (const std::string& text : statusesSoFar(host)) {
        if (statusState(text) == "option" && statusValue(text, "key") == kCyclesKey) listed = text;
      }
    }
    marks[0] = afterFrames(host, end, 10);
    marks[1] = afterFrames(host, marks[0], kFrames);
    const char* settings[] = {kFast, kSlow};
    for (int i = 0; i < 2 && marks[2 * i + 1] > 0; ++i) {
      from =
          sendLines(host, std::string("OPTION ") + kCyclesKey + " " + settings[i] + "\n", kStepMs);
      size_t set = 0;
      if (!expectPacket(host, "option_set", from, status("option_set"), kStepMs, &set)) break;
      marks[2 * i + 2] = afterFrames(host, set, 10);  // the core applies it within a frame or two
      marks[2 * i + 3] = afterFrames(host, marks[2 * i + 2], kFrames);
    }
  }
  EXPECT_TRUE(sendInput(host, "QUIT\n", kStepMs));
  HostResult r = finishHost(host, kStepMs);
  ASSERT_TRUE(running) << "no running message; exit " << r.exitCode << "\n" << r.stderrText;
  expectCleanExit(r);
  EXPECT_EQ(statusValue(listed, "value"), kSlow) << listed;
  EXPECT_NE(("|" + statusValue(listed, "values") + "|").find(std::string("|") + kFast + "|"),
            std::string::npos)
      << listed;
  ASSERT_GT(marks[5], 0u) << "the run stopped early";

  double slow = countPerFrame(r, marks[0], marks[1]);
  double fast = countPerFrame(r, marks[2], marks[3]);
  double slowAgain = countPerFrame(r, marks[4], marks[5]);
  RecordProperty("counts_per_frame", std::to_string(int(slow)) + " " + std::to_string(int(fast)) +
                                         " " + std::to_string(int(slowAgain)));
  EXPECT_GT(slow, 0);
  EXPECT_GT(fast, 4 * slow) << "slow " << slow << ", fast " << fast;
  EXPECT_GT(fast, 4 * slowAgain) << "fast " << fast << ", slow again " << slowAgain;
}

INSTANTIATE_TEST_SUITE_P(BothHosts, DosCoreOptions, testing::Values("core_host", "native_host"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

}  // namespace
