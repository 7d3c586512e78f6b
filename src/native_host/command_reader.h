// The command reader: takes the launcher's lines from host.commandIn without
// ever waiting and applies each complete line at once (QUIT, RESET, K, M).
// Runs on the core's thread, at the top of each frame and inside the input poll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contracts/native_command.h"
#include "native_host/log.h"

// One run: reads the bytes waiting in the pipe and handles every complete
// line among them. Reads nothing when commandIn is not a pipe, is closed or
// holds nothing; the end of input is not a QUIT.
void runCommandReader();

// Handles `size` bytes as if they had been read from the pipe: complete lines
// are applied, an unfinished one is held for the next bytes, and a line
// longer than the buffer is dropped up to its LF.
void takeCommandBytes(const char* bytes, size_t size);

// Applies one line (its LF, and one CR before it, already removed).
void handleCommandLine(std::string_view line);

// Whether the count-th M line is logged: 1 to 6, 30, 120, multiples of 1000.
bool mouseLineSampled(uint32_t count);

// "INPUT_LINE count=... dx=... dy=... buttons=... wheel=... px=... py=... inside=..."
// with the line's own numbers.
void buildInputLine(LogText* line, uint32_t count, const NativeCommand& mouse);
