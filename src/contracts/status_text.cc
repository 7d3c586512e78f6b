/*
 * Builds the field maps of the status messages; turning them into JSON is left to
 * encodeStatusJson. Each builder sets "state" to tell the messages apart, then adds its own
 * fields, and the returned map owns copies of the texts. The order of the entries in the code has
 * no effect on the output, because the map sorts its keys. Values are not checked here, so a
 * non-finite number shows up only when the map is encoded.
 */
#include "contracts/status_text.h"

// Both pointers must be non-null, as std::string is constructed from them.
StatusFields stageStatus(const char* stage, const char* message) {
  return {{"state", std::string("stage")},
          {"stage", std::string(stage)},
          {"message", std::string(message)}};
}

StatusFields errorStatus(const std::string& message) {
  return {{"state", std::string("error")}, {"message", message}};
}

StatusFields coreStatus(const std::string& library, const std::string& version) {
  return {{"state", std::string("core")},
          {"message", std::string(kTextCoreLoaded)},
          {"library", library},
          {"version", version}};
}

// The sizes are widened explicitly because uint32_t is no alternative of StatusValue and could
// convert to several of them.
StatusFields avStatus(uint32_t width, uint32_t height, float aspect, double fps,
                      double sampleRate) {
  return {{"state", std::string("av")},
          {"width", uint64_t{width}},
          {"height", uint64_t{height}},
          {"aspect", aspect},
          {"fps", fps},
          {"sampleRate", sampleRate}};
}

StatusFields geometryStatus(uint32_t width, uint32_t height, float aspect) {
  return {{"state", std::string("geometry")},
          {"width", uint64_t{width}},
          {"height", uint64_t{height}},
          {"aspect", aspect}};
}

StatusFields runningStatus(bool saveStates) {
  return {{"state", std::string("running")},
          {"message", std::string(kTextRunning)},
          {"saveStates", saveStates}};
}

// For messages that carry a text and nothing else; the caller supplies the state word as well.
StatusFields messageStatus(const char* state, const char* message) {
  return {{"state", std::string(state)}, {"message", std::string(message)}};
}

StatusFields stateSavedStatus(const std::string& path, uint64_t bytes) {
  return {{"state", std::string("state_saved")}, {"path", path}, {"bytes", bytes}};
}

StatusFields stateLoadedStatus(const std::string& path, uint64_t bytes) {
  return {{"state", std::string("state_loaded")}, {"path", path}, {"bytes", bytes}};
}

StatusFields stateErrorStatus(const char* operation, const std::string& path,
                              const std::string& message) {
  return {{"state", std::string("state_error")},
          {"operation", std::string(operation)},
          {"path", path},
          {"message", message}};
}

StatusFields saveMemoryErrorStatus(const char* operation, const std::string& path,
                                   const std::string& message) {
  return {{"state", std::string("save_memory_error")},
          {"operation", std::string(operation)},
          {"path", path},
          {"message", message}};
}

StatusFields discsStatus(const DiscReport& report) {
  StatusFields fields = {{"state", std::string("discs")},
                         {"count", report.count},
                         {"index", report.index},
                         {"ejected", report.ejected}};
  // An unset value leaves its key out of the message altogether, while a set but empty string is
  // still sent as "".
  if (report.path) fields["path"] = *report.path;
  if (report.label) fields["label"] = *report.label;
  return fields;
}
