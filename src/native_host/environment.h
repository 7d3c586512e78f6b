// The environment callback: fixed answers suited to the ScummVM core, every
// other command refused, and a sampled ENV line in the log for each call.
#pragma once

#include <cstdint>

#include "native_host/log.h"

namespace native_host {

// The log name of command number c (low 16 bits), "UNKNOWN" when unnamed.
const char* envCommandName(uint32_t c);

// Whether call number n of command c is logged: commands above 255 always;
// the others on calls 1 to 6, 50 and every multiple of 1000.
bool envCallSampled(uint32_t c, uint32_t n);

// "ENV raw=<raw> cmd=<c> count=<n> <name>", cut after 204 characters.
void buildEnvLine(LogText* line, uint32_t raw, uint32_t c, uint32_t n);

// The callback handed to retro_set_environment. Counts and maybe logs the
// call first, then answers it; true means handled.
bool onEnvironment(unsigned command, void* data);

}  // namespace native_host
