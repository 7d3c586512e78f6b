/*
 * Compares the pixel converters byte for byte with formulas written separately in this test.
 * allConverters gathers the entry points and the paths this CPU can run, expectRow computes the
 * wanted RGBA bytes, and checkInRows or a direct comparison judges the output. Inputs cover the
 * whole 16-bit range, seeded random data and hand-written pixels, at varied widths and offsets.
 * Frame tests then check pitch handling and packed output through convertFrame, which uses only
 * the dispatched path.
 */
#include "contracts/pixel_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "contracts/pixel_convert_paths.h"

namespace {

using Rgba = std::array<uint8_t, 4>;
using ConvertFn = std::function<void(unsigned format, const uint8_t*, uint8_t*, size_t)>;

// Puts entry points and individual paths behind one signature that takes the format code, so the
// same loops can drive them; the name identifies the culprit in failure messages.
struct Converter {
  std::string name;
  ConvertFn convert;
};

// The dispatched entry, the portable entry, and every path this CPU can run.
std::vector<Converter> allConverters() {
  std::vector<Converter> out = {{"convertRow", convertRow},
                                {"convertRowPortable", convertRowPortable}};
  for (const PixelConvertPath& path : pixelConvertPaths()) {
    // Running a path whose instructions the CPU lacks would crash the test program, so it is left
    // out. Coverage therefore depends on the machine.
    if (!path.cpuHasIt()) continue;
    // Capturing path by reference outlives the loop, because it refers to an entry of the
    // converter's static table and not to a copy.
    out.push_back(
        {path.name, [&path](unsigned format, const uint8_t* src, uint8_t* dst, size_t width) {
           pathRowFunction(path, format)(src, dst, width);
         }});
  }
  return out;
}

// The channel formulas, written out independently of the converter.
Rgba expectRgb565(unsigned p) {
  // The widened values never exceed 255, so the casts lose nothing: 31 gives 248 | 7 = 255.
  unsigned r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
  return {uint8_t((r5 << 3) | (r5 >> 2)), uint8_t((g6 << 2) | (g6 >> 4)),
          uint8_t((b5 << 3) | (b5 >> 2)), 255};
}

// Bit 15 is masked away from red, and green has five bits here, so it is widened like the other
// two channels.
Rgba expectRgb1555(unsigned p) {
  unsigned r5 = (p >> 10) & 31, g5 = (p >> 5) & 31, b5 = p & 31;
  return {uint8_t((r5 << 3) | (r5 >> 2)), uint8_t((g5 << 3) | (g5 >> 2)),
          uint8_t((b5 << 3) | (b5 >> 2)), 255};
}

Rgba expectXrgb8888(const uint8_t* px) { return {px[2], px[1], px[0], 255}; }

// Expected RGBA bytes for `width` source pixels of `format`.
std::vector<uint8_t> expectRow(unsigned format, const uint8_t* src, size_t width) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < width; ++i) {
    Rgba px;
    if (format == 1) {
      px = expectXrgb8888(src + i * 4);
    } else {
      // Assembled low byte first, whatever the host's byte order. Any format other than 1 and 2 is
      // then read as 0RGB1555, the same fallback pathRowFunction has.
      unsigned v = src[i * 2] | (src[i * 2 + 1] << 8);
      px = format == 2 ? expectRgb565(v) : expectRgb1555(v);
    }
    out.insert(out.end(), px.begin(), px.end());
  }
  return out;
}

constexpr uint8_t kGuard = 0xCD;
// Wider than the 32-byte AVX2 store, so a whole vector written too far still lands inside the
// buffer, where the guard check sees it.
constexpr size_t kGuardBytes = 64;

// Zero bytes count as intact, which covers the empty front guard when dstOffset is 0.
bool allGuard(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != kGuard) return false;
  }
  return true;
}

// Converts `pixels` source pixels in consecutive rows of `width`, each into a
// buffer at `dstOffset` between guard bytes, and checks every row against
// `want` (the expected bytes for all pixels) and the guards.
void checkInRows(const Converter& c, unsigned format, const uint8_t* src,
                 const std::vector<uint8_t>& want, size_t width, size_t dstOffset) {
  size_t bpp = sourcePixelBytes(format);
  // want holds four bytes per pixel, so its size gives the pixel count whatever the source format.
  size_t pixels = want.size() / 4;
  std::vector<uint8_t> dst(dstOffset + width * 4 + kGuardBytes);
  for (size_t at = 0; at < pixels; at += width) {
    // The last row may be short: 65536 pixels at width 100 make 655 full rows and one of 36. A
    // width beyond the input gives a single row of all its pixels.
    size_t n = std::min(width, pixels - at);
    // Refilled for each row, so that bytes left by the previous row can't hide a pixel that was
    // not written.
    std::fill(dst.begin(), dst.end(), kGuard);
    c.convert(format, src + at * bpp, dst.data() + dstOffset, n);
    const uint8_t* got = dst.data() + dstOffset;
    if (std::memcmp(got, want.data() + at * 4, n * 4) != 0) {
      // Looks for the first wrong pixel only once the row is known to differ, which guarantees
      // that the search stops inside it.
      size_t i = 0;
      while (std::memcmp(got + i * 4, want.data() + (at + i) * 4, 4) == 0) ++i;
      // FAIL returns from this function only; the caller goes on with its next width, so one bad
      // path can report several failures.
      FAIL() << c.name << " format " << format << " width " << width << " offsets " << dstOffset
             << ": pixel " << at + i << " gives " << int(got[i * 4]) << "," << int(got[i * 4 + 1])
             << "," << int(got[i * 4 + 2]) << "," << int(got[i * 4 + 3]) << " instead of "
             << int(want[(at + i) * 4]) << "," << int(want[(at + i) * 4 + 1]) << ","
             << int(want[(at + i) * 4 + 2]) << "," << int(want[(at + i) * 4 + 3]);
    }
    // The rear guard begins right after the n converted pixels, so for a short last row the unused
    // part of the row is checked as well.
    size_t after = dstOffset + n * 4;
    if (!allGuard(dst.data(), dstOffset) || !allGuard(dst.data() + after, dst.size() - after)) {
      FAIL() << c.name << " format " << format << " wrote outside a row of " << n << " pixels";
    }
  }
}

// Widths around every vector size (4, 8, 16, 32 pixels) so each loop and each
// tail runs, then the whole input as a single row.
constexpr size_t kWidths[] = {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 65, 100, 65536};

// Source and destination byte offsets: aligned, and odd so nothing is aligned.
constexpr std::pair<size_t, size_t> kOffsets[] = {{0, 0}, {1, 3}, {3, 1}};

// Every 16-bit value in order, little-endian, starting `offset` bytes into the buffer.
std::vector<uint8_t> allSixteenBitPixels(size_t offset) {
  // Sized to end with the last pixel, so a vector load that runs past the input leaves the
  // allocation, where a memory checker can notice it.
  std::vector<uint8_t> buf(offset + 65536 * 2);
  for (unsigned v = 0; v < 65536; ++v) {
    buf[offset + v * 2] = static_cast<uint8_t>(v);
    buf[offset + v * 2 + 1] = static_cast<uint8_t>(v >> 8);
  }
  return buf;
}

// The expected bytes are computed once per format and offset and shared by the converters.
// Changing the width moves a given pixel value between vector positions and the scalar tail.
TEST(PixelConvert, EverySixteenBitValueMatchesTheFormulas) {
  for (unsigned format : {2u, 0u}) {
    for (auto [srcOffset, dstOffset] : kOffsets) {
      std::vector<uint8_t> src = allSixteenBitPixels(srcOffset);
      std::vector<uint8_t> want = expectRow(format, src.data() + srcOffset, 65536);
      for (const Converter& c : allConverters()) {
        for (size_t width : kWidths)
          checkInRows(c, format, src.data() + srcOffset, want, width, dstOffset);
      }
    }
  }
}

TEST(PixelConvert, RandomXrgb8888PixelsSwapRedAndBlueAndForceAlpha) {
  // The fixed seed makes a failure repeatable. The generator runs on across the offsets, so each
  // offset pair gets different pixels.
  std::mt19937 rng(12345);
  for (auto [srcOffset, dstOffset] : kOffsets) {
    std::vector<uint8_t> src(srcOffset + 4096 * 4);
    // The X bytes are random too, so an alpha copied from the source instead of forced to 255
    // would show.
    for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> want = expectRow(1, src.data() + srcOffset, 4096);
    for (const Converter& c : allConverters()) {
      for (size_t width : kWidths)
        checkInRows(c, 1, src.data() + srcOffset, want, width, dstOffset);
    }
  }
}

TEST(PixelConvert, UnknownFormatCodesReadAs0Rgb1555) {
  std::vector<uint8_t> src = allSixteenBitPixels(0);
  std::vector<uint8_t> want = expectRow(0, src.data(), 65536);
  // 0x80000001 has its lowest bit set, so code that looked only at the low bits of the format
  // would take it for XRGB8888 and fail here.
  for (unsigned format : {3u, 4u, 255u, 0x80000001u, 0xFFFFFFFFu}) {
    for (const Converter& c : allConverters()) {
      std::vector<uint8_t> got(65536 * 4);
      c.convert(format, src.data(), got.data(), 65536);
      // ASSERT ends the test at the first mismatch, as each further one would involve another pair
      // of 262144-byte vectors.
      ASSERT_EQ(got, want) << c.name << " format " << format;
    }
  }
}

struct Example {
  unsigned format;
  std::vector<uint8_t> source;  // one pixel, in memory order
  Rgba rgba;
};

// Expected values can be followed by hand. In the last entry the bytes 10 42 form 0x4210, whose
// three 5-bit channels are each 16, and 16 widens to 128 | 4 = 132.
const Example kExamples[] = {
    {1, {0x40, 0x80, 0xFF, 0x00}, {0xFF, 0x80, 0x40, 0xFF}},
    {1, {0x00, 0x00, 0x00, 0x7F}, {0x00, 0x00, 0x00, 0xFF}},  // X never reaches alpha
    {2, {0xFF, 0xFF}, {255, 255, 255, 255}},
    {2, {0x00, 0xF8}, {255, 0, 0, 255}},
    {2, {0xE0, 0x07}, {0, 255, 0, 255}},
    {2, {0x1F, 0x00}, {0, 0, 255, 255}},
    {2, {0x00, 0x04}, {0, 130, 0, 255}},
    {2, {0x10, 0x84}, {132, 130, 132, 255}},
    {2, {0x00, 0x00}, {0, 0, 0, 255}},
    {0, {0xFF, 0x7F}, {255, 255, 255, 255}},
    {0, {0xFF, 0xFF}, {255, 255, 255, 255}},  // bit 15 changes nothing
    {0, {0x00, 0x80}, {0, 0, 0, 255}},
    {0, {0x10, 0x42}, {132, 132, 132, 255}},
};

TEST(PixelConvert, DocumentedExamplePixels) {
  // Alone (the scalar tail) and repeated across 41 pixels (every vector loop).
  for (const Example& e : kExamples) {
    // In the AVX2 paths 41 pixels split into 32, then 8, then one pixel for the portable loop.
    for (size_t width : {1u, 41u}) {
      std::vector<uint8_t> src;
      for (size_t i = 0; i < width; ++i) src.insert(src.end(), e.source.begin(), e.source.end());
      std::vector<uint8_t> want;
      for (size_t i = 0; i < width; ++i) want.insert(want.end(), e.rgba.begin(), e.rgba.end());
      for (const Converter& c : allConverters()) {
        std::vector<uint8_t> got(width * 4);
        c.convert(e.format, src.data(), got.data(), width);
        EXPECT_EQ(got, want) << c.name << " format " << e.format << " first byte "
                             << int(e.source[0]) << " width " << width;
      }
    }
  }
}

TEST(PixelConvert, DispatcherUsesTheFirstPathTheCpuHas) {
  // Repeats the dispatcher's search independently: the table order decides, and the loop must stop
  // at the first match, not keep the last.
  const char* first = nullptr;
  for (const PixelConvertPath& path : pixelConvertPaths()) {
    if (path.cpuHasIt()) {
      first = path.name;
      break;
    }
  }
  // Must hold before the string comparison, which needs a name to compare; the portable entry
  // ensures that one is found.
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(pixelConvertPath(), first);
  EXPECT_STREQ(pixelConvertPaths().back().name, "portable");
  EXPECT_TRUE(pixelConvertPaths().back().cpuHasIt());
}

// These sizes must agree with pathRowFunction: codes that fall back to 0RGB1555 have to count two
// bytes, or callers would step through the source at the wrong rate.
TEST(PixelConvert, SourcePixelBytesPerFormat) {
  EXPECT_EQ(sourcePixelBytes(1), 4u);
  for (unsigned format : {0u, 2u, 3u, 0xFFFFFFFFu})
    EXPECT_EQ(sourcePixelBytes(format), 2u) << format;
}

// A source of exactly height*pitch bytes whose row bytes are random and whose
// spare bytes at the end of each row are a marker; checks packed output and
// nothing written past it. Under AddressSanitizer a read past the last row or
// a write past the frame fails here.
void checkFrame(unsigned format, size_t width, size_t height, size_t spare) {
  size_t rowBytes = width * sourcePixelBytes(format);
  size_t pitch = rowBytes + spare;
  // Seeded from the dimensions, so a failing size reproduces the same pixels when run alone.
  std::mt19937 rng(static_cast<unsigned>(width * 131 + height * 7 + spare));
  std::vector<uint8_t> src(height * pitch, 0xEE);
  for (size_t r = 0; r < height; ++r) {
    // Only the pixel bytes are overwritten; the spare ones keep 0xEE, so a converter that ignored
    // pitch would turn the marker into visible wrong pixels.
    for (size_t i = 0; i < rowBytes; ++i) src[r * pitch + i] = static_cast<uint8_t>(rng());
  }
  std::vector<uint8_t> want;
  for (size_t r = 0; r < height; ++r) {
    // Each expected row starts at its own multiple of pitch, and the rows are appended without
    // gaps, giving the packed layout convertFrame must produce.
    std::vector<uint8_t> row = expectRow(format, src.data() + r * pitch, width);
    want.insert(want.end(), row.begin(), row.end());
  }
  // Exactly the frame's size, with no guard bytes: here an overrun is left to the memory checker.
  std::vector<uint8_t> got(width * height * 4);
  convertFrame(format, src.data(), pitch, width, height, got.data());
  EXPECT_EQ(got, want) << "format " << format << " " << width << "x" << height << " spare "
                       << spare;
}

TEST(PixelConvert, FrameRowsArePackedAndSpareBytesSkipped) {
  for (unsigned format : {0u, 1u, 2u}) {
    for (size_t width : {1u, 7u, 8u, 13u, 16u, 33u, 640u}) {
      // An odd spare count makes the pitch odd for these formats, so successive rows alternate
      // between even and odd source offsets. Widths such as 7 and 13 also leave pixels for the
      // portable tail.
      for (size_t spare : {0u, 1u, 6u, 64u}) checkFrame(format, width, 5, spare);
    }
  }
}

TEST(PixelConvert, WidestFrameRowEndsAtTheAllocation) {
  // 8192 equals kMaxFrameSide in the packet contract. With no spare bytes the second row ends at
  // the last source byte, so there is no padding to absorb an overread.
  for (unsigned format : {0u, 1u, 2u}) checkFrame(format, 8192, 2, 0);
}

TEST(PixelConvert, EmptyFrameWritesNothing) {
  std::vector<uint8_t> src(64, 0x11);
  std::vector<uint8_t> dst(64, kGuard);
  for (unsigned format : {0u, 1u, 2u}) {
    // Width 0 still calls the row function four times, each with no pixels, while height 0 in the
    // next call never reaches it. Both must leave dst untouched.
    convertFrame(format, src.data(), 16, 0, 4, dst.data());
    convertFrame(format, src.data(), 16, 4, 0, dst.data());
    // The row converters get a zero width directly as well, so their vector loops and tails must
    // all be skipped.
    for (const Converter& c : allConverters()) c.convert(format, src.data(), dst.data(), 0);
  }
  EXPECT_EQ(dst, std::vector<uint8_t>(64, kGuard));
}

}  // namespace
