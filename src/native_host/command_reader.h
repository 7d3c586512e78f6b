// The command reader: takes the launcher's lines from host.commandIn without
// ever waiting and applies each complete line at once (QUIT, RESET, K, M,
// OPTIONS, OPTION).
// Runs on the core's thread, at the top of each frame and inside the input poll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contracts/native_command.h"
#include "native_host/log.h"

namespace native_host {

// One run: reads the bytes waiting in the pipe and handles every complete
// line among them. Reads nothing when commandIn is not a pipe, is closed or
// holds nothing. At the end of input a last line without LF counts as a line;
// the end of input itself is not a QUIT.
void runCommandReader();

// End of input: handles a last line that had no LF, once.
void finishCommandInput();

// Calls retro_reset for a RESET read while the core was running (inside its
// input poll), now that it has returned. Does nothing when none is waiting.
void applyPendingReset();

// Handles `size` bytes as if they had been read from the pipe: complete lines
// are applied, an unfinished one is held for the next bytes, and a line
// longer than the buffer is dropped up to its LF.
void takeCommandBytes(const char* bytes, size_t size);

// Applies one line (its LF, and one CR before it, already removed). RESET
// calls retro_reset at once between frames; inside a call into the core it
// waits for applyPendingReset.
void handleCommandLine(std::string_view line);

// Whether the count-th M line is logged: 1 to 6, 30, 120, multiples of 1000.
bool mouseLineSampled(uint32_t count);

// "INPUT_LINE count=... dx=... dy=... buttons=... wheel=... px=... py=... inside=..."
// with the line's own numbers.
void buildInputLine(LogText* line, uint32_t count, const NativeCommand& mouse);

}  // namespace native_host
