/*
 * Answers the core's variable queries and the launcher's option commands from the shared state in
 * host.options. Start-up requests are stored before the core is loaded, settled when it declares
 * its options, and refused after the content loads if no declaration named them. Later requests
 * are checked against the declaration, and the core learns of a change by polling
 * takeVariableUpdate and then asking for the value again. The forced table wins over the
 * launcher's choice on each of these paths.
 */
#include "native_host/variables.h"

#include <cstring>
#include <string>

#include "contracts/native_status.h"
#include "contracts/option_status.h"
#include "native_host/host_state.h"
#include "native_host/status.h"

namespace native_host {

namespace {

// Both texts are string literals, so a forced answer can be handed to the core without a copy.
struct ForcedVariable {
  const char* key;
  const char* value;
};

// Settings the launcher relies on: the mouse drives the cursor at a fixed
// speed, and nothing re-times or re-samples what the core produces.
constexpr ForcedVariable kForced[] = {
    {"scummvm_pointer_device", "mouse"},
    {"scummvm_mouse_speed", "0.9"},
    {"scummvm_mouse_fine_control_speed_reduction", "4"},
    {"scummvm_gamepad_cursor_speed", "1.0"},
    {"scummvm_gamepad_cursor_acceleration_time", "off"},
    {"scummvm_analog_response", "linear"},
    {"scummvm_analog_deadzone", "0"},
    {"scummvm_gamepad_cursor_only", "disabled"},
    {"scummvm_video_hw_acceleration", "disabled"},
    {"scummvm_framerate", "disabled"},
    {"scummvm_samplerate", "48000 Hz"},
};

// Below LogText's capacity of 512, and without the CR LF that logLine adds: a full line is 502
// bytes.
constexpr size_t kVariableLineLimit = 500;
// Bounds the logging loop in setVariables; readLegacyOptions gets the array itself.
constexpr int kMaxDeclaredVariables = 256;

// `command` tells the launcher which path made the request: start-up or the OPTION command. The
// log gets the same text without it.
void refuse(const char* command, const OptionRequest& request, OptionVerdict verdict) {
  std::string text = nativeOptionRefusalText(request, verdict);
  sendStatusText(nativeRefusedStatus(command, text));
  logLine(std::string("OPTION_REFUSED ") + text);
}

// The launcher's value for `key` as a text that lives until the process ends.
const char* chosenVariable(const char* key) {
  if (key == nullptr) return nullptr;
  const std::string* value = chosenValue(host.options, key);
  if (value == nullptr) return nullptr;
  // The set returns its existing entry for a value seen before, so a core that asks again and
  // again adds no copies.
  return host.optionCopies.insert(*value).first->c_str();
}

}  // namespace

const char* forcedVariable(const char* key) {
  if (key == nullptr) return nullptr;
  for (const ForcedVariable& row : kForced) {
    if (strcmp(key, row.key) == 0) return row.value;
  }
  return nullptr;
}

void buildVariableLine(LogText* line, const char* key, const char* value) {
  // Resetting the length lets a caller reuse the line; the limit must be set before the first
  // append, which cuts by it.
  line->length = 0;
  line->limit = kVariableLineLimit;
  appendText(line, "VAR key=");
  if (key != nullptr) appendText(line, key);
  appendText(line, " value=");
  // A missing value is spelled out so that it differs from an empty one in the log.
  appendText(line, value != nullptr ? value : "<null>");
}

void logVariable(const char* key, const char* value) {
  LogText line;
  buildVariableLine(&line, key, value);
  logLine(line.view());
}

bool getVariable(RetroVariable* var) {
  if (var == nullptr) return false;
  const char* answer = forcedVariable(var->key);
  if (answer == nullptr) answer = chosenVariable(var->key);
  // Written even without an answer, so an old pointer in the core's record does not survive the
  // call.
  var->value = answer;
  logVariable(var->key, answer);
  return answer != nullptr;
}

void setVariables(const RetroVariable* vars) {
  if (vars == nullptr) return;
  logLine("CORE_VARIABLES_BEGIN");
  // The count is tested first, so this loop never reads vars[256]. A null key ends the array; a
  // null value does not.
  for (int i = 0; i < kMaxDeclaredVariables && vars[i].key != nullptr; ++i) {
    logVariable(vars[i].key, vars[i].value);
  }
  logLine("CORE_VARIABLES_END");
  takeDeclaration(readLegacyOptions(vars));
}

void takeDeclaration(std::vector<CoreOption> options) {
  // Copied first because declareOptions settles the start-up requests inside host.options, and the
  // loop below still needs them.
  const std::vector<OptionRequest> startup = host.options.startup;
  std::vector<RefusedRequest> refused = declareOptions(&host.options, std::move(options));
  for (const RefusedRequest& r : refused) refuse(kStartupOptionCommand, r.request, r.verdict);
  // A start-up value for a key the table forces does not apply: say which does.
  for (const OptionRequest& request : startup) {
    const char* forced = forcedVariable(request.key.c_str());
    // Requests that were refused or not yet declared are passed over, so a key gets no second
    // message here.
    if (forced == nullptr ||
        checkOptionRequest(host.options.declared, request) != OptionVerdict::kAccepted)
      continue;
    // Drops the accepted value so that only the forced one stands: a start-up "joystick" for
    // scummvm_pointer_device is answered with "mouse", marked as forced.
    host.options.chosen.erase(request.key);
    sendStatusText(nativeOptionSetStatus(request.key, forced, true));
  }
}

bool takeVariableUpdate() {
  // Several changes between two calls are reported as one; the core then reads the current values.
  bool changed = host.options.changed;
  host.options.changed = false;
  return changed;
}

void setStartupOptions(std::vector<OptionRequest> requests) {
  host.options.startup = std::move(requests);
}

void refuseUndeclaredStartupOptions() {
  // runNativeHost calls this once retro_load_game has succeeded, which leaves the core its whole
  // start to declare options.
  for (const RefusedRequest& r : takeUndeclaredStartupOptions(&host.options))
    refuse(kStartupOptionCommand, r.request, r.verdict);
}

void listOptions() {
  for (const CoreOption& option : host.options.declared) {
    const char* forced = forcedVariable(option.key.c_str());
    const std::string* chosen = chosenValue(host.options, option.key);
    // Same precedence as getVariable, but ends in the declared default where getVariable answers
    // null.
    std::string value = forced ? forced : chosen ? *chosen : option.defaultValue;
    sendStatusText(nativeOptionStatus(option, value, forced != nullptr));
  }
  // Sent even when nothing is declared, so the launcher can tell that the list is complete.
  sendStatusText(nativeOptionsStatus(host.options.declared.size()));
}

void applyOptionRequest(const OptionRequest& request) {
  // Checked before the forced table, so a value the core did not list is refused even for a forced
  // key.
  OptionVerdict verdict = checkOptionRequest(host.options.declared, request);
  if (verdict != OptionVerdict::kAccepted) return refuse(kOptionCommand, request, verdict);
  if (const char* forced = forcedVariable(request.key.c_str())) {
    sendStatusText(nativeOptionSetStatus(request.key, forced, true));
    return;
  }
  chooseOption(&host.options, request);
  sendStatusText(nativeOptionSetStatus(request.key, request.value, false));
  logLine("OPTION_SET " + request.key + "=" + request.value);
}

}  // namespace native_host
