// The one instance of core_host's process-wide state. Owned by the frame
// thread (the main thread) unless a field says otherwise.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "contracts/libretro.h"
#include "platform/platform.h"
#include "saves/save_memory.h"

namespace core_host {

// The core's exports; optional ones may be null.
struct CoreApi {
  void (*retro_set_environment)(RetroEnvironmentFn) = nullptr;
  void (*retro_set_video_refresh)(RetroVideoRefreshFn) = nullptr;
  void (*retro_set_audio_sample)(RetroAudioSampleFn) = nullptr;
  void (*retro_set_audio_sample_batch)(RetroAudioSampleBatchFn) = nullptr;
  void (*retro_set_input_poll)(RetroInputPollFn) = nullptr;
  void (*retro_set_input_state)(RetroInputStateFn) = nullptr;
  void (*retro_init)() = nullptr;
  void (*retro_deinit)() = nullptr;
  void (*retro_get_system_info)(RetroSystemInfo*) = nullptr;
  void (*retro_get_system_av_info)(RetroSystemAvInfo*) = nullptr;
  void (*retro_set_controller_port_device)(unsigned, unsigned) = nullptr;  // optional
  bool (*retro_load_game)(const RetroGameInfo*) = nullptr;
  void (*retro_unload_game)() = nullptr;
  void (*retro_reset)() = nullptr;  // optional
  void (*retro_run)() = nullptr;
  size_t (*retro_serialize_size)() = nullptr;                // optional
  bool (*retro_serialize)(void*, size_t) = nullptr;          // optional
  bool (*retro_unserialize)(const void*, size_t) = nullptr;  // optional
  RetroGetMemoryDataFn retro_get_memory_data = nullptr;      // optional
  RetroGetMemorySizeFn retro_get_memory_size = nullptr;      // optional
};

struct HostState {
  // The six command-line paths, UTF-8, as given.
  std::string corePath, contentPath, systemDir, saveDir, assetsDir, playlistDir;

  Library library;
  CoreApi api;

  // Current values, set at start-up and by the core's SET_SYSTEM_AV_INFO and
  // SET_GEOMETRY; the audio packets read sampleRate. Later rates are taken
  // only when they pass the start-up checks.
  double frameRate = 60.0;
  double sampleRate = 48000.0;
  float aspectRatio = 4.0f / 3.0f;
  // The frame loop's period in nanoseconds: set when the loop starts, then by
  // every frame rate the core announces that gives 5 ms..100 ms.
  int64_t framePeriod = 16666666;  // 60 frames per second

  // Set by QUIT and by the core's SHUTDOWN; read by the frame loop only.
  bool quit = false;

  // Pixel format code of the core's frames; XRGB8888 until the core sets one.
  unsigned pixelFormat = RETRO_PIXEL_FORMAT_XRGB8888;
  RetroKeyboardEventFn keyboardCallback = nullptr;

  // The core's disc-control functions, from SET_DISK_CONTROL_INTERFACE or its
  // extended form (discControlExt); with the basic record the three functions
  // only the extended one has stay null.
  RetroDiskControlExtCallback discControl{};
  bool discControlExt = false;

  // The game's save RAM and clock files.
  SaveMemory saveMemory;

  // Every text handed to the core as a C string. A node of a std::set never
  // moves, so each c_str() stays valid for the whole run.
  std::set<std::string> keptCStrings;
};

extern HostState gHost;

// Reads a NUL-terminated text from the core's memory, at most `limit` bytes;
// a null pointer gives the empty text.
std::string readCString(const char* text, size_t limit);

}  // namespace core_host
