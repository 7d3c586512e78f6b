// POSIX child processes: posix_spawn with the three standard streams on pipes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/child_process.h"
#include "platform/system_text.h"

// POSIX defines this variable but leaves its declaration to the program. spawnChild copies the
// parent's entries from it.
extern char** environ;

namespace {

// Leaves -1 behind, so closing the same variable twice, or one that was never opened, does
// nothing.
void closeFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// Reads errno, so call it right after the failing call, before any cleanup that may change errno.
std::string errnoText(const char* what) { return std::string(what) + ": " + systemText(errno); }

}  // namespace

bool spawnChild(const std::string& program, const std::vector<std::string>& args,
                const EnvVars& env, ChildProcess* child, std::string* err,
                const std::string& stdinFile) {
  // A host that exits while we write must fail our write, not kill us.
  signal(SIGPIPE, SIG_IGN);

  // The -1 marks an end not opened yet: when the second pipe2 fails, the cleanup closes the two
  // ends of `in` and skips the other four.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, errp[2] = {-1, -1};
  // Close-on-exec keeps these descriptors out of the child, where only the dup2 copies on 0, 1 and
  // 2 survive. Without it the child would hold the write end of its own standard input and never
  // see it end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(errp, O_CLOEXEC) != 0) {
    *err = errnoText("pipe");
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &errp[0], &errp[1]}) closeFd(fd);
    return false;
  }

  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // Searching from position 0 only makes this a prefix test, and the "=" makes the whole name
    // count: HOME drops "HOME=/x" but keeps "HOMEDIR=/x".
    for (const auto& kv : env) replaced |= entry.rfind(kv.first + "=", 0) == 0;
    if (!replaced) envText.push_back(entry);
  }
  for (const auto& kv : env) envText.push_back(kv.first + "=" + kv.second);
  std::vector<char*> envp;
  // The pointers lead into the strings of envText, so they are taken only once it is complete: a
  // later push_back could move them.
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argText{program};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFile.empty()) {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errp[1], 2);
  // The child gets the default SIGPIPE behaviour a launcher would give it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Without this flag the signal set is not applied, and the child would start with SIGPIPE
  // ignored, because exec keeps ignored signals ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  // Takes `program` as a path, with no search through PATH. The error comes back as the return
  // value, not in errno, hence systemText(rc) below.
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The child has its own copies now. If we kept the write ends of its output open, our reads
  // would never reach the end of the stream.
  closeFd(&in[0]);
  closeFd(&out[1]);
  closeFd(&errp[1]);
  if (rc != 0) {
    *err = "posix_spawn " + program + ": " + systemText(rc);
    closeFd(&in[1]);
    closeFd(&out[0]);
    closeFd(&errp[0]);
    return false;
  }
  child->process = {pid};
  // closeFd also sets in[1] to -1, so the next line stores an invalid stdinPipe.
  if (!stdinFile.empty()) closeFd(&in[1]);
  child->stdinPipe = {in[1]};
  child->stdoutPipe = {out[0]};
  child->stderrPipe = {errp[0]};
  return true;
}

bool waitChild(ChildProcess* child, int timeoutMs, int* exitCode) {
  // waitpid(-1) would reap any child of ours.
  if (!child->process.valid()) return false;
  const pid_t pid = pid_t(child->process.value);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Polls about every 2 ms. The child is looked at before the clock, so a timeout of 0 still
  // collects one that has already ended.
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      // The system may give a reaped pid to another process, so it is forgotten here and a later
      // killChild cannot hit a stranger.
      child->process = ProcessHandle{};
      return true;
    }
    // 0 means the child still runs, and an interrupted call is simply repeated. Any other error
    // ends the wait without a code.
    if (r < 0 && errno != EINTR) return false;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s gives 1000 - 800
    // = 200 ms.
    long long ms = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (ms >= timeoutMs) return false;
    timespec nap{0, 2 * 1000 * 1000};
    nanosleep(&nap, nullptr);
  }
}

void killChild(ChildProcess* child) {
  if (child->process.valid()) kill(pid_t(child->process.value), SIGKILL);
}

void askChildToStop(ChildProcess* child) {
  if (child->process.valid()) kill(pid_t(child->process.value), SIGTERM);
}

// Touches only the pipes. A child not yet reaped stays a zombie, so waitChild comes first.
void releaseChild(ChildProcess* child) {
  closeHandle(&child->stdinPipe);
  closeHandle(&child->stdoutPipe);
  closeHandle(&child->stderrPipe);
}
