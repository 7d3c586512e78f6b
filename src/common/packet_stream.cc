#include "common/packet_stream.h"

#include <atomic>
#include <mutex>

namespace {

// Who holds the stream. Moves only from kIdle, by compare-and-swap, so a
// crash report never lands inside a packet and no packet starts after it.
enum : int { kIdle, kInPacket, kCrashReport };

FileHandle gOut;
StreamWriteFn gWrite = writeStream;
// One packet at a time, whatever thread sends it.
std::mutex gWriterLock;
std::atomic<int> gHolder{kIdle};
std::atomic<bool> gGivenUp{false};
std::atomic<bool> gBroken{false};

}  // namespace

void openPacketStream(FileHandle out, StreamWriteFn write) {
  gOut = out;
  gWrite = write;
  gHolder.store(kIdle);
  gGivenUp.store(false);
  gBroken.store(false);
}

bool beginPacket() {
  gWriterLock.lock();
  int idle = kIdle;
  if (!gGivenUp.load() && gHolder.compare_exchange_strong(idle, kInPacket)) return true;
  gWriterLock.unlock();
  return false;
}

bool writePacketBytes(const void* data, size_t size) {
  if (gGivenUp.load(std::memory_order_relaxed)) return false;
  WriteResult result = gWrite(gOut, data, size);
  if (result == WriteResult::kWritten) return true;
  if (result == WriteResult::kBrokenPipe) gBroken.store(true);
  gGivenUp.store(true);
  return false;
}

void endPacket() {
  int inPacket = kInPacket;
  gHolder.compare_exchange_strong(inPacket, kIdle);
  gWriterLock.unlock();
}

bool writeWholePacket(const void* data, size_t size) {
  if (!beginPacket()) return false;
  bool written = writePacketBytes(data, size);
  endPacket();
  return written;
}

bool packetStreamBroken() { return gBroken.load(); }

bool writeCrashPacket(const void* data, size_t size) {
  int idle = kIdle;
  if (!gHolder.compare_exchange_strong(idle, kCrashReport)) return false;
  if (gGivenUp.load()) return false;
  return gWrite(gOut, data, size) == WriteResult::kWritten;
}
