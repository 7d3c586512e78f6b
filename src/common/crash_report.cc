#include "common/crash_report.h"

#include <atomic>
#include <cstdint>

#include "common/packet_stream.h"
#include "contracts/crash_status.h"
#include "contracts/packet.h"
#include "platform/platform.h"

namespace {

std::atomic<const char*> gEntry{nullptr};
const char* gMessage = "";

// Static: the handler may not allocate. Only the first crash fills it.
uint8_t gReport[1024];

void reportCrash(const CrashInfo& info) {
  CrashStatus crash{info.name, info.code, info.address, gEntry.load(), gMessage};
  size_t length = formatCrashStatus(crash, reinterpret_cast<char*>(gReport) + kPacketHeaderSize,
                                    sizeof gReport - kPacketHeaderSize);
  if (length == 0) return;  // cannot happen with our texts; a cut message would be worse
  encodePacketHeader(gReport, PacketKind::kStatus, length);
  writeCrashPacket(gReport, kPacketHeaderSize + length);
}

}  // namespace

void installCrashReport(const char* message) {
  gMessage = message;
  installCrashHandler(reportCrash);
}

CoreCall::CoreCall(const char* entry) : previous(gEntry.load(std::memory_order_relaxed)) {
  gEntry.store(entry, std::memory_order_relaxed);
}

CoreCall::~CoreCall() { gEntry.store(previous, std::memory_order_relaxed); }

const char* currentCoreEntry() { return gEntry.load(std::memory_order_relaxed); }
