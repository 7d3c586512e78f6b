/*
 * Frames a payload with its header for the shared stream, either as two writes inside one packet
 * or as one buffer already laid out.
 */
#include "core_host/packet_writer.h"

#include "common/packet_stream.h"

namespace core_host {

void initPacketWriter(FileHandle out) { openPacketStream(out); }

void writePacket(PacketKind kind, const void* payload, size_t length) {
  uint8_t header[kPacketHeaderSize];
  encodePacketHeader(header, kind, length);
  if (!beginPacket()) return;
  // A failed header write skips the payload, but endPacket still runs.
  if (writePacketBytes(header, sizeof header) && length > 0) writePacketBytes(payload, length);
  endPacket();
}

void writeFramedPacket(PacketKind kind, uint8_t* packet, size_t payloadLength) {
  encodePacketHeader(packet, kind, payloadLength);
  writeWholePacket(packet, kPacketHeaderSize + payloadLength);
}

}  // namespace core_host
