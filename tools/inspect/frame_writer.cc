#include "frame_writer.h"

#include <algorithm>
#include <cstdio>

#include "out_files.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kIdlePollMs = 1;

// Claims the oldest queued slot for this worker, or returns nullptr.
FrameSlot* claimOldest(FrameWriter* w) {
  for (;;) {
    FrameSlot* oldest = nullptr;
    uint64_t oldestIndex = 0;
    for (FrameSlot& s : w->slots) {
      if (s.state.load(std::memory_order_acquire) != FrameSlot::kQueued) continue;
      uint64_t index = s.index.load(std::memory_order_relaxed);  // set before the slot was queued
      if (!oldest || index < oldestIndex) {
        oldest = &s;
        oldestIndex = index;
      }
    }
    if (!oldest) return nullptr;
    int expected = FrameSlot::kQueued;
    if (oldest->state.compare_exchange_strong(expected, FrameSlot::kBusy,
                                              std::memory_order_acquire)) {
      return oldest;
    }
    // Another worker took it first: look again.
  }
}

void encodeFrames(FrameWriter* w) {
  // Beside a live host, encoding takes what CPU time is left over: the reader
  // and the host come first. A refusal only costs written frames.
  if (w->settings.background) lowerThreadPriority();
  for (;;) {
    // Closing is read before looking, so every frame queued before it is seen.
    bool closing = w->closing.load(std::memory_order_acquire);
    FrameSlot* slot = claimOldest(w);
    if (!slot) {
      if (closing) return;
      sleepMillis(kIdlePollMs);
      continue;
    }
    std::string path =
        joinOutPath(w->settings.dir, frameFileName(slot->index.load(std::memory_order_relaxed)));
    std::string err;
    bool ok = w->settings.encode(path, slot->rgba.data(), slot->width, slot->height, &err);
    slot->state.store(FrameSlot::kFree, std::memory_order_release);
    std::lock_guard<std::mutex> lock(w->resultsMutex);
    if (ok) {
      w->written.push_back(std::move(path));
    } else {
      w->problems.push_back(std::move(err));
    }
  }
}

FrameSlot* freeSlot(FrameWriter* w) {
  for (FrameSlot& s : w->slots) {
    if (s.state.load(std::memory_order_acquire) == FrameSlot::kFree) return &s;
  }
  return nullptr;
}

}  // namespace

std::string frameFileName(uint64_t index) {
  char name[40];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(index));
  return name;
}

void startFrameWriter(FrameWriter* w, FrameWriterSettings settings) {
  w->settings = std::move(settings);
  w->slots = std::vector<FrameSlot>(std::max(1u, w->settings.slots));
  for (unsigned i = 0; i < std::max(1u, w->settings.workers); ++i)
    w->workers.emplace_back(encodeFrames, w);
}

bool offerFrame(FrameWriter* w, uint64_t index, const uint8_t* rgba, uint32_t width,
                uint32_t height) {
  ++w->offered;
  FrameSlot* slot = nullptr;
  while ((slot = freeSlot(w)) == nullptr) {
    if (!w->settings.waitWhenFull) {
      ++w->skipped;
      return false;
    }
    sleepMillis(kIdlePollMs);  // reading a file: nobody waits for us
  }
  // A free slot is the reader's alone: no worker looks at it until it is
  // queued, whole.
  slot->index.store(index, std::memory_order_relaxed);
  slot->width = width;
  slot->height = height;
  slot->rgba.assign(rgba, rgba + size_t(width) * height * 4);
  slot->state.store(FrameSlot::kQueued, std::memory_order_release);
  return true;
}

void finishFrameWriter(FrameWriter* w) {
  w->closing.store(true, std::memory_order_release);
  for (std::thread& t : w->workers) t.join();
  w->workers.clear();
}

unsigned frameWorkerCount(unsigned hardware) { return std::clamp(hardware, 1u, 2u); }
