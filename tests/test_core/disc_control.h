// The test core's disc drive: a few images, a tray, and the disc-control
// functions it hands to the host through `discs` / `discs_ext` data. Every
// call the host makes is recorded as "disc NAME ... -> ANSWER".
#pragma once

#include <string>
#include <vector>

#include "script.h"

// Fills the drive with the images named by args[from..] (tray closed, image
// 0 current) and returns the record to hand over: the seven basic functions,
// or all ten with `ext`. The record stays valid until the next call.
const void* discControlRecord(bool ext, const std::vector<Token>& args, size_t from);

// The disc functions, by name ("set_eject_state", "add_image_index", ...),
// that answer false from now on.
void setDiscRefusals(const std::vector<std::string>& names);
