#include "common/crash_report.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/packet_stream.h"
#include "contracts/crash_status.h"
#include "contracts/packet.h"
#include "contracts/status_json.h"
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

const char* gExitMessage = "";

// Not a signal handler: the exit runs the C runtime as usual, so the
// message is built on the heap like any other.
void reportExit(uint32_t code) {
  const char* entry = gEntry.load();
  StatusFields fields = {
      {"code", uint64_t{code}},
      {"entry", std::string(entry != nullptr ? entry : "none")},
      {"message", std::string(gExitMessage)},
      {"state", std::string("exited")},
  };
  std::string text;
  if (!encodeStatusJson(fields, &text)) return;
  std::vector<uint8_t> packet(kPacketHeaderSize + text.size());
  encodePacketHeader(packet.data(), PacketKind::kStatus, text.size());
  memcpy(packet.data() + kPacketHeaderSize, text.data(), text.size());
  writeCrashPacket(packet.data(), packet.size());
}

}  // namespace

void installExitReport(const Library& core, const char* message) {
  gExitMessage = message;
  reportExitsOf(core, reportExit);
}

void installCrashReport(const char* message) {
  gMessage = message;
  installCrashHandler(reportCrash);
}

CoreCall::CoreCall(const char* entry) : previous(gEntry.load(std::memory_order_relaxed)) {
  gEntry.store(entry, std::memory_order_relaxed);
}

CoreCall::~CoreCall() { gEntry.store(previous, std::memory_order_relaxed); }

const char* currentCoreEntry() { return gEntry.load(std::memory_order_relaxed); }
