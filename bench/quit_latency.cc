// How long a host takes from the launcher's QUIT to its end: the time from
// writing the line to the end of the packet stream (the pipe closes when the
// process exits), for core_host and native_host running the test core at two
// frame rates, beside a plain program that exits when it reads QUIT. Each run
// waits for a few frames first, then for a random part of a frame, so QUIT
// lands anywhere in a frame as it does for a player.
// Portable: runs as built, on Linux and (the Windows build) under Wine.
//
// usage: quit_latency BIN_DIR [RUNS]
//        quit_latency --plain      (the plain program: reads lines until QUIT)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "decoder/packet_decoder.h"
#include "launch/host_link.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Watch {
  std::mutex mutex;
  std::condition_variable changed;
  unsigned frames = 0;
  uint64_t bytes = 0;
  bool ended = false;
  Clock::time_point endedAt;
  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
};

// Takes the stream on the link's reading thread.
bool takeStream(Watch* watch, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(watch->mutex);
  if (size == 0) {
    watch->ended = true;
    watch->endedAt = Clock::now();
    watch->changed.notify_all();
    return false;
  }
  watch->bytes += uint64_t(size);
  watch->packets.clear();
  decodePackets(&watch->decoder, data, size, &watch->packets);
  for (DecodedPacket& p : watch->packets) {
    watch->frames += p.kind == 1;
    recyclePacket(&watch->decoder, &p);
  }
  watch->changed.notify_all();
  return true;
}

// One run: start, wait for `warmFrames` frames (or, with 0, for the first
// byte, which the plain program writes once it reads), QUIT, the stream's end.
// Milliseconds from QUIT to the end, or a negative number on a failure.
double timeQuit(HostStart start, unsigned warmFrames, double delayMs) {
  Watch watch;
  start.onStream = [&watch](const uint8_t* data, size_t size) {
    return takeStream(&watch, data, size);
  };
  HostLink link;
  std::string err;
  if (!launchHost(start, &link, &err)) {
    std::fprintf(stderr, "quit_latency: %s\n", err.c_str());
    return -1;
  }
  bool warm;
  {
    std::unique_lock<std::mutex> lock(watch.mutex);
    warm = watch.changed.wait_for(lock, std::chrono::seconds(10), [&] {
      return (warmFrames ? watch.frames >= warmFrames : watch.bytes > 0) || watch.ended;
    }) && !watch.ended;
  }
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs));
  Clock::time_point asked = Clock::now();
  bool sent = warm && sendLine(&link, "QUIT");
  {
    std::unique_lock<std::mutex> lock(watch.mutex);
    watch.changed.wait_for(lock, std::chrono::seconds(10), [&] { return watch.ended; });
  }
  closeHostInput(&link);
  HostEnd end = finishHostLink(&link, 5000);
  if (!sent || !end.exited || end.exitCode != 0) {
    std::fprintf(stderr, "quit_latency: %s did not run and quit cleanly (exit %d)\n%s",
                 start.program.c_str(), end.exitCode, end.stderrText.c_str());
    return -1;
  }
  return std::chrono::duration<double, std::milli>(watch.endedAt - asked).count();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

int plainProgram() {
  std::cout << "+" << std::flush;  // started: the clock may run
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "QUIT" || line == "QUIT\r") return 0;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--plain") return plainProgram();
  if (argc < 2) {
    std::fprintf(stderr, "usage: quit_latency BIN_DIR [RUNS]\n");
    return 2;
  }
  const std::string bin = argv[1];
  const unsigned runs = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 20;
  const std::string exe = executableSuffix(), lib = sharedLibrarySuffix();
  const char sep = pathSeparator();

  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kesto-quit-latency";
  std::filesystem::remove_all(dir, ec);
  for (const char* sub : {"system", "save", "assets", "playlist"})
    std::filesystem::create_directories(dir / sub);
  const std::string d = dir.string() + sep;
  std::ofstream(d + "game.exe") << "MZ";

  struct Case {
    std::string name;
    std::string program;  // empty: the plain program
    int fps;
  };
  const std::vector<Case> cases = {
      {"plain program", "", 0},
      {"core_host, 60 frames/s", "core_host", 60},
      {"core_host, 20 frames/s", "core_host", 20},
      {"native_host, 60 frames/s", "native_host", 60},
      {"native_host, 20 frames/s", "native_host", 20},
  };
  std::printf(
      "QUIT to the end of the stream, ms over %u runs (a frame: 16.7 ms at 60/s, 50 ms at 20/s):\n",
      runs);
  std::printf("  %-26s %8s %8s %8s\n", "", "p50", "p90", "max");
  bool ok = true;
  std::mt19937 random(7);
  for (const Case& c : cases) {
    HostStart start;
    if (c.program.empty()) {
      start.program = bin + sep + "quit_latency" + exe;
      start.args = {"--plain"};
    } else {
      const std::string script = d + "script" + std::to_string(c.fps) + ".txt";
      std::ofstream(script) << "fps " << c.fps << "\nbase 640 480\nevery video 640 480 steady 1\n";
      start.program = bin + sep + c.program + exe;
      start.args = {bin + sep + "test_core" + lib,
                    d + "game.exe",
                    d + "system",
                    d + "save",
                    d + "assets",
                    d + "playlist"};
      start.env = {{"KESTO_TEST_CORE_SCRIPT", script},
                   {"KESTO_TEST_CORE_RECORD", d + "record.txt"}};
    }
    std::vector<double> ms;
    for (unsigned r = 0; r < runs && ok; ++r) {
      double frameMs = c.fps ? 1000.0 / c.fps : 0;
      double t = timeQuit(start, c.program.empty() ? 0 : 5,
                          std::uniform_real_distribution<double>(0, frameMs)(random));
      ok = t >= 0;
      ms.push_back(t);
    }
    if (!ok) break;
    std::printf("  %-26s %8.1f %8.1f %8.1f\n", c.name.c_str(), percentile(ms, 0.5),
                percentile(ms, 0.9), percentile(ms, 1.0));
  }
  std::filesystem::remove_all(dir, ec);
  return ok ? 0 : 1;
}
