// What the inspector learns from a packet stream, and its printed summary.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "decoder/packet_decoder.h"

struct FrameTiming {
  double fps = 0;       // frames per second measured between the first and last frame
  double meanMs = 0;    // mean interval
  double jitterMs = 0;  // standard deviation of the intervals
  double minMs = 0, maxMs = 0;
};

// Timing of frames that arrived at the given times (ms, ascending). All zero
// with fewer than two frames.
FrameTiming frameTiming(const std::vector<double>& arrivalMs);

struct StreamReport {
  bool timed = false;  // arrival times are real (a live pipe), not reading speed
  uint64_t bytes = 0;

  std::vector<std::string> states;  // "state" of each status message, in order
  std::vector<std::string> stages;  // "stage" of each stage message
  std::string core;                 // the core's identity as announced
  std::string av;                   // the last av message
  std::vector<std::string> errors;  // error and state_error messages, bad status packets
  uint64_t statusCount = 0;

  uint64_t frames = 0;
  std::map<std::pair<uint32_t, uint32_t>, uint64_t> frameSizes;
  std::vector<double> frameMs;  // arrival of each frame

  bool pngs = false;  // frames were asked for as PNG files
  uint64_t pngWritten = 0;
  uint64_t pngSkipped = 0;  // left out because encoding fell behind a live host

  uint64_t audioPackets = 0;
  std::map<uint32_t, uint64_t> audioFrames;  // by sample rate

  std::string streamError;  // the decoder's, when the stream is broken
  bool ran = false;         // the inspector started the host
  std::string launchError;
  bool exited = false;
  bool killed = false;
  int exitCode = -1;
};

// Notes one packet that arrived `ms` after the start.
void notePacket(StreamReport* report, const DecodedPacket& packet, double ms);

// The summary, several lines of plain text.
std::string formatReport(const StreamReport& report);

// One line of the status file: the arrival time, the frames seen before it,
// the stream offset and the message itself (null for an empty payload; a
// payload that does not read as a status message is kept as a string under
// "raw").
std::string statusJsonLine(const DecodedPacket& packet, double ms, uint64_t framesBefore);
