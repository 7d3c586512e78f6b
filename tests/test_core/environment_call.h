// The test core's `env` action: builds the data a script line describes, calls
// the host's environment callback and records what came back.
#pragma once

#include <string>
#include <vector>

#include "contracts/libretro.h"
#include "script.h"

// Makes one environment call from `args` (command, data kind, kind arguments)
// and records "env cmd=N data=KIND -> true|false" with what the host wrote.
// False with *err when the arguments do not describe a call.
bool callEnvironment(RetroEnvironmentFn fn, const std::vector<Token>& args, std::string* err);

// The log function the host handed out through GET_LOG_INTERFACE, or null.
RetroLogPrintfFn environmentLogFunction();

// Records every text handed out so far, read again through the pointer the
// host gave: "string cmd=N \"text\"". Shows that the host keeps them alive.
void recordReceivedStrings();

// The core's keyboard event function, registered by `keyboard` data.
RetroKeyboardEventFn coreKeyboardFunction();
