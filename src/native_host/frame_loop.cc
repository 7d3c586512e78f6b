#include "native_host/frame_loop.h"

#include "common/crash_report.h"
#include "common/packet_stream.h"
#include "native_host/command_reader.h"
#include "native_host/host_state.h"
#include "platform/platform.h"

namespace native_host {

namespace {

constexpr double kTicksPerSecond = 1e9;  // monotonicNanos

// A launcher that closed the packet stream is gone: the run ends as after QUIT.
bool stillRunning() {
  if (packetStreamBroken()) host.running = 0;
  return host.running != 0;
}

}  // namespace

uint32_t pacingSleepMillis(double deadline, double now, double frequency) {
  if (deadline - now <= 0 || frequency <= 0) return 0;
  double left = (deadline - now) * 1000.0 / frequency;
  // Wake a millisecond early: the sleep itself may overshoot by about that.
  if (left <= 1.5) return 0;
  return static_cast<uint32_t>(left - 1.0);
}

double resyncDeadline(double deadline, double now, double frequency) {
  return now - deadline > frequency * 0.5 ? now : deadline;
}

bool frameRateAccepted(double fps) { return fps > 1.0 && fps <= 200.0; }

void runFrameLoop() {
  // Ticks counted from the start of the loop keep the doubles exact.
  const int64_t origin = monotonicNanos();
  auto ticks = [origin] { return static_cast<double>(monotonicNanos() - origin); };

  double deadline = 0.0;
  if (!stillRunning()) return;  // the core asked to shut down while loading, or the stream broke
  for (bool first = true;; first = false) {
    runCommandReader();
    // A QUIT read before the first frame still lets that frame run: the
    // ScummVM core (2.7.0) crashes when its game is unloaded before it ran.
    // A launcher that is gone gets no frame.
    bool quitBeforeFirstFrame = first && !packetStreamBroken();
    if (!stillRunning() && !quitBeforeFirstFrame) break;
    callCore("retro_run", host.core.run);
    applyPendingReset();
    checkSaveMemory(&host.saveMemory, monotonicNanos());
    // The last frame has run: tear down now, not after its pacing wait.
    if (!stillRunning()) break;
    // The rate may have changed inside retro_run; the schedule goes on from
    // the current deadline.
    deadline += kTicksPerSecond / (frameRateAccepted(host.frameRate) ? host.frameRate : 60.0);
    uint32_t sleep = pacingSleepMillis(deadline, ticks(), kTicksPerSecond);
    if (sleep > 0) sleepMillis(sleep);
    deadline = resyncDeadline(deadline, ticks(), kTicksPerSecond);
  }
}

}  // namespace native_host
