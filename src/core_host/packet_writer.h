// core_host's packets on the shared stream (common/packet_stream.h), which
// writes one whole packet at a time, so two packets never interleave
// whatever thread sends them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contracts/packet.h"
#include "platform/platform.h"

namespace core_host {

// Sets where packets go (the private duplicate of the original standard
// output). Call once before the first packet.
void initPacketWriter(FileHandle out);

// Sends one packet. After a failed write nothing more is sent (a packet cut
// short would garble the rest of the stream); a broken pipe also asks the
// frame loop to stop (packetStreamBroken).
void writePacket(PacketKind kind, const void* payload, size_t length);

// Sends a packet built in place: `packet` holds kPacketHeaderSize free bytes
// followed by `payloadLength` payload bytes. Fills the header and hands the
// whole packet to the system at once.
void writeFramedPacket(PacketKind kind, uint8_t* packet, size_t payloadLength);

}  // namespace core_host
