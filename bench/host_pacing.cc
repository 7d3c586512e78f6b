// How evenly the hosts pace their frames: each runs the test core at 60
// frames a second for a few seconds, and this program reports the mean frame
// period against the nominal one and how late frames come against the ideal
// schedule (one frame every nominal period, from the earliest start no frame
// precedes). Two clocks: the test core's own time stamp at each retro_run
// (what the host's loop does) and each video packet's arrival here (what a
// launcher sees, pipe included). Portable, so that Linux and the Windows
// build under Wine are measured alike.
//
// usage: host_pacing BIN_DIR [SECONDS [WIDTH HEIGHT]]   (frames 640x480 unless given)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/packet_decoder.h"
#include "host_run.h"
#include "platform/platform.h"

namespace {

constexpr double kFps = 60;
constexpr double kPeriodUs = 1e6 / kFps;

struct Pacing {
  size_t frames = 0;
  double meanPeriodUs = 0;
  double p50LateUs = 0, p99LateUs = 0, maxLateUs = 0;
};

constexpr size_t kWarmUp = 10;  // frames left out: the first draws, pipes fill

// Frame times in microseconds, in order; the first kWarmUp are left out.
Pacing pacingOf(std::vector<double> t) {
  t.erase(t.begin(), t.begin() + std::min(t.size(), kWarmUp));
  Pacing p;
  p.frames = t.size();
  if (t.size() < 2) return p;
  p.meanPeriodUs = (t.back() - t.front()) / double(t.size() - 1);
  // The ideal schedule is placed as early as the frames allow: no frame is
  // before it, and the first one it reaches is on time.
  std::vector<double> late;
  for (size_t i = 0; i < t.size(); ++i) late.push_back(t[i] - double(i) * kPeriodUs);
  std::sort(late.begin(), late.end());
  const double origin = late.front();
  for (double& l : late) l -= origin;
  auto at = [&](double q) {
    return late[std::min(late.size() - 1, size_t(q * double(late.size())))];
  };
  p.p50LateUs = at(0.50);
  p.p99LateUs = at(0.99);
  p.maxLateUs = late.back();
  return p;
}

void printPacing(const char* what, const Pacing& p) {
  std::printf("  %-26s %6zu %10.3f %+9.3f %% %9.3f %9.3f %9.3f\n", what, p.frames,
              p.meanPeriodUs / 1e3, (p.meanPeriodUs / kPeriodUs - 1) * 100, p.p50LateUs / 1e3,
              p.p99LateUs / 1e3, p.maxLateUs / 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: host_pacing BIN_DIR [SECONDS [WIDTH HEIGHT]]\n");
    return 2;
  }
  const std::string bin = argv[1];
  const double seconds = argc > 2 ? std::strtod(argv[2], nullptr) : 5;
  const unsigned frames = unsigned(seconds * kFps);
  const std::string frameSize = argc > 4 ? std::string(argv[3]) + " " + argv[4] : "640 480";
  if (frames < 2 * kWarmUp) {
    std::fprintf(stderr, "host_pacing: at least %zu frames\n", 2 * kWarmUp);
    return 2;
  }
  initProcess();
  std::string dir, err;
  if (!makeBenchDir("kesto-host-pacing", &dir, &err)) {
    std::fprintf(stderr, "host_pacing: %s\n", err.c_str());
    return 1;
  }
  const std::string record = dir + "/record.txt", script = dir + "/script.txt";
  // The same frame each time (640x480: a DOS game's), handed over again undrawn.
  const std::string common = "fps 60\nbase " + frameSize + "\nevery video " + frameSize +
                             " steady 1\nframe " + std::to_string(frames) + " env SHUTDOWN null\n";
  const std::string core = bin + "/test_core" + sharedLibrarySuffix();
  std::printf(
      "%u frames at %.0f frames/s (%.3f ms), %s, the first %zu left out;\n"
      "ms, lateness against the ideal schedule:\n",
      frames, kFps, kPeriodUs / 1e3, frameSize.c_str(), kWarmUp);
  std::printf("  %-26s %6s %10s %11s %9s %9s %9s\n", "", "frames", "period", "vs nominal",
              "p50 late", "p99 late", "max late");
  bool ok = true;
  for (const char* host : {"core_host", "native_host"}) {
    // native_host starts on 0RGB1555; the same XRGB8888 frames for both.
    std::string text = std::string(host) == "native_host"
                           ? "set_environment env SET_PIXEL_FORMAT u32 1\n" + common
                           : common;
    std::filesystem::remove(record);
    if (!writeTextFile(script, text)) {
      std::fprintf(stderr, "host_pacing: cannot write into %s\n", dir.c_str());
      ok = false;
      break;
    }
    PacketDecoder decoder;
    std::vector<DecodedPacket> packets;
    std::vector<double> arrivals;
    DrainedRun run =
        runDrained(bin + "/" + host + executableSuffix(), hostArgs(core, dir),
                   {{"KESTO_TEST_CORE_SCRIPT", script}, {"KESTO_TEST_CORE_RECORD", record}},
                   [&](const uint8_t* data, size_t size, int64_t now) {
                     packets.clear();
                     if (!decodePackets(&decoder, data, size, &packets)) return;
                     for (const DecodedPacket& p : packets) {
                       if (p.kind == 1) arrivals.push_back(double(now) / 1e3);
                     }
                   });
    std::vector<long long> runTimes = recordNumbers(readTextFile(record), "retro_run", "t");
    if (!run.ok || runTimes.size() < frames || arrivals.size() + 1 < frames) {
      std::fprintf(stderr, "host_pacing: %s: exit %d, %zu frames run, %zu arrived\n%s\n", host,
                   run.exitCode, runTimes.size(), arrivals.size(), run.stderrText.c_str());
      ok = false;
      break;
    }
    std::vector<double> runUs(runTimes.begin(), runTimes.end());
    std::printf("%s\n", host);
    printPacing("retro_run (core's clock)", pacingOf(runUs));
    printPacing("arrival (launcher's)", pacingOf(arrivals));
  }
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
