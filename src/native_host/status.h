// Status messages to the launcher: one kind-3 packet each on the packet stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace native_host {

// Sends `text` as a status packet: header, then the text.
void sendStatusText(std::string_view text);

// {"state":"error",...} with `text` as the message.
void sendError(std::string_view text);

// {"state":"stage",...}, then the stage name alone as a log line.
void sendStage(std::string_view name, std::string_view text);

// The "av" or "geometry" message.
void sendGeometryStatus(std::string_view state, uint32_t width, uint32_t height, float aspect);

// The "core" message with the core's identity.
void sendCoreStatus(const char* name, const char* version, unsigned apiVersion);

// The "save_memory_error" message, then the same as a log line. Has the
// shape of SaveMemoryReportFn.
void sendSaveMemoryError(const char* operation, const std::string& path, const std::string& text);

}  // namespace native_host
