#include "common/packet_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A stream whose `failAt`-th write (from 1) fails the way given; every write
// before and after it reaches `bytes`.
struct FakeStream {
  std::string bytes;
  int writes = 0;
  int failAt = 0;
  WriteResult failure = WriteResult::kFailed;
};

FakeStream& fake() {
  static FakeStream stream;
  return stream;
}

WriteResult fakeWrite(FileHandle, const void* data, size_t size) {
  FakeStream& s = fake();
  if (++s.writes == s.failAt) return s.failure;
  s.bytes.append(static_cast<const char*>(data), size);
  return WriteResult::kWritten;
}

void openFake(int failAt, WriteResult failure) {
  fake() = FakeStream{};
  fake().failAt = failAt;
  fake().failure = failure;
  openPacketStream(FileHandle{1}, fakeWrite);
}

// A packet of two pieces, as the hosts write header and payload.
bool twoPieces(const char* head, const char* body) {
  if (!beginPacket()) return false;
  bool written = writePacketBytes(head, strlen(head)) && writePacketBytes(body, strlen(body));
  endPacket();
  return written;
}

TEST(PacketStream, NothingMoreIsWrittenAfterAFailedWrite) {
  struct Case {
    WriteResult failure;
    bool broken;
  } cases[] = {{WriteResult::kFailed, false}, {WriteResult::kBrokenPipe, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.broken);
    openFake(4, c.failure);  // the payload of the second packet fails
    EXPECT_TRUE(twoPieces("h1", "p1"));
    EXPECT_FALSE(twoPieces("h2", "p2"));
    // The stream ends after the last whole piece: later packets would be read
    // as the rest of the cut one.
    EXPECT_FALSE(twoPieces("h3", "p3"));
    EXPECT_FALSE(beginPacket());
    EXPECT_FALSE(writeWholePacket("w", 1));
    EXPECT_FALSE(writeCrashPacket("c", 1));
    EXPECT_EQ(fake().bytes, "h1p1h2");
    EXPECT_EQ(fake().writes, 4);
    // Only a reader that went away asks the host to stop.
    EXPECT_EQ(packetStreamBroken(), c.broken);
  }
  // Opening again starts afresh.
  openFake(0, WriteResult::kFailed);
  EXPECT_FALSE(packetStreamBroken());
  EXPECT_TRUE(writeWholePacket("ok", 2));
}

TEST(PacketStream, ACrashReportNeverLandsInsideAPacketAndEndsTheStream) {
  openFake(0, WriteResult::kFailed);
  ASSERT_TRUE(beginPacket());
  ASSERT_TRUE(writePacketBytes("half", 4));
  // The fault hit between two pieces: the report would garble the packet.
  EXPECT_FALSE(writeCrashPacket("CRASH", 5));
  endPacket();
  EXPECT_EQ(fake().bytes, "half");

  openFake(0, WriteResult::kFailed);
  EXPECT_TRUE(writeWholePacket("one", 3));
  EXPECT_TRUE(writeCrashPacket("CRASH", 5));
  // Whatever another thread tries after the report stays out.
  EXPECT_FALSE(beginPacket());
  EXPECT_FALSE(writeWholePacket("late", 4));
  EXPECT_FALSE(writeCrashPacket("again", 5));
  EXPECT_EQ(fake().bytes, "oneCRASH");
}

TEST(PacketStream, ACrashReportGoesFirstWhileNoByteOfThePacketIsOut) {
  // A writer holds the stream, still preparing its packet (converting a
  // frame) when the fault hits: the report goes out, the packet never.
  openFake(0, WriteResult::kFailed);
  ASSERT_TRUE(beginPacket());
  EXPECT_TRUE(writeCrashPacket("CRASH", 5));
  EXPECT_FALSE(writePacketBytes("late", 4));
  endPacket();
  EXPECT_FALSE(beginPacket());
  EXPECT_EQ(fake().bytes, "CRASH");
}

TEST(PacketStream, ASecondWriterWaitsForThePacketUnderWay) {
  openFake(0, WriteResult::kFailed);
  ASSERT_TRUE(beginPacket());
  ASSERT_TRUE(writePacketBytes("a", 1));
  // Another thread (a core's sound thread) sends a packet meanwhile.
  bool otherWritten = false;
  std::thread other([&otherWritten] { otherWritten = twoPieces("b", "B"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // lets it arrive
  EXPECT_TRUE(writePacketBytes("A", 1));
  endPacket();
  other.join();
  // It went out after the packet under way, whole.
  EXPECT_TRUE(otherWritten);
  EXPECT_EQ(fake().bytes, "aAbB");
}

}  // namespace
