// Every pixel conversion path built into the program, one entry each, so that
// tests and benchmarks can drive a path the dispatcher would not pick.
// Internal to the pixel converter: the hosts call convertRow/convertFrame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Converts `width` pixels of one row into RGBA; src unaligned, width >= 0.
using ConvertRowFn = void (*)(const uint8_t* src, uint8_t* dst, size_t width);

struct PixelConvertPath {
  const char* name;    // as pixelConvertPath() reports it
  bool (*cpuHasIt)();  // whether this CPU can run the path
  ConvertRowFn xrgb8888;
  ConvertRowFn rgb565;
  ConvertRowFn rgb1555;
};

// All paths, fastest first; the last one is "portable" and runs anywhere.
// convertRow uses the first one whose cpuHasIt() is true.
std::span<const PixelConvertPath> pixelConvertPaths();

// The row function of `path` for a pixel format code (1 XRGB8888, 2 RGB565,
// anything else 0RGB1555).
ConvertRowFn pathRowFunction(const PixelConvertPath& path, unsigned format);

// The row functions themselves.
void convertRowXrgb8888Portable(const uint8_t* src, uint8_t* dst, size_t width);
void convertRowRgb565Portable(const uint8_t* src, uint8_t* dst, size_t width);
void convertRowRgb1555Portable(const uint8_t* src, uint8_t* dst, size_t width);

void convertRowXrgb8888Sse2(const uint8_t* src, uint8_t* dst, size_t width);
void convertRowRgb565Sse2(const uint8_t* src, uint8_t* dst, size_t width);
void convertRowRgb1555Sse2(const uint8_t* src, uint8_t* dst, size_t width);

void convertRowXrgb8888Ssse3(const uint8_t* src, uint8_t* dst, size_t width);

void convertRowXrgb8888Avx2(const uint8_t* src, uint8_t* dst, size_t width);
void convertRowRgb565Avx2(const uint8_t* src, uint8_t* dst, size_t width);
void convertRowRgb1555Avx2(const uint8_t* src, uint8_t* dst, size_t width);

// CPU checks, valid on any operating system (cpuid, including the OS's
// support for the wide registers).
bool cpuHasSse2();
bool cpuHasSsse3();
bool cpuHasAvx2();
