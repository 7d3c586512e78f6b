// Packet framing of the stream a host writes to its standard output: a 9-byte
// header (magic "KSTO", kind, little-endian payload length) and the payload.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PacketKind : uint8_t { kVideo = 1, kAudio = 2, kStatus = 3 };

constexpr size_t kPacketHeaderSize = 9;
constexpr uint8_t kPacketMagic[4] = {'K', 'S', 'T', 'O'};
constexpr uint32_t kMaxFrameSide = 8192;

// Writes the header for a payload of `length` bytes (its low 32 bits) into out.
void encodePacketHeader(uint8_t out[kPacketHeaderSize], PacketKind kind, uint64_t length);

// Little-endian stores and loads. Inline, so that the installed decoder
// library needs none of the contracts' compiled code.
inline void putU32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t getU32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// The sample-rate field of an audio packet, as core_host writes it: truncated
// toward zero to 64 bits (a non-finite rate or one of magnitude 2^63 or more
// gives 0), then the low 32 bits.
uint32_t truncatedSampleRate(double rate);

// The same field as native_host writes it: rate + 0.5, truncated. Saturates
// instead of wrapping: NaN and results below 0 give 0, results above
// 4294967295 give 4294967295.
uint32_t roundedSampleRate(double rate);
