// Disc changes: the disc-control functions a core hands over and the
// launcher's DISCS and DISC_* commands that drive them.
#pragma once

#include "contracts/command_grammar.h"

namespace core_host {

// SET_DISK_CONTROL_INTERFACE (ext false) and SET_DISK_CONTROL_EXT_INTERFACE
// (ext true): keeps the core's functions in place of any handed over before.
// False, and nothing kept, for null data. Frame thread.
bool setDiscControl(const void* data, bool ext);

// Carries out a disc command through the core's functions and answers with a
// "discs" message, or with a "refused" one (and no change) when there is no
// interface, the argument is missing or wrong, or the core answers false.
// Frame thread, between frames.
void applyDiscCommand(const Command& command);

}  // namespace core_host
