// What the suites that run a real core built from its source share: finding
// the core's library (checked against its SHA-256), and reading a run's
// frames and sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

// A core library, or why it cannot be used (then `path` is empty).
struct PeerCore {
  std::string path;
  std::string problem;
};

// The library `stem` + ".so" / ".dll" in the directory named by the
// environment variable `envVar`, else in `defaultDir`, when its SHA-256 is
// `sha256`. `hint` ends the problem text of a missing library.
PeerCore findPeerCore(const char* envVar, const std::string& defaultDir, const std::string& stem,
                      const std::string& sha256, const std::string& hint);

using Match = std::function<bool(const DecodedPacket&)>;

// A status packet whose "state" is `state`.
bool isStatus(const DecodedPacket& p, const std::string& state);
Match status(const std::string& state);

void pause(int ms);

// Waits up to timeoutMs for a packet from index `from` on that `match`es; a
// test failure names `what` when none comes. Its index goes to *at.
bool expectPacket(HostProcess* host, const char* what, size_t from, const Match& match,
                  int timeoutMs, size_t* at = nullptr);

// Writes `lines` to the host. Returns how many packets had come before.
size_t sendLines(HostProcess* host, const std::string& lines, int timeoutMs);

// The lines of a key press and its release: key code, Unicode character
// `code`, no modifier.
std::string keyLines(int code);

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb pixelAt(const DecodedPacket& f, uint32_t x, uint32_t y);

// Frames of one width in packets [from, to): how many, their mean period by
// arrival, and the sound that came between the first and the last of them.
struct Stretch {
  size_t frames = 0;
  double periodMs = 0;
  double audioPerFrame = 0;
  std::vector<int16_t> left;  // the left channel of that sound
};

Stretch stretchOf(const HostResult& r, size_t from, size_t to, uint32_t width);

// Checks that the frames of `s` came no faster than `fps` a second, but for
// catching up a lateness the host makes up: core_host's at most four
// periods (catchUpMs 0), native_host's up to half a second (500).
void expectNotFaster(const Stretch& s, double fps, double catchUpMs = 0);
