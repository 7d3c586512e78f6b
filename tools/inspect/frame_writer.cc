#include "frame_writer.h"

#include <algorithm>
#include <cstdio>

#include "out_files.h"
#include "platform/platform.h"

namespace {

// The oldest queued slot, or nullptr. Caller holds the mutex.
FrameSlot* oldestQueued(FrameWriter* w) {
  FrameSlot* oldest = nullptr;
  for (FrameSlot& s : w->slots) {
    if (s.state == FrameSlot::kQueued && (!oldest || s.index < oldest->index)) oldest = &s;
  }
  return oldest;
}

void encodeFrames(FrameWriter* w) {
  // Beside a live host, encoding takes what CPU time is left over: the reader
  // and the host come first. A refusal only costs written frames.
  if (w->settings.background) lowerThreadPriority();
  std::unique_lock<std::mutex> lock(w->mutex);
  for (;;) {
    FrameSlot* slot = nullptr;
    w->queued.wait(lock, [&] { return (slot = oldestQueued(w)) != nullptr || w->closing; });
    if (!slot) return;  // closing with nothing left to write
    slot->state = FrameSlot::kBusy;
    lock.unlock();
    // A busy slot is this worker's alone: the reader fills only free ones.
    std::string path = joinOutPath(w->settings.dir, frameFileName(slot->index));
    std::string err;
    bool ok = w->settings.encode(path, slot->rgba.data(), slot->width, slot->height, &err);
    lock.lock();
    if (ok) {
      w->written.push_back(std::move(path));
    } else {
      w->problems.push_back(std::move(err));
    }
    slot->state = FrameSlot::kFree;
    w->freed.notify_one();
  }
}

}  // namespace

std::string frameFileName(uint64_t index) {
  char name[40];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(index));
  return name;
}

void startFrameWriter(FrameWriter* w, FrameWriterSettings settings) {
  w->settings = std::move(settings);
  w->slots.resize(std::max(1u, w->settings.slots));
  for (unsigned i = 0; i < std::max(1u, w->settings.workers); ++i) w->workers.emplace_back(encodeFrames, w);
}

bool offerFrame(FrameWriter* w, uint64_t index, const uint8_t* rgba, uint32_t width, uint32_t height) {
  ++w->offered;
  FrameSlot* slot = nullptr;
  {
    std::unique_lock<std::mutex> lock(w->mutex);
    auto freeSlot = [w, &slot] {
      for (FrameSlot& s : w->slots) {
        if (s.state == FrameSlot::kFree) return (slot = &s) != nullptr;
      }
      return false;
    };
    if (w->settings.waitWhenFull) {
      w->freed.wait(lock, freeSlot);
    } else if (!freeSlot()) {
      ++w->skipped;
      return false;
    }
    // Still free, so no worker looks at it while the pixels are copied
    // outside the lock; queued only once it is whole.
  }
  slot->index = index;
  slot->width = width;
  slot->height = height;
  slot->rgba.assign(rgba, rgba + size_t(width) * height * 4);
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    slot->state = FrameSlot::kQueued;
  }
  w->queued.notify_one();
  return true;
}

void finishFrameWriter(FrameWriter* w) {
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    w->closing = true;
  }
  w->queued.notify_all();
  for (std::thread& t : w->workers) t.join();
  w->workers.clear();
}

unsigned frameWorkerCount(unsigned hardware) { return std::clamp(hardware, 1u, 2u); }
