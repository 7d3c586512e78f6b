// kesto_play in a real window with the demo core: an X server of its own
// (Xvfb, on a display number it picks), synthetic key and mouse events
// through the XTest extension, and screenshots of the window read back from
// the server. Skipped when Xvfb is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include "harness.h"
#include "picture.h"
#include "play_run.h"
#include "png_file.h"
#include "view.h"

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

namespace {

constexpr int kStartMs = 30000;  // a first start under the sanitizers is slow
constexpr int kWaitMs = 15000;

using Clock = std::chrono::steady_clock;

// A window can go while the test looks at it (SDL replaces its first window
// when it sets up the renderer); such errors are answered by looking again,
// not by Xlib's default of ending the process.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + name;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::perms perms = fs::status(candidate, ec).permissions();
    bool executable = (perms & fs::perms::owner_exec) != fs::perms::none;
    if (!ec && fs::is_regular_file(candidate, ec) && executable) {
      return candidate;
    }
  }
  return std::string();
}

// An X server for one test, on the first free display number, gone with the value.
struct XServer {
  HostLink link;
  bool started = false;
  std::string display;  // ":N"

  bool start(const std::string& xvfb, std::string* err) {
    // -terminate: once its last client has gone, so a test that dies leaves no server behind.
    if (!launchHost(HostStart{xvfb,
                              {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                               "-terminate"},
                              {}},
                    &link, err)) {
      return false;
    }
    started = true;
    // Xvfb writes its display number once it accepts connections.
    auto number = std::async(std::launch::async, [this] {
      std::string text;
      char c;
      while (readHostStream(&link, &c, 1) == 1 && c != '\n') text += c;
      return text;
    });
    if (number.wait_for(std::chrono::milliseconds(kStartMs)) != std::future_status::ready) {
      *err = "Xvfb gave no display number";
      killHost(&link);  // ends the read
      return false;
    }
    std::string n = number.get();
    if (n.empty()) {
      *err = "Xvfb ended: " + hostStderr(&link);
      return false;
    }
    display = ":" + n;
    return true;
  }

  ~XServer() {
    if (!started) return;
    // Asked to stop, Xvfb removes its lock file and socket; killed, it cannot.
    askHostToStop(&link);
    int code = 0;
    if (!waitHost(&link, kWaitMs, &code)) killHost(&link);
    waitHost(&link, kWaitMs, &code);
    releaseHost(&link);
  }
};

// The window's pixels, 0xRRGGBB, row by row.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

Shot grab(Display* d, Window win) {
  Shot s;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, win, &a) || a.map_state != IsViewable) return s;
  XImage* img = XGetImage(d, win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!img) return s;
  s.w = a.width;
  s.h = a.height;
  s.px.resize(size_t(s.w) * s.h);
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      uint32_t r = uint32_t((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
      uint32_t g = uint32_t((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
      uint32_t b = uint32_t((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
      s.px[size_t(y) * s.w + x] = r << 16 | g << 8 | b;
    }
  }
  XDestroyImage(img);
  return s;
}

// The demo's picture as the window shows it: each picture pixel sampled at
// its centre in the letterboxed view.
struct Picture {
  std::vector<uint32_t> px;  // kDemoWidth × kDemoHeight, 0xRRGGBB; empty when no window
  uint32_t at(int x, int y) const { return px[size_t(y) * kDemoWidth + x]; }
};

Picture pictureOf(const Shot& s) {
  Picture p;
  if (s.w == 0) return p;
  ViewRect v = fitPicture(kDemoWidth, kDemoHeight, 4.0 / 3, s.w, s.h);
  p.px.resize(size_t(kDemoWidth) * kDemoHeight);
  for (int y = 0; y < kDemoHeight; ++y) {
    for (int x = 0; x < kDemoWidth; ++x) {
      int wx = v.x + int((x + 0.5) * v.w / kDemoWidth),
          wy = v.y + int((y + 0.5) * v.h / kDemoHeight);
      p.px[size_t(y) * kDemoWidth + x] = s.at(wx, wy);
    }
  }
  return p;
}

// The demo draws what it is given exactly so: the region of a picture drawn
// from `state` is what the window must show there.
bool regionMatches(const Picture& shown, const DemoState& state, int x0, int y0, int x1, int y1) {
  std::vector<uint32_t> want(size_t(kDemoWidth) * kDemoHeight);
  drawPicture(state, want.data());
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (shown.at(x, y) != (want[size_t(y) * kDemoWidth + x] & 0xFFFFFF)) return false;
    }
  }
  return true;
}

void savePicture(const Picture& p, const char* name) {
  if (p.px.empty()) return;
  std::vector<uint8_t> rgba;
  for (uint32_t c : p.px)
    rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
  std::string err;
  writePng(joinPath(binaryDir(), name), rgba.data(), kDemoWidth, kDemoHeight, &err);
}

// Where the demo's cursor cross is: the centre of a 15-pixel white plus.
// Only looks right of the white colour bar, which holds such pluses everywhere.
bool findCursor(const Picture& p, int* cx, int* cy) {
  for (int y = 7; y < kDemoHeight - 7; ++y) {
    for (int x = kDemoWidth / 8 + 8; x < kDemoWidth - 7; ++x) {
      bool plus = true;
      for (int d = -7; d <= 7 && plus; ++d)
        plus = p.at(x + d, y) == 0xFFFFFF && p.at(x, y + d) == 0xFFFFFF;
      if (plus) {
        *cx = x;
        *cy = y;
        return true;
      }
    }
  }
  return false;
}

struct Session {
  Display* d = nullptr;
  Window win = 0;
  ~Session() {
    if (d) XCloseDisplay(d);
  }

  // A window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
  std::string nameOf(Window w) {
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 1024, False, AnyPropertyType,
                             &type, &format, &count, &after, &data) == Success &&
          data) {
        std::string name(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (format == 8 && !name.empty()) return name;
      }
    }
    return std::string();
  }

  Window findWindow() {
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      if (nameOf(children[i]).rfind("kesto_play", 0) == 0) found = children[i];
    }
    if (children) XFree(children);
    return found;
  }

  std::string title() { return nameOf(win); }

  // Polls the window until `ok` holds for its picture. When it never does,
  // the last picture seen is kept as kesto_play-failed.png beside the test.
  template <typename Check>
  bool waitForPicture(Check ok, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      Shot shot = grab(d, win);
      if (shot.w == 0) win = findWindow();  // replaced, or not shown yet
      Picture p = pictureOf(shot);
      if (!p.px.empty() && ok(p)) return true;
      if (Clock::now() > end) {
        savePicture(p, "kesto_play-failed.png");
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
    XFlush(d);
  }

  void tap(KeySym sym, KeySym modifier = NoSymbol) {
    if (modifier != NoSymbol) key(modifier, true);
    key(sym, true);
    key(sym, false);
    if (modifier != NoSymbol) key(modifier, false);
  }

  // Moves the mouse over picture pixel (x, y).
  void pointTo(int x, int y) {
    XWindowAttributes a;
    XGetWindowAttributes(d, win, &a);
    ViewRect v = fitPicture(kDemoWidth, kDemoHeight, 4.0 / 3, a.width, a.height);
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(d, win, DefaultRootWindow(d), v.x + int((x + 0.5) * v.w / kDemoWidth),
                          v.y + int((y + 0.5) * v.h / kDemoHeight), &rx, &ry, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
    XFlush(d);
  }

  void close() {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = win;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, win, False, NoEventMask, &e);
    XFlush(d);
  }
};

TEST(PlayWindow, DemoCorePlaysWithKeyboardMouseAndStates) {
  std::string xvfb = findOnPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  XServer server;
  std::string err;
  ASSERT_TRUE(server.start(xvfb, &err)) << err;

  TempDir dir;
  PlayRun run;
  std::string save = joinPath(dir.path, "save");
  ASSERT_TRUE(startPlay(&run, programPath("kesto_play"),
                        {sharedLibraryPath("kesto_demo_core"), "", joinPath(dir.path, "system"),
                         save, joinPath(dir.path, "assets"), joinPath(dir.path, "playlist")},
                        // Under AddressSanitizer: SDL's X11 side holds libdbus, whose
                        // allocations live to the end of the process. The headless runs
                        // check kesto_play's own code for leaks.
                        {{"DISPLAY", server.display},
                         {"SDL_AUDIODRIVER", "dummy"},
                         {"ASAN_OPTIONS", "detect_leaks=0"}},
                        &err))
      << err;

  Session s;
  s.d = XOpenDisplay(server.display.c_str());
  ASSERT_NE(s.d, nullptr);
  XSetErrorHandler(ignoreXError);
  // A key is held until the picture shows it, which may take longer than the
  // server's repeat delay: no repeats, so it types one character.
  XAutoRepeatOff(s.d);
  auto end = Clock::now() + std::chrono::milliseconds(kStartMs);
  while (!(s.win = s.findWindow()) && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(s.win, 0u) << "no kesto_play window";

  // The demo's colour bars, scaled up whole, are in the window.
  EXPECT_TRUE(s.waitForPicture(
      [](const Picture& p) {
        for (int y : {10, 60, 100}) {
          for (int x = 0; x < kDemoWidth; ++x) {
            if (p.at(x, y) != kDemoBarColours[x * 8 / kDemoWidth]) return false;
          }
        }
        return true;
      },
      kStartMs))
      << "the colour bars never showed";
  XSetInputFocus(s.d, s.win, RevertToPointerRoot, CurrentTime);

  // A held key shows in the demo's key line, and the character it typed in
  // its typed line once released.
  DemoState held;
  held.keyCount = 1;
  held.keys[0] = 'h';
  s.key(XK_h, true);
  EXPECT_TRUE(s.waitForPicture(
      [&](const Picture& p) { return regionMatches(p, held, 4, 194, 80, 204); }, kWaitMs))
      << "the held key never showed";
  s.key(XK_h, false);
  DemoState typed;
  typed.typedCount = 1;
  typed.typed[0] = 'h';
  auto typedLine = [](const DemoState& st) {
    return [st](const Picture& p) { return regionMatches(p, st, 4, 194, 160, 218); };
  };
  EXPECT_TRUE(s.waitForPicture(typedLine(typed), kWaitMs)) << "the typed character never showed";

  // Mouse: the pointer's square is drawn around the pixel under the mouse,
  // and the cursor cross moves by the mouse's motion in picture pixels.
  s.pointTo(200, 120);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  EXPECT_TRUE(s.waitForPicture(
      [&](const Picture& p) { return p.at(200, 110) == 0x00FF40 && findCursor(p, &x0, &y0); },
      kWaitMs))
      << "the pointer never came";
  s.pointTo(100, 60);
  EXPECT_TRUE(s.waitForPicture(
      [&](const Picture& p) {
        return p.at(100, 50) == 0x00FF40 && p.at(90, 60) == 0x00FF40 &&
               p.at(200, 110) != 0x00FF40 && findCursor(p, &x1, &y1) && (x1 != x0 || y1 != y0);
      },
      kWaitMs))
      << "the pointer did not follow the mouse";
  EXPECT_NEAR(x1 - x0, -100, 1);
  EXPECT_NEAR(y1 - y0, -60, 1);

  // The README's screenshot: the window as a person sees it now.
  Shot window = grab(s.d, s.win);
  std::vector<uint8_t> rgba;
  for (uint32_t p : window.px)
    rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
  EXPECT_TRUE(writePng(joinPath(binaryDir(), "kesto_play-window.png"), rgba.data(),
                       uint32_t(window.w), uint32_t(window.h), &err))
      << err;

  // Save, type on, load: the typed text is back to what it was at the save.
  s.tap(XK_F5, XK_Control_L);
  EXPECT_NE(waitForLine(&run, "\"state\":\"state_saved\"", kWaitMs), "");
  s.tap(XK_i);
  typed.typedCount = 2;
  typed.typed[1] = 'i';
  EXPECT_TRUE(s.waitForPicture(typedLine(typed), kWaitMs)) << "the second character never showed";
  s.tap(XK_F9, XK_Control_L);
  EXPECT_NE(waitForLine(&run, "\"state\":\"state_loaded\"", kWaitMs), "");
  typed.typedCount = 1;
  EXPECT_TRUE(s.waitForPicture(typedLine(typed), kWaitMs)) << "the loaded state did not show";

  // F12 writes the picture itself as a PNG.
  s.tap(XK_F12);
  std::string line = waitForLine(&run, "screenshot ", kWaitMs);
  ASSERT_EQ(line.rfind("screenshot " + save, 0), 0u) << line;
  int w = 0, h = 0, n = 0;
  unsigned char* png = stbi_load(line.substr(11).c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr) << line;
  EXPECT_EQ(w, kDemoWidth);
  EXPECT_EQ(h, kDemoHeight);
  EXPECT_EQ(png[0] << 16 | png[1] << 8 | png[2], int(kDemoBarColours[0]));
  stbi_image_free(png);

  EXPECT_NE(s.title().find(" fps, sound "), std::string::npos) << s.title();

  // Closing the window ends the host (QUIT) and the player, both cleanly.
  s.close();
  int code = -1;
  std::string stderrText;
  EXPECT_TRUE(finishPlay(&run, kWaitMs, &code, &stderrText));
  EXPECT_EQ(code, 0) << stderrText;
  EXPECT_NE(waitForLine(&run, "\"state\":\"stopped\"", 0), "");
  EXPECT_NE(waitForLine(&run, "host ended: exit code 0", 0), "");
}

}  // namespace
