// Frames from the core's memory to the launcher: each pixel format, the size
// limits, the frames that are dropped, and the largest frame there is.
#include <gtest/gtest.h>

#include <cstring>

#include "e2e_support.h"

namespace {

// A picture as the launcher receives it: 4 bytes a pixel in the order red, green, blue, alpha,
// with rows packed end to end whatever pitch the core used.
struct Frame {
  uint32_t width, height;
  std::vector<uint8_t> pixels;
};

// Picks the video packets, kind 1, in the order they were sent, and copies their pixels out.
// Dropped frames leave no gap, so an index here is not the core's frame number.
std::vector<Frame> framesOf(const HostResult& r) {
  std::vector<Frame> frames;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind != 1) continue;
    Frame f{p.videoWidth(), p.videoHeight(), {}};
    f.pixels.assign(p.videoPixels(), p.videoPixels() + size_t(f.width) * f.height * 4);
    frames.push_back(f);
  }
  return frames;
}

std::vector<uint8_t> repeated(std::vector<uint8_t> pixel, size_t count) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

// The format may change between frames, and each change applies to the frames after it. 0x8410 in
// RGB565 is red 16, green 32, blue 16; repeating the top bits at the bottom gives 132, 130, 132.
// In the 32-bit format the top byte is ignored: 0x11223344 comes out as 0x22, 0x33, 0x44 with
// alpha 255.
TEST(NativeVideo, ConvertsEachFormatAndDropsWhatItMust) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    // Before any format: 0RGB1555.
                                    "frame 1 video 2 1 bpp 2 fill 0x7C00\n"
                                    "frame 2 env SET_PIXEL_FORMAT u32 2\n"
                                    "frame 2 video 2 2 bpp 2 fill 0x8410\n"
                                    "frame 3 env SET_PIXEL_FORMAT u32 0\n"
                                    "frame 3 video 2 1 bpp 2 fill 0xFFFF\n"
                                    "frame 4 env SET_PIXEL_FORMAT u32 1\n"
                                    "frame 4 video 3 1 bpp 4 fill 0x00FF8040\n"
                                    // Spare bytes past each row (0xEE) stay out.
                                    "frame 5 video 3 2 bpp 4 pitch 16 fill 0x11223344\n"
                                    "frame 6 video null 3 2\n"
                                    "frame 6 video hw 3 2\n"
                                    "frame 6 video 8193 1 bpp 4\n"
                                    "frame 6 video 1 8193 bpp 4\n"
                                    "frame 6 video 0 5 bpp 4\n"
                                    // A pitch shorter than a row is refused.
                                    "frame 6 video 4 2 bpp 4 pitch 12\n"
                                    "frame 7 video 8192 1 bpp 4 fill 0x00010203\n"
                                    "frame 7 video 1 8192 bpp 4 fill 0x00040506\n"
                                    "frame 8 env SHUTDOWN null\n"
                                    "frame 8 video 1 1 bpp 4\n"),
                         "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.streamError, "");
  std::vector<Frame> frames = framesOf(r);
  // Frames 1 to 5 send one picture each and frame 7 sends two, at the size limit of 8192 in either
  // direction. The six calls of frame 6 and the one after SHUTDOWN send none. The loop below
  // relies on this count to stay inside the expected table.
  ASSERT_EQ(frames.size(), 7u);
  struct Expected {
    uint32_t width, height;
    std::vector<uint8_t> pixel;
  } expected[] = {
      {2, 1, {255, 0, 0, 255}},        {2, 2, {132, 130, 132, 255}},
      {2, 1, {255, 255, 255, 255}},    {3, 1, {0xFF, 0x80, 0x40, 255}},
      {3, 2, {0x22, 0x33, 0x44, 255}}, {8192, 1, {1, 2, 3, 255}},
      {1, 8192, {4, 5, 6, 255}},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].width, expected[i].width) << i;
    EXPECT_EQ(frames[i].height, expected[i].height) << i;
    EXPECT_TRUE(frames[i].pixels ==
                repeated(expected[i].pixel, size_t(expected[i].width) * expected[i].height))
        << "frame " << i;
  }
}

// Video comes before SHUTDOWN within frame 1, since a picture handed over after the request would
// be dropped. The wait is four times the usual one for the amount of data.
TEST(NativeVideo, TheLargestFrameGoesThroughWhole) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    "init env SET_PIXEL_FORMAT u32 2\n"
                                    "frame 1 video 8192 8192 bpp 2\n"
                                    "frame 1 env SHUTDOWN null\n"),
                         "", kWaitMs * 4);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.streamError, "");
  const DecodedPacket* video = nullptr;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 1) video = &p;
  }
  ASSERT_NE(video, nullptr);
  // 8192 * 8192 * 4 bytes of pixels are 268435456; the width and the height add 8.
  ASSERT_EQ(video->payload.size(), 268435464u);
  EXPECT_EQ(video->videoWidth(), 8192u);
  EXPECT_EQ(video->videoHeight(), 8192u);
  // The test core's pattern in RGB565: red from x, green from y, blue from
  // the frame number (1). Every pixel checked.
  const uint8_t* px = video->videoPixels();
  // The first wrong pixel ends both loops, so a broken conversion reports one position and not
  // millions.
  size_t bad = 0;
  for (uint32_t y = 0; y < 8192 && bad == 0; ++y) {
    uint32_t g6 = y & 63;
    for (uint32_t x = 0; x < 8192; ++x) {
      uint32_t r5 = x & 31, b5 = 1;
      const uint8_t* p = px + (size_t(y) * 8192 + x) * 4;
      // Widens 5 or 6 bits to 8 by repeating the top bits, so that 31 becomes 255 and not 248. At
      // x 33, y 65 the pattern gives red 1, green 1 and blue 1, hence the bytes 8, 4, 8, 255.
      uint8_t want[4] = {uint8_t(r5 << 3 | r5 >> 2), uint8_t(g6 << 2 | g6 >> 4),
                         uint8_t(b5 << 3 | b5 >> 2), 255};
      if (memcmp(p, want, 4) != 0) {
        ADD_FAILURE() << "pixel " << x << "," << y;
        ++bad;
        break;
      }
    }
  }
}

}  // namespace
