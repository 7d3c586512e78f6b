#include "contracts/packet.h"

#include <cmath>

void encodePacketHeader(uint8_t out[kPacketHeaderSize], PacketKind kind, uint64_t length) {
  for (size_t i = 0; i < 4; ++i) out[i] = kPacketMagic[i];
  out[4] = static_cast<uint8_t>(kind);
  putU32(out + 5, static_cast<uint32_t>(length));
}

uint32_t truncatedSampleRate(double rate) {
  // 2^63 itself is out of range; -2^63 would fit but its low 32 bits are 0 anyway.
  constexpr double kLimit = 9223372036854775808.0;
  if (!std::isfinite(rate) || std::fabs(rate) >= kLimit) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(rate)));
}

uint32_t roundedSampleRate(double rate) {
  const double shifted = rate + 0.5;
  if (!(shifted >= 0.0)) return 0;  // NaN too
  if (shifted >= 4294967296.0) return UINT32_MAX;
  return static_cast<uint32_t>(shifted);
}
