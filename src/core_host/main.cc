// core_host: runs one libretro core for a launcher. Six paths on the command
// line, command lines on standard input, packets on standard output.
#include <cstdlib>
#include <string>
#include <vector>

#include "common/crash_report.h"
#include "common/packet_stream.h"
#include "contracts/status_text.h"
#include "core_host/frame_loop.h"
#include "core_host/log.h"
#include "core_host/startup.h"
#include "platform/platform.h"

namespace core_host {

namespace {
constexpr char kUsage[] = "usage: host core content system save assets playlist\n";
constexpr size_t kPipeBufferBytes = 1 << 20;
// The core's last log lines get this long to reach standard error; a launcher
// that does not read it must not hold up the end.
constexpr int kLogFlushMs = 300;
}  // namespace

// Runs the whole program; gives its exit code.
int runCoreHost(int argc, char** argv) {
  std::vector<std::string> args;
  // An argument with a lone surrogate (Windows) runs with U+FFFD in its place:
  // the loader or the core then reports the path it cannot find.
  if (!commandLineArgs(argc, argv, &args, nullptr) || args.size() < 7) {
    writeAll(stderrHandle(), kUsage, sizeof kUsage - 1);
    return 2;
  }

  // Whatever the core prints must not land in the packet stream.
  FileHandle packetOut = detachStdout();
  // A big pipe buffer takes a large frame in far fewer system calls.
  growPipeBuffer(packetOut, kPipeBufferBytes);
  openPacketStream(packetOut);
  // From here on a fault ends the run with a "crashed" message.
  installCrashReport(kTextCrashed);

  int code = startCore(args);
  if (code == 0) {
    runFrameLoop();
    shutDownCore();
  }
  flushCoreLog(kLogFlushMs);
  return code;
}

}  // namespace core_host

int main(int argc, char** argv) {
  initProcess();
  int code = core_host::runCoreHost(argc, argv);
  // The reader thread may still sit in a read, and a core's own thread may
  // still run after retro_deinit (or after a refused content): leave without
  // running static destructors under their feet, the texts handed to the core
  // among them. _Exit skips the leak checker, so it runs here.
  checkLeaksNow();
  std::_Exit(code);
}
