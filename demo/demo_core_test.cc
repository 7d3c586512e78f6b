// The demo core run by core_host through real pipes: its picture, its tone,
// input drawn where it was sent, a save state that brings the same frames
// back, and a reset that restarts the animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "harness.h"
#include "picture.h"

namespace {

constexpr int kWaitMs = 30000;

struct Pixel {
  uint8_t r, g, b;
  bool operator==(const Pixel&) const = default;
};

Pixel pixelAt(const DecodedPacket& frame, int x, int y) {
  const uint8_t* p = frame.videoPixels() + (size_t(y) * frame.videoWidth() + size_t(x)) * 4;
  return {p[0], p[1], p[2]};
}

Pixel rgbOf(uint32_t c) { return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}; }

std::vector<const DecodedPacket*> framesOf(const std::vector<DecodedPacket>& packets) {
  std::vector<const DecodedPacket*> frames;
  for (const DecodedPacket& p : packets) {
    if (p.kind == 1) frames.push_back(&p);
  }
  return frames;
}

// The first frame that follows the status message of the given state.
const DecodedPacket* frameAfter(const std::vector<DecodedPacket>& packets,
                                const std::string& state) {
  bool seen = false;
  for (const DecodedPacket& p : packets) {
    if (p.kind == 3 && statusState(p.statusText()) == state) seen = true;
    if (seen && p.kind == 1) return &p;
  }
  return nullptr;
}

struct DemoRun {
  TempDir dir;
  HostLaunch launch;
  std::string statePath;
  DemoRun() {
    std::vector<std::string> paths;
    for (const char* name : {"system", "save", "assets", "playlist"}) {
      paths.push_back(joinPath(dir.path, name));
      makeDirectories(paths.back());
    }
    launch.program = programPath("core_host");
    launch.args = {
        sharedLibraryPath("kesto_demo_core"), "", paths[0], paths[1], paths[2], paths[3]};
    statePath = joinPath(paths[1], "demo.state");
  }
};

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(DemoCore, PictureToneInputStatesAndReset) {
  DemoRun run;
  std::string err;
  HostProcess* host = startHost(run.launch, &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  pause(150);
  // Mouse 40 right, 30 up with the left button; a typed 'h'.
  ASSERT_TRUE(sendInput(host, "M 40 -30 1 0 0 0 0\nK 104 1 104 0\nK 104 0 104 0\n", kWaitMs));
  pause(150);
  ASSERT_TRUE(sendInput(host, "STATE_SAVE " + run.statePath + "\n", kWaitMs));
  ASSERT_TRUE(waitForStatus(host, "state_saved", kWaitMs));
  pause(300);
  ASSERT_TRUE(sendInput(host, "STATE_LOAD " + run.statePath + "\n", kWaitMs));
  ASSERT_TRUE(waitForStatus(host, "state_loaded", kWaitMs));
  pause(150);
  ASSERT_TRUE(sendInput(host, "RESET\n", kWaitMs));
  pause(150);
  ASSERT_TRUE(sendInput(host, "QUIT\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);

  ASSERT_EQ(r.streamError, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(statusStates(r.packets),
            (std::vector<std::string>{"stage", "stage", "core", "stage", "av", "running",
                                      "state_saved", "state_loaded", "stopped"}));
  EXPECT_EQ(statusTexts(r.packets)[2],
            "{\"library\":\"Kesto Demo\",\"message\":\"Moteur Libretro chargé\",\"state\":\"core\","
            "\"version\":\"1.0\"}");

  std::vector<const DecodedPacket*> frames = framesOf(r.packets);
  ASSERT_GT(frames.size(), 30u);
  const DecodedPacket& first = *frames.front();
  ASSERT_EQ(first.videoWidth(), 320u);
  ASSERT_EQ(first.videoHeight(), 240u);
  // The bars, sampled near the top where nothing is drawn over them.
  for (int bar = 0; bar < 8; ++bar) {
    EXPECT_EQ(pixelAt(first, bar * 40 + 20, 10), rgbOf(kDemoBarColours[bar])) << "bar " << bar;
  }
  // Before any input the cursor sits in the middle, white.
  EXPECT_EQ(pixelAt(first, 160, 120), (Pixel{255, 255, 255}));

  // The motion moved the cursor to (200, 90), drawn red for the left button,
  // and the typed letter lit dots in the text line.
  const DecodedPacket* saved = frameAfter(r.packets, "state_saved");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(pixelAt(*saved, 200, 90), (Pixel{255, 32, 32}));
  auto typedDots = [](const DecodedPacket& f) {
    int lit = 0;
    for (int y = 208; y < 218; ++y) {
      for (int x = 60; x < 68; ++x) lit += pixelAt(f, x, y) == Pixel{224, 224, 224};
    }
    return lit;
  };
  EXPECT_EQ(typedDots(first), 0);
  EXPECT_GT(typedDots(*saved), 0);

  // The frame after a load is the frame that followed the save.
  const DecodedPacket* loaded = frameAfter(r.packets, "state_loaded");
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(saved, loaded);
  EXPECT_TRUE(saved->payload == loaded->payload);

  // After the reset the animation starts over: the band with the square looks
  // as in the first frame again, which no frame in between does (the square
  // needs far longer than this run to come back by itself).
  auto sameBand = [&](const DecodedPacket& f) {
    for (int y = kDemoBarsHeight; y < 190; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (!(pixelAt(f, x, y) == pixelAt(first, x, y))) return false;
      }
    }
    return true;
  };
  size_t restartedAt = 0;
  for (size_t i = 1; i < frames.size() && !restartedAt; ++i) {
    if (sameBand(*frames[i])) restartedAt = i;
  }
  size_t loadedAt = size_t(std::find(frames.begin(), frames.end(), loaded) - frames.begin());
  EXPECT_GT(restartedAt, loadedAt) << "no frame after the reset shows the first square";

  // The tone: 800 frames per video frame at 48000 Hz, a 440 Hz sine.
  const DecodedPacket* audio = nullptr;
  uint64_t audioFrames = 0;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind != 2) continue;
    if (!audio) audio = &p;
    EXPECT_EQ(p.audioRate(), 48000u);
    EXPECT_EQ(p.audioFrames(), 800u);
    audioFrames += p.audioFrames();
  }
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audioFrames, 800u * frames.size());
  const int16_t* s = audio->audioSamples();
  for (int i = 0; i < 800; ++i) {
    int expected =
        int(std::lround(0.25 * 32767 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0)));
    ASSERT_EQ(s[2 * i], expected) << i;
    ASSERT_EQ(s[2 * i + 1], expected) << i;
  }
}

}  // namespace
