/*
 * Resolves the core library's exports by name into a table of function pointers. The lookups form
 * one && chain, so they run in the written order and the first missing required export ends the
 * binding, leaving the later slots unwritten. Optional exports can leave null slots behind a
 * successful binding, so code that uses one has to test it first.
 */
#include "core_host/core_api.h"

namespace core_host {

namespace {

// Looks one export up. A missing optional export is left null.
template <typename Fn>
bool proc(const Library& library, const char* name, bool required, Fn* slot,
          std::string* missingLine) {
  std::string err;
  void* address = findSymbol(library, name, &err);
  *slot = reinterpret_cast<Fn>(address);
  // The slot has been written by now, so a missing optional export replaces an earlier value with
  // null and still counts as success, which lets the chain go on.
  if (address != nullptr || !required) return true;
  *missingLine = std::string("missing ") + name + " " + err;
  return false;
}

}  // namespace

bool bindCoreApi(const Library& lib, CoreApi* api, std::string* missing) {
  // Each name must stand beside its own slot: Fn is deduced from the slot, so the compiler cannot
  // spot a mismatched pair.
  return proc(lib, "retro_set_environment", true, &api->retro_set_environment, missing) &&
         proc(lib, "retro_set_video_refresh", true, &api->retro_set_video_refresh, missing) &&
         proc(lib, "retro_set_audio_sample", true, &api->retro_set_audio_sample, missing) &&
         proc(lib, "retro_set_audio_sample_batch", true, &api->retro_set_audio_sample_batch,
              missing) &&
         proc(lib, "retro_set_input_poll", true, &api->retro_set_input_poll, missing) &&
         proc(lib, "retro_set_input_state", true, &api->retro_set_input_state, missing) &&
         proc(lib, "retro_init", true, &api->retro_init, missing) &&
         proc(lib, "retro_deinit", true, &api->retro_deinit, missing) &&
         proc(lib, "retro_get_system_info", true, &api->retro_get_system_info, missing) &&
         proc(lib, "retro_get_system_av_info", true, &api->retro_get_system_av_info, missing) &&
         proc(lib, "retro_set_controller_port_device", false,
              &api->retro_set_controller_port_device, missing) &&
         proc(lib, "retro_load_game", true, &api->retro_load_game, missing) &&
         proc(lib, "retro_unload_game", true, &api->retro_unload_game, missing) &&
         proc(lib, "retro_reset", false, &api->retro_reset, missing) &&
         proc(lib, "retro_run", true, &api->retro_run, missing) &&
         proc(lib, "retro_serialize_size", false, &api->retro_serialize_size, missing) &&
         proc(lib, "retro_serialize", false, &api->retro_serialize, missing) &&
         proc(lib, "retro_unserialize", false, &api->retro_unserialize, missing) &&
         proc(lib, "retro_get_memory_data", false, &api->retro_get_memory_data, missing) &&
         proc(lib, "retro_get_memory_size", false, &api->retro_get_memory_size, missing);
}

bool hasSaveStates(const CoreApi& api) {
  // Size, write and read back are needed together; one null pointer among them makes the answer
  // false.
  return api.retro_serialize_size && api.retro_serialize && api.retro_unserialize;
}

}  // namespace core_host
