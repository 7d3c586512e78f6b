/*
 * Moves the core's state between memory and a file. Both directions first check that the core has
 * the needed functions, then go step by step and leave at the first failure through saveError or
 * loadError, so a single status goes out; success sends its own at the end.
 */
#include "core_host/save_state.h"

#include <cstdint>
#include <new>
#include <vector>

#include "common/crash_report.h"
#include "contracts/status_text.h"
#include "core_host/host_state.h"
#include "core_host/status.h"
#include "platform/platform.h"

namespace core_host {

namespace {

constexpr size_t kMaxStateSize = 0x40000000;  // 1 GiB

void saveError(const std::string& path, const std::string& message) {
  status(stateErrorStatus("save", path, message));
}

void loadError(const std::string& path, const std::string& message) {
  status(stateErrorStatus("load", path, message));
}

}  // namespace

void saveState(const std::string& path) {
  const CoreApi& api = gHost.api;
  if (!api.retro_serialize_size || !api.retro_serialize) return saveError(path, kTextNoSaveSupport);
  // Asked anew on each save; zero or more than 1 GiB is refused before the buffer is allocated.
  size_t size = callCore("retro_serialize_size", api.retro_serialize_size);
  if (size == 0 || size > kMaxStateSize) return saveError(path, kTextBadStateSize);
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    // Not worth ending the run over: report it as the system would.
    return saveError(path, "write " + path + ": out of memory");
  }
  // The file is untouched until the core has filled the buffer.
  if (!callCore("retro_serialize", api.retro_serialize, buffer.data(), size))
    return saveError(path, kTextSerializeFailed);
  std::string err;
  if (!replaceFile(path, buffer.data(), size, &err)) return saveError(path, err);
  status(stateSavedStatus(path, size));
}

void loadState(const std::string& path) {
  if (!gHost.api.retro_unserialize) return loadError(path, kTextNoLoadSupport);
  std::vector<uint8_t> data;
  std::string err;
  if (!readWholeFile(path, &data, &err)) return loadError(path, err);
  // Keeps the core from being handed zero bytes.
  if (data.empty()) return loadError(path, kTextStateFileEmpty);
  if (!callCore("retro_unserialize", gHost.api.retro_unserialize,
                static_cast<const void*>(data.data()), data.size()))
    return loadError(path, kTextUnserializeFailed);
  status(stateLoadedStatus(path, data.size()));
}

}  // namespace core_host
