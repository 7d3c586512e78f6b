// core_host's video packets as the launcher receives them: conversion of each
// pixel format, row order and pitch, the frames that are refused, and the
// kept frame that a NULL frame resends.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// Runs `script` until the core shuts down; stdin stays unused.
HostResult runScript(const Sandbox& box, const std::string& script) {
  HostResult r = runHost(hostLaunch(box, "core_host", script), "", kWaitMs);
  expectCleanExit(r);
  recordLines(box);  // fails the test on a script error
  return r;
}

std::vector<const DecodedPacket*> videoPackets(const HostResult& r) {
  std::vector<const DecodedPacket*> out;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 1) out.push_back(&p);
  }
  return out;
}

std::vector<uint8_t> pixelsOf(const DecodedPacket& p) {
  return std::vector<uint8_t>(p.videoPixels(), p.payload.data() + p.payload.size());
}

// Every pixel of a w x h frame the same RGBA value.
std::vector<uint8_t> solid(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < w * h; ++i) out.insert(out.end(), {r, g, b, 255});
  return out;
}

uint8_t expand5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }
uint8_t expand6(unsigned v) { return uint8_t((v << 2) | (v >> 4)); }

// One frame per case, each with spare bytes (0xEE) after every source row:
// the packet must hold exactly the converted pixels, whatever the format.
TEST(CoreHostVideo, ConvertsEachFormatAndSkipsRowPadding) {
  struct Case {
    const char* format;  // SET_PIXEL_FORMAT value sent first, or "" for none
    unsigned bpp;
    uint32_t fill;
    uint8_t r, g, b;
  } cases[] = {
      // Before any SET_PIXEL_FORMAT frames are XRGB8888: bytes 40 80 FF 00.
      {"", 4, 0x00FF8040, 0xFF, 0x80, 0x40},
      {"", 4, 0xAB102030, 0x10, 0x20, 0x30},  // the X byte is never used
      {"2", 2, 0xFFFF, 255, 255, 255},
      {"", 2, 0xF800, 255, 0, 0},
      {"", 2, 0x0400, 0, 130, 0},
      {"", 2, 0x8410, 132, 130, 132},
      {"3", 2, 0x001F, 0, 0, 255},  // refused: still RGB565
      {"0", 2, 0x7FFF, 255, 255, 255},
      {"", 2, 0x8000, 0, 0, 0},  // bit 15 is never used
      {"", 2, 0x4210, 132, 132, 132},
      {"1", 4, 0x00010203, 1, 2, 3},
  };
  const uint32_t w = 3, h = 2;
  std::string script;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    std::string frame = "frame " + std::to_string(i + 1) + " ";
    if (*c.format) script += frame + "env SET_PIXEL_FORMAT u32 " + c.format + "\n";
    script += frame + "video 3 2 bpp " + std::to_string(c.bpp) + " pitch " +
              std::to_string(w * c.bpp + 5) + " fill " + std::to_string(c.fill) + "\n";
  }
  script += "frame " + std::to_string(std::size(cases) + 1) + " env SHUTDOWN null\n";
  Sandbox box;
  HostResult r = runScript(box, script);
  std::vector<const DecodedPacket*> frames = videoPackets(r);
  ASSERT_EQ(frames.size(), std::size(cases));
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    const Case& c = cases[i];
    EXPECT_EQ(frames[i]->videoWidth(), w);
    EXPECT_EQ(frames[i]->videoHeight(), h);
    EXPECT_EQ(pixelsOf(*frames[i]), solid(w, h, c.r, c.g, c.b));
  }
  EXPECT_EQ(countPrefix(recordLines(box), "env cmd=10 data=u32 -> false u32=3"), 1u);
}

// The test core's own pattern puts x, y and the frame number into the
// channels, so each output pixel shows where it was read from. Pitches that
// are not a multiple of the pixel size included.
TEST(CoreHostVideo, RowsComeOutTopToBottomAndPacked) {
  Sandbox box;
  HostResult r = runScript(box,
                           "frame 1 video 5 3 pitch 27\n"
                           "frame 2 env SET_PIXEL_FORMAT u32 2\n"
                           "frame 2 video 5 3 bpp 2 pitch 13\n"
                           "frame 3 env SHUTDOWN null\n");
  std::vector<const DecodedPacket*> frames = videoPackets(r);
  ASSERT_EQ(frames.size(), 2u);
  std::vector<uint8_t> xrgb, rgb565;
  for (unsigned y = 0; y < 3; ++y) {
    for (unsigned x = 0; x < 5; ++x) {
      xrgb.insert(xrgb.end(), {uint8_t(x), uint8_t(y), 1, 255});
      rgb565.insert(rgb565.end(), {expand5(x), expand6(y), expand5(2), 255});
    }
  }
  EXPECT_EQ(pixelsOf(*frames[0]), xrgb);
  EXPECT_EQ(pixelsOf(*frames[1]), rgb565);
}

// Frames outside the limits send nothing and leave the kept frame alone; a
// NULL frame resends the kept frame at its own size. A single sample with
// the frame number marks where each frame begins in the stream.
TEST(CoreHostVideo, RefusedAndDuplicateFrames) {
  Sandbox box;
  HostResult r = runScript(box,
                           "frame 1 sample 1 0\n"
                           "frame 1 video null 4 4\n"  // nothing kept yet
                           "frame 2 sample 2 0\n"
                           "frame 2 video 3 2 fill 0x00102030\n"
                           "frame 3 sample 3 0\n"
                           "frame 3 video null 3 2\n"
                           "frame 3 video null 640 400\n"  // still 3 x 2
                           "frame 4 sample 4 0\n"
                           "frame 4 video 0 4\n"
                           "frame 4 video 8193 1\n"
                           "frame 4 video 1 8193\n"
                           "frame 4 video null 0 4\n"
                           "frame 4 video null 8193 2\n"
                           "frame 4 video null 2 8193\n"
                           "frame 4 video hw 2 2 pitch 8\n"
                           "frame 4 video null 2 2 pitch 8\n"  // the frame of frame 2
                           "frame 4 video 2 2 pitch 0\n"
                           "frame 4 video 2 2 pitch 1048577\n"
                           "frame 4 video 3 1 pitch 11\n"  // a row needs 12
                           "frame 4 video null 9 9\n"      // the frame of frame 2
                           "frame 5 sample 5 0\n"
                           "frame 5 video 3 1 pitch 12 fill 0x00FFFFFF\n"
                           "frame 5 video 2 2 pitch 1048576 fill 0x00FFFFFF\n"
                           "frame 5 env SET_PIXEL_FORMAT u32 2\n"
                           "frame 5 video 3 1 bpp 2 pitch 5\n"  // a row needs 6
                           "frame 5 video 3 1 bpp 2 pitch 6 fill 0\n"
                           "frame 5 video null 1 1\n"
                           "frame 6 env SHUTDOWN null\n");
  std::vector<std::string> stream;
  std::vector<std::vector<uint8_t>> pixels;
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 2 && p.audioFrames() == 1) {
      stream.push_back("A" + std::to_string(p.audioSamples()[0]));
    } else if (p.kind == 1) {
      stream.push_back("V" + std::to_string(p.videoWidth()) + "x" +
                       std::to_string(p.videoHeight()));
      pixels.push_back(pixelsOf(p));
    }
  }
  EXPECT_EQ(stream,
            (std::vector<std::string>{"A1", "A2", "V3x2", "A3", "V3x2", "V3x2", "A4", "V3x2",
                                      "V3x2", "A5", "V3x1", "V2x2", "V3x1", "V3x1"}));
  ASSERT_EQ(pixels.size(), 9u);
  std::vector<uint8_t> kept = solid(3, 2, 0x10, 0x20, 0x30);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(pixels[i], kept) << "3x2 frame " << i;
  EXPECT_EQ(pixels[5], solid(3, 1, 255, 255, 255));
  EXPECT_EQ(pixels[6], solid(2, 2, 255, 255, 255));
  EXPECT_EQ(pixels[7], solid(3, 1, 0, 0, 0));
  EXPECT_EQ(pixels[8], solid(3, 1, 0, 0, 0));
}

// The largest frame both ways, 8192 x 8192, goes out whole and in order.
TEST(CoreHostVideo, LargestFrameIsSentWhole) {
  Sandbox box;
  HostResult r = runScript(box, "frame 1 video 8192 8192\nframe 2 env SHUTDOWN null\n");
  std::vector<const DecodedPacket*> frames = videoPackets(r);
  ASSERT_EQ(frames.size(), 1u);
  const DecodedPacket& p = *frames[0];
  ASSERT_EQ(p.videoWidth(), 8192u);
  ASSERT_EQ(p.videoHeight(), 8192u);
  ASSERT_EQ(p.payload.size(), 8192u * 8192u * 4u + 8u);
  // Every pixel of a spread of rows, the last one included.
  std::vector<uint32_t> rows;
  for (uint32_t y = 0; y < 8192; y += 61) rows.push_back(y);
  rows.push_back(8191);
  for (uint32_t y : rows) {
    const uint8_t* q = p.videoPixels() + size_t(y) * 8192 * 4;
    for (uint32_t x = 0; x < 8192; ++x, q += 4) {
      if (q[0] != uint8_t(x) || q[1] != uint8_t(y) || q[2] != 1 || q[3] != 255) {
        FAIL() << "pixel " << x << "," << y << ": " << int(q[0]) << " " << int(q[1]) << " "
               << int(q[2]) << " " << int(q[3]);
      }
    }
  }
}

}  // namespace
