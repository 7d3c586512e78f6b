// Incremental decoder of a host's packet stream, for launchers' tools and the
// tests: bytes go in as they arrive, whole packets come out, and a stream that
// is not a packet stream is reported with the byte offset where it went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedPacket {
  uint8_t kind = 0;              // 1 video, 2 audio, 3 status
  uint64_t offset = 0;           // stream offset of the packet's first header byte
  std::vector<uint8_t> payload;  // as sent

  // Views of the payload by kind (valid only for that kind).
  uint32_t videoWidth() const;
  uint32_t videoHeight() const;
  const uint8_t* videoPixels() const;  // RGBA rows
  uint32_t audioRate() const;
  uint32_t audioFrames() const;
  const int16_t* audioSamples() const;  // interleaved left, right (little-endian host assumed)
  std::string statusText() const;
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
};

// Feeds bytes; appends every packet completed by them to *out. Returns false
// once the stream is broken (bad magic, kind outside 1..3, a length that does
// not match its kind); decoder->error then says what and at which offset.
bool decodePackets(PacketDecoder* decoder, const void* data, size_t size,
                   std::vector<DecodedPacket>* out);

// Call at the end of the stream: false (with decoder->error) when a packet was
// cut short, or when the stream was already found broken.
bool finishDecoding(PacketDecoder* decoder);
