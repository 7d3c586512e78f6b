// Save states: the core serialised into a file and back. Frame thread only,
// between frames. Each call ends with exactly one status message.
#pragma once

#include <string>

namespace core_host {

// Serialises the core into `path`. The file is replaced only once the whole
// state is on the disk: a failed save leaves the previous file as it was.
void saveState(const std::string& path);

// Feeds the whole file at `path` to the core.
void loadState(const std::string& path);

}  // namespace core_host
