// The parts of the libretro API both hosts use: records, callback signatures,
// environment command numbers and device ids, declared from the published
// record layouts (64-bit pointers, little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct RetroSystemInfo {
  const char* library_name;
  const char* library_version;
  const char* valid_extensions;
  bool need_fullpath;
  bool block_extract;
};

struct RetroGameGeometry {
  uint32_t base_width;
  uint32_t base_height;
  uint32_t max_width;
  uint32_t max_height;
  float aspect_ratio;
};

struct RetroSystemTiming {
  double fps;
  double sample_rate;
};

struct RetroSystemAvInfo {
  RetroGameGeometry geometry;
  RetroSystemTiming timing;
};

struct RetroGameInfo {
  const char* path;
  const void* data;
  size_t size;
  const char* meta;
};

// GET_VARIABLE, SET_VARIABLES and command 70.
struct RetroVariable {
  const char* key;
  const char* value;
};

struct RetroCoreOptionValue {
  const char* value;
  const char* label;
};

constexpr int kRetroNumCoreOptionValuesMax = 128;

// SET_CORE_OPTIONS (first form).
struct RetroCoreOptionDefinition {
  const char* key;
  const char* desc;
  const char* info;
  RetroCoreOptionValue values[kRetroNumCoreOptionValuesMax];
  const char* default_value;
};

// SET_CORE_OPTIONS_V2 (second form).
struct RetroCoreOptionV2Definition {
  const char* key;
  const char* desc;
  const char* desc_categorized;
  const char* info;
  const char* info_categorized;
  const char* category_key;
  RetroCoreOptionValue values[kRetroNumCoreOptionValuesMax];
  const char* default_value;
};

struct RetroCoreOptionsV2 {
  const void* categories;
  const RetroCoreOptionV2Definition* definitions;
};

// The *_INTL commands pass a pair: the default-language definitions first.
struct RetroCoreOptionsIntl {
  const void* us;
  const void* local;
};

typedef void (*RetroKeyboardEventFn)(bool down, unsigned keycode, uint32_t character,
                                     uint16_t key_modifiers);
struct RetroKeyboardCallback {
  RetroKeyboardEventFn callback;
};

// The log function a host hands out through GET_LOG_INTERFACE: a level
// (RETRO_LOG_*) and a printf-style format with its arguments.
typedef void (*RetroLogPrintfFn)(int level, const char* fmt, ...);
struct RetroLogCallback {
  RetroLogPrintfFn log;
};

// SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK: the core's function to call once
// option values have changed; a core that gives one may not poll
// GET_VARIABLE_UPDATE.
typedef bool (*RetroCoreOptionsUpdateDisplayFn)();
struct RetroCoreOptionsUpdateDisplayCallback {
  RetroCoreOptionsUpdateDisplayFn callback;
};

// The disc-control functions a core hands over with SET_DISK_CONTROL_INTERFACE
// (the first seven) or SET_DISK_CONTROL_EXT_INTERFACE (all ten). Images are
// numbered from 0; an index equal to the count means "no disc". Picking an
// image normally needs the tray open: eject, set the index, insert.
typedef bool (*RetroSetEjectStateFn)(bool ejected);
typedef bool (*RetroGetEjectStateFn)(void);
typedef unsigned (*RetroGetImageIndexFn)(void);
typedef bool (*RetroSetImageIndexFn)(unsigned index);
typedef unsigned (*RetroGetNumImagesFn)(void);
// A null record removes the image at `index`.
typedef bool (*RetroReplaceImageIndexFn)(unsigned index, const RetroGameInfo* info);
// Appends an empty slot; replace_image_index fills it.
typedef bool (*RetroAddImageIndexFn)(void);
typedef bool (*RetroSetInitialImageFn)(unsigned index, const char* path);
// Copy a NUL-terminated text of at most `len` bytes into `s`.
typedef bool (*RetroGetImagePathFn)(unsigned index, char* s, size_t len);
typedef bool (*RetroGetImageLabelFn)(unsigned index, char* s, size_t len);

struct RetroDiskControlCallback {
  RetroSetEjectStateFn set_eject_state;
  RetroGetEjectStateFn get_eject_state;
  RetroGetImageIndexFn get_image_index;
  RetroSetImageIndexFn set_image_index;
  RetroGetNumImagesFn get_num_images;
  RetroReplaceImageIndexFn replace_image_index;
  RetroAddImageIndexFn add_image_index;
};

struct RetroDiskControlExtCallback {
  RetroSetEjectStateFn set_eject_state;
  RetroGetEjectStateFn get_eject_state;
  RetroGetImageIndexFn get_image_index;
  RetroSetImageIndexFn set_image_index;
  RetroGetNumImagesFn get_num_images;
  RetroReplaceImageIndexFn replace_image_index;
  RetroAddImageIndexFn add_image_index;
  RetroSetInitialImageFn set_initial_image;
  RetroGetImagePathFn get_image_path;
  RetroGetImageLabelFn get_image_label;
};

typedef bool (*RetroEnvironmentFn)(unsigned cmd, void* data);
typedef void (*RetroVideoRefreshFn)(const void* data, unsigned width, unsigned height,
                                    size_t pitch);
typedef void (*RetroAudioSampleFn)(int16_t left, int16_t right);
typedef size_t (*RetroAudioSampleBatchFn)(const int16_t* data, size_t frames);
typedef void (*RetroInputPollFn)(void);
typedef int16_t (*RetroInputStateFn)(unsigned port, unsigned device, unsigned index, unsigned id);

// retro_get_memory_data and retro_get_memory_size, optional in a core.
typedef void* (*RetroGetMemoryDataFn)(unsigned id);
typedef size_t (*RetroGetMemorySizeFn)(unsigned id);

}  // extern "C"

static_assert(sizeof(RetroSystemInfo) == 32);
static_assert(sizeof(RetroGameGeometry) == 20);
static_assert(sizeof(RetroSystemAvInfo) == 40);
static_assert(offsetof(RetroSystemAvInfo, timing) == 24);
static_assert(sizeof(RetroGameInfo) == 32);
static_assert(sizeof(RetroVariable) == 16);
static_assert(sizeof(RetroCoreOptionDefinition) == 2080);
static_assert(offsetof(RetroCoreOptionDefinition, default_value) == 2072);
static_assert(sizeof(RetroCoreOptionV2Definition) == 2104);
static_assert(offsetof(RetroCoreOptionV2Definition, default_value) == 2096);
static_assert(sizeof(RetroDiskControlCallback) == 56);
static_assert(offsetof(RetroDiskControlCallback, add_image_index) == 48);
static_assert(sizeof(RetroDiskControlExtCallback) == 80);
static_assert(offsetof(RetroDiskControlExtCallback, set_initial_image) == 56);
static_assert(offsetof(RetroDiskControlExtCallback, get_image_label) == 72);

// Environment commands, by their published names.
constexpr unsigned RETRO_ENVIRONMENT_EXPERIMENTAL = 0x10000;
constexpr unsigned RETRO_ENVIRONMENT_SET_ROTATION = 1;
constexpr unsigned RETRO_ENVIRONMENT_GET_OVERSCAN = 2;
constexpr unsigned RETRO_ENVIRONMENT_GET_CAN_DUPE = 3;
constexpr unsigned RETRO_ENVIRONMENT_SET_MESSAGE = 6;
constexpr unsigned RETRO_ENVIRONMENT_SHUTDOWN = 7;
constexpr unsigned RETRO_ENVIRONMENT_SET_PERFORMANCE_LEVEL = 8;
constexpr unsigned RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY = 9;
constexpr unsigned RETRO_ENVIRONMENT_SET_PIXEL_FORMAT = 10;
constexpr unsigned RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS = 11;
constexpr unsigned RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK = 12;
constexpr unsigned RETRO_ENVIRONMENT_SET_DISK_CONTROL_INTERFACE = 13;
constexpr unsigned RETRO_ENVIRONMENT_SET_HW_RENDER = 14;
constexpr unsigned RETRO_ENVIRONMENT_GET_VARIABLE = 15;
constexpr unsigned RETRO_ENVIRONMENT_SET_VARIABLES = 16;
constexpr unsigned RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE = 17;
constexpr unsigned RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME = 18;
constexpr unsigned RETRO_ENVIRONMENT_GET_LIBRETRO_PATH = 19;
constexpr unsigned RETRO_ENVIRONMENT_GET_INPUT_DEVICE_CAPABILITIES = 24;
constexpr unsigned RETRO_ENVIRONMENT_GET_LOG_INTERFACE = 27;
constexpr unsigned RETRO_ENVIRONMENT_GET_CORE_ASSETS_DIRECTORY = 30;
constexpr unsigned RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY = 31;
constexpr unsigned RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO = 32;
constexpr unsigned RETRO_ENVIRONMENT_SET_CONTROLLER_INFO = 35;
constexpr unsigned RETRO_ENVIRONMENT_SET_MEMORY_MAPS = 36;
constexpr unsigned RETRO_ENVIRONMENT_SET_GEOMETRY = 37;
constexpr unsigned RETRO_ENVIRONMENT_GET_USERNAME = 38;
constexpr unsigned RETRO_ENVIRONMENT_GET_LANGUAGE = 39;
constexpr unsigned RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS = 42;
constexpr unsigned RETRO_ENVIRONMENT_GET_VFS_INTERFACE = 45;
constexpr unsigned RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE = 47;
constexpr unsigned RETRO_ENVIRONMENT_GET_MIDI_INTERFACE = 48;
constexpr unsigned RETRO_ENVIRONMENT_GET_FASTFORWARDING = 49;
constexpr unsigned RETRO_ENVIRONMENT_GET_TARGET_REFRESH_RATE = 50;
constexpr unsigned RETRO_ENVIRONMENT_GET_INPUT_BITMASKS = 51;
constexpr unsigned RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION = 52;
constexpr unsigned RETRO_ENVIRONMENT_SET_CORE_OPTIONS = 53;
constexpr unsigned RETRO_ENVIRONMENT_SET_CORE_OPTIONS_INTL = 54;
constexpr unsigned RETRO_ENVIRONMENT_SET_CORE_OPTIONS_DISPLAY = 55;
constexpr unsigned RETRO_ENVIRONMENT_GET_PREFERRED_HW_RENDER = 56;
constexpr unsigned RETRO_ENVIRONMENT_GET_DISK_CONTROL_INTERFACE_VERSION = 57;
constexpr unsigned RETRO_ENVIRONMENT_SET_DISK_CONTROL_EXT_INTERFACE = 58;
constexpr unsigned RETRO_ENVIRONMENT_GET_INPUT_MAX_USERS = 61;
constexpr unsigned RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2 = 67;
constexpr unsigned RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2_INTL = 68;
constexpr unsigned RETRO_ENVIRONMENT_SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK = 69;
constexpr unsigned RETRO_ENVIRONMENT_SET_VARIABLE = 70;
constexpr unsigned RETRO_ENVIRONMENT_GET_PLAYLIST_DIRECTORY = 79;
constexpr unsigned RETRO_ENVIRONMENT_GET_GAME_PATH = 80;

// Input devices and ids.
constexpr unsigned RETRO_DEVICE_NONE = 0;
constexpr unsigned RETRO_DEVICE_JOYPAD = 1;
constexpr unsigned RETRO_DEVICE_MOUSE = 2;
constexpr unsigned RETRO_DEVICE_KEYBOARD = 3;
constexpr unsigned RETRO_DEVICE_LIGHTGUN = 4;
constexpr unsigned RETRO_DEVICE_ANALOG = 5;
constexpr unsigned RETRO_DEVICE_POINTER = 6;
constexpr unsigned RETRO_DEVICE_MASK = 0xff;

constexpr unsigned RETRO_DEVICE_ID_JOYPAD_MASK = 256;
constexpr unsigned RETRO_DEVICE_ID_MOUSE_X = 0;
constexpr unsigned RETRO_DEVICE_ID_MOUSE_Y = 1;
constexpr unsigned RETRO_DEVICE_ID_MOUSE_LEFT = 2;
constexpr unsigned RETRO_DEVICE_ID_MOUSE_RIGHT = 3;
constexpr unsigned RETRO_DEVICE_ID_MOUSE_WHEELUP = 4;
constexpr unsigned RETRO_DEVICE_ID_MOUSE_WHEELDOWN = 5;
constexpr unsigned RETRO_DEVICE_ID_MOUSE_MIDDLE = 6;
constexpr unsigned RETRO_DEVICE_ID_POINTER_X = 0;
constexpr unsigned RETRO_DEVICE_ID_POINTER_Y = 1;
constexpr unsigned RETRO_DEVICE_ID_POINTER_PRESSED = 2;
constexpr unsigned RETRO_DEVICE_ID_POINTER_COUNT = 3;
constexpr unsigned RETRO_DEVICE_ID_POINTER_IS_OFFSCREEN = 15;

// Log levels of the log function.
constexpr int RETRO_LOG_DEBUG = 0;
constexpr int RETRO_LOG_INFO = 1;
constexpr int RETRO_LOG_WARN = 2;
constexpr int RETRO_LOG_ERROR = 3;

// Memory ids of retro_get_memory_data / retro_get_memory_size: the game's
// battery-backed save memory and its real-time-clock data.
constexpr unsigned RETRO_MEMORY_SAVE_RAM = 0;
constexpr unsigned RETRO_MEMORY_RTC = 1;

// Pixel format codes of SET_PIXEL_FORMAT.
constexpr unsigned RETRO_PIXEL_FORMAT_0RGB1555 = 0;
constexpr unsigned RETRO_PIXEL_FORMAT_XRGB8888 = 1;
constexpr unsigned RETRO_PIXEL_FORMAT_RGB565 = 2;

// The frame pointer a hardware-rendering core passes instead of pixels.
inline const void* retroHwFrameMarker() { return reinterpret_cast<const void*>(~uintptr_t{0}); }
