/*
 * Holds commands in a mutex-guarded deque: a push blocks at 512 entries until a take empties the
 * queue and wakes the waiters.
 */
#include "core_host/command_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace core_host {

namespace {
std::mutex gQueueLock;
std::condition_variable gRoom;
std::deque<Command> gQueue;
}  // namespace

void pushCommand(Command command) {
  std::unique_lock<std::mutex> lock(gQueueLock);
  gRoom.wait(lock, [] { return gQueue.size() < kCommandQueueCapacity; });
  gQueue.push_back(std::move(command));
}

void takeCommands(std::vector<Command>* out) {
  {
    std::lock_guard<std::mutex> lock(gQueueLock);
    while (!gQueue.empty()) {
      out->push_back(std::move(gQueue.front()));
      gQueue.pop_front();
    }
  }
  // Notified after the lock is released, so a woken pusher need not wait for this thread.
  gRoom.notify_all();
}

}  // namespace core_host
