// The operating-system services the hosts use, behind one set of functions.
// posix.cc and win32.cc each implement all of them; CMake compiles exactly one.
// Every text above this layer is UTF-8; the Win32 side converts at the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An open file, pipe or console: a file descriptor on POSIX, a HANDLE on
// Windows. -1 is "no handle" on both.
struct FileHandle {
  intptr_t value = -1;
  bool valid() const { return value != -1; }
};

// A loaded shared library and the path it was loaded from (the path as given
// appears in the loader's error texts).
struct Library {
  void* handle = nullptr;
  std::string path;
};

// ---- Process ------------------------------------------------------------------

// Call first in main. POSIX: ignores SIGPIPE and SIGXFSZ, so a closed
// standard output or a file-size limit makes writes fail instead of killing
// the process. Windows: raises the timer resolution so sleeps are precise to
// about a millisecond, and puts the C runtime's standard descriptors in
// binary mode.
void initProcess();

// In a build with LeakSanitizer, checks for leaks now and, when there are any,
// reports them on standard error and ends the process with a non-zero code.
// Otherwise does nothing. For exits that skip the checker's own run at exit.
void checkLeaksNow();

// The program's arguments as UTF-8, the program name first. POSIX takes argv as
// it is. Windows ignores argc/argv and splits GetCommandLineW with
// CommandLineToArgvW. Returns false when the command line cannot be split.
// badUtf16[i] is true when argument i held UTF-16 that has no UTF-8 form (a
// lone surrogate); that argument is then converted with U+FFFD in its place.
bool commandLineArgs(int argc, char** argv, std::vector<std::string>* args,
                     std::vector<bool>* badUtf16);

// ---- Standard streams -----------------------------------------------------------

FileHandle stdinHandle();
FileHandle stdoutHandle();
FileHandle stderrHandle();

// Keeps the packet stream away from anything else in the process that writes
// to standard output (a core, a library it uses, the C runtime): returns a
// private duplicate of the current standard output and points the process's
// standard output (the OS handle and the C runtime's descriptor 1) at the null
// device. When the null device cannot be opened, standard output is left as it
// was and the original handle is returned.
FileHandle detachStdout();

// Writes every byte, repeating after partial writes. Returns false when a write
// fails or takes no byte; the rest of the buffer is then abandoned.
bool writeAll(FileHandle h, const void* data, size_t size);

// Blocking read of up to `capacity` bytes. Returns the count read, 0 at the
// end of the stream, -1 on an error.
long long readSome(FileHandle h, void* buffer, size_t capacity);

// Never blocks. Returns how many bytes can be read from `h` without waiting
// when it is a pipe (or, on POSIX, a socket); 0 when none wait; -1 when `h` is
// not a pipe, is closed at the writing end with nothing left, or on an error.
long long bytesWaiting(FileHandle h);

// Asks for a larger pipe buffer when `h` is a pipe (Linux F_SETPIPE_SZ); does
// nothing elsewhere. Best effort: the result only says whether it took.
bool growPipeBuffer(FileHandle h, size_t bytes);

// ---- Shared libraries -------------------------------------------------------------

// Loads the library at `path`. On failure fills *err with "Failed to load ",
// the path as given, ": " and the system's text for the error.
bool loadLibrary(const std::string& path, Library* lib, std::string* err);

// Looks up an exported symbol. Returns null when it is missing and fills *err
// with "Failed to find ", the name, " procedure in ", lib.path, ": " and the
// system's text.
void* findSymbol(const Library& lib, const char* name, std::string* err);

void freeLibrary(Library* lib);

// ---- Time -----------------------------------------------------------------------------

// A monotonic clock in nanoseconds from an arbitrary origin.
int64_t monotonicNanos();

// Sleeps until monotonicNanos() reaches `deadline` (returns at once when it
// already has). Precise to about a millisecond on both systems.
void sleepUntil(int64_t deadline);

// Sleeps for `ms` milliseconds, with the same precision.
void sleepMillis(uint32_t ms);

// ---- Files ---------------------------------------------------------------------------

// Creates `path` and every missing parent (permission bits 0755 on POSIX).
// Succeeds when the directory already exists.
bool createDirectories(const std::string& path, std::string* err);

// Reads the whole file into *data. On failure fills *err with "open " or
// "read ", the path, ": " and the system's text (running out of memory for a
// huge file is a "read" failure).
bool readWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* err);

// Replaces the file at `path` with `size` bytes without ever leaving a partly
// written file there: writes a temporary file in the same directory, flushes
// it to the disk, then renames it over `path`. On failure removes the
// temporary file, leaves any file at `path` untouched, and fills *err with
// "open ", "write " or "close ", `path`, ": " and the system's text (a failed
// flush counts as "write", a failed rename as "close"). A new file gets the
// permission bits 0644 on POSIX.
bool replaceFile(const std::string& path, const void* data, size_t size, std::string* err);
