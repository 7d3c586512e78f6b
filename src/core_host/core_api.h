// Binding the core library's exports.
#pragma once

#include <string>

#include "core_host/host_state.h"

namespace core_host {

// Looks up the eighteen exports in their fixed order into *api, then the two
// optional memory exports. Stops at the first missing required export and
// returns false with *missingLine set to "missing <name> <loader text>"
// (without the line feed).
bool bindCoreApi(const Library& library, CoreApi* api, std::string* missingLine);

// Save states are supported when all three serialisation exports exist.
bool hasSaveStates(const CoreApi& api);

}  // namespace core_host
