/*
 * Answers the requests a libretro core makes through its environment callback. onEnvironment masks
 * the command to its low 16 bits, counts it, logs a sample of the calls and then answers from a
 * switch. Some answers are constants and some point into the strings of the shared host state;
 * other commands store the core's choices there, such as pixel format, keyboard callback and
 * rates, or send a status message. A command without a case is refused, even when it has a log
 * name.
 */
#include "native_host/environment.h"

#include <cstring>

#include "contracts/libretro.h"
#include "contracts/native_status.h"
#include "native_host/frame_loop.h"
#include "native_host/host_state.h"
#include "native_host/status.h"
#include "native_host/variables.h"

namespace native_host {

namespace {

constexpr size_t kEnvLineLimit = 204;

// Device types the host can answer, as capability bits: joypad, mouse,
// keyboard, analog, pointer.
constexpr uint64_t kInputCapabilities = (1u << RETRO_DEVICE_JOYPAD) | (1u << RETRO_DEVICE_MOUSE) |
                                        (1u << RETRO_DEVICE_KEYBOARD) |
                                        (1u << RETRO_DEVICE_ANALOG) | (1u << RETRO_DEVICE_POINTER);
// Bits 1, 2, 3, 5 and 6 are set: 2 + 4 + 8 + 32 + 64 = 110.
static_assert(kInputCapabilities == 110);

// Writes an answer of type T when the core gave somewhere to put it.
template <typename T>
void answer(void* data, T value) {
  // Exactly sizeof(T) bytes are written, so T must have the width the core expects for that
  // command. Callers name T explicitly for this reason: a plain 0 would otherwise pick int.
  if (data != nullptr) memcpy(data, &value, sizeof value);
}

// Hands out a pointer into the string, not a copy. Changing or destroying that host string later
// would leave the core with a stale pointer.
void answerText(void* data, const std::string& text) { answer<const char*>(data, text.c_str()); }

}  // namespace

// These names serve the log only and say nothing about support: 14 has a name but is refused,
// while 1 and 8 have none and are accepted.
const char* envCommandName(uint32_t c) {
  switch (c) {
    case 2: return "GET_OVERSCAN";
    case 3: return "GET_CAN_DUPE";
    case 7: return "SHUTDOWN";
    case 9: return "GET_SYSTEM_DIRECTORY";
    case 10: return "SET_PIXEL_FORMAT";
    case 11: return "SET_INPUT_DESCRIPTORS";
    case 12: return "SET_KEYBOARD_CALLBACK";
    case 14: return "SET_HW_RENDER";
    case 15: return "GET_VARIABLE";
    case 16: return "SET_VARIABLES";
    case 17: return "GET_VARIABLE_UPDATE";
    case 18: return "SET_SUPPORT_NO_GAME";
    case 19: return "GET_LIBRETRO_PATH";
    case 24: return "GET_INPUT_DEVICE_CAPABILITIES";
    case 27: return "GET_LOG_INTERFACE";
    case 30: return "GET_CORE_ASSETS_DIRECTORY";
    case 31: return "GET_SAVE_DIRECTORY";
    case 32: return "SET_SYSTEM_AV_INFO";
    case 35: return "SET_CONTROLLER_INFO";
    case 37: return "SET_GEOMETRY";
    case 38: return "GET_USERNAME";
    case 39: return "GET_LANGUAGE";
    case 45: return "GET_VFS_INTERFACE";
    case 47: return "GET_AUDIO_VIDEO_ENABLE";
    case 48: return "GET_MIDI_INTERFACE";
    case 49: return "GET_FASTFORWARDING";
    case 50: return "GET_TARGET_REFRESH_RATE";
    case 51: return "GET_INPUT_BITMASKS";
    case 52: return "GET_CORE_OPTIONS_VERSION";
    case 53: return "SET_CORE_OPTIONS";
    case 54: return "SET_CORE_OPTIONS_INTL";
    case 61: return "GET_INPUT_MAX_USERS";
    case 67: return "SET_CORE_OPTIONS_V2";
    case 68: return "SET_CORE_OPTIONS_V2_INTL";
    case 79: return "GET_PLAYLIST_DIRECTORY";
    default: return "UNKNOWN";
  }
}

bool envCallSampled(uint32_t c, uint32_t n) {
  // Commands above 255 have no counter, so they arrive here with n = 1 each time.
  return c > 255 || n <= 6 || n == 50 || n % 1000 == 0;
}

void buildEnvLine(LogText* line, uint32_t raw, uint32_t c, uint32_t n) {
  line->length = 0;
  // The limit is set before the first append so that it governs the whole line.
  line->limit = kEnvLineLimit;
  appendText(line, "ENV raw=");
  appendUnsigned(line, raw);
  appendText(line, " cmd=");
  appendUnsigned(line, c);
  appendText(line, " count=");
  appendUnsigned(line, n);
  appendText(line, " ");
  appendText(line, envCommandName(c));
}

bool onEnvironment(unsigned command, void* data) {
  // Flag bits above the low 16 (such as the experimental bit) do not change
  // the answer.
  uint32_t c = command & 0xFFFF;
  // Stays 1 for commands above 255, which the counter table must not be indexed with.
  uint32_t n = 1;
  if (c <= 255) n = ++host.envCallCounts[c];
  if (envCallSampled(c, n)) {
    LogText line;
    // The raw command is logged beside the masked one, so flag bits remain visible.
    buildEnvLine(&line, command, c, n);
    logLine(line.view());
  }

  switch (c) {
    // These are accepted without looking at data, and nothing from them is stored.
    case RETRO_ENVIRONMENT_SET_ROTATION:
    case RETRO_ENVIRONMENT_SET_PERFORMANCE_LEVEL:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
    case RETRO_ENVIRONMENT_SET_MEMORY_MAPS:
    case RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS: return true;
    case RETRO_ENVIRONMENT_GET_OVERSCAN: answer<bool>(data, false); return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE: answer<bool>(data, true); return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      // The same flag that a QUIT line clears.
      host.running = 0;
      sendStatusText(kNativeShutdownStatus);
      return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY: answerText(data, host.systemDir); return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: {
      // Without a record there is no format to accept. A refused value, 3 or above, leaves the
      // stored format as it was.
      if (data == nullptr) return false;
      uint32_t format;
      memcpy(&format, data, sizeof format);
      if (format > RETRO_PIXEL_FORMAT_RGB565) return false;
      host.pixelFormat = format;
      return true;
    }
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      // A null record keeps the callback stored before. Only the function pointer is kept, so the
      // core's record need not outlive the call.
      if (data != nullptr)
        host.keyboardCallback = static_cast<RetroKeyboardCallback*>(data)->callback;
      return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: return getVariable(static_cast<RetroVariable*>(data));
    case RETRO_ENVIRONMENT_SET_VARIABLES:
      setVariables(static_cast<const RetroVariable*>(data));
      return true;
    // A null pointer is still reported as handled, but takeVariableUpdate is then not called.
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      // Only the launcher's values change; the forced answers never do.
      if (data != nullptr) answer<bool>(data, takeVariableUpdate());
      return true;
    case RETRO_ENVIRONMENT_GET_LIBRETRO_PATH: answerText(data, host.corePath); return true;
    case RETRO_ENVIRONMENT_GET_INPUT_DEVICE_CAPABILITIES:
      // The explicit uint64_t makes this answer 8 bytes wide, unlike the 4-byte numbers below.
      answer<uint64_t>(data, kInputCapabilities);
      return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      if (data == nullptr) return false;
      static_cast<RetroLogCallback*>(data)->log = onCoreLog;
      return true;
    case RETRO_ENVIRONMENT_GET_CORE_ASSETS_DIRECTORY: answerText(data, host.assetsDir); return true;
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY: answerText(data, host.saveDir); return true;
    case RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO: {
      if (data == nullptr) return true;
      const RetroSystemAvInfo* av = static_cast<const RetroSystemAvInfo*>(data);
      // The two rates are judged separately: 250 fps with 22050 Hz keeps the old frame rate but
      // stores the new sample rate. A sample rate of exactly 1000 is not taken.
      if (frameRateAccepted(av->timing.fps)) host.frameRate = av->timing.fps;
      if (av->timing.sample_rate > 1000.0) host.sampleRate = av->timing.sample_rate;
      // Sent even when both rates were turned down, since the picture size may have changed all
      // the same.
      sendGeometryStatus("av", av->geometry.base_width, av->geometry.base_height,
                         av->geometry.aspect_ratio);
      return true;
    }
    // Reports the new size only; the stored rates stay untouched.
    case RETRO_ENVIRONMENT_SET_GEOMETRY: {
      if (data == nullptr) return true;
      const RetroGameGeometry* geometry = static_cast<const RetroGameGeometry*>(data);
      sendGeometryStatus("geometry", geometry->base_width, geometry->base_height,
                         geometry->aspect_ratio);
      return true;
    }
    case RETRO_ENVIRONMENT_GET_USERNAME: answerText(data, host.userName); return true;
    case RETRO_ENVIRONMENT_GET_LANGUAGE:
      answer<uint32_t>(data, 0);  // English
      return true;
    case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE:
      answer<uint32_t>(data, 3);  // both video and audio wanted
      return true;
    case RETRO_ENVIRONMENT_GET_FASTFORWARDING: answer<bool>(data, false); return true;
    case RETRO_ENVIRONMENT_GET_TARGET_REFRESH_RATE: answer<float>(data, 60.0f); return true;
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
      // Version 0 makes the core declare its variables with SET_VARIABLES.
      answer<uint32_t>(data, 0);
      return true;
    case RETRO_ENVIRONMENT_GET_INPUT_MAX_USERS: answer<uint32_t>(data, 1); return true;
    case RETRO_ENVIRONMENT_GET_PLAYLIST_DIRECTORY: answerText(data, host.playlistDir); return true;
    // Refused commands leave data untouched. Among them are the newer option declarations, which
    // fits the version 0 answered above.
    default: return false;
  }
}

}  // namespace native_host
