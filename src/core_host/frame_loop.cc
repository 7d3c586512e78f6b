#include "core_host/frame_loop.h"

#include <cmath>
#include <vector>

#include "core_host/command_queue.h"
#include "core_host/commands.h"
#include "core_host/host_state.h"
#include "platform/platform.h"

int64_t frameDuration(double fps) {
  double nanos = 1e9 / fps;
  // Range check before the conversion: NaN, infinities and huge quotients
  // must not reach the integer cast.
  if (!(nanos >= 5000000.0 && nanos < 100000001.0)) return kDefaultFrameNanos;
  int64_t duration = static_cast<int64_t>(nanos);
  return duration <= 100000000 ? duration : kDefaultFrameNanos;
}

int64_t paceFrame(int64_t* deadline, int64_t now, int64_t duration) {
  *deadline += duration;
  if (*deadline > now) return *deadline - now;
  if (now - *deadline > 4 * duration) *deadline = now;
  return 0;
}

void runFrameLoop() {
  const int64_t duration = frameDuration(gHost.frameRate);
  int64_t deadline = monotonicNanos();
  std::vector<Command> commands;
  for (;;) {
    if (gHost.quit) break;
    commands.clear();
    takeCommands(&commands);
    // A quit among them does not stop the draining: the rest still apply.
    for (const Command& command : commands) processCommand(command);
    gHost.api.retro_run();
    checkSaveMemory(&gHost.saveMemory, monotonicNanos());
    if (paceFrame(&deadline, monotonicNanos(), duration) > 0) sleepUntil(deadline);
  }
}
