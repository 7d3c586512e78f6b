#include "core_host/packet_writer.h"

#include <mutex>

#include "common/packet_stream.h"

namespace {
std::mutex gWriterLock;
}  // namespace

void initPacketWriter(FileHandle out) { openPacketStream(out); }

void writePacket(PacketKind kind, const void* payload, size_t length) {
  uint8_t header[kPacketHeaderSize];
  encodePacketHeader(header, kind, length);
  std::lock_guard<std::mutex> lock(gWriterLock);
  if (!beginPacket()) return;
  if (writePacketBytes(header, sizeof header) && length > 0) writePacketBytes(payload, length);
  endPacket();
}

void writeFramedPacket(PacketKind kind, uint8_t* packet, size_t payloadLength) {
  encodePacketHeader(packet, kind, payloadLength);
  std::lock_guard<std::mutex> lock(gWriterLock);
  writeWholePacket(packet, kPacketHeaderSize + payloadLength);
}
