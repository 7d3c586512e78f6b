// The platform layer on 64-bit Windows. Texts are UTF-8 everywhere else;
// they become UTF-16 right at each system call and come back as UTF-8.

#include "platform/platform.h"
#include "platform/system_text.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

// Older SDK headers lack it; older systems refuse it (see threadTimer).
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string toUtf8(const wchar_t* text, size_t length) {
  if (length == 0) return std::string();
  int n =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

// UTF-8 to UTF-16. Invalid UTF-8 becomes U+FFFD.
std::wstring toUtf16(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// The system's message for error `code`: US English where the system has it,
// else its default language, without the trailing line break.
std::string systemText(unsigned long code) {
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t* message = nullptr;
  DWORD n = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (n == 0) {
    n = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  }
  std::string text;
  if (n != 0 && message) text = toUtf8(message, n);
  if (message) LocalFree(message);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "winapi error #" + std::to_string(code);
  return text;
}

namespace {

// Fills *err with "<operation> <path>: <system text>" and returns false.
bool fail(std::string* err, const char* operation, const std::string& path, DWORD code) {
  if (err) *err = std::string(operation) + " " + path + ": " + systemText(code);
  return false;
}

HANDLE handleOf(FileHandle h) { return reinterpret_cast<HANDLE>(h.value); }

FileHandle fileHandle(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return FileHandle{};
  return {reinterpret_cast<intptr_t>(h)};
}

bool isDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesW(toUtf16(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Length of the part of `path` that names a root and is never created:
// "C:\", "C:", "\", "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\".
size_t rootLength(const std::string& path) {
  size_t start = 0;
  if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && path[2] == '?' &&
      isSeparator(path[3])) {
    start = 4;
    if (path.compare(4, 4, "UNC\\") == 0 || path.compare(4, 4, "UNC/") == 0)
      start = 8;
    else if (path.size() >= 6 && path[5] == ':')
      return path.size() > 6 ? 7 : 6;
    else
      return 4;
  } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    start = 2;
  } else {
    if (path.size() >= 2 && path[1] == ':') {
      return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
    }
    return !path.empty() && isSeparator(path[0]) ? 1 : 0;
  }
  // A network root: server and share, then the separator behind them.
  size_t i = start;
  for (int parts = 0; parts < 2 && i < path.size(); ++parts) {
    while (i < path.size() && !isSeparator(path[i])) ++i;
    if (i < path.size()) ++i;
  }
  return i;
}

// The frame thread's waiting timer, made on its first sleep and kept for the
// thread's life. High resolution where the system grants it; elsewhere a plain
// timer, which the raised timer resolution makes precise to about 1 ms.
HANDLE threadTimer() {
  thread_local HANDLE timer = nullptr;
  thread_local bool tried = false;
  if (!tried) {
    tried = true;
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                   TIMER_ALL_ACCESS);
    if (!timer) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
  return timer;
}

}  // namespace

// ---- Process ------------------------------------------------------------------

void initProcess() {
  timeBeginPeriod(1);
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

bool commandLineArgs(int, char**, std::vector<std::string>* args, std::vector<bool>* badUtf16) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return false;
  args->clear();
  if (badUtf16) badUtf16->clear();
  for (int i = 0; i < count; ++i) {
    int length = static_cast<int>(wcslen(wide[i]));
    // The strict conversion refuses lone surrogates; the plain one below then
    // puts U+FFFD in their place.
    bool bad = length > 0 && WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide[i], length,
                                                 nullptr, 0, nullptr, nullptr) == 0;
    args->push_back(toUtf8(wide[i], static_cast<size_t>(length)));
    if (badUtf16) badUtf16->push_back(bad);
  }
  LocalFree(wide);
  return true;
}

// ---- Standard streams -----------------------------------------------------------

FileHandle stdinHandle() { return fileHandle(GetStdHandle(STD_INPUT_HANDLE)); }
FileHandle stdoutHandle() { return fileHandle(GetStdHandle(STD_OUTPUT_HANDLE)); }
FileHandle stderrHandle() { return fileHandle(GetStdHandle(STD_ERROR_HANDLE)); }

FileHandle detachStdout() {
  HANDLE original = GetStdHandle(STD_OUTPUT_HANDLE);
  if (original == nullptr || original == INVALID_HANDLE_VALUE) return FileHandle{};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (nul == INVALID_HANDLE_VALUE) return fileHandle(original);
  // Not inheritable: a process the core starts must not get the stream.
  HANDLE process = GetCurrentProcess();
  HANDLE saved = nullptr;
  if (!DuplicateHandle(process, original, process, &saved, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    CloseHandle(nul);
    return fileHandle(original);
  }
  SetStdHandle(STD_OUTPUT_HANDLE, nul);

  // The C runtime keeps its own descriptor 1, shared with any core built
  // against the same runtime. Replacing it closes the runtime's copy of the
  // original handle (ours was duplicated above) and points descriptor 1 and
  // the stdout stream at the null device.
  fflush(stdout);
  HANDLE forRuntime = nullptr;
  if (DuplicateHandle(process, nul, process, &forRuntime, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(forRuntime), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
      CloseHandle(forRuntime);
    } else if (descriptor != 1) {
      _dup2(descriptor, 1);
      _close(descriptor);
    }
  }
  // The runtime may have installed its own duplicate; either one is the NUL
  // device. Ours stays open for the life of the process.
  SetStdHandle(STD_OUTPUT_HANDLE, nul);
  return fileHandle(saved);
}

// The largest piece one WriteFile takes. Under Wine, a pipe's bytes pass
// through its server, whose work grows faster than the size of one write: an
// 8 MB frame written whole cost it about 90 to 120 ms of CPU, in 1 MiB pieces
// about 7 to 14 ms, whatever the reader's read size (64 KiB to 4 MiB). Real
// Windows only makes a few more calls per frame.
constexpr size_t kMaxWriteChunk = 1024 * 1024;

WriteResult writeStream(FileHandle h, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(size > kMaxWriteChunk ? kMaxWriteChunk : size);
    DWORD written = 0;
    if (!WriteFile(handleOf(h), p, chunk, &written, nullptr)) {
      // ERROR_NO_DATA: the reading end was closed while this end stays open.
      DWORD code = GetLastError();
      return code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA ? WriteResult::kBrokenPipe
                                                                : WriteResult::kFailed;
    }
    if (written == 0) return WriteResult::kFailed;
    p += written;
    size -= written;
  }
  return WriteResult::kWritten;
}

bool writeAll(FileHandle h, const void* data, size_t size) {
  return writeStream(h, data, size) == WriteResult::kWritten;
}

long long readSome(FileHandle h, void* buffer, size_t capacity) {
  DWORD chunk = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
  DWORD got = 0;
  if (!ReadFile(handleOf(h), buffer, chunk, &got, nullptr)) {
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return got;
}

long long bytesWaiting(FileHandle h) {
  if (GetFileType(handleOf(h)) != FILE_TYPE_PIPE) return -1;
  DWORD available = 0;
  if (!PeekNamedPipe(handleOf(h), nullptr, 0, nullptr, &available, nullptr)) return -1;
  return available;
}

namespace {

// What a thread of ours read from a handle that cannot be looked at without
// reading, until readWithoutWaiting takes it.
struct InputPump {
  std::mutex lock;
  HANDLE handle = nullptr;
  std::string bytes;     // read and not yet taken
  bool ended = false;    // the thread met the end of the input or an error
  bool started = false;  // touched by the caller's thread only, as is `handle`
};
InputPump gPump;

constexpr size_t kPumpHeld = 1 << 20;  // beyond this the thread stops reading for a while

bool pumpIsFull() {
  std::lock_guard<std::mutex> hold(gPump.lock);
  return gPump.bytes.size() >= kPumpHeld;
}

DWORD WINAPI pumpInput(void*) {
  char chunk[4096];
  for (;;) {
    // The reader is behind: hold the writer back, as a full pipe does.
    while (pumpIsFull()) Sleep(1);
    DWORD got = 0;
    bool ok = ReadFile(gPump.handle, chunk, sizeof chunk, &got, nullptr);
    std::lock_guard<std::mutex> hold(gPump.lock);
    if (!ok || got == 0) {
      gPump.ended = true;
      return 0;
    }
    gPump.bytes.append(chunk, got);
  }
}

// readSome, with the end of the input (and an error) as -1.
long long readOrEnd(HANDLE handle, void* buffer, size_t capacity) {
  DWORD chunk = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
  DWORD got = 0;
  if (!ReadFile(handle, buffer, chunk, &got, nullptr) || got == 0) return -1;
  return got;
}

}  // namespace

long long readWithoutWaiting(FileHandle h, void* buffer, size_t capacity) {
  HANDLE handle = handleOf(h);
  if (!gPump.started || gPump.handle != handle) {
    DWORD type = GetFileType(handle);
    // A file never makes a read wait; its end is the end of the input.
    if (type == FILE_TYPE_DISK) return readOrEnd(handle, buffer, capacity);
    if (type == FILE_TYPE_PIPE) {
      DWORD available = 0;
      if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) {
        if (available == 0) return 0;
        // Only what waits now: a writer that keeps writing cannot hold the caller.
        return readOrEnd(handle, buffer, available < capacity ? available : capacity);
      }
      if (GetLastError() == ERROR_BROKEN_PIPE) return -1;
    }
    // A console, or a pipe that cannot be peeked: our thread reads it.
    if (gPump.started) return -1;  // one such handle per process
    gPump.handle = handle;
    gPump.started = true;
    HANDLE thread = CreateThread(nullptr, 0, pumpInput, nullptr, 0, nullptr);
    if (thread == nullptr) {
      std::lock_guard<std::mutex> hold(gPump.lock);
      gPump.ended = true;
    } else {
      CloseHandle(thread);  // it runs until the input ends or the process does
    }
  }
  std::lock_guard<std::mutex> hold(gPump.lock);
  if (gPump.bytes.empty()) return gPump.ended ? -1 : 0;
  size_t n = gPump.bytes.size() < capacity ? gPump.bytes.size() : capacity;
  memcpy(buffer, gPump.bytes.data(), n);
  gPump.bytes.erase(0, n);
  return static_cast<long long>(n);
}

void closeHandle(FileHandle* h) {
  // Nothing to retry after a failed close: the handle is gone either way.
  if (h->valid()) CloseHandle(handleOf(*h));
  *h = FileHandle{};
}

bool growPipeBuffer(FileHandle, size_t) {
  return false;  // a pipe's size is fixed by whoever created it
}

// ---- Crash reports -------------------------------------------------------------------

namespace {

constexpr DWORD kAbortExitCode = 3;  // what the C runtime's abort() exits with

CrashReportFn gCrashReport = nullptr;
std::atomic<bool> gCrashReported{false};

const char* exceptionName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "EXCEPTION_ACCESS_VIOLATION";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case EXCEPTION_BREAKPOINT: return "EXCEPTION_BREAKPOINT";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case EXCEPTION_FLT_DENORMAL_OPERAND: return "EXCEPTION_FLT_DENORMAL_OPERAND";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case EXCEPTION_FLT_INEXACT_RESULT: return "EXCEPTION_FLT_INEXACT_RESULT";
    case EXCEPTION_FLT_INVALID_OPERATION: return "EXCEPTION_FLT_INVALID_OPERATION";
    case EXCEPTION_FLT_OVERFLOW: return "EXCEPTION_FLT_OVERFLOW";
    case EXCEPTION_FLT_STACK_CHECK: return "EXCEPTION_FLT_STACK_CHECK";
    case EXCEPTION_FLT_UNDERFLOW: return "EXCEPTION_FLT_UNDERFLOW";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case EXCEPTION_IN_PAGE_ERROR: return "EXCEPTION_IN_PAGE_ERROR";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case EXCEPTION_INT_OVERFLOW: return "EXCEPTION_INT_OVERFLOW";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case EXCEPTION_PRIV_INSTRUCTION: return "EXCEPTION_PRIV_INSTRUCTION";
    case EXCEPTION_STACK_OVERFLOW: return "EXCEPTION_STACK_OVERFLOW";
    default: return "EXCEPTION";
  }
}

void reportOnce(const CrashInfo& info) {
  if (gCrashReport != nullptr && !gCrashReported.exchange(true)) gCrashReport(info);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  DWORD code = record->ExceptionCode;
  uint64_t address = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
  // An access fault names the address it touched in its second parameter.
  if ((code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR) &&
      record->NumberParameters >= 2) {
    address = record->ExceptionInformation[1];
  }
  reportOnce(CrashInfo{exceptionName(code), code, address});
  // Ends the process as an unhandled exception does, with its code as the
  // exit code, but without the system's error report: this process has no
  // window to show one in, and under Wine a debugger would start.
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_CONTINUE_SEARCH;
}

void onAbortSignal(int) {
  reportOnce(CrashInfo{"SIGABRT", kAbortExitCode, 0});
  // The exit abort() itself makes, without its message on standard error.
  TerminateProcess(GetCurrentProcess(), kAbortExitCode);
}

}  // namespace

void installCrashHandler(CrashReportFn report) {
  gCrashReport = report;
  SetUnhandledExceptionFilter(onUnhandledException);
  // abort() never becomes an exception: the C runtime raises SIGABRT, then exits.
  signal(SIGABRT, onAbortSignal);
}

// ---- Shared libraries -------------------------------------------------------------

bool loadLibrary(const std::string& path, Library* lib, std::string* err) {
  // No message box for a broken or missing DLL: this process has no window.
  DWORD previousMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  HMODULE module = LoadLibraryW(toUtf16(path).c_str());
  DWORD code = GetLastError();
  SetThreadErrorMode(previousMode, nullptr);
  if (!module) {
    if (err) *err = "Failed to load " + path + ": " + systemText(code);
    return false;
  }
  lib->handle = reinterpret_cast<void*>(module);
  lib->path = path;
  return true;
}

void* findSymbol(const Library& lib, const char* name, std::string* err) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(lib.handle), name);
  if (address) return reinterpret_cast<void*>(address);
  if (err) {
    *err = std::string("Failed to find ") + name + " procedure in " + lib.path + ": " +
           systemText(GetLastError());
  }
  return nullptr;
}

void freeLibrary(Library* lib) {
  // Nothing useful can follow a failed unload; the handle is gone either way.
  if (lib->handle) FreeLibrary(static_cast<HMODULE>(lib->handle));
  lib->handle = nullptr;
  lib->path.clear();
}

// ---- Exits a core makes ------------------------------------------------------------

namespace {

ExitReportFn gExitReport = nullptr;
std::atomic<bool> gExitReportArmed{false};

typedef void(__cdecl* CExitFn)(int);
typedef VOID(WINAPI* ExitProcessFn)(UINT);
CExitFn gRealExit = nullptr;
CExitFn gRealUnderscoreExit = nullptr;
ExitProcessFn gRealExitProcess = nullptr;

void reportExit(UINT code) {
  if (gExitReportArmed.exchange(false) && gExitReport != nullptr) gExitReport(code);
}

void __cdecl exitOfCore(int code) {
  reportExit(static_cast<UINT>(code));
  gRealExit(code);
}

void __cdecl underscoreExitOfCore(int code) {
  reportExit(static_cast<UINT>(code));
  gRealUnderscoreExit(code);
}

VOID WINAPI exitProcessOfCore(UINT code) {
  reportExit(code);
  gRealExitProcess(code);
}

// Points one entry of a module's import address table at `ours` and keeps
// what it held in *real. Nothing changes when the page cannot be written.
template <typename Fn>
void replaceImport(ULONG_PTR* slot, Fn ours, Fn* real) {
  DWORD oldProtection = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtection)) return;
  *real = reinterpret_cast<Fn>(*slot);
  *slot = reinterpret_cast<ULONG_PTR>(ours);
  VirtualProtect(slot, sizeof *slot, oldProtection, &oldProtection);
}

}  // namespace

void reportExitsOf(const Library& lib, ExitReportFn report) {
  gExitReport = report;
  gExitReportArmed = true;
  // The library's calls to the runtime's exits go through its import table:
  // walk it, by the layout every PE image has, and put our functions in.
  auto* base = static_cast<BYTE*>(lib.handle);
  if (base == nullptr) return;
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       module->Name != 0; ++module) {
    const char* moduleName = reinterpret_cast<const char*>(base + module->Name);
    bool runtime = _stricmp(moduleName, "msvcrt.dll") == 0 ||
                   _strnicmp(moduleName, "ucrtbase", 8) == 0 ||
                   _strnicmp(moduleName, "api-ms-win-crt-", 15) == 0;
    bool kernel = _stricmp(moduleName, "kernel32.dll") == 0;
    if (!runtime && !kernel) continue;
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    auto* name = module->OriginalFirstThunk != 0
                     ? reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk)
                     : slot;
    for (; name->u1.AddressOfData != 0; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      const char* function = reinterpret_cast<const char*>(byName->Name);
      ULONG_PTR* entry = &slot->u1.Function;
      if (runtime && strcmp(function, "exit") == 0) {
        replaceImport<CExitFn>(entry, exitOfCore, &gRealExit);
      } else if (runtime && strcmp(function, "_exit") == 0) {
        replaceImport<CExitFn>(entry, underscoreExitOfCore, &gRealUnderscoreExit);
      } else if (kernel && strcmp(function, "ExitProcess") == 0) {
        replaceImport<ExitProcessFn>(entry, exitProcessOfCore, &gRealExitProcess);
      }
    }
  }
}

// ---- Time -----------------------------------------------------------------------------

int64_t monotonicNanos() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the remainder apart, so ticks * 1e9 never overflows.
  int64_t ticks = now.QuadPart;
  return ticks / frequency * 1000000000 + ticks % frequency * 1000000000 / frequency;
}

int64_t processCpuNanos() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  auto hundredNanos = [](const FILETIME& t) {
    return static_cast<int64_t>(uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime);
  };
  return (hundredNanos(kernel) + hundredNanos(user)) * 100;
}

void sleepUntil(int64_t deadline) {
  HANDLE timer = threadTimer();
  for (;;) {
    int64_t remaining = deadline - monotonicNanos();
    if (remaining <= 0) return;
    if (!timer) {
      Sleep(static_cast<DWORD>((remaining + 999999) / 1000000));
      continue;
    }
    // A negative due time is relative, in units of 100 ns.
    LARGE_INTEGER due;
    due.QuadPart = -((remaining + 99) / 100);
    if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      Sleep(static_cast<DWORD>((remaining + 999999) / 1000000));
      continue;
    }
    WaitForSingleObject(timer, INFINITE);
  }
}

void sleepMillis(uint32_t ms) { sleepUntil(monotonicNanos() + static_cast<int64_t>(ms) * 1000000); }

std::vector<int> usableCpus() {
  std::vector<int> cpus;
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return cpus;
  for (int c = 0; c < int(sizeof process * 8); ++c) {
    if (process & (DWORD_PTR{1} << c)) cpus.push_back(c);
  }
  return cpus;
}

bool runOnCpu(int cpu) {
  if (cpu < 0 || cpu >= int(sizeof(DWORD_PTR) * 8)) return false;
  // A thread's own mask is not inherited by the processes it starts; the
  // process's mask is.
  return SetProcessAffinityMask(GetCurrentProcess(), DWORD_PTR{1} << cpu) != 0;
}

bool lowerThreadPriority() {
  return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST) != 0;
}

// ---- Files ---------------------------------------------------------------------------

bool createDirectories(const std::string& path, std::string* err) {
  if (isDirectory(path)) return true;
  size_t root = rootLength(path);
  // A drive or share that is not there cannot be made here.
  if (root >= path.size()) return fail(err, "mkdir", path, ERROR_PATH_NOT_FOUND);
  // Creates each prefix that ends before a separator, then the whole path.
  for (size_t i = root + 1; i <= path.size(); ++i) {
    if (i < path.size() && !isSeparator(path[i])) continue;
    if (isSeparator(path[i - 1])) continue;  // repeated or trailing separator
    std::string prefix = path.substr(0, i);
    if (CreateDirectoryW(toUtf16(prefix).c_str(), nullptr)) continue;
    DWORD code = GetLastError();
    if (isDirectory(prefix)) continue;
    // A file in the way: the next component reports the path as not found.
    if (code == ERROR_ALREADY_EXISTS && i < path.size()) continue;
    return fail(err, "mkdir", prefix, code);
  }
  return true;
}

bool existsOnDisk(const std::string& path) {
  return GetFileAttributesW(toUtf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(toUtf16(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool absolutePath(const std::string& path, std::string* out) {
  const std::wstring wide = toUtf16(path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return false;
  *out = toUtf8(full.c_str(), length);
  return true;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* err) {
  HANDLE file = CreateFileW(toUtf16(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(err, "open", path, GetLastError());

  // ReadFile takes at most 4 GiB at a time; larger files come in pieces.
  auto readInto = [file](uint8_t* buffer, size_t capacity, DWORD* code) -> size_t {
    DWORD chunk = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
    DWORD got = 0;
    if (!ReadFile(file, buffer, chunk, &got, nullptr)) {
      DWORD error = GetLastError();
      if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) *code = error;
      return 0;
    }
    return got;
  };
  DWORD code = 0;
  try {
    data->clear();
    LARGE_INTEGER size;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0) {
      if (static_cast<unsigned long long>(size.QuadPart) > data->max_size()) throw std::bad_alloc();
      data->resize(static_cast<size_t>(size.QuadPart));
    }
    // The size found above goes straight into place.
    size_t used = 0;
    bool atEnd = false;
    while (used < data->size()) {
      size_t n = readInto(data->data() + used, data->size() - used, &code);
      if (n == 0) {
        atEnd = true;
        break;
      }
      used += n;
    }
    data->resize(used);
    // Then on to the end, for a file that grew or has no size (a pipe).
    uint8_t chunk[65536];
    while (!atEnd) {
      size_t n = readInto(chunk, sizeof chunk, &code);
      if (n == 0) break;
      data->insert(data->end(), chunk, chunk + n);
    }
  } catch (const std::bad_alloc&) {
    code = ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::length_error&) {
    code = ERROR_NOT_ENOUGH_MEMORY;
  }
  CloseHandle(file);
  if (code != 0) {
    data->clear();
    data->shrink_to_fit();
    return fail(err, "read", path, code);
  }
  return true;
}

bool replaceFile(const std::string& path, const void* data, size_t size, std::string* err) {
  static std::atomic<unsigned> counter{0};
  // The directory of `path` with its separator ("C:" for "C:name"); empty for
  // a bare name.
  size_t separator = path.find_last_of("/\\");
  std::string directory = separator != std::string::npos       ? path.substr(0, separator + 1)
                          : path.size() >= 2 && path[1] == ':' ? path.substr(0, 2)
                                                               : std::string();
  std::wstring temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = 0;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = toUtf16(directory + "." + std::to_string(GetCurrentProcessId()) + "-" +
                   std::to_string(counter++) + ".tmp");
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    code = GetLastError();
    if (file == INVALID_HANDLE_VALUE && code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return fail(err, "open", path, code);

  const char* operation = nullptr;
  SetLastError(0);
  if (!writeAll(fileHandle(file), data, size)) {
    operation = "write";
    code = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
  } else if (!FlushFileBuffers(file)) {
    operation = "write";
    code = GetLastError();
  }
  if (!CloseHandle(file) && !operation) {
    operation = "close";
    code = GetLastError();
  }
  // The rename makes the new bytes visible, so its failure counts as "close".
  if (!operation && !MoveFileExW(temp.c_str(), toUtf16(path).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    operation = "close";
    code = GetLastError();
  }
  if (operation) {
    DeleteFileW(temp.c_str());  // best effort: the error that matters is already known
    return fail(err, operation, path, code);
  }
  return true;
}

FILE* openCFile(const std::string& path, const char* mode) {
  return _wfopen(toUtf16(path).c_str(), toUtf16(mode).c_str());
}
