#include "common/packet_stream.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Where the stream stands, for the crash handler, which may take no lock and
// may run while a writer holds the stream. kBegun: a writer holds it but no
// byte of its packet is out yet (it may still be converting a frame), so a
// crash report can go first and the packet stays out. kWriting: bytes of a
// packet are on the stream, and a report would land inside it. Every move is
// a compare-and-swap, so the report and a packet's first write never both
// win.
enum : int { kIdle, kBegun, kWriting, kCrashReport };

FileHandle gOut;
StreamWriteFn gWrite = writeStream;
// One packet at a time, whatever thread sends it.
std::mutex gWriterLock;
std::atomic<int> gState{kIdle};
std::atomic<bool> gGivenUp{false};
std::atomic<bool> gBroken{false};

}  // namespace

void openPacketStream(FileHandle out, StreamWriteFn write) {
  gOut = out;
  gWrite = write;
  gState.store(kIdle);
  gGivenUp.store(false);
  gBroken.store(false);
}

bool beginPacket() {
  gWriterLock.lock();
  int idle = kIdle;
  if (!gGivenUp.load() && gState.compare_exchange_strong(idle, kBegun)) return true;
  gWriterLock.unlock();
  return false;
}

bool writePacketBytes(const void* data, size_t size) {
  if (gGivenUp.load(std::memory_order_relaxed)) return false;
  int state = kBegun;
  // The packet's first bytes: from here on a crash report would cut it.
  if (!gState.compare_exchange_strong(state, kWriting) && state != kWriting) return false;
  WriteResult result = gWrite(gOut, data, size);
  if (result == WriteResult::kWritten) return true;
  if (result == WriteResult::kBrokenPipe) gBroken.store(true);
  gGivenUp.store(true);
  return false;
}

void endPacket() {
  // Back to idle, unless a crash report took the stream meanwhile.
  int state = gState.load();
  while ((state == kBegun || state == kWriting) && !gState.compare_exchange_weak(state, kIdle)) {
  }
  gWriterLock.unlock();
}

bool writeWholePacket(const void* data, size_t size) {
  if (!beginPacket()) return false;
  bool written = writePacketBytes(data, size);
  endPacket();
  return written;
}

void writePacket(PacketKind kind, const void* payload, size_t length) {
  uint8_t joined[1024];
  encodePacketHeader(joined, kind, length);
  if (kPacketHeaderSize + length <= sizeof joined) {
    if (length > 0) memcpy(joined + kPacketHeaderSize, payload, length);
    writeWholePacket(joined, kPacketHeaderSize + length);
    return;
  }
  if (!beginPacket()) return;
  if (writePacketBytes(joined, kPacketHeaderSize)) writePacketBytes(payload, length);
  endPacket();
}

void writeFramedPacket(PacketKind kind, uint8_t* packet, size_t payloadLength) {
  encodePacketHeader(packet, kind, payloadLength);
  writeWholePacket(packet, kPacketHeaderSize + payloadLength);
}

bool packetStreamBroken() { return gBroken.load(); }

bool writeCrashPacket(const void* data, size_t size) {
  int state = gState.load();
  do {
    if (state != kIdle && state != kBegun) return false;
  } while (!gState.compare_exchange_weak(state, kCrashReport));
  if (gGivenUp.load()) return false;
  return gWrite(gOut, data, size) == WriteResult::kWritten;
}
