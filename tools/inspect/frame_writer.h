// PNG frames written off the reading path. The reader copies each frame it
// wants into a free slot and goes on; worker threads encode and write the
// queued slots. A live host waits in its write while its reader is busy, so
// when every slot is taken (encoding has fallen behind) the frame is left out
// and counted rather than waited for. The slots keep their buffers, so a run
// of same-sized frames allocates nothing after the first few.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Writes width × height RGBA pixels to `path` (writePng's shape). False with
// *err.
using EncodeFrameFn = bool (*)(const std::string& path, const uint8_t* rgba, uint32_t width,
                               uint32_t height, std::string* err);

struct FrameWriterSettings {
  std::string dir;  // frames go to dir/frame-NNNNNN.png
  EncodeFrameFn encode = nullptr;
  unsigned workers = 1;
  unsigned slots = 1;  // frames queued or being encoded at most
  bool waitWhenFull =
      false;  // wait for a slot instead of leaving the frame out (a file, not a live host)
  bool background = false;  // encode on CPU time nothing else wants (beside a live host)
};

// A slot belongs to the reader while free, to the queue once queued and to
// one worker while busy; its state is the hand-over. Nothing blocking is
// shared with the reader, not even a wake-up: a worker on the lowest
// priority that held a lock could keep the reader (and so the host) waiting
// for as long as the machine is busy. An idle worker looks for work every
// millisecond instead, a delay that is small beside an encoding.
struct FrameSlot {
  enum State : int { kFree, kQueued, kBusy };
  std::atomic<int> state{kFree};
  std::atomic<uint64_t> index{
      0};  // frame number, which names the file; workers compare it before claiming
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // owned copy, capacity kept between frames
};

struct FrameWriter {
  FrameWriterSettings settings;
  std::vector<std::thread> workers;
  std::vector<FrameSlot> slots;
  std::atomic<bool> closing{false};   // workers end once nothing is queued
  uint64_t offered = 0, skipped = 0;  // the reader's own counts
  std::mutex resultsMutex;            // between workers; the reader reads after finishing
  std::vector<std::string> written;   // files written
  std::vector<std::string> problems;  // files that could not be written
};

// The name of frame `index`: frame-NNNNNN.png.
std::string frameFileName(uint64_t index);

// Starts the workers (at least one) with at least one slot.
void startFrameWriter(FrameWriter* writer, FrameWriterSettings settings);

// Reader thread only; never waits on a worker unless waitWhenFull. Copies
// the frame into a free slot and queues it; returns false when every slot
// was taken and the frame was left out (counted in skipped).
bool offerFrame(FrameWriter* writer, uint64_t index, const uint8_t* rgba, uint32_t width,
                uint32_t height);

// Writes everything still queued, then stops the workers. Reader thread only;
// safe on a writer never started and when called twice. written and
// problems are complete once it returns.
void finishFrameWriter(FrameWriter* writer);

// Worker threads for a machine with `hardware` threads (0: unknown): the
// encoders must leave room for the reader and for the host they watch.
unsigned frameWorkerCount(unsigned hardware);
