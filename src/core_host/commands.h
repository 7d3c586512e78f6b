// Applying the launcher's commands on the frame thread, between frames.
#pragma once

#include "contracts/command_grammar.h"

namespace core_host {

// Converts the record's fields and carries it out: key and mouse feed the
// input state, save and load the save states, quit sets the quit flag,
// reset calls the core's retro_reset when it has one, options and option list
// and set the core's options, and the disc commands go to the core's disc
// control.
void processCommand(const Command& command);

}  // namespace core_host
