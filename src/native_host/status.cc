/*
 * Sends the host's events to the launcher: the other functions have a builder shape the text, and
 * sendStatusText alone writes it out as a packet. Stages and save-memory errors are also logged,
 * after their packet.
 */
#include "native_host/status.h"

#include "common/packet_stream.h"
#include "contracts/native_status.h"
#include "contracts/packet.h"
#include "native_host/host_state.h"
#include "native_host/log.h"

namespace native_host {

void sendStatusText(std::string_view text) {
  writePacket(PacketKind::kStatus, text.data(), text.size());
}

void sendError(std::string_view text) { sendStatusText(nativeErrorStatus(text)); }

void sendStage(std::string_view name, std::string_view text) {
  sendStatusText(nativeStageStatus(name, text));
  logLine(name);
}

void sendGeometryStatus(std::string_view state, uint32_t width, uint32_t height, float aspect) {
  sendStatusText(nativeGeometryStatus(state, width, height, aspect));
}

void sendCoreStatus(const char* name, const char* version, unsigned apiVersion) {
  sendStatusText(nativeCoreStatus(name, version, apiVersion));
}

// The log line carries the operation and the text only; the path goes to the launcher alone.
void sendSaveMemoryError(const char* operation, const std::string& path, const std::string& text) {
  sendStatusText(nativeSaveMemoryErrorStatus(operation, path, text));
  logLine(std::string("SAVE_MEMORY_ERROR ") + operation + " " + text);
}

}  // namespace native_host
