#include "peer_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

PeerCore findPeerCore(const char* envVar, const std::string& defaultDir, const std::string& stem,
                      const std::string& sha256, const std::string& hint) {
  const char* env = std::getenv(envVar);
  std::string dir = env && *env ? env : defaultDir;
  std::string path = joinPath(dir, stem + sharedLibrarySuffix());
  std::string bytes;
  if (!readTextFile(path, &bytes)) {
    return PeerCore{
        "", path + " not found (set " + envVar + " to the directory of the libraries" + hint + ")"};
  }
  std::string sum = sha256Hex(bytes);
  if (sum != sha256)
    return PeerCore{"", path + " has SHA-256 " + sum + ", not the expected " + sha256};
  return PeerCore{path, ""};
}

bool isStatus(const DecodedPacket& p, const std::string& state) {
  return p.kind == 3 && statusState(p.statusText()) == state;
}

Match status(const std::string& state) {
  return [=](const DecodedPacket& p) { return isStatus(p, state); };
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool expectPacket(HostProcess* host, const char* what, size_t from, const Match& match,
                  int timeoutMs, size_t* at) {
  long long found = waitForPacket(host, from, match, timeoutMs);
  if (found < 0) ADD_FAILURE() << "no " << what;
  if (found >= 0 && at) *at = size_t(found);
  return found >= 0;
}

size_t sendLines(HostProcess* host, const std::string& lines, int timeoutMs) {
  size_t from = packetsSoFar(host);
  EXPECT_TRUE(sendInput(host, lines, timeoutMs));
  return from;
}

std::string keyLines(int code) {
  std::string c = std::to_string(code);
  return "K " + c + " 1 " + c + " 0\nK " + c + " 0 0 0\n";
}

Rgb pixelAt(const DecodedPacket& f, uint32_t x, uint32_t y) {
  const uint8_t* p = f.videoPixels() + (size_t(y) * f.videoWidth() + x) * 4;
  return {p[0], p[1], p[2]};
}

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
  s.periodMs =
      double(r.arrivalMicros[last] - r.arrivalMicros[first]) / double(s.frames - 1) / 1000.0;
  s.audioPerFrame = double(audio) / double(s.frames - 1);
  return s;
}

// The mean period by arrival. Frames never come faster than the announced
// rate: catching up late frames at most makes up the lateness of the first
// one (core_host: four periods, beyond which the schedule restarts;
// native_host: half a second), plus its delivery, say 50 ms, spread over the
// stretch. Running at 70 frames a second where
// 59.94 was announced makes the period 14 % short. Slower is not checked: a
// machine busy with other work, or Wine, may deliver frames far later than
// their deadlines (the test core's pacing tests hold the host to its
// schedule).
void expectNotFaster(const Stretch& s, double fps, double catchUpMs) {
  ASSERT_GE(s.frames, 10u) << fps << " frames a second";
  double nominal = 1000 / fps;
  double lateness = catchUpMs > 0 ? catchUpMs : 4 * nominal;
  EXPECT_GT(s.periodMs, nominal - (lateness + 50) / double(s.frames - 1))
      << fps << " frames a second";
}
