// The environment callback: the core's questions and announcements.
#pragma once

// Answers one environment command (flags above bit 15 are dropped first).
// Runs on the frame thread; the option commands are also safe from others.
bool environment(unsigned cmd, void* data);
