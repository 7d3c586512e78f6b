#include "native_host/variables.h"

#include <cstring>

namespace native_host {

namespace {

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

constexpr size_t kVariableLineLimit = 500;
constexpr int kMaxDeclaredVariables = 256;

}  // namespace

const char* forcedVariable(const char* key) {
  if (key == nullptr) return nullptr;
  for (const ForcedVariable& row : kForced) {
    if (strcmp(key, row.key) == 0) return row.value;
  }
  return nullptr;
}

void buildVariableLine(LogText* line, const char* key, const char* value) {
  line->length = 0;
  line->limit = kVariableLineLimit;
  appendText(line, "VAR key=");
  if (key != nullptr) appendText(line, key);
  appendText(line, " value=");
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
  var->value = answer;
  logVariable(var->key, answer);
  return answer != nullptr;
}

void setVariables(const RetroVariable* vars) {
  if (vars == nullptr) return;
  logLine("CORE_VARIABLES_BEGIN");
  for (int i = 0; i < kMaxDeclaredVariables && vars[i].key != nullptr; ++i) {
    logVariable(vars[i].key, vars[i].value);
  }
  logLine("CORE_VARIABLES_END");
}

}  // namespace native_host
