// Start-up option values on a host's command line: after the six paths, any
// number of "--option KEY=VALUE" pairs of arguments.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "contracts/core_option.h"

// The requests among args[first..], in order. KEY ends at the first "=";
// without "=" the value is empty, and a "--option" with nothing after it is a
// request with neither key nor value, so the launcher hears of the mistake.
// Any other argument is skipped.
std::vector<OptionRequest> startupOptionRequests(const std::vector<std::string>& args,
                                                 size_t first);
