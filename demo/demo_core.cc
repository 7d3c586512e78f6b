// The built-in demo core: a libretro core of our own that needs no content.
// It shows colour bars with a moving square, draws the mouse cursor, the
// pointer and the held keys into the picture, plays a 440 Hz tone, offers two
// options in the second form (pixel format, tone on/off) and saves its whole
// state.
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "contracts/libretro.h"
#include "demo_state.h"
#include "picture.h"

// C linkage, visible from outside the library; the Windows build defines
// KESTO_DLL_EXPORT, where visibility attributes do nothing.
#if defined(KESTO_DLL_EXPORT)
#define DEMO_EXPORT extern "C" __declspec(dllexport)
#else
#define DEMO_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr double kFps = 60.0;
constexpr unsigned kSampleRate = 48000;
constexpr unsigned kToneHz = 440;
constexpr unsigned kFramesPerRun = kSampleRate / 60;
constexpr double kToneLevel = 0.25 * 32767;
constexpr unsigned kLastKeyCode = 323;  // the highest libretro key code

const char kOptionFormat[] = "kesto_demo_pixel_format";
const char kOptionTone[] = "kesto_demo_tone";

RetroEnvironmentFn environment = nullptr;
RetroVideoRefreshFn videoRefresh = nullptr;
RetroAudioSampleBatchFn audioBatch = nullptr;
RetroInputPollFn inputPoll = nullptr;
RetroInputStateFn inputState = nullptr;

DemoState state;
unsigned pixelFormat = RETRO_PIXEL_FORMAT_XRGB8888;
bool toneOn = true;
std::vector<uint32_t> picture(size_t(kDemoWidth) * kDemoHeight);
std::vector<uint16_t> picture16(size_t(kDemoWidth) * kDemoHeight);
int16_t sound[kFramesPerRun * 2];

RetroCoreOptionV2Definition optionDefinitions[3];
RetroCoreOptionsV2 optionsV2;
RetroVariable legacyOptions[] = {
    {kOptionFormat, "Pixel format; xrgb8888|rgb565|0rgb1555"},
    {kOptionTone, "Tone; enabled|disabled"},
    {nullptr, nullptr},
};

// The second form when the host has it, the legacy form otherwise.
void registerOptions() {
  std::memset(optionDefinitions, 0, sizeof optionDefinitions);
  RetroCoreOptionV2Definition& format = optionDefinitions[0];
  format.key = kOptionFormat;
  format.desc = "Pixel format";
  format.info = "The pixel format of the frames the core hands over.";
  format.values[0] = {"xrgb8888", "XRGB8888"};
  format.values[1] = {"rgb565", "RGB565"};
  format.values[2] = {"0rgb1555", "0RGB1555"};
  format.default_value = "xrgb8888";
  RetroCoreOptionV2Definition& tone = optionDefinitions[1];
  tone.key = kOptionTone;
  tone.desc = "Tone";
  tone.info = "A 440 Hz sine on both channels.";
  tone.values[0] = {"enabled", nullptr};
  tone.values[1] = {"disabled", nullptr};
  tone.default_value = "enabled";
  optionsV2 = {nullptr, optionDefinitions};

  unsigned version = 0;
  if (environment(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version) && version >= 2) {
    environment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &optionsV2);
  } else {
    environment(RETRO_ENVIRONMENT_SET_VARIABLES, legacyOptions);
  }
}

// The option's value, or empty when the host has none.
const char* optionValue(const char* key) {
  RetroVariable v = {key, nullptr};
  if (!environment(RETRO_ENVIRONMENT_GET_VARIABLE, &v) || !v.value) return "";
  return v.value;
}

void readToneOption() { toneOn = std::strcmp(optionValue(kOptionTone), "disabled") != 0; }

// Asks for the format the option names; a host that refuses it gets XRGB8888.
void choosePixelFormat() {
  const char* wanted = optionValue(kOptionFormat);
  unsigned format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (std::strcmp(wanted, "rgb565") == 0) format = RETRO_PIXEL_FORMAT_RGB565;
  if (std::strcmp(wanted, "0rgb1555") == 0) format = RETRO_PIXEL_FORMAT_0RGB1555;
  if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    format = RETRO_PIXEL_FORMAT_XRGB8888;
    environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format);
  }
  pixelFormat = format;
}

// Typed characters arrive as events; held keys are read by query each frame.
void keyboardEvent(bool down, unsigned, uint32_t character, uint16_t) {
  if (down) typeCharacter(&state, character);
}

void readInput() {
  inputPoll();
  int dx = inputState(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X);
  int dy = inputState(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_Y);
  moveCursor(&state, dx, dy);
  state.buttons = (inputState(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT) ? 1u : 0u) |
                  (inputState(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_RIGHT) ? 2u : 0u) |
                  (inputState(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_MIDDLE) ? 4u : 0u);
  state.pointerX = inputState(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_X);
  state.pointerY = inputState(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_Y);
  state.pointerInside =
      inputState(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_COUNT) ? 1 : 0;
  for (unsigned key = 1; key <= kLastKeyCode; ++key) {
    setKeyDown(&state, key, inputState(0, RETRO_DEVICE_KEYBOARD, 0, key) != 0);
  }
}

void sendPicture() {
  drawPicture(state, picture.data());
  if (pixelFormat == RETRO_PIXEL_FORMAT_XRGB8888) {
    videoRefresh(picture.data(), kDemoWidth, kDemoHeight, kDemoWidth * 4);
    return;
  }
  if (pixelFormat == RETRO_PIXEL_FORMAT_RGB565) {
    toRgb565(picture.data(), picture.size(), picture16.data());
  } else {
    to0rgb1555(picture.data(), picture.size(), picture16.data());
  }
  videoRefresh(picture16.data(), kDemoWidth, kDemoHeight, kDemoWidth * 2);
}

// One frame of sound; silence when the tone is off, so the stream keeps time.
void sendSound() {
  for (unsigned i = 0; i < kFramesPerRun; ++i) {
    int16_t v = 0;
    if (toneOn) {
      double t = double(state.tonePhase) / kSampleRate;
      v = int16_t(std::lround(kToneLevel * std::sin(2 * std::numbers::pi * kToneHz * t)));
    }
    sound[2 * i] = v;
    sound[2 * i + 1] = v;
    // 440 whole periods fit in a second, so the phase wraps without a click.
    state.tonePhase = (state.tonePhase + 1) % kSampleRate;
  }
  audioBatch(sound, kFramesPerRun);
}

}  // namespace

DEMO_EXPORT unsigned retro_api_version(void) { return 1; }

DEMO_EXPORT void retro_set_environment(RetroEnvironmentFn fn) {
  environment = fn;
  bool noGame = true;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
  registerOptions();
}

DEMO_EXPORT void retro_set_video_refresh(RetroVideoRefreshFn fn) { videoRefresh = fn; }
DEMO_EXPORT void retro_set_audio_sample(RetroAudioSampleFn) {}
DEMO_EXPORT void retro_set_audio_sample_batch(RetroAudioSampleBatchFn fn) { audioBatch = fn; }
DEMO_EXPORT void retro_set_input_poll(RetroInputPollFn fn) { inputPoll = fn; }
DEMO_EXPORT void retro_set_input_state(RetroInputStateFn fn) { inputState = fn; }
DEMO_EXPORT void retro_set_controller_port_device(unsigned, unsigned) {}

DEMO_EXPORT void retro_init(void) { state = DemoState{}; }
DEMO_EXPORT void retro_deinit(void) {}

DEMO_EXPORT void retro_get_system_info(RetroSystemInfo* info) {
  info->library_name = "Kesto Demo";
  info->library_version = "1.0";
  info->valid_extensions = "";
  info->need_fullpath = true;  // any path, or none: the content is never read
  info->block_extract = false;
}

DEMO_EXPORT void retro_get_system_av_info(RetroSystemAvInfo* info) {
  info->geometry = {kDemoWidth, kDemoHeight, kDemoWidth, kDemoHeight, 4.0f / 3.0f};
  info->timing = {kFps, double(kSampleRate)};
}

DEMO_EXPORT bool retro_load_game(const RetroGameInfo*) {
  choosePixelFormat();
  readToneOption();
  RetroKeyboardCallback keyboard = {keyboardEvent};
  environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  return true;
}

DEMO_EXPORT bool retro_load_game_special(unsigned, const RetroGameInfo*, size_t) { return false; }
DEMO_EXPORT void retro_unload_game(void) {}

DEMO_EXPORT void retro_run(void) {
  bool updated = false;
  if (environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) readToneOption();
  readInput();
  stepAnimation(&state);
  sendPicture();
  sendSound();
}

// A reset restarts the animation and the tone; input and typed text stay.
DEMO_EXPORT void retro_reset(void) {
  DemoState fresh;
  state.frame = fresh.frame;
  state.boxX = fresh.boxX;
  state.boxY = fresh.boxY;
  state.boxDx = fresh.boxDx;
  state.boxDy = fresh.boxDy;
  state.tonePhase = fresh.tonePhase;
}

DEMO_EXPORT size_t retro_serialize_size(void) { return sizeof(DemoState); }

DEMO_EXPORT bool retro_serialize(void* data, size_t size) {
  if (size < sizeof(DemoState)) return false;
  std::memcpy(data, &state, sizeof(DemoState));
  return true;
}

DEMO_EXPORT bool retro_unserialize(const void* data, size_t size) {
  DemoState loaded;
  if (size != sizeof(DemoState)) return false;
  std::memcpy(&loaded, data, sizeof(DemoState));
  if (loaded.magic != kDemoStateMagic) return false;
  state = loaded;
  return true;
}

DEMO_EXPORT unsigned retro_get_region(void) { return 0; }  // NTSC timing
DEMO_EXPORT void* retro_get_memory_data(unsigned) { return nullptr; }
DEMO_EXPORT size_t retro_get_memory_size(unsigned) { return 0; }
DEMO_EXPORT void retro_cheat_reset(void) {}
DEMO_EXPORT void retro_cheat_set(unsigned, bool, const char*) {}
