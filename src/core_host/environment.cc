/*
 * Answers the core's environment calls through one switch on the command number. Queries write a
 * value through the data pointer, announcements are read from it into gHost, and option and disc
 * commands go to their own modules. The returned bool tells the core whether the command was
 * served. New timing lands in gHost, where the frame loop reads the period when it paces the next
 * deadline.
 */
#include "core_host/environment.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "contracts/libretro.h"
#include "contracts/status_text.h"
#include "core_host/disc_control.h"
#include "core_host/frame_loop.h"
#include "core_host/host_state.h"
#include "core_host/log.h"
#include "core_host/options.h"
#include "core_host/status.h"

namespace core_host {

namespace {

template <typename T>
bool writeValue(void* data, T value) {
  // T decides how many bytes land in the core's variable, so it must match the type the command
  // defines: uint8_t writes one byte, uint32_t four.
  if (data == nullptr) return false;
  std::memcpy(data, &value, sizeof value);
  return true;
}

// Hands the core a C string that stays valid for the whole run.
bool handOut(void* data, const std::string& text) {
  // Inserting a text that is already present yields the existing entry, so repeated queries for
  // one directory get the same pointer and store nothing new.
  const char* copy = gHost.keptCStrings.insert(text).first->c_str();
  return writeValue(data, copy);
}

bool setPixelFormat(const void* data) {
  if (data == nullptr) return false;
  uint32_t format;
  std::memcpy(&format, data, sizeof format);
  // The formats run from 0 to 2, with RGB565 the highest. Read as unsigned, a negative value
  // becomes huge and is refused as well; the format in force then stays.
  if (format > RETRO_PIXEL_FORMAT_RGB565) return false;
  gHost.pixelFormat = format;
  return true;
}

bool setSystemAvInfo(const void* data) {
  if (data == nullptr) return false;
  RetroSystemAvInfo info;
  std::memcpy(&info, data, sizeof info);
  // New timing takes effect only when it passes the start-up checks; the
  // message still says what the core sent.
  int64_t period;
  // Rate and period change together or not at all: 5 fps would need 200 ms, beyond the 100 ms
  // limit, so both keep their old values.
  if (framePeriodFor(info.timing.fps, &period)) {
    gHost.frameRate = info.timing.fps;
    gHost.framePeriod = period;
  }
  // Judged apart from the frame rate, so one can be taken while the other is refused: 60 fps with
  // 1000 Hz sets the period but keeps the old sample rate. NaN fails this comparison too.
  if (info.timing.sample_rate > 1000.0) gHost.sampleRate = info.timing.sample_rate;
  gHost.aspectRatio = info.geometry.aspect_ratio;
  status(avStatus(info.geometry.base_width, info.geometry.base_height, info.geometry.aspect_ratio,
                  info.timing.fps, info.timing.sample_rate));
  return true;
}

bool setGeometry(const void* data) {
  if (data == nullptr) return false;
  RetroGameGeometry geometry;
  std::memcpy(&geometry, data, sizeof geometry);
  // Only the aspect ratio is kept; the base size is just passed on in the status message.
  gHost.aspectRatio = geometry.aspect_ratio;
  status(geometryStatus(geometry.base_width, geometry.base_height, geometry.aspect_ratio));
  return true;
}

// The first pointer of an *_INTL pair: the definitions in the default language.
const void* firstOfPair(const void* data) {
  // Needs non-null data, which both callers check first. The pointer it returns may itself be null
  // and is handed on as it is.
  const void* first;
  std::memcpy(&first, data, sizeof first);
  return first;
}

}  // namespace

bool environment(unsigned rawCmd, void* data) {
  // The mask drops flags such as libretro's experimental bit 0x10000, so 0x10000 + 51 is handled
  // as 51. A case label that kept such a flag could not match.
  switch (rawCmd & 0xFFFF) {
    case RETRO_ENVIRONMENT_SET_ROTATION:
    case RETRO_ENVIRONMENT_SET_MESSAGE:
    case RETRO_ENVIRONMENT_SET_PERFORMANCE_LEVEL:
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_DISPLAY:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
    // Accepted without looking at the data. For GET_INPUT_BITMASKS the true is itself the answer:
    // the core may then read all joypad buttons as one mask.
    case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS: return true;
    case RETRO_ENVIRONMENT_GET_OVERSCAN:
    case RETRO_ENVIRONMENT_GET_FASTFORWARDING: return writeValue<uint8_t>(data, 0);
    // A 1 lets the core pass a null picture to the video callback to repeat the previous frame.
    case RETRO_ENVIRONMENT_GET_CAN_DUPE: return writeValue<uint8_t>(data, 1);
    case RETRO_ENVIRONMENT_SHUTDOWN:
      // The flag only asks the frame loop to stop; this call returns to the core normally.
      gHost.quit = true;
      status(messageStatus("shutdown", kTextShutdown));
      return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY: return handOut(data, gHost.systemDir);
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: return setPixelFormat(data);
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK: {
      if (data == nullptr) return false;
      RetroKeyboardCallback record;
      std::memcpy(&record, data, sizeof record);
      // A null callback in the record is stored too, and so removes the earlier one.
      gHost.keyboardCallback = record.callback;
      return true;
    }
    // The second argument also sets how many bytes are copied, since the basic record lacks the
    // extended one's extra functions.
    case RETRO_ENVIRONMENT_SET_DISK_CONTROL_INTERFACE: return setDiscControl(data, false);
    case RETRO_ENVIRONMENT_GET_DISK_CONTROL_INTERFACE_VERSION:
      return writeValue<uint32_t>(data, 1);  // the extended interface is served
    case RETRO_ENVIRONMENT_SET_DISK_CONTROL_EXT_INTERFACE: return setDiscControl(data, true);
    case RETRO_ENVIRONMENT_GET_VARIABLE: return getVariable(static_cast<RetroVariable*>(data));
    case RETRO_ENVIRONMENT_SET_VARIABLES:
      parseLegacyVariables(static_cast<const RetroVariable*>(data));
      return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE: return getVariableUpdate(data);
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      return writeValue(data, RetroLogCallback{coreLogFunction()});
    case RETRO_ENVIRONMENT_GET_LIBRETRO_PATH: return handOut(data, gHost.corePath);
    // Each device sets bit 1 << id: joypad 1, mouse 2, keyboard 3, analog 5 and pointer 6 give 2 +
    // 4 + 8 + 32 + 64 = 110.
    case RETRO_ENVIRONMENT_GET_INPUT_DEVICE_CAPABILITIES:
      // Joypad, mouse, keyboard, analog and pointer.
      return writeValue<uint64_t>(data, 110);
    case RETRO_ENVIRONMENT_GET_CORE_ASSETS_DIRECTORY: return handOut(data, gHost.assetsDir);
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY: return handOut(data, gHost.saveDir);
    case RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO: return setSystemAvInfo(data);
    case RETRO_ENVIRONMENT_SET_GEOMETRY: return setGeometry(data);
    case RETRO_ENVIRONMENT_GET_USERNAME: return handOut(data, "KESTO");
    case RETRO_ENVIRONMENT_GET_LANGUAGE: return writeValue<uint32_t>(data, 2);  // French
    case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE:
      // Bit 0 stands for video and bit 1 for audio, hence 1 + 2.
      return writeValue<uint32_t>(data, 3);  // video and audio wanted
    case RETRO_ENVIRONMENT_GET_TARGET_REFRESH_RATE: return writeValue<float>(data, 60.0f);
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION: return writeValue<uint32_t>(data, 2);
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS:
      parseCoreOptions(static_cast<const RetroCoreOptionDefinition*>(data));
      return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_INTL:
      if (data != nullptr)
        parseCoreOptions(static_cast<const RetroCoreOptionDefinition*>(firstOfPair(data)));
      return true;
    case RETRO_ENVIRONMENT_GET_INPUT_MAX_USERS: return writeValue<uint32_t>(data, 1);
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2:
      parseCoreOptionsV2(static_cast<const RetroCoreOptionsV2*>(data));
      return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2_INTL:
      if (data != nullptr)
        parseCoreOptionsV2(static_cast<const RetroCoreOptionsV2*>(firstOfPair(data)));
      return true;
    case RETRO_ENVIRONMENT_SET_VARIABLE:
      return setVariable(static_cast<const RetroVariable*>(data));
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK:
      // Null data leaves the registered callback as it was, and the command is still answered with
      // true.
      if (data != nullptr) {
        auto record = static_cast<const RetroCoreOptionsUpdateDisplayCallback*>(data);
        setOptionsChangedCallback(record->callback);
      }
      return true;
    case RETRO_ENVIRONMENT_GET_PLAYLIST_DIRECTORY: return handOut(data, gHost.playlistDir);
    case RETRO_ENVIRONMENT_GET_GAME_PATH: return handOut(data, gHost.contentPath);
    default:
      // SET_HW_RENDER, GET_VFS_INTERFACE, GET_MIDI_INTERFACE,
      // 56 and everything unlisted are refused.
      return false;
  }
}

}  // namespace core_host
