// The PNG queue: frames it cannot take are left out and counted at once,
// what it took is written whole at the end, and each queued frame keeps its
// own pixels.
#include "frame_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "out_files.h"

namespace {

// An encoder that holds every frame until the test opens the gate, and
// records the last pixel byte each path was written with.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool timedOut = false;  // an encoder gave up waiting: the test hung somewhere
  int sleepMs = 0;        // per frame once the gate is open
  std::map<std::string, uint8_t> lastByte;
  int encoding = 0, mostAtOnce = 0;
} gate;

void resetGate(bool open, int sleepMs) {
  std::lock_guard<std::mutex> lock(gate.mutex);
  gate.open = open;
  gate.timedOut = false;
  gate.sleepMs = sleepMs;
  gate.lastByte.clear();
  gate.encoding = gate.mostAtOnce = 0;
}

void openGate() {
  {
    std::lock_guard<std::mutex> lock(gate.mutex);
    gate.open = true;
  }
  gate.changed.notify_all();
}

// Waits until `n` encoders are held at the gate; false after 20 s.
bool waitForEncoders(int n) {
  std::unique_lock<std::mutex> lock(gate.mutex);
  return gate.changed.wait_for(lock, std::chrono::seconds(20), [n] { return gate.encoding == n; });
}

bool gatedEncode(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height,
                 std::string* err) {
  std::unique_lock<std::mutex> lock(gate.mutex);
  gate.mostAtOnce = std::max(gate.mostAtOnce, ++gate.encoding);
  gate.changed.notify_all();
  if (!gate.changed.wait_for(lock, std::chrono::seconds(20), [] { return gate.open; }))
    gate.timedOut = true;
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(gate.sleepMs));
  uint8_t last = rgba[size_t(width) * height * 4 - 1];  // the whole frame is there
  lock.lock();
  --gate.encoding;
  if (rgba[0] == 0xEE) {  // the frame the failing case sends
    *err = "encode " + path + ": failed";
    return false;
  }
  gate.lastByte[path] = last;
  return true;
}

std::string framePath(uint64_t index) { return joinOutPath("out", frameFileName(index)); }

FrameWriterSettings settings(unsigned workers, unsigned slots, bool waitWhenFull = false) {
  FrameWriterSettings s;
  s.dir = "out";
  s.encode = gatedEncode;
  s.workers = workers;
  s.slots = slots;
  s.waitWhenFull = waitWhenFull;
  return s;
}

TEST(FrameWriter, LeavesOutAndCountsWhatDoesNotFitWithoutWaiting) {
  resetGate(false, 0);
  FrameWriter writer;
  startFrameWriter(&writer, settings(1, 1));
  std::vector<uint8_t> pixels(4 * 3 * 2);
  std::vector<bool> taken;
  // The encoder is held at the gate, so an offer that waited for it would
  // never return before the gate opens (and the encoder would report it).
  for (uint64_t i = 0; i < 10; ++i) {
    std::fill(pixels.begin(), pixels.end(), uint8_t(i));
    taken.push_back(offerFrame(&writer, i, pixels.data(), 3, 2));
  }
  EXPECT_EQ(writer.offered, 10u);
  EXPECT_EQ(writer.skipped, 9u);
  EXPECT_TRUE(taken[0]);
  for (size_t i = 1; i < taken.size(); ++i) EXPECT_FALSE(taken[i]) << i;
  openGate();
  finishFrameWriter(&writer);
  EXPECT_FALSE(gate.timedOut);
  EXPECT_EQ(writer.written, std::vector<std::string>{framePath(0)});
  EXPECT_EQ(gate.lastByte[framePath(0)], 0);
  EXPECT_TRUE(writer.problems.empty());
}

TEST(FrameWriter, WritesEveryQueuedFrameWithItsOwnPixelsAtTheEnd) {
  resetGate(false, 0);
  FrameWriter writer;
  startFrameWriter(&writer, settings(2, 4));
  std::vector<uint8_t> pixels(4 * 640 * 480);
  std::set<uint64_t> taken;
  for (uint64_t i = 0; i < 7; ++i) {
    // The reader's buffer is overwritten by the next frame: a queued frame
    // must not share it.
    std::fill(pixels.begin(), pixels.end(), uint8_t(10 + i));
    if (offerFrame(&writer, i, pixels.data(), 640, 480)) taken.insert(i);
  }
  EXPECT_EQ(taken, (std::set<uint64_t>{0, 1, 2, 3}));  // four slots, all held
  EXPECT_EQ(writer.skipped, 3u);
  EXPECT_TRUE(waitForEncoders(2));  // both workers at work, two frames still queued
  openGate();
  finishFrameWriter(&writer);  // drains: all four written before it returns
  EXPECT_FALSE(gate.timedOut);
  EXPECT_EQ(gate.mostAtOnce, 2);
  ASSERT_EQ(gate.lastByte.size(), 4u);
  for (uint64_t i : taken) EXPECT_EQ(gate.lastByte[framePath(i)], 10 + i) << i;
  EXPECT_EQ(writer.written.size() + writer.skipped, writer.offered);
  finishFrameWriter(&writer);  // a second finish is harmless
}

TEST(FrameWriter, SlowEncoderUnderSteadyOffersKeepsTheCountsWhole) {
  resetGate(true, 2);
  FrameWriter writer;
  startFrameWriter(&writer, settings(2, 3));
  std::vector<uint8_t> pixels(4 * 64 * 48);
  std::set<std::string> taken;
  for (uint64_t i = 0; i < 300; ++i) {
    std::fill(pixels.begin(), pixels.end(), uint8_t(i));
    if (offerFrame(&writer, i, pixels.data(), 64, 48)) taken.insert(framePath(i));
    if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  finishFrameWriter(&writer);
  EXPECT_GT(writer.skipped, 0u);  // 300 offers in well under 300 encoder sleeps' time
  EXPECT_EQ(std::set<std::string>(writer.written.begin(), writer.written.end()), taken);
  EXPECT_EQ(writer.written.size(), taken.size());  // each once
  EXPECT_EQ(writer.written.size() + writer.skipped, 300u);
}

TEST(FrameWriter, WaitsForASlotWhenAskedAndReportsFailedWrites) {
  resetGate(true, 1);
  FrameWriter writer;
  startFrameWriter(&writer, settings(1, 1, /*waitWhenFull=*/true));
  std::vector<uint8_t> pixels(4 * 2 * 2);
  for (uint64_t i = 0; i < 20; ++i) {
    std::fill(pixels.begin(), pixels.end(), uint8_t(i == 5 ? 0xEE : i));
    EXPECT_TRUE(offerFrame(&writer, i, pixels.data(), 2, 2)) << i;
  }
  finishFrameWriter(&writer);
  EXPECT_EQ(writer.skipped, 0u);
  EXPECT_EQ(writer.written.size(), 19u);
  EXPECT_EQ(writer.problems, std::vector<std::string>{"encode " + framePath(5) + ": failed"});
}

TEST(FrameWriter, WorkerCountLeavesRoomForReaderAndHost) {
  EXPECT_EQ(frameWorkerCount(0), 1u);  // unknown
  EXPECT_EQ(frameWorkerCount(1), 1u);
  EXPECT_EQ(frameWorkerCount(2), 2u);
  EXPECT_EQ(frameWorkerCount(16), 2u);
}

}  // namespace
