// The bounded queue between the reader thread and the frame loop.
#pragma once

#include <vector>

#include "contracts/command_grammar.h"

namespace core_host {

constexpr size_t kCommandQueueCapacity = 512;

// Reader thread: appends a command, waiting while the queue is full, so no
// command is ever dropped for lack of room.
void pushCommand(Command command);

// Frame thread: moves every waiting command into *out (in arrival order)
// without waiting for more.
void takeCommands(std::vector<Command>* out);

}  // namespace core_host
