// The ScummVM core, the core native_host is tuned for, run by both hosts
// through real pipes on Lure of the Temptress (Debian's freeware package,
// unpacked by tests/real_cores/fetch_cores.sh). One run per host: start-up
// and the core's identity, frames of 640 x 480 and 320 x 200 at the core's
// rate, sound at the announced rate, Escape skipping the intro, Ctrl+F5 opening ScummVM's menu, the
// mouse moving to its Save button and clicking it, a name typed into a slot of the save dialog and
// the game's save file appearing in the save directory, a reset that the game survives, a clean
// quit. A second run of the same host finds the save listed in the load dialog. native_host's
// forced option answers reach the core: its mouse moves at the forced speed.
//
// The libraries are found in KESTO_SCUMMVM_CORE_DIR (environment, else the
// directory set at build time) and must have the expected SHA-256; the game
// in KESTO_SCUMMVM_GAMES_DIR. Otherwise the tests are skipped with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "harness.h"
#include "host_expectations.h"
#include "peer_run.h"

namespace {

constexpr int kStartMs = 30000;
constexpr int kStepMs = 15000;

const PeerCore& scummvmCore() {
  static const PeerCore core = findPeerCore("KESTO_SCUMMVM_CORE_DIR", KESTO_SCUMMVM_CORE_DIR,
                                            "scummvm_libretro", KESTO_SCUMMVM_CORE_SHA256, "");
  return core;
}

// The English data files of the game, or why they are missing.
std::string lureProblem() {
  const char* env = std::getenv("KESTO_SCUMMVM_GAMES_DIR");
  std::string dir = env && *env ? env : KESTO_SCUMMVM_GAMES_DIR;
  if (!pathExists(joinPath(dir, "lure-of-the-temptress/en/Disk1.vga"))) {
    return "Lure of the Temptress not found in " + dir + " (run tests/real_cores/fetch_cores.sh)";
  }
  return "";
}

std::string problem() {
  if (!scummvmCore().problem.empty()) return scummvmCore().problem;
  return lureProblem();
}

// A run directory set up as a player would: the game's files and the
// content file `lure.scummvm` naming the game, and in the system directory
// the core's settings file pointing at the engine's data file.
struct LureBox {
  LureBox() {
    const char* env = std::getenv("KESTO_SCUMMVM_GAMES_DIR");
    std::string games = env && *env ? env : KESTO_SCUMMVM_GAMES_DIR;
    std::string game = joinPath(dir.path, "lure");
    makeDirectories(game);
    for (const char* name : {"Disk1.vga", "Disk2.vga", "Disk3.vga", "Disk4.vga"}) {
      std::string bytes;
      EXPECT_TRUE(
          readTextFile(joinPath(games, std::string("lure-of-the-temptress/en/") + name), &bytes));
      EXPECT_TRUE(writeTextFile(joinPath(game, name), bytes));
    }
    content = joinPath(game, "lure.scummvm");
    EXPECT_TRUE(writeTextFile(content, "lure\n"));
    for (const char* name : {"system", "save", "assets", "playlist"}) {
      dirs.push_back(joinPath(dir.path, name));
      makeDirectories(dirs.back());
    }
    std::string extra = joinPath(dirs[0], "extra"), data;
    makeDirectories(extra);
    EXPECT_TRUE(readTextFile(joinPath(KESTO_SCUMMVM_CORE_DIR, "engine-data/lure.dat"), &data));
    EXPECT_TRUE(writeTextFile(joinPath(extra, "lure.dat"), data));
    EXPECT_TRUE(
        writeTextFile(joinPath(dirs[0], "scummvm.ini"), "[scummvm]\nextrapath=" + extra + "\n"));
  }
  HostLaunch launch(const std::string& program) const {
    HostLaunch l;
    l.program = programPath(program);
    l.args = {scummvmCore().path, content, dirs[0], dirs[1], dirs[2], dirs[3]};
    // Under the sanitizers: the core's own leaks are not ours to report.
    l.env = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    return l;
  }
  std::string savePath() const { return joinPath(dirs[1], "lure.001"); }
  TempDir dir;
  std::string content;
  std::vector<std::string> dirs;  // system, save, assets, playlist
};

// ---- Pictures -----------------------------------------------------------------

bool isFrame(const DecodedPacket& f, uint32_t width, uint32_t height) {
  return f.kind == 1 && f.videoWidth() == width && f.videoHeight() == height;
}

// The grey of ScummVM's menu frames and list borders.
bool isMenuGrey(Rgb c) {
  return c.r > 90 && c.r < 125 && c.g > 90 && c.g < 125 && c.b > 90 && c.b < 125;
}

// The game's first room, the cell: grey stone walls (over 5 % of the
// picture), an orange floor (over 2 %) and no saturated red. The logos of
// the intro have less grey, no orange or a large red area.
bool isRoom(const DecodedPacket& f) {
  if (!isFrame(f, 320, 200)) return false;
  size_t grey = 0, orange = 0, red = 0;
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      Rgb c = pixelAt(f, x, y);
      if (c.r + c.g + c.b > 150 && std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16) ++grey;
      if (c.r > 100 && c.r - c.g > 20 && c.g - c.b > 20) ++orange;
      if (c.r > 120 && c.g < 60 && c.b < 60) ++red;
    }
  }
  return grey > 320 * 200 / 20 && orange > 320 * 200 / 50 && red < 320 * 200 / 100;
}

// The intro's second logo: a large red square.
bool isRedLogo(const DecodedPacket& f) {
  if (!isFrame(f, 320, 200)) return false;
  size_t red = 0;
  for (uint32_t y = 0; y < 200; y += 2) {
    for (uint32_t x = 0; x < 320; x += 2) {
      Rgb c = pixelAt(f, x, y);
      if (c.r > 120 && c.g < 60 && c.b < 60) ++red;
    }
  }
  return red > 160 * 100 / 10;
}

// ScummVM's menu (Ctrl+F5): a 640 x 480 picture, a box whose left edge is at x 198.
bool isMainMenu(const DecodedPacket& f) {
  return isFrame(f, 640, 480) && isMenuGrey(pixelAt(f, 198, 240)) &&
         pixelAt(f, 15, 240) == Rgb{0, 0, 0};
}

// The save and the load dialogs: a list of slots whose border runs at x 15 and 412.
bool isSlotList(const DecodedPacket& f) {
  return isFrame(f, 640, 480) && isMenuGrey(pixelAt(f, 15, 100)) &&
         isMenuGrey(pixelAt(f, 15, 240)) && isMenuGrey(pixelAt(f, 412, 240)) &&
         pixelAt(f, 198, 240) == Rgb{0, 0, 0};
}

// Whether the rectangle [x0, x1) x [y0, y1) holds green text, as ScummVM
// writes names and the labels of buttons that can be used.
bool hasGreenText(const DecodedPacket& f, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
  size_t green = 0;
  for (uint32_t y = y0; y < y1; ++y) {
    for (uint32_t x = x0; x < x1; ++x) {
      Rgb c = pixelAt(f, x, y);
      if (c.g > 100 && c.r < 100 && c.b < 100) ++green;
    }
  }
  return green > 10;
}

// Whether slot 1 of a slot list shows a name, right of "1.".
bool slotOneNamed(const DecodedPacket& f) { return hasGreenText(f, 48, 250, 62, 76); }

// The menu's buttons, by the height of their centre.
constexpr uint32_t kResumeButtonY = 125, kLoadButtonY = 175, kSaveButtonY = 207;

// ---- Driving the game -------------------------------------------------------------

// One host as the table runs it. The core moves its pointer by the mouse
// motion times its speed option: native_host forces 0.9, core_host gives the
// core's default, 1.0.
struct LureHost {
  const char* program;
  double mouseSpeed;
  double catchUpMs;  // the lateness the host makes up by running frames early
};

const LureHost kHosts[] = {{"native_host", 0.9, 500}, {"core_host", 1.0, 0}};

class ScummvmCore : public ::testing::TestWithParam<LureHost> {};

std::string mouseLine(int dx, int dy, int buttons) {
  return "M " + std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(buttons) +
         " 0 0 0 1\n";
}

// Waits until `count` more frames have come: the lines sent before reached
// the core at its input polls.
void waitFrames(HostProcess* host, int count) {
  long long at = static_cast<long long>(packetsSoFar(host)) - 1;
  auto isVideo = [](const DecodedPacket& p) { return p.kind == 1; };
  for (int i = 0; i < count && at >= -1; ++i)
    at = waitForPacket(host, size_t(at + 1), isVideo, kStepMs);
}

// Puts ScummVM's pointer on (x, y) of its 640 x 480 menus: first into the
// top left corner, where it stops, then by the motion that the speed turns
// into the distance.
void pointAt(HostProcess* host, const LureHost& h, int x, int y) {
  sendLines(host, mouseLine(-4000, -4000, 0), kStepMs);
  waitFrames(host, 3);
  sendLines(host,
            mouseLine(int(std::lround(x / h.mouseSpeed)), int(std::lround(y / h.mouseSpeed)), 0),
            kStepMs);
  waitFrames(host, 3);
}

// A left click where the pointer is, press and release in frames of their own.
void click(HostProcess* host) {
  sendLines(host, mouseLine(0, 0, 1), kStepMs);
  waitFrames(host, 3);
  sendLines(host, mouseLine(0, 0, 0), kStepMs);
}

// Opens ScummVM's menu (Ctrl+F5) and clicks the button at height
// `buttonY`. The game lets a player load or save only at some moments (not
// while a scene starts, say): while the button is greyed out, the menu is
// closed again (its Resume button) and opened a moment later.
bool clickMenuButton(HostProcess* host, const LureHost& h, uint32_t buttonY) {
  const std::string menuKeys = "K 306 1 0 2\nK 286 1 0 2\nK 286 0 0 2\nK 306 0 0 0\n";
  for (int attempt = 0; attempt < 10; ++attempt) {
    bool enabled = false;
    auto menu = [&](const DecodedPacket& f) {
      if (!isMainMenu(f)) return false;
      enabled = hasGreenText(f, 250, 390, buttonY - 6, buttonY + 6);
      return true;
    };
    size_t from = sendLines(host, menuKeys, kStepMs);
    if (!expectPacket(host, "ScummVM's menu after Ctrl+F5", from, menu, kStepMs)) return false;
    if (enabled) {
      pointAt(host, h, 320, int(buttonY));
      click(host);
      return true;
    }
    pointAt(host, h, 320, int(kResumeButtonY));
    click(host);
    pause(1000);
  }
  ADD_FAILURE() << "the menu's button at height " << buttonY << " stayed greyed out";
  return false;
}

bool fileAppears(const std::string& path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    if (pathExists(path)) return true;
    pause(100);
  }
  return pathExists(path);
}

// Escape during the intro's first logo: the game's first room follows
// without the second logo. The logo takes no key while it fades in, so
// Escape is pressed again every half second until the room shows; its index
// goes to *room.
bool skipIntro(HostProcess* host, size_t* room) {
  auto small = [](const DecodedPacket& f) { return isFrame(f, 320, 200); };
  if (!expectPacket(host, "first 320 x 200 frame", 0, small, kStepMs)) return false;
  long long found = -1;
  for (int attempt = 0; attempt < 20 && found < 0; ++attempt) {
    size_t from = sendLines(host, keyLines(27), kStepMs);
    found = waitForPacket(host, from, isRoom, 500);
  }
  if (found < 0) ADD_FAILURE() << "no room after Escape";
  if (found >= 0) *room = size_t(found);
  return found >= 0;
}

// Packet indices the checks after the first run look at.
struct Marks {
  size_t escapeSent = 0;
  size_t room = 0;
  size_t resetSent = 0;
};

// The first run, step by step; stops at the first step that fails.
void playAndSave(HostProcess* host, const LureHost& h, const LureBox& box, Marks* marks) {
  auto waitFor = [host](const char* what, size_t from, const Match& match, size_t* at = nullptr) {
    return expectPacket(host, what, from, match, kStepMs, at);
  };
  auto send = [host](const std::string& lines) { return sendLines(host, lines, kStepMs); };

  marks->escapeSent = packetsSoFar(host);
  if (!skipIntro(host, &marks->room)) return;

  // The menu, its Save button, the save dialog with slot 1 still empty.
  size_t from = packetsSoFar(host);
  if (!clickMenuButton(host, h, kSaveButtonY)) return;
  auto emptyList = [](const DecodedPacket& f) { return isSlotList(f) && !slotOneNamed(f); };
  if (!waitFor("the save dialog after a click on Save", from, emptyList)) return;

  // Slot 1, a name, Enter: the game writes its save and goes on.
  pointAt(host, h, 60, 68);
  click(host);
  waitFrames(host, 3);
  from = send(keyLines('k') + keyLines('e') + keyLines(13));
  EXPECT_TRUE(fileAppears(box.savePath(), kStepMs)) << box.savePath();
  if (!waitFor("the room after saving", from, isRoom)) return;

  // The ScummVM core takes a reset without stopping.
  marks->resetSent = send("RESET\n");
  waitFrames(host, 30);
}

TEST_P(ScummvmCore, PlaysLureSavesAndFindsTheSaveAgain) {
  if (!problem().empty()) GTEST_SKIP() << problem();
  const LureHost& h = GetParam();
  LureBox box;
  std::string err;
  HostProcess* host = startHost(box.launch(h.program), &err);
  ASSERT_NE(host, nullptr) << err;
  bool running = waitForStatus(host, "running", kStartMs);
  Marks marks;
  if (running) playAndSave(host, h, box, &marks);
  EXPECT_TRUE(sendInput(host, "QUIT\n", kStepMs));
  HostResult r = finishHost(host, kStepMs);
  ASSERT_TRUE(running) << "no running message; exit " << r.exitCode << "\n" << r.stderrText;
  expectCleanExit(r);
  std::vector<std::string> states = statusStates(r.packets);
  EXPECT_EQ(states.back(), "stopped");
  ASSERT_GT(marks.resetSent, marks.room) << "the run stopped early";

  // The core's identity, in each host's words.
  std::vector<std::string> texts = statusTexts(r.packets);
  bool named = false;
  for (const std::string& text : texts) {
    if (statusState(text) != "core") continue;
    named =
        std::string(h.program) == "native_host"
            ? text.find("scummvm 2.7.0 \xc2\xb7 API 1") != std::string::npos
            : statusValue(text, "library") == "scummvm" && statusValue(text, "version") == "2.7.0";
    EXPECT_TRUE(named) << text;
  }
  EXPECT_TRUE(named);

  // Any frame before the game's first 320 x 200 one is 640 x 480 (the core
  // starts with 30 to 45 black ones on Linux, none under Wine); the sizes
  // change back and forth with ScummVM's menus, with no size message.
  size_t firstSmall = r.packets.size();
  for (size_t i = 0; i < r.packets.size(); ++i) {
    if (isFrame(r.packets[i], 320, 200)) {
      firstSmall = i;
      break;
    }
  }
  ASSERT_LT(firstSmall, r.packets.size());
  for (size_t i = 0; i < firstSmall; ++i) {
    if (r.packets[i].kind == 1) {
      EXPECT_TRUE(isFrame(r.packets[i], 640, 480)) << "frame " << i;
    }
  }
  EXPECT_EQ(std::count(states.begin(), states.end(), "geometry"), 0);

  // Escape skipped the rest of the intro: no red logo before the room.
  for (size_t i = marks.escapeSent; i < marks.room; ++i) {
    ASSERT_FALSE(isRedLogo(r.packets[i])) << "the intro went on after Escape, frame " << i;
  }

  // The intro's frames at 60 a second at most, the sound of one frame in
  // each (one batch of 800 frames at 48000 Hz, sent as it came).
  Stretch game = stretchOf(r, 0, marks.room, 320);
  expectNotFaster(game, 60, h.catchUpMs);
  EXPECT_NEAR(game.audioPerFrame, 800, 80);
  size_t audio = 0;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind != 2) continue;
    ++audio;
    EXPECT_EQ(p.audioRate(), 48000u);
    EXPECT_EQ(p.audioFrames(), 800u);
  }
  EXPECT_GT(audio, 100u);

  // Frames go on after the reset.
  size_t after = 0;
  for (size_t i = marks.resetSent; i < r.packets.size(); ++i) after += r.packets[i].kind == 1;
  EXPECT_GE(after, 30u);

  if (std::string(h.program) == "native_host") {
    // The forced answers and the input set-up, in the diagnostic log.
    for (const char* line :
         {"VAR key=scummvm_mouse_speed value=0.9", "VAR key=scummvm_analog_deadzone value=0",
          "CONTROLLER_PORT port=0 device=RETRO_DEVICE_JOYPAD(1)",
          "INPUT_MODE physical-retromouse-active"}) {
      EXPECT_NE(r.stderrText.find(line), std::string::npos) << line;
    }
  }

  // A second run finds the save: the load dialog lists it in slot 1.
  host = startHost(box.launch(h.program), &err);
  ASSERT_NE(host, nullptr) << err;
  size_t room = 0;
  if (waitForStatus(host, "running", kStartMs) && skipIntro(host, &room)) {
    size_t from = packetsSoFar(host);
    if (clickMenuButton(host, h, kLoadButtonY)) {
      auto listed = [](const DecodedPacket& f) { return isSlotList(f) && slotOneNamed(f); };
      expectPacket(host, "the load dialog listing the save", from, listed, kStepMs);
    }
  }
  EXPECT_TRUE(sendInput(host, "QUIT\n", kStepMs));
  expectCleanExit(finishHost(host, kStepMs));
}

// A QUIT that comes before the first frame, here from a file as standard
// input: the core gets its first frame before its game is unloaded (it
// crashes in retro_unload_game otherwise), and the run ends cleanly.
TEST_P(ScummvmCore, QuitsBeforeTheFirstFrameFromAFile) {
  if (!problem().empty()) GTEST_SKIP() << problem();
  LureBox box;
  std::string commands = joinPath(box.dir.path, "commands.txt");
  ASSERT_TRUE(writeTextFile(commands, "QUIT\n"));
  HostLaunch launch = box.launch(GetParam().program);
  launch.stdinFile = commands;
  HostResult r = runHost(launch, "", kStartMs);
  expectCleanExit(r);
  EXPECT_EQ(statusStates(r.packets).back(), "stopped");
}

std::string hostName(const ::testing::TestParamInfo<LureHost>& param) {
  return std::string(param.param.program) == "native_host" ? "NativeHost" : "CoreHost";
}

INSTANTIATE_TEST_SUITE_P(BothHosts, ScummvmCore, ::testing::ValuesIn(kHosts), hostName);

}  // namespace
