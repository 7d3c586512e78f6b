#include "native_host/startup.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/crash_report.h"
#include "common/packet_stream.h"
#include "contracts/libretro.h"
#include "contracts/native_status.h"
#include "contracts/option_args.h"
#include "native_host/audio.h"
#include "native_host/environment.h"
#include "native_host/frame_loop.h"
#include "native_host/host_state.h"
#include "native_host/input.h"
#include "native_host/log.h"
#include "native_host/status.h"
#include "native_host/variables.h"
#include "native_host/video.h"
#include "platform/platform.h"

namespace native_host {

namespace {

// Looked up in this order; every one is required.
enum Export {
  kSetEnvironment,
  kSetVideoRefresh,
  kSetAudioSample,
  kSetAudioSampleBatch,
  kSetInputPoll,
  kSetInputState,
  kSetControllerPortDevice,
  kInit,
  kDeinit,
  kApiVersion,
  kGetSystemInfo,
  kGetSystemAvInfo,
  kLoadGame,
  kUnloadGame,
  kRun,
  kReset,
  kExportCount
};

constexpr const char* kExportNames[kExportCount] = {
    "retro_set_environment",
    "retro_set_video_refresh",
    "retro_set_audio_sample",
    "retro_set_audio_sample_batch",
    "retro_set_input_poll",
    "retro_set_input_state",
    "retro_set_controller_port_device",
    "retro_init",
    "retro_deinit",
    "retro_api_version",
    "retro_get_system_info",
    "retro_get_system_av_info",
    "retro_load_game",
    "retro_unload_game",
    "retro_run",
    "retro_reset",
};

template <typename Fn>
Fn as(void* symbol) {
  return reinterpret_cast<Fn>(symbol);
}

// Calls export `which` with `args`, named for crash reports.
template <typename Fn, typename... Args>
auto call(void* const* symbols, Export which, Args... args) {
  return callCore(kExportNames[which], as<Fn>(symbols[which]), args...);
}

// Looks one export up; a missing one is named in the log, with the system's
// text on the next line, and reported.
void* bindExport(const Library& library, const char* name) {
  std::string err;
  void* symbol = findSymbol(library, name, &err);
  if (symbol == nullptr) {
    logLine(name);
    logLine("MISSING_EXPORT " + err);
    sendError("Export Libretro manquant");
  }
  return symbol;
}

// A flag byte from the core counts when it is not zero, whatever its value.
const char* flagText(const bool* flag) {
  uint8_t byte;
  memcpy(&byte, flag, 1);
  return byte != 0 ? "1" : "0";
}

std::string textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The ScummVM core names itself "ScummVM" in some builds and "scummvm" in
// others (2.7.0): the name counts in any ASCII case.
bool namesScummVM(const char* name) {
  if (name == nullptr) return false;
  const char* want = "scummvm";
  for (; *want != '\0'; ++name, ++want) {
    char c = *name >= 'A' && *name <= 'Z' ? static_cast<char>(*name - 'A' + 'a') : *name;
    if (c != *want) return false;
  }
  return *name == '\0';
}

void logSystemInfo(const RetroSystemInfo& info) {
  logLine("SYSTEM_INFO_BEGIN");
  logLine("library_name=" + textOrEmpty(info.library_name));
  logLine("library_version=" + textOrEmpty(info.library_version));
  logLine("valid_extensions=" + textOrEmpty(info.valid_extensions));
  logLine(std::string("need_fullpath=") + flagText(&info.need_fullpath) +
          " block_extract=" + flagText(&info.block_extract));
  logLine("SYSTEM_INFO_END");
}

}  // namespace

int runNativeHost(int argc, char** argv) {
  // Packets get a private handle; whatever else writes to standard output
  // (the core, its libraries) goes to the null device.
  FileHandle packetOut = detachStdout();
  // A big pipe buffer takes a frame's staging blocks in far fewer waits for
  // the launcher's reads.
  growPipeBuffer(packetOut, 1 << 20);
  openPacketStream(packetOut);
  host.logOut = stderrHandle();
  host.commandIn = stdinHandle();
  // From here on a fault ends the run with a "crashed" message.
  installCrashReport(kNativeCrashedText);

  std::vector<std::string> args;
  std::vector<bool> badUtf16;
  if (!commandLineArgs(argc, argv, &args, &badUtf16) || args.size() < 7) {
    sendError("Arguments du moteur KESTO invalides");
    return 2;
  }
  logLine("HOST_BUILD=preview12-retromouse-reentry-resync-large-covers");
  sendStage("startup", "Demarrage du moteur KESTO natif...");

  for (size_t i = 1; i <= 6; ++i) {
    if (i < badUtf16.size() && badUtf16[i]) {
      sendError("Conversion de chemin impossible");
      return 2;
    }
  }
  host.corePath = args[1];
  host.systemDir = args[3];
  host.saveDir = args[4];
  host.assetsDir = args[5];
  host.playlistDir = args[6];
  const std::string contentPath = args[2];
  setStartupOptions(startupOptionRequests(args, 7));

  sendStage("load-library", "Chargement du core Libretro natif...");
  Library library;
  std::string err;
  if (!loadLibrary(args[1], &library, &err)) {
    sendError("Impossible de charger le core Libretro");
    // The status stays short; the log says why, for whoever reads it.
    logLine("LOAD_LIBRARY_ERROR " + err);
    logLine("KESTO_STAGE=load-library");
    return 3;
  }
  installExitReport(library, kNativeCoreExitedText);

  sendStage("bind-api", "Connexion native a l API Libretro...");
  void* symbols[kExportCount];
  bool missing = false;
  for (int i = 0; i < kExportCount; ++i) {
    // Every lookup is made, so each missing export is named.
    symbols[i] = bindExport(library, kExportNames[i]);
    missing = missing || symbols[i] == nullptr;
  }
  if (missing) {
    freeLibrary(&library);
    return 4;
  }
  // Optional: only cores with battery-backed memory or a clock have them.
  auto memoryData = as<RetroGetMemoryDataFn>(findSymbol(library, "retro_get_memory_data", &err));
  auto memorySize = as<RetroGetMemorySizeFn>(findSymbol(library, "retro_get_memory_size", &err));
  host.core.run = as<void (*)()>(symbols[kRun]);
  host.core.reset = as<void (*)()>(symbols[kReset]);
  host.core.unloadGame = as<void (*)()>(symbols[kUnloadGame]);
  host.core.deinit = as<void (*)()>(symbols[kDeinit]);

  call<void (*)(RetroEnvironmentFn)>(symbols, kSetEnvironment, onEnvironment);
  call<void (*)(RetroVideoRefreshFn)>(symbols, kSetVideoRefresh, onVideoRefresh);
  call<void (*)(RetroAudioSampleFn)>(symbols, kSetAudioSample, onAudioSample);
  call<void (*)(RetroAudioSampleBatchFn)>(symbols, kSetAudioSampleBatch, onAudioSampleBatch);
  call<void (*)(RetroInputPollFn)>(symbols, kSetInputPoll, onInputPoll);
  call<void (*)(RetroInputStateFn)>(symbols, kSetInputState, onInputState);

  sendStage("system-info", "Lecture des informations du core...");
  RetroSystemInfo info;
  memset(&info, 0, sizeof info);
  call<void (*)(RetroSystemInfo*)>(symbols, kGetSystemInfo, &info);
  host.isScummVM = namesScummVM(info.library_name);
  unsigned apiVersion = call<unsigned (*)()>(symbols, kApiVersion);
  sendCoreStatus(info.library_name, info.library_version, apiVersion);
  logSystemInfo(info);

  sendStage("core-init", "Initialisation native du core...");
  call<void (*)()>(symbols, kInit);

  if (host.isScummVM) {
    sendStage("input-device", "Activation des entrees ScummVM...");
    call<void (*)(unsigned, unsigned)>(symbols, kSetControllerPortDevice, 0u,
                                       unsigned{RETRO_DEVICE_JOYPAD});
    logLine(
        "CONTROLLER_PORT port=0 device=RETRO_DEVICE_JOYPAD(1) ; CORE_OPTION "
        "scummvm_pointer_device=mouse ; INPUT=RETRO_DEVICE_MOUSE ; "
        "REENTRY_SYNC=frontend-relative-delta");
  }

  RetroGameInfo game;
  memset(&game, 0, sizeof game);
  game.path = contentPath.c_str();
  // A core that does not need the full path wants the content's bytes; they
  // live until this function returns, after retro_unload_game. When the file
  // cannot be read, the path alone goes to the core and it decides.
  std::vector<uint8_t> contentData;
  std::string readError;
  if (!info.need_fullpath && readWholeFile(contentPath, &contentData, &readError) &&
      !contentData.empty()) {
    game.data = contentData.data();
    game.size = contentData.size();
  }
  logLine("CONTENT_BEGIN");
  logLine("path=" + contentPath);
  logLine("CONTENT_END");

  sendStage("load-content", "Detection et chargement du jeu...");
  bool loaded = call<bool (*)(const RetroGameInfo*)>(symbols, kLoadGame,
                                                     static_cast<const RetroGameInfo*>(&game));
  logLine(loaded ? "LOAD_CONTENT_RETURN=1" : "LOAD_CONTENT_RETURN=0");
  if (!loaded) {
    sendError("Le core a refuse le contenu");
    logLine("KESTO_STAGE=load-content");
    callCore("retro_deinit", host.core.deinit);
    return 5;
  }

  refuseUndeclaredStartupOptions();

  RetroSystemAvInfo av;
  memset(&av, 0, sizeof av);
  call<void (*)(RetroSystemAvInfo*)>(symbols, kGetSystemAvInfo, &av);
  if (frameRateAccepted(av.timing.fps)) host.frameRate = av.timing.fps;
  if (av.timing.sample_rate > 1000.0) host.sampleRate = av.timing.sample_rate;
  sendGeometryStatus("av", av.geometry.base_width, av.geometry.base_height,
                     av.geometry.aspect_ratio);
  sendStatusText(kNativeRunningStatus);
  openSaveMemory(&host.saveMemory, memoryData, memorySize, host.saveDir, contentPath,
                 sendSaveMemoryError, monotonicNanos());

  runFrameLoop();

  flushGatheredSamples();
  closeSaveMemory(&host.saveMemory);
  callCore("retro_unload_game", host.core.unloadGame);
  callCore("retro_deinit", host.core.deinit);
  // The library stays mapped until the process ends: a core thread may still
  // be on its way out of the core's code after retro_deinit returns.
  sendStatusText(kNativeStoppedStatus);
  return 0;
}

}  // namespace native_host
