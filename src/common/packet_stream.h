// The packet stream as both hosts write it. A packet is written in pieces
// between beginPacket and endPacket, one packet at a time: a writer on
// another thread waits for the packet under way to end. After the first
// failed write nothing more goes out: a packet cut short would turn every
// later byte into garbage for the launcher. A failure because the reading end
// is gone is remembered, so that the frame loop can stop in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contracts/packet.h"
#include "platform/platform.h"

// How bytes reach the stream: writeStream in the programs; unit tests record.
typedef WriteResult (*StreamWriteFn)(FileHandle h, const void* data, size_t size);

// Sets where packets go and how they are written, and starts afresh (nothing
// failed, no packet under way). Call before the first packet, with no other
// thread writing.
void openPacketStream(FileHandle out, StreamWriteFn write = writeStream);

// Starts a packet, first waiting for one that another thread is writing.
// False when nothing may be written any more (an earlier write failed, or a
// crash report holds the stream): the caller then skips the whole packet.
// True: the stream is the caller's until it calls endPacket, on this thread.
bool beginPacket();

// Writes the next piece of the packet begun. False when it was not written
// in full, or not at all because a crash report took the stream before the
// packet's first byte; after a failed write the stream is given up for the
// rest of the run.
bool writePacketBytes(const void* data, size_t size);

// Ends the packet begun, written in full or not, and lets the next writer in.
void endPacket();

// beginPacket, one piece, endPacket.
bool writeWholePacket(const void* data, size_t size);

// Sends one whole packet: the header, then `length` payload bytes. A short
// packet goes out in one write.
void writePacket(PacketKind kind, const void* payload, size_t length);

// Sends a packet built in place: `packet` holds kPacketHeaderSize free bytes
// followed by `payloadLength` payload bytes. Fills the header and hands the
// whole packet to the system at once.
void writeFramedPacket(PacketKind kind, uint8_t* packet, size_t payloadLength);

// Whether a write failed because the reading end is gone: the launcher closed
// the stream or died. Any thread may ask.
bool packetStreamBroken();

// For a crash handler: writes one whole packet unless bytes of a packet are
// on the stream (a packet begun but not written yet does not count) or the
// stream was given up, and keeps every later byte out. Takes no lock.
// Async-signal-safe.
bool writeCrashPacket(const void* data, size_t size);
