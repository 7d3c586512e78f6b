#include "native_host/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "contracts/libretro.h"
#include "native_host/test_streams.h"

namespace native_host {

namespace {

std::string u32(uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

std::string videoHeader(uint32_t width, uint32_t height) {
  return std::string("KSTO\x01", 5) + u32(width * height * 4 + 8) + u32(width) + u32(height);
}

std::string rgba(uint8_t r, uint8_t g, uint8_t b) {
  return std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), '\xFF'};
}

class NativeVideo : public testing::Test {
 protected:
  void SetUp() override { startTestHost(); }
};

TEST_F(NativeVideo, OnePixelFrameIsExact) {
  host.pixelFormat = RETRO_PIXEL_FORMAT_RGB565;
  uint16_t black = 0;
  onVideoRefresh(&black, 1, 1, 2);
  EXPECT_EQ(testStreams().packets,
            std::string("KSTO\x01\x0C\0\0\0\x01\0\0\0\x01\0\0\0\0\0\0\xFF", 21));
}

TEST_F(NativeVideo, ConvertsEachFormat) {
  // Pixels from each format's corners and one mid value, with a spare pixel
  // at the end of each source row that must not reach the output.
  struct Case {
    unsigned format;
    std::vector<uint8_t> row;  // 3 pixels and one spare
    std::string expected;
  } cases[] = {
      {RETRO_PIXEL_FORMAT_RGB565,
       {0x00, 0xF8, 0xE0, 0x07, 0x10, 0x84, 0x1F, 0x00},
       rgba(255, 0, 0) + rgba(0, 255, 0) + rgba(132, 130, 132)},
      {RETRO_PIXEL_FORMAT_0RGB1555,
       {0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x80, 0x1F, 0x00},  // bit 15 changes nothing
       rgba(255, 255, 255) + rgba(255, 255, 255) + rgba(0, 0, 0)},
      {RETRO_PIXEL_FORMAT_XRGB8888,
       {0x40, 0x80, 0xFF, 0x00, 0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 9, 9, 9, 9},
       rgba(0xFF, 0x80, 0x40) + rgba(3, 2, 1) + rgba(255, 255, 255)},
  };
  for (const Case& c : cases) {
    testStreams().packets.clear();
    host.pixelFormat = c.format;
    // Two rows: the second repeats the first, reached through the pitch.
    std::vector<uint8_t> frame = c.row;
    frame.insert(frame.end(), c.row.begin(), c.row.end());
    onVideoRefresh(frame.data(), 3, 2, c.row.size());
    EXPECT_EQ(testStreams().packets, videoHeader(3, 2) + c.expected + c.expected) << c.format;
  }
}

TEST_F(NativeVideo, DropsFramesItCannotOrMustNotSend) {
  std::vector<uint8_t> pixels(8193 * 4, 0x55);
  const void* data = pixels.data();
  struct Case {
    const char* what;
    const void* data;
    unsigned width, height;
    size_t pitch;
  } cases[] = {
      {"zero width", data, 0, 1, 8},
      {"zero height", data, 1, 0, 8},
      {"null (duplicate) frame", nullptr, 1, 1, 8},
      {"hardware frame", retroHwFrameMarker(), 1, 1, 8},
      {"8193 wide", data, 8193, 1, 8193 * 2},
      {"8193 high", data, 1, 8193, 0 + 2},
      {"pitch shorter than a row", data, 4, 2, 7},
  };
  for (const Case& c : cases) {
    onVideoRefresh(c.data, c.width, c.height, c.pitch);
    EXPECT_EQ(testStreams().packets.size(), 0u) << c.what;
  }
  // A pitch of exactly one row is fine, also for the 4-byte format.
  onVideoRefresh(data, 4, 2, 8);
  EXPECT_EQ(testStreams().packets.size(), 17u + 32);
  testStreams().packets.clear();
  host.pixelFormat = RETRO_PIXEL_FORMAT_XRGB8888;
  onVideoRefresh(data, 4, 2, 12);
  EXPECT_EQ(testStreams().packets.size(), 0u);
  onVideoRefresh(data, 4, 2, 16);
  EXPECT_EQ(testStreams().packets.size(), 17u + 32);

  testStreams().packets.clear();
  host.running = 0;
  onVideoRefresh(data, 4, 2, 16);
  EXPECT_EQ(testStreams().packets.size(), 0u) << "after QUIT";
}

TEST_F(NativeVideo, LargeFramesGoOutInFewBoundedWrites) {
  // 8192 wide, 40 rows: more than the staging block holds. The bytes must be
  // those of one write per row; the writes fewer and never above the block.
  host.pixelFormat = RETRO_PIXEL_FORMAT_XRGB8888;
  const unsigned width = 8192, height = 40;
  std::vector<uint8_t> frame(size_t{width} * 4 * height);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + i / 4096);

  std::string expected = videoHeader(width, height);
  for (size_t p = 0; p < frame.size(); p += 4) {
    expected += rgba(frame[p + 2], frame[p + 1], frame[p]);
  }

  struct Sizes {
    static WriteResult record(FileHandle h, const void* data, size_t size) {
      largest() = size > largest() ? size : largest();
      return recordWrite(h, data, size);
    }
    static size_t& largest() {
      static size_t value = 0;
      return value;
    }
  };
  Sizes::largest() = 0;
  openPacketStream(FileHandle{1}, Sizes::record);
  onVideoRefresh(frame.data(), width, height, size_t{width} * 4);
  EXPECT_TRUE(testStreams().packets == expected);
  EXPECT_LE(Sizes::largest(), kVideoStagingSize);
  EXPECT_LE(testStreams().packetWrites, 3);

  // 640 x 480: 482 pieces one row at a time, a few writes here.
  testStreams() = TestStreams{};
  std::vector<uint8_t> vga(640 * 480 * 4, 0x33);
  onVideoRefresh(vga.data(), 640, 480, 640 * 4);
  EXPECT_EQ(testStreams().packets.size(), 17u + 640 * 480 * 4);
  EXPECT_LE(testStreams().packetWrites, 20);
}

TEST_F(NativeVideo, AFailedWriteEndsTheStreamMidFrame) {
  // The second staging block of a large frame fails: nothing after it may
  // reach the launcher, or every later byte would be read as the rest of
  // this frame.
  struct FailSecond {
    static WriteResult write(FileHandle h, const void* data, size_t size) {
      if (++count() == 2) return WriteResult::kFailed;
      return recordWrite(h, data, size);
    }
    static int& count() {
      static int n = 0;
      return n;
    }
  };
  FailSecond::count() = 0;
  openPacketStream(FileHandle{1}, FailSecond::write);
  std::vector<uint8_t> frame(size_t{8192} * 4 * 100, 0x42);
  onVideoRefresh(frame.data(), 8192, 100, size_t{8192} * 4);
  EXPECT_EQ(FailSecond::count(), 2);  // the rest of the frame was not even tried
  size_t firstBlock = testStreams().packets.size();
  EXPECT_GT(firstBlock, 0u);
  EXPECT_LT(firstBlock, frame.size());
  onVideoRefresh(frame.data(), 4, 4, 16);
  EXPECT_EQ(testStreams().packets.size(), firstBlock);
  EXPECT_EQ(FailSecond::count(), 2);
  EXPECT_FALSE(packetStreamBroken());  // not a broken pipe: the run goes on
}

TEST_F(NativeVideo, NarrowAfterWideAndBackKeepsRowsApart) {
  host.pixelFormat = RETRO_PIXEL_FORMAT_RGB565;
  std::vector<uint16_t> wide(100 * 2, 0xF800);
  std::vector<uint16_t> narrow(2 * 3, 0x001F);
  onVideoRefresh(wide.data(), 100, 2, 200);
  onVideoRefresh(narrow.data(), 2, 3, 4);
  onVideoRefresh(wide.data(), 100, 2, 200);
  std::string red, blue;
  for (int i = 0; i < 200; ++i) red += rgba(255, 0, 0);
  for (int i = 0; i < 6; ++i) blue += rgba(0, 0, 255);
  EXPECT_EQ(testStreams().packets,
            videoHeader(100, 2) + red + videoHeader(2, 3) + blue + videoHeader(100, 2) + red);
}

}  // namespace

}  // namespace native_host
