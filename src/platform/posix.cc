// The platform layer on POSIX systems (Linux first).

#include "platform/platform.h"
#include "platform/system_text.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// strerror_r comes in two flavours: GNU returns the text, XSI fills the buffer.
[[maybe_unused]] const char* pickErrorText(const char* returned, const char*) { return returned; }
[[maybe_unused]] const char* pickErrorText(int, const char* buffer) { return buffer; }

// Fills *err with "<operation> <path>: <system text>" and returns false.
bool fail(std::string* err, const char* operation, const std::string& path, int code) {
  if (err) *err = std::string(operation) + " " + path + ": " + systemText(code);
  return false;
}

int fd(FileHandle h) { return static_cast<int>(h.value); }

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t nanosOf(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

std::string systemText(unsigned long code) {
  char buffer[256] = {};
  return pickErrorText(strerror_r(static_cast<int>(code), buffer, sizeof buffer), buffer);
}

// ---- Process ------------------------------------------------------------------

void initProcess() {
  signal(SIGPIPE, SIG_IGN);
  // Over a file-size limit a write should fail (EFBIG) and be reported, not
  // kill the process.
  signal(SIGXFSZ, SIG_IGN);
}

bool commandLineArgs(int argc, char** argv, std::vector<std::string>* args,
                     std::vector<bool>* badUtf16) {
  args->assign(argv, argv + argc);
  if (badUtf16) badUtf16->assign(args->size(), false);
  return true;
}

// ---- Standard streams -----------------------------------------------------------

FileHandle stdinHandle() { return {STDIN_FILENO}; }
FileHandle stdoutHandle() { return {STDOUT_FILENO}; }
FileHandle stderrHandle() { return {STDERR_FILENO}; }

FileHandle detachStdout() {
  // Close-on-exec: a process the core starts must not inherit the stream.
  int saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved < 0) return stdoutHandle();
  int nul = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nul < 0) {
    close(saved);
    return stdoutHandle();
  }
  // Keeps the stdio buffer in step with the descriptor it is about to lose.
  fflush(stdout);
  if (dup2(nul, STDOUT_FILENO) < 0) {
    close(nul);
    close(saved);
    return stdoutHandle();
  }
  close(nul);
  return {saved};
}

WriteResult writeStream(FileHandle h, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd(h), p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return WriteResult::kBrokenPipe;
    if (n <= 0) return WriteResult::kFailed;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return WriteResult::kWritten;
}

bool writeAll(FileHandle h, const void* data, size_t size) {
  return writeStream(h, data, size) == WriteResult::kWritten;
}

long long readSome(FileHandle h, void* buffer, size_t capacity) {
  for (;;) {
    ssize_t n = read(fd(h), buffer, capacity);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : n;
  }
}

long long bytesWaiting(FileHandle h) {
  struct stat st;
  if (fstat(fd(h), &st) != 0) return -1;
  if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) return -1;
  int count = 0;
  if (ioctl(fd(h), FIONREAD, &count) != 0) return -1;
  if (count > 0) return count;

  // Nothing buffered: poll tells an idle writer from a closed one.
  pollfd p = {fd(h), POLLIN, 0};
  int ready = poll(&p, 1, 0);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  if (p.revents & (POLLERR | POLLNVAL)) return -1;
  if (p.revents & POLLIN) {
    // Bytes may have arrived since the count; if not, readable means end.
    if (ioctl(fd(h), FIONREAD, &count) != 0) return -1;
    return count > 0 ? count : -1;
  }
  return (p.revents & POLLHUP) ? -1 : 0;
}

long long readWithoutWaiting(FileHandle h, void* buffer, size_t capacity) {
  struct stat st;
  if (fstat(fd(h), &st) != 0) return -1;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    // Only what waits now: a writer that keeps writing cannot hold the caller.
    long long waiting = bytesWaiting(h);
    if (waiting <= 0) return waiting;
    if (static_cast<size_t>(waiting) < capacity) capacity = static_cast<size_t>(waiting);
  } else if (!S_ISREG(st.st_mode)) {
    // A terminal or another device: poll says whether a read would wait.
    pollfd p = {fd(h), POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (ready == 0) return 0;
    if (p.revents & (POLLERR | POLLNVAL)) return -1;
  }
  // A file never makes a read wait; its end is the end of the input.
  ssize_t got;
  do {
    got = read(fd(h), buffer, capacity);
  } while (got < 0 && errno == EINTR);
  return got > 0 ? got : -1;
}

void closeHandle(FileHandle* h) {
  // A failed close still frees the descriptor on Linux: nothing to retry.
  if (h->valid()) close(fd(*h));
  *h = FileHandle{};
}

bool growPipeBuffer(FileHandle h, size_t bytes) {
#ifdef F_SETPIPE_SZ
  struct stat st;
  if (fstat(fd(h), &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
  if (bytes > 0x7fffffff) return false;
  int got = fcntl(fd(h), F_SETPIPE_SZ, static_cast<int>(bytes));
  return got >= 0 && static_cast<size_t>(got) >= bytes;
#else
  return false;
#endif
}

// ---- Crash reports -------------------------------------------------------------------

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

CrashReportFn gCrashReport = nullptr;
std::atomic<bool> gCrashReported{false};

// Room for the handler when the main thread's own stack has overflowed.
alignas(16) char gCrashStack[64 * 1024];

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "SIGNAL";
  }
}

void restoreDefault(int sig) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void onCrashSignal(int sig, siginfo_t* info, void*) {
  // The default comes back first: a fault inside the report, or the raise
  // below, ends the process.
  restoreDefault(sig);
  if (gCrashReport != nullptr && !gCrashReported.exchange(true)) {
    // Only a fault the kernel raised carries an address; abort() and kill()
    // do not.
    uint64_t address = info != nullptr && info->si_code > 0
                           ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(info->si_addr))
                           : 0;
    gCrashReport(CrashInfo{signalName(sig), static_cast<uint64_t>(sig), address});
  }
  // Blocked while this handler runs, so it is delivered, with the default
  // action, as soon as the handler returns. A hardware fault would repeat on
  // its own; abort() and signals sent from outside would not.
  raise(sig);
}

}  // namespace

void installCrashHandler(CrashReportFn report) {
  gCrashReport = report;
  stack_t stack = {};
  stack.ss_sp = gCrashStack;
  stack.ss_size = sizeof gCrashStack;
  sigaltstack(&stack, nullptr);  // without it only a stack overflow goes unreported
  struct sigaction action = {};
  action.sa_sigaction = onCrashSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kCrashSignals) sigaction(sig, &action, nullptr);
}

// ---- Shared libraries -------------------------------------------------------------

bool loadLibrary(const std::string& path, Library* lib, std::string* err) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* text = dlerror();
    if (err) *err = "Failed to load " + path + ": " + (text ? text : "unknown error");
    return false;
  }
  lib->handle = handle;
  lib->path = path;
  return true;
}

void* findSymbol(const Library& lib, const char* name, std::string* err) {
  dlerror();  // clears an older error so the one read below is ours
  void* address = dlsym(lib.handle, name);
  if (address) return address;
  const char* text = dlerror();
  if (err) {
    *err = std::string("Failed to find ") + name + " procedure in " + lib.path + ": " +
           (text ? text : "symbol has no address");
  }
  return nullptr;
}

void freeLibrary(Library* lib) {
  // Nothing useful can follow a failed unload; the handle is gone either way.
  if (lib->handle) dlclose(lib->handle);
  lib->handle = nullptr;
  lib->path.clear();
}

// ---- Exits a core makes ------------------------------------------------------------

namespace {

ExitReportFn gExitReport = nullptr;
std::atomic<bool> gExitReportArmed{false};

void onProcessExit(int status, void*) {
  if (gExitReportArmed.exchange(false) && gExitReport != nullptr) {
    gExitReport(static_cast<uint32_t>(status) & 0xff);
  }
}

}  // namespace

void reportExitsOf(const Library&, ExitReportFn report) {
  gExitReport = report;
  gExitReportArmed = true;
  // glibc's on_exit hands the code over; the library needs no change.
  on_exit(onProcessExit, nullptr);
}

// ---- Time -----------------------------------------------------------------------------

int64_t monotonicNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return nanosOf(ts);
}

int64_t processCpuNanos() {
  timespec ts;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return -1;
  return nanosOf(ts);
}

void sleepUntil(int64_t deadline) {
  if (deadline <= monotonicNanos()) return;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(deadline / 1000000000);
  ts.tv_nsec = static_cast<long>(deadline % 1000000000);
  // An absolute deadline makes a restart after a signal exact.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

void sleepMillis(uint32_t ms) { sleepUntil(monotonicNanos() + static_cast<int64_t>(ms) * 1000000); }

std::vector<int> usableCpus() {
  std::vector<int> cpus;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  }
  return cpus;
}

bool runOnCpu(int cpu) {
  if (cpu < 0 || cpu >= CPU_SETSIZE) return false;
  // On Linux this is the calling thread's mask, which new threads and
  // processes inherit.
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

bool lowerThreadPriority() {
  // SCHED_IDLE rather than nice 19: a CPU running only such threads counts
  // as idle when a woken thread is placed, so the work never delays a wake-up.
  // On Linux the policy belongs to the calling thread alone.
  sched_param param{};
  return sched_setscheduler(0, SCHED_IDLE, &param) == 0;
}

// ---- Files ---------------------------------------------------------------------------

bool createDirectories(const std::string& path, std::string* err) {
  if (isDirectory(path)) return true;
  // Creates each prefix that ends before a '/', then the whole path.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    if (path[i - 1] == '/') continue;  // repeated or trailing separator
    std::string prefix = path.substr(0, i);
    if (mkdir(prefix.c_str(), 0755) == 0) continue;
    int code = errno;
    if (isDirectory(prefix)) continue;
    // A file in the way: the next component reports it as "Not a directory".
    if (code == EEXIST && i < path.size()) continue;
    return fail(err, "mkdir", prefix, code);
  }
  if (path.empty()) return fail(err, "mkdir", path, ENOENT);
  return true;
}

bool existsOnDisk(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool absolutePath(const std::string& path, std::string* out) {
  if (!path.empty() && path[0] == '/') {
    *out = path;
    return true;
  }
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return false;
  *out = std::string(cwd) + (cwd[0] == '/' && cwd[1] == '\0' ? "" : "/") + path;
  free(cwd);
  return true;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* err) {
  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return fail(err, "open", path, errno);

  auto readInto = [file](uint8_t* buffer, size_t capacity) {
    ssize_t n;
    do {
      n = read(file, buffer, capacity);
    } while (n < 0 && errno == EINTR);
    return n;
  };
  int code = 0;
  try {
    data->clear();
    struct stat st;
    if (fstat(file, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      if (static_cast<unsigned long long>(st.st_size) > data->max_size()) throw std::bad_alloc();
      data->resize(static_cast<size_t>(st.st_size));
    }
    // The size found above goes straight into place.
    size_t used = 0;
    bool atEnd = false;
    while (used < data->size()) {
      ssize_t n = readInto(data->data() + used, data->size() - used);
      if (n < 0) code = errno;
      if (n <= 0) {
        atEnd = true;
        break;
      }
      used += static_cast<size_t>(n);
    }
    data->resize(used);
    // Then on to the end, for a file that grew or has no size (a pipe).
    uint8_t chunk[65536];
    while (!atEnd) {
      ssize_t n = readInto(chunk, sizeof chunk);
      if (n < 0) code = errno;
      if (n <= 0) break;
      data->insert(data->end(), chunk, chunk + n);
    }
  } catch (const std::bad_alloc&) {
    code = ENOMEM;
  } catch (const std::length_error&) {
    code = ENOMEM;
  }
  close(file);
  if (code != 0) {
    data->clear();
    data->shrink_to_fit();
    return fail(err, "read", path, code);
  }
  return true;
}

// Flushes the directory (with its separator; empty for the current one) so that
// a rename in it survives a power loss. Returns 0, or the errno of a failed flush.
int flushDirectory(const std::string& directory) {
  int dir = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory we may write in but not read cannot be opened for this: the
  // rename stands, as durable as the system makes it on its own.
  if (dir < 0) return 0;
  int code = fsync(dir) == 0 ? 0 : errno;
  close(dir);
  // Some file systems cannot flush a directory at all (EINVAL): nothing more to do.
  return code == EINVAL ? 0 : code;
}

bool replaceFile(const std::string& path, const void* data, size_t size, std::string* err) {
  static std::atomic<unsigned> counter{0};
  // The directory of `path`, with its separator; empty for a bare name.
  const std::string directory = path.substr(0, path.rfind('/') + 1);
  std::string temp;
  int file = -1;
  for (int attempt = 0; attempt < 100 && file < 0; ++attempt) {
    temp = directory + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
    file = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0 && errno != EEXIST) break;
  }
  if (file < 0) return fail(err, "open", path, errno);

  const char* operation = nullptr;
  int code = 0;
  errno = 0;
  if (!writeAll({file}, data, size)) {
    operation = "write";
    code = errno != 0 ? errno : EIO;  // a write that took nothing set no errno
  } else if (fsync(file) != 0) {
    operation = "write";
    code = errno;
  }
  if (close(file) != 0 && !operation) {
    operation = "close";
    code = errno;
  }
  // The rename makes the new bytes visible, so its failure counts as "close".
  if (!operation && rename(temp.c_str(), path.c_str()) != 0) {
    operation = "close";
    code = errno;
  }
  if (operation) {
    unlink(temp.c_str());  // best effort: the error that matters is already known
    return fail(err, operation, path, code);
  }
  // The new name is on the disk only once its directory is.
  if (int flushCode = flushDirectory(directory)) return fail(err, "close", path, flushCode);
  return true;
}

FILE* openCFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}
