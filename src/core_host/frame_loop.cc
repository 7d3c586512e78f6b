#include "core_host/frame_loop.h"

#include <cmath>
#include <vector>

#include "common/crash_report.h"
#include "common/packet_stream.h"
#include "core_host/command_queue.h"
#include "core_host/commands.h"
#include "core_host/host_state.h"
#include "platform/platform.h"

namespace core_host {

bool framePeriodFor(double fps, int64_t* nanos) {
  double quotient = 1e9 / fps;
  // Range check before the conversion: NaN, infinities and huge quotients
  // must not reach the integer cast.
  if (!(quotient >= 5000000.0 && quotient < 100000001.0)) return false;
  int64_t period = static_cast<int64_t>(quotient);
  if (period > 100000000) return false;
  *nanos = period;
  return true;
}

int64_t frameDuration(double fps) {
  int64_t nanos = kDefaultFrameNanos;
  framePeriodFor(fps, &nanos);
  return nanos;
}

int64_t paceFrame(int64_t* deadline, int64_t now, int64_t duration) {
  *deadline += duration;
  if (*deadline > now) return *deadline - now;
  if (now - *deadline > 4 * duration) *deadline = now;
  return 0;
}

void runFrameLoop() {
  gHost.framePeriod = frameDuration(gHost.frameRate);
  int64_t deadline = monotonicNanos();
  std::vector<Command> commands;
  // A launcher that closed the stream is gone: stop as after QUIT.
  auto stopping = [] { return gHost.quit || packetStreamBroken(); };
  for (;;) {
    if (stopping()) break;
    commands.clear();
    takeCommands(&commands);
    // A quit among them does not stop the draining: the rest still apply.
    for (const Command& command : commands) processCommand(command);
    callCore("retro_run", gHost.api.retro_run);
    checkSaveMemory(&gHost.saveMemory, monotonicNanos());
    // The last frame has run: tear down now, not after its pacing wait.
    if (stopping()) break;
    // A period changed during this frame counts from this deadline on.
    if (paceFrame(&deadline, monotonicNanos(), gHost.framePeriod) > 0) sleepUntil(deadline);
  }
}

}  // namespace core_host
