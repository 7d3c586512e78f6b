// kesto-host packet stream decoder.
//
// A host (core_host or native_host) runs one libretro core for a launcher.
// The launcher starts it with six paths on its command line
//
//   core_host CORE CONTENT SYSTEM SAVE ASSETS PLAYLIST
//
// writes command lines to its standard input (QUIT, RESET, K ..., M ...,
// STATE_SAVE path, STATE_LOAD path) and reads a binary packet stream from its
// standard output. This decoder turns that stream into packets: feed it the
// bytes in whatever pieces the pipe gives them, take out whole packets.
//
// The stream
// ----------
// Packets follow each other with no gap. All numbers are little-endian.
//
//   offset  size    field
//   0       4       magic "KSTO" (4B 53 54 4F)
//   4       1       kind: 1 video, 2 audio, 3 status
//   5       4       payload length, unsigned 32-bit
//   9       length  payload
//
// Video (kind 1): width (u32), height (u32), then width x height pixels of
//   4 bytes each in the order R, G, B, A (A is always 255), rows top to
//   bottom, no padding. Width and height are 1 to 8192, and the length is
//   exactly 8 + 4 * width * height. One packet per frame the core shows.
// Audio (kind 2): sample rate in Hz (u32), frame count n (u32), then n
//   stereo frames of two signed 16-bit samples, left then right. The length
//   is exactly 8 + 4 * n.
// Status (kind 3): one flat JSON object in UTF-8 (no nesting) with a "state"
//   key; the payload may be empty (core_host sends an empty status when a
//   number in it was not finite). States, in the order a run sends them:
//     "stage"      a start-up step begins: "stage" names it, "message" is
//                  for people. core_host: "load-dll", "core-init",
//                  "load-content". native_host: "startup", "load-library",
//                  "bind-api", "system-info", "core-init", "input-device"
//                  (ScummVM only), "load-content"
//     "core"       the core's identity: core_host gives "library" and
//                  "version", native_host one "message" text
//     "av"         "width", "height", "aspect" (core_host also "fps" and
//                  "sampleRate"); again whenever the core changes its timing
//     "geometry"   "width", "height", "aspect": a new picture size
//     "running"    the frame loop starts; core_host adds "saveStates",
//                  true when the core can save and load states
//     "state_saved", "state_loaded"  ("path", "bytes"), "state_error"
//                  ("operation", "path", "message"): answers to STATE_SAVE
//                  and STATE_LOAD (core_host only)
//     "shutdown"   the core asked to stop
//     "stopped"    the frame loop ended: the last message of a clean run
//     "error"      start-up failed ("message"); the host exits non-zero
//   Messages are French texts for the player; treat unknown states and keys
//   as optional, so that later hosts can add to them.
//
// A launcher must read standard output steadily: a host that cannot write
// its next packet waits for the launcher. native_host also writes a log to
// standard error, which must be read (or redirected) for the same reason.
//
// Use
// ---
//   PacketDecoder decoder;
//   std::vector<DecodedPacket> packets;
//   while ((n = read(hostStdout, buffer, sizeof buffer)) > 0) {
//     packets.clear();
//     if (!decodePackets(&decoder, buffer, n, &packets)) break;  // decoder.error says why
//     for (const DecodedPacket& p : packets) {
//       if (p.kind == 1) show(p.videoWidth(), p.videoHeight(), p.videoPixels());
//       if (p.kind == 2) play(p.audioRate(), p.audioFrames(), p.audioSamples());
//       if (p.kind == 3) handleStatusJson(p.statusText());
//     }
//   }
//   finishDecoding(&decoder);  // false when the stream ended inside a packet
//
// The decoder holds at most one unfinished packet. It is plain data with no
// threads or I/O of its own: use one decoder per stream, from one thread at a
// time. Link it with CMake as
//   find_package(kesto_decoder REQUIRED)
//   target_link_libraries(launcher PRIVATE kesto::decoder)
// and include <kesto/packet_decoder.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedPacket {
  uint8_t kind = 0;              // 1 video, 2 audio, 3 status
  uint64_t offset = 0;           // stream offset of the packet's first header byte
  std::vector<uint8_t> payload;  // as sent

  // Views of the payload by kind, valid only for a packet of that kind (the
  // decoder has checked its length against the width and height, or the
  // frame count); the pointers live as long as the payload.
  uint32_t videoWidth() const;
  uint32_t videoHeight() const;
  const uint8_t* videoPixels() const;  // RGBA rows, top to bottom
  uint32_t audioRate() const;
  uint32_t audioFrames() const;
  const int16_t* audioSamples() const;  // left, right, ...; in host order on a little-endian machine
  std::string statusText() const;      // the JSON object
};

// Holds at most one unfinished packet: its header bytes, then its payload,
// which grows straight into the packet handed out once it is complete.
struct PacketDecoder {
  std::vector<uint8_t> header;  // bytes of the current header, fewer than 9
  bool inPayload = false;       // header complete and valid, payload filling
  uint32_t payloadLength = 0;   // of the current packet, once inPayload
  DecodedPacket packet;         // the current packet
  uint64_t consumed = 0;        // stream offset of the next byte fed
  std::string error;            // set once the stream is found broken; later input is ignored
  std::vector<uint8_t> spare;   // a payload buffer handed back by recyclePacket
};

// Feeds bytes; appends every packet completed by them to *out. Returns false
// once the stream is broken (bad magic, kind outside 1..3, a length that does
// not match its kind); decoder->error then says what and at which offset.
bool decodePackets(PacketDecoder* decoder, const void* data, size_t size,
                   std::vector<DecodedPacket>* out);

// Hands back a packet the caller is done with, so that its payload's memory
// takes the next large payload instead of a fresh allocation: at 60 frames a
// second, fresh memory for every frame costs more in page faults than the
// copy itself. Optional. The decoder keeps one buffer, the largest handed back.
void recyclePacket(PacketDecoder* decoder, DecodedPacket* packet);

// Call at the end of the stream: false (with decoder->error) when a packet was
// cut short, or when the stream was already found broken.
bool finishDecoding(PacketDecoder* decoder);
