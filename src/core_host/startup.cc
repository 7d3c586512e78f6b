#include "core_host/startup.h"

#include <cstdint>
#include <thread>
#include <vector>

#include "common/crash_report.h"
#include "contracts/option_args.h"
#include "contracts/status_text.h"
#include "core_host/command_reader.h"
#include "core_host/core_api.h"
#include "core_host/environment.h"
#include "core_host/host_state.h"
#include "core_host/input.h"
#include "core_host/media.h"
#include "core_host/options.h"
#include "core_host/status.h"
#include "platform/platform.h"

namespace core_host {

namespace {

constexpr size_t kIdentityLimit = 512;

// The content's bytes for a core that wants them in memory. The core may keep
// the pointer for as long as the game is loaded, so they live until after
// retro_unload_game.
std::vector<uint8_t> gContentData;

// Cores that do not need a full path expect the bytes and may refuse a path
// alone. A file we cannot read leaves the path only: the core decides.
void fillGameInfo(const RetroSystemInfo& info, RetroGameInfo* game) {
  game->path = gHost.contentPath.c_str();
  if (info.need_fullpath) return;
  std::string err;
  if (!readWholeFile(gHost.contentPath, &gContentData, &err)) {
    gContentData.clear();
    return;
  }
  game->data = gContentData.data();
  game->size = gContentData.size();
}

void reportSaveMemoryError(const char* operation, const std::string& path,
                           const std::string& text) {
  status(saveMemoryErrorStatus(operation, path, text));
}

void takeAvInfo() {
  RetroSystemAvInfo av{};
  callCore("retro_get_system_av_info", gHost.api.retro_get_system_av_info, &av);
  // NaN fails both tests and leaves the defaults.
  if (av.timing.fps > 1.0) gHost.frameRate = av.timing.fps;
  if (av.timing.sample_rate > 1000.0) gHost.sampleRate = av.timing.sample_rate;
  gHost.aspectRatio = av.geometry.aspect_ratio;
  status(avStatus(av.geometry.base_width, av.geometry.base_height, gHost.aspectRatio,
                  gHost.frameRate, gHost.sampleRate));
}

}  // namespace

int startCore(const std::vector<std::string>& args) {
  gHost.corePath = args[1];
  gHost.contentPath = args[2];
  gHost.systemDir = args[3];
  gHost.saveDir = args[4];
  gHost.assetsDir = args[5];
  gHost.playlistDir = args[6];
  setStartupOptions(startupOptionRequests(args, 7));

  std::string err;
  // A save directory that cannot be made is the core's problem, not ours.
  createDirectories(gHost.saveDir, &err);

  status(stageStatus(kStageLoadDll, kTextLoadDll));
  if (!loadLibrary(gHost.corePath, &gHost.library, &err)) {
    status(errorStatus(kTextLoadFailedPrefix + err));
    return 3;
  }
  installExitReport(gHost.library, kTextCoreExited);
  std::string missingLine;
  if (!bindCoreApi(gHost.library, &gHost.api, &missingLine)) {
    missingLine += '\n';
    writeAll(stderrHandle(), missingLine.data(), missingLine.size());
    return 31;
  }

  CoreApi& api = gHost.api;
  callCore("retro_set_environment", api.retro_set_environment, environment);
  callCore("retro_set_video_refresh", api.retro_set_video_refresh, videoRefresh);
  callCore("retro_set_audio_sample", api.retro_set_audio_sample, audioSample);
  callCore("retro_set_audio_sample_batch", api.retro_set_audio_sample_batch, audioSampleBatch);
  callCore("retro_set_input_poll", api.retro_set_input_poll, inputPoll);
  callCore("retro_set_input_state", api.retro_set_input_state, inputState);

  status(stageStatus(kStageCoreInit, kTextCoreInit));
  callCore("retro_init", api.retro_init);

  RetroSystemInfo info{};
  callCore("retro_get_system_info", api.retro_get_system_info, &info);
  status(coreStatus(readCString(info.library_name, kIdentityLimit),
                    readCString(info.library_version, kIdentityLimit)));

  if (api.retro_set_controller_port_device) {
    callCore("retro_set_controller_port_device", api.retro_set_controller_port_device, 0u,
             unsigned{RETRO_DEVICE_JOYPAD});
  }

  RetroGameInfo game{};
  fillGameInfo(info, &game);
  status(stageStatus(kStageLoadContent, kTextLoadContent));
  if (!callCore("retro_load_game", api.retro_load_game, static_cast<const RetroGameInfo*>(&game))) {
    status(errorStatus(kTextContentRefused));
    // The core was initialised: deinitialise it, as at the normal end. There
    // is no content to unload.
    callCore("retro_deinit", api.retro_deinit);
    return 4;
  }

  refuseUndeclaredStartupOptions();
  takeAvInfo();
  status(runningStatus(hasSaveStates(api)));
  openSaveMemory(&gHost.saveMemory, api.retro_get_memory_data, api.retro_get_memory_size,
                 gHost.saveDir, gHost.contentPath, reportSaveMemoryError, monotonicNanos());

  // Lines the launcher wrote earlier have waited in the pipe until now. The
  // thread is never joined: it ends with the process.
  std::thread(enqueueCommands, stdinHandle()).detach();
  return 0;
}

void shutDownCore() {
  closeSaveMemory(&gHost.saveMemory);
  status(messageStatus("stopped", kTextStopped));
  callCore("retro_unload_game", gHost.api.retro_unload_game);
  gContentData = {};
  callCore("retro_deinit", gHost.api.retro_deinit);
  // The library stays mapped until the process ends: a core thread may still
  // be on its way out of the core's code after retro_deinit returns.
}

}  // namespace core_host
