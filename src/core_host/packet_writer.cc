#include "core_host/packet_writer.h"

#include <mutex>

namespace {
FileHandle gOut;
std::mutex gWriterLock;
}  // namespace

void initPacketWriter(FileHandle out) { gOut = out; }

void writePacket(PacketKind kind, const void* payload, size_t length) {
  uint8_t header[kPacketHeaderSize];
  encodePacketHeader(header, kind, length);
  std::lock_guard<std::mutex> lock(gWriterLock);
  // Results ignored on purpose: a closed or broken stream changes nothing.
  writeAll(gOut, header, sizeof header);
  if (length > 0) writeAll(gOut, payload, length);
}

void writeFramedPacket(PacketKind kind, uint8_t* packet, size_t payloadLength) {
  encodePacketHeader(packet, kind, payloadLength);
  std::lock_guard<std::mutex> lock(gWriterLock);
  writeAll(gOut, packet, kPacketHeaderSize + payloadLength);
}
