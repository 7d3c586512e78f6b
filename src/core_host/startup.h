// Start-up and shutdown of core_host, in their fixed order.
#pragma once

#include <string>
#include <vector>

namespace core_host {

// Loads, binds, initialises the core and loads the content, announcing each
// stage. args holds the program name and at least six paths, then possibly
// start-up options ("--option KEY=VALUE"); other extra arguments are ignored. Returns 0 when
// the core is ready to run, else the exit code (3, 4 or 31; for 31 the
// missing-export line has been written to standard error; for 4 the core has
// been deinitialised).
int startCore(const std::vector<std::string>& args);

// Writes the game's changed save memory, sends "stopped", then unloads the
// content and deinitialises the core. The library stays mapped until the
// process ends.
void shutDownCore();

}  // namespace core_host
