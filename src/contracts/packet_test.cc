/*
 * Checks the packet header encoder, the little-endian helpers and the two sample-rate conversions
 * against literal expected values. Each test walks a table of cases, and in the tables of structs
 * the expected results are written out by hand. A change to the stream's byte layout therefore
 * shows up here as a failure. The tests share no state and can run in any order.
 */
#include "contracts/packet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(Packet, HeaderBytes) {
  struct Case {
    PacketKind kind;
    uint64_t length;
    std::vector<uint8_t> bytes;
  };
  // The video length 268435464 is 0x10000008, so its bytes run 08 00 00 10; a big-endian writer
  // would put 10 first.
  const Case cases[] = {
      {PacketKind::kStatus, 20, {0x4B, 0x53, 0x54, 0x4F, 0x03, 0x14, 0x00, 0x00, 0x00}},
      {PacketKind::kStatus, 0, {0x4B, 0x53, 0x54, 0x4F, 0x03, 0x00, 0x00, 0x00, 0x00}},
      {PacketKind::kVideo, 268435464, {0x4B, 0x53, 0x54, 0x4F, 0x01, 0x08, 0x00, 0x00, 0x10}},
      {PacketKind::kAudio, 0x12345678, {0x4B, 0x53, 0x54, 0x4F, 0x02, 0x78, 0x56, 0x34, 0x12}},
      // Only the low 32 bits of the length are written.
      {PacketKind::kAudio,
       (uint64_t{1} << 32) + 12,
       {0x4B, 0x53, 0x54, 0x4F, 0x02, 0x0C, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    uint8_t header[kPacketHeaderSize];
    encodePacketHeader(header, c.kind, c.length);
    EXPECT_EQ(std::vector<uint8_t>(header, header + kPacketHeaderSize), c.bytes) << c.length;
  }
}

TEST(Packet, LittleEndianRoundTrip) {
  const uint32_t values[] = {0, 1, 0x80, 0xFF00, 0x12345678, 0x80000000u, 0xFFFFFFFFu};
  for (const uint32_t v : values) {
    uint8_t bytes[4];
    putU32(bytes, v);
    // The end bytes are checked on their own because a round trip alone would also pass if putU32
    // and getU32 shared the same wrong byte order.
    EXPECT_EQ(bytes[0], v & 0xFF);
    EXPECT_EQ(bytes[3], v >> 24);
    EXPECT_EQ(getU32(bytes), v);
  }
}

TEST(Packet, SampleRateConversions) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double rate;
    uint32_t truncated;
    uint32_t rounded;
  };
  // 44099.9 truncates to 44099, while adding 0.5 gives 44100.4 and so 44100. -1.5 truncates to -1,
  // whose low 32 bits are 0xFFFFFFFF; rounded, it becomes -1.0, which is below 0 and gives 0.
  const Case cases[] = {
      {48000.0, 48000, 48000},
      {44099.9, 44099, 44100},
      {32000.5, 32000, 32001},
      {32000.4999, 32000, 32000},
      {0.0, 0, 0},
      {0.49, 0, 0},
      {-0.4, 0, 0},
      // core_host keeps the low bits of the 64-bit integer; native_host saturates.
      {-1.5, 0xFFFFFFFFu, 0},
      {-44100.0, static_cast<uint32_t>(-44100), 0},
      {4294967296.0 + 7.0, 7, 0xFFFFFFFFu},
      {4294967295.4, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {4294967295.5, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {9223372036854774784.0, 0xFFFFFC00u, 0xFFFFFFFFu},  // largest double below 2^63
      {9223372036854775808.0, 0, 0xFFFFFFFFu},            // 2^63
      {-9223372036854775808.0, 0, 0},
      {1e300, 0, 0xFFFFFFFFu},
      {kInf, 0, 0xFFFFFFFFu},
      {-kInf, 0, 0},
      {kNaN, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truncatedSampleRate(c.rate), c.truncated) << c.rate;
    EXPECT_EQ(roundedSampleRate(c.rate), c.rounded) << c.rate;
  }
}
