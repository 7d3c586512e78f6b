// The operating-system services the hosts use, behind one set of functions.
// posix.cc and win32.cc each implement all of them; CMake compiles exactly one.
// Every text above this layer is UTF-8; the Win32 side converts at the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
// badUtf16 (may be null) gets one mark per argument: badUtf16[i] is true when
// argument i held UTF-16 that has no UTF-8 form (a lone surrogate); that
// argument is then converted with U+FFFD in its place.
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

// How a write to a stream ended.
enum class WriteResult {
  kWritten,     // every byte is out
  kBrokenPipe,  // the reading end is gone (EPIPE; ERROR_BROKEN_PIPE, ERROR_NO_DATA)
  kFailed,      // any other error, or a write that took no byte
};

// Writes every byte, repeating after partial writes, and says how it ended;
// the rest of the buffer is abandoned at the first failure. Takes no lock and
// allocates nothing, so a crash handler may call it.
WriteResult writeStream(FileHandle h, const void* data, size_t size);

// writeStream for callers that only need to know whether every byte went out.
bool writeAll(FileHandle h, const void* data, size_t size);

// Blocking read of up to `capacity` bytes. Returns the count read, 0 at the
// end of the stream, -1 on an error.
long long readSome(FileHandle h, void* buffer, size_t capacity);

// Never blocks. Returns how many bytes can be read from `h` without waiting
// when it is a pipe (or, on POSIX, a socket); 0 when none wait; -1 when `h` is
// not a pipe, is closed at the writing end with nothing left, or on an error.
long long bytesWaiting(FileHandle h);

// Never blocks, whatever kind of handle `h` is: reads at most `capacity`
// bytes of what has arrived. Returns the count read, 0 when nothing waits, -1
// at the end of the input (the writer closed a pipe, the end of a file) or on
// an error. A pipe gives at most what was waiting when it was looked at; a
// file gives what it holds. A handle that cannot be looked at without reading
// (a console; under Wine, a pipe of the Unix side) is read by a thread of the
// platform layer, started at the first call for it, that hands the bytes over.
// For one handle and one thread at a time; such a handle must stay open for
// the rest of the process.
long long readWithoutWaiting(FileHandle h, void* buffer, size_t capacity);

// Closes `h` (when open) and marks it closed.
void closeHandle(FileHandle* h);

// Asks for a larger pipe buffer when `h` is a pipe (Linux F_SETPIPE_SZ); does
// nothing elsewhere. Best effort: the result only says whether it took.
bool growPipeBuffer(FileHandle h, size_t bytes);

// ---- Crash reports -------------------------------------------------------------------

// What the system says about a fatal fault.
struct CrashInfo {
  const char* name;  // "SIGSEGV", "EXCEPTION_ACCESS_VIOLATION", ...
  // How the launcher sees the death: the signal number on POSIX, the exit
  // code on Windows (the exception code, 3 after an abort).
  uint64_t code;
  // The address an access fault touched, else where the fault happened; 0
  // when the system gives none (an abort).
  uint64_t address;
};

// Runs on the faulting thread, where only async-signal-safe work is allowed:
// no allocation, no lock, no stdio.
typedef void (*CrashReportFn)(const CrashInfo& info);

// Calls `report` once when the process dies of a fault (access violation, bus
// error, illegal instruction, arithmetic fault, abort; on Windows any
// unhandled exception), then ends the process as the system ends it for that
// fault: POSIX by the same signal, Windows with CrashInfo::code as exit code.
// Call once, from the main thread (POSIX gives it an alternate signal stack,
// so that a stack overflow there is reported too).
void installCrashHandler(CrashReportFn report);

// ---- Exits a core makes ------------------------------------------------------------

// Runs inside the exit, on the thread that called it; the process ends once
// it returns. `code` is the exit code as the parent will see it (POSIX: the
// low 8 bits of the status).
typedef void (*ExitReportFn)(uint32_t code);

// From now on an exit through the C runtime's exit() calls `report` first:
// on POSIX any such exit of the process (on_exit), so the program itself
// ends with _Exit from then on; on Windows the calls to exit, _exit and
// ExitProcess that the library `lib` imports (its import table is pointed at
// ours). Call once, from the main thread, after `lib` is loaded and before
// the core's code runs.
void reportExitsOf(const Library& lib, ExitReportFn report);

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

// CPU time (user and system) the whole process has used so far, in
// nanoseconds; -1 when the system does not say. For the benchmarks. Windows
// counts it in the system's clock ticks (Wine: 10 ms steps).
int64_t processCpuNanos();

// The CPUs this process may run on, by number; empty when the system does not
// say. For the benchmarks.
std::vector<int> usableCpus();

// Keeps the calling thread, and the threads and processes it starts from now
// on, on CPU `cpu` (Windows: the whole process and the processes it starts).
// For the benchmarks. Best effort: false when the system refused.
bool runOnCpu(int cpu);

// Lowers the calling thread's scheduling priority (only that thread's), so
// background work runs on time the rest of the process and the machine leave
// over. Best effort: false when the system refused.
bool lowerThreadPriority();

// ---- Files ---------------------------------------------------------------------------

// Creates `path` and every missing parent (permission bits 0755 on POSIX).
// Succeeds when the directory already exists.
bool createDirectories(const std::string& path, std::string* err);

// True when something (a file, a directory, ...) is at `path`. Tells a file
// that is missing from one that exists but cannot be read.
bool existsOnDisk(const std::string& path);

// True when `path` names a regular file (symbolic links followed); false for a
// directory, a device, or nothing at all.
bool isRegularFile(const std::string& path);

// `path` made absolute against the current directory, without resolving
// links or checking that anything is there; an absolute path stays as it is.
// False when the current directory cannot be read.
bool absolutePath(const std::string& path, std::string* out);

// Reads the whole file into *data. On failure fills *err with "open " or
// "read ", the path, ": " and the system's text (running out of memory for a
// huge file is a "read" failure).
bool readWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* err);

// Replaces the file at `path` with `size` bytes without ever leaving a partly
// written file there: writes a temporary file in the same directory, flushes
// it to the disk, then renames it over `path` and makes the rename durable
// (POSIX flushes the directory; Windows renames with MOVEFILE_WRITE_THROUGH),
// so the new file survives a power loss once this returns true. The
// temporary name is short and unique (".<process id>-<counter>.tmp"), so a
// target whose name is at the system's length limit can still be replaced.
// On failure fills *err with "open ", "write " or "close ", `path`, ": " and
// the system's text (a failed flush counts as "write", a failed rename as
// "close"); up to the rename it removes the temporary file and leaves any
// file at `path` untouched. A failed flush of the directory after the rename
// (POSIX) is a "close" failure with the new file already in place. A new file
// gets the permission bits 0644 on POSIX.
bool replaceFile(const std::string& path, const void* data, size_t size, std::string* err);

// Opens `path` with the C runtime's fopen modes ("rb", "ab", ...); null on
// failure. Windows converts the path for _wfopen.
FILE* openCFile(const std::string& path, const char* mode);

// ---- Places and names ----------------------------------------------------------------

// The value of an environment variable as UTF-8; empty when it is unset.
std::string environmentVariable(const std::string& name);

// The directory of the running executable (/proc/self/exe,
// GetModuleFileNameW); "." when the system does not say.
std::string executableDirectory();

// The per-user data folder in the system's usual place, without a trailing
// separator: POSIX $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; Windows %LOCALAPPDATA%. Empty when neither is known.
// The folder may not exist yet.
std::string userDataDirectory();

// ".exe" / "" and ".dll" / ".so", and the separator of the system's paths.
const char* executableSuffix();
const char* sharedLibrarySuffix();
char pathSeparator();

// An id of the calling thread, the same for every call from one thread.
uint64_t currentThreadId();
