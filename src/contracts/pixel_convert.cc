// Portable conversion and the run-time choice of path. The SIMD paths live in
// pixel_convert_x86.cc and fall back on these loops for their row tails.
#include "contracts/pixel_convert.h"

#include <iterator>

#include "contracts/pixel_convert_paths.h"

namespace {

// A 5- or 6-bit channel widened to 8 bits by repeating its top bits below,
// so 0 stays 0 and the channel maximum becomes 255.
uint8_t expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
// The top two of six bits refill the low end: 32 gives 128 | 2 = 130, and 63 gives 252 | 3 = 255.
uint8_t expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// Built from single bytes, so src may sit at an odd address and the value is little-endian on any
// host.
unsigned loadU16(const uint8_t* p) { return p[0] | (static_cast<unsigned>(p[1]) << 8); }

bool always() { return true; }

// Order is preference, since chosenPath takes the first entry that passes its check. The ssse3
// entry borrows the SSE2 functions for the 16-bit formats. The portable entry must stay last,
// because convertRowPortable picks it by position.
const PixelConvertPath kPaths[] = {
    {"avx2", cpuHasAvx2, convertRowXrgb8888Avx2, convertRowRgb565Avx2, convertRowRgb1555Avx2},
    {"ssse3", cpuHasSsse3, convertRowXrgb8888Ssse3, convertRowRgb565Sse2, convertRowRgb1555Sse2},
    {"sse2", cpuHasSse2, convertRowXrgb8888Sse2, convertRowRgb565Sse2, convertRowRgb1555Sse2},
    {"portable", always, convertRowXrgb8888Portable, convertRowRgb565Portable,
     convertRowRgb1555Portable},
};

const PixelConvertPath& chosenPath() {
  // Chosen once; a function-local static is initialised thread-safely.
  static const PixelConvertPath& chosen = []() -> const PixelConvertPath& {
    for (const PixelConvertPath& path : kPaths) {
      if (path.cpuHasIt()) return path;
    }
    // The last entry's check returns true, so the loop has already returned by here; this line
    // gives the lambda a result on every path.
    return kPaths[std::size(kPaths) - 1];
  }();
  return chosen;
}

}  // namespace

void convertRowXrgb8888Portable(const uint8_t* src, uint8_t* dst, size_t width) {
  for (size_t i = 0; i < width; ++i, src += 4, dst += 4) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
    dst[3] = 255;
  }
}

void convertRowRgb565Portable(const uint8_t* src, uint8_t* dst, size_t width) {
  for (size_t i = 0; i < width; ++i, src += 2, dst += 4) {
    unsigned p = loadU16(src);
    // p holds at most 16 bits, so the shift by 11 leaves just the five red bits and needs no mask.
    dst[0] = expand5(p >> 11);
    dst[1] = expand6((p >> 5) & 63);
    dst[2] = expand5(p & 31);
    dst[3] = 255;
  }
}

void convertRowRgb1555Portable(const uint8_t* src, uint8_t* dst, size_t width) {
  for (size_t i = 0; i < width; ++i, src += 2, dst += 4) {
    unsigned p = loadU16(src);
    // The mask drops bit 15, so 0xFFFF and 0x7FFF give the same white.
    dst[0] = expand5((p >> 10) & 31);
    dst[1] = expand5((p >> 5) & 31);
    dst[2] = expand5(p & 31);
    dst[3] = 255;
  }
}

// The span views a static array, so references to its entries stay valid until the program ends.
std::span<const PixelConvertPath> pixelConvertPaths() { return kPaths; }

ConvertRowFn pathRowFunction(const PixelConvertPath& path, unsigned format) {
  if (format == 1) return path.xrgb8888;
  if (format == 2) return path.rgb565;
  return path.rgb1555;
}

void convertRow(unsigned format, const uint8_t* src, uint8_t* dst, size_t width) {
  pathRowFunction(chosenPath(), format)(src, dst, width);
}

void convertFrame(unsigned format, const uint8_t* src, size_t pitch, size_t width, size_t height,
                  uint8_t* dst) {
  // The path and format are resolved once per frame, leaving one indirect call per row.
  ConvertRowFn row = pathRowFunction(chosenPath(), format);
  // Source rows step by pitch, output rows by width * 4: with width 3 and pitch 16, row 1 is read
  // at src + 16 and written at dst + 12.
  for (size_t r = 0; r < height; ++r) row(src + r * pitch, dst + r * width * 4, width);
}

void convertRowPortable(unsigned format, const uint8_t* src, uint8_t* dst, size_t width) {
  pathRowFunction(kPaths[std::size(kPaths) - 1], format)(src, dst, width);
}

const char* pixelConvertPath() { return chosenPath().name; }
