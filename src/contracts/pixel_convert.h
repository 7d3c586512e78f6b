// Conversion of a core's pixels (0RGB1555, XRGB8888, RGB565) to RGBA with
// alpha 255. The fastest path the CPU offers is chosen once at run time; a
// plain portable path gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes per source pixel for a pixel format code (4 for 1, else 2).
inline size_t sourcePixelBytes(unsigned format) { return format == 1 ? 4 : 2; }

// Converts `width` pixels of one row; `format` is the SET_PIXEL_FORMAT code
// (1 XRGB8888, 2 RGB565, anything else 0RGB1555). dst receives width*4 bytes.
// Reads exactly width*sourcePixelBytes(format) bytes of src, which needs no
// alignment; src and dst must not overlap. Safe from any thread.
void convertRow(unsigned format, const uint8_t* src, uint8_t* dst, size_t width);

// Converts a whole frame into packed rows (width*4 bytes each); source row r
// starts at src + r*pitch and only its width*sourcePixelBytes(format) bytes are
// read, so with pitch at least that large nothing past height*pitch is touched.
void convertFrame(unsigned format, const uint8_t* src, size_t pitch, size_t width, size_t height,
                  uint8_t* dst);

// The portable path, for tests and benchmarks.
void convertRowPortable(unsigned format, const uint8_t* src, uint8_t* dst, size_t width);

// Name of the path convertRow uses on this CPU ("avx2", "ssse3", "sse2", "portable").
const char* pixelConvertPath();
