// kesto-host packet stream decoder.
//
// A host (core_host or native_host) writes a stream of packets to its
// standard output: video frames, audio and status messages. The README's
// section "The packet stream (standard output)" defines the format and the
// status messages each host sends (the README is installed beside the
// programs: share/doc/kesto-host/README.md, or in the Windows ZIP). This
// decoder turns the stream into packets: feed it the bytes in whatever
// pieces the pipe gives them, take out whole packets. <kesto/status_reader.h>
// reads a status packet's fields.
//
//   PacketDecoder decoder;
//   std::vector<DecodedPacket> packets;
//   StatusMessage status;
//   std::string err;
//   while ((n = read(hostStdout, buffer, sizeof buffer)) > 0) {
//     packets.clear();
//     if (!decodePackets(&decoder, buffer, n, &packets)) break;  // decoder.error says why
//     for (DecodedPacket& p : packets) {
//       if (p.kind == 1) show(p.videoWidth(), p.videoHeight(), p.videoPixels());
//       if (p.kind == 2) play(p.audioRate(), p.audioFrames(), p.audioSamples());
//       if (p.kind == 3 && readStatusMessage(p.statusText(), &status, &err)) handle(status);
//       recyclePacket(&decoder, &p);
//     }
//   }
//   finishDecoding(&decoder);  // false when the stream ended inside a packet
//
// The decoder holds at most one unfinished packet. It is plain data with no
// threads or I/O of its own: use one decoder per stream, from one thread at a
// time. Link it with CMake as
//   find_package(kesto_decoder REQUIRED)
//   target_link_libraries(launcher PRIVATE kesto::decoder)
// and include <kesto/packet_decoder.h> (and <kesto/status_reader.h>).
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
  const int16_t* audioSamples()
      const;                       // left, right, ...; in host order on a little-endian machine
  std::string statusText() const;  // the JSON object; empty when core_host could not encode it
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
// once the stream is broken (bad magic, kind outside 1..3, a video size outside
// 1..8192, a length that does not match its kind); decoder->error then says
// what and at which offset.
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
