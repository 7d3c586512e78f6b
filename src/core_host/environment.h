// The environment callback: the core's questions and announcements.
#pragma once

namespace core_host {

// Answers one environment command (flags above bit 15 are dropped first).
// Runs on the frame thread; the option commands are also safe from others.
bool environment(unsigned cmd, void* data);

}  // namespace core_host
