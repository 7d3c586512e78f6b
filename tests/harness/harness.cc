/*
 * Runs a host process and turns its standard output into packets that tests can wait for.
 * startHost registers takeStdout as the link's stream callback; it decodes each chunk under the
 * mutex and wakes the waiting functions, which test their condition on the shared packet list.
 * finishHost must be the last call on a host, as it moves the results out and deletes the object.
 */
#include "harness.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "launch/host_link.h"

struct HostProcess {
  HostLink link;

  std::mutex mutex;  // guards everything below
  std::condition_variable changed;
  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
  std::vector<int64_t> arrivalMicros;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  uint64_t stdoutBytes = 0;
  bool stdoutEnded = false;
  bool closeStdout = false;  // asked by closeOutput; done by the reader
};

namespace {

// Takes the stream on the link's reading thread.
bool takeStdout(HostProcess* host, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(host->mutex);
  // An empty chunk is the end of the stream. Waiters are woken here too, so they give up at once
  // instead of sitting out their timeout.
  if (size == 0) {
    host->stdoutEnded = true;
    host->changed.notify_all();
    return false;
  }
  host->stdoutBytes += uint64_t(size);
  // A broken stream keeps its error; the bytes are still drained.
  decodePackets(&host->decoder, data, size, &host->packets);
  auto now = std::chrono::steady_clock::now() - host->started;
  int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  // Only the new slots get this time. With 3 packets before and 5 after the chunk, entries 3 and 4
  // share one stamp and the first three keep theirs; a chunk that completes no packet changes
  // nothing.
  host->arrivalMicros.resize(host->packets.size(), micros);
  host->changed.notify_all();
  // Asked by closeOutput: the link closes our end, then reports the end.
  return !host->closeStdout;
}

}  // namespace

HostProcess* startHost(const HostLaunch& launch, std::string* err) {
  auto host = std::make_unique<HostProcess>();
  HostStart start;
  start.program = launch.program;
  start.args = launch.args;
  start.env = launch.env;
  start.stderrUse = launch.readStderr ? StderrUse::kDrain : StderrUse::kLeaveUnread;
  start.stdinFile = launch.stdinFile;
  // The callback holds the plain pointer, which stays valid when release() hands ownership to the
  // caller. If the launch fails, the unique_ptr frees the object.
  HostProcess* raw = host.get();
  start.onStream = [raw](const uint8_t* data, size_t size) { return takeStdout(raw, data, size); };
  if (!launchHost(start, &host->link, err)) return nullptr;
  return host.release();
}

bool sendInput(HostProcess* host, const std::string& bytes, int timeoutMs) {
  if (bytes.empty()) return true;
  HostLink* link = &host->link;
  // The write runs on its own thread so that a full pipe cannot block the caller past the timeout.
  // The task refers to bytes by reference, so both paths join the thread before returning.
  std::packaged_task<bool()> task(
      [link, &bytes] { return writeToHost(link, bytes.data(), bytes.size()); });
  std::future<bool> written = task.get_future();
  std::thread writer(std::move(task));
  if (written.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
    killHost(&host->link);  // unblocks the write
    writer.join();
    return false;
  }
  writer.join();
  return written.get();
}

void closeInput(HostProcess* host) { closeHostInput(&host->link); }

bool closeOutput(HostProcess* host, int timeoutMs) {
  std::unique_lock<std::mutex> lock(host->mutex);
  host->closeStdout = true;
  // The wait releases the mutex, which lets takeStdout run, see closeStdout and refuse the next
  // chunk. If the stream has already ended, this returns true immediately.
  return host->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [host] { return host->stdoutEnded; });
}

long long waitForPacket(HostProcess* host, size_t from,
                        const std::function<bool(const DecodedPacket&)>& match, int timeoutMs) {
  std::unique_lock<std::mutex> lock(host->mutex);
  // seen survives between wakeups, so each packet is offered to match once. It stops on the
  // matching packet; after a timeout or the end of the stream it equals the packet count, which
  // gives -1.
  size_t seen = from;
  auto found = [&] {
    for (; seen < host->packets.size(); ++seen) {
      if (match(host->packets[seen])) return true;
    }
    return host->stdoutEnded;
  };
  host->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), found);
  return seen < host->packets.size() ? static_cast<long long>(seen) : -1;
}

bool waitForStatus(HostProcess* host, const std::string& state, int timeoutMs) {
  auto isState = [&state](const DecodedPacket& p) {
    return p.kind == 3 && statusState(p.statusText()) == state;
  };
  return waitForPacket(host, 0, isState, timeoutMs) >= 0;
}

size_t packetsSoFar(HostProcess* host) {
  std::lock_guard<std::mutex> lock(host->mutex);
  return host->packets.size();
}

std::vector<std::string> statusesSoFar(HostProcess* host) {
  std::lock_guard<std::mutex> lock(host->mutex);
  return statusTexts(host->packets);
}

bool waitForExit(HostProcess* host, int timeoutMs) {
  int code = -1;
  // The exit code is dropped here; finishHost obtains it again for the result.
  return waitHost(&host->link, timeoutMs, &code);
}

HostResult finishHost(HostProcess* host, int timeoutMs) {
  HostResult result;
  closeHostInput(&host->link);
  // The decoder and packets are read below without the mutex, so the reading thread must be done
  // with them once this returns. On a timeout exitCode keeps its initial -1.
  HostEnd end = finishHostLink(&host->link, timeoutMs);
  result.exited = end.exited;
  result.timedOut = !end.exited;
  if (end.exited) result.exitCode = end.exitCode;
  result.stderrText = std::move(end.stderrText);
  finishDecoding(&host->decoder);
  result.streamError = host->decoder.error;
  result.packets = std::move(host->packets);
  result.arrivalMicros = std::move(host->arrivalMicros);
  result.stdoutBytes = host->stdoutBytes;
  delete host;
  return result;
}

HostResult runHost(const HostLaunch& launch, const std::string& input, int timeoutMs) {
  std::string err;
  HostProcess* host = startHost(launch, &err);
  if (!host) {
    HostResult failed;
    failed.launchError = err;
    return failed;
  }
  // The result is ignored because a host may exit without reading all its input; finishHost still
  // collects its output and exit code. Each of the two calls gets the full timeoutMs.
  sendInput(host, input, timeoutMs);
  return finishHost(host, timeoutMs);
}
