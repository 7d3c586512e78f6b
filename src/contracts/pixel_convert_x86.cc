// SSE2, SSSE3 and AVX2 row converters. Each wider path is compiled for its
// instruction set through a per-function target attribute, so this file builds
// with the SSE2 baseline and the dispatcher decides what runs. Loads and stores
// are unaligned; pixels left over after the last whole vector go through the
// portable loops.
#include <immintrin.h>

#include "contracts/pixel_convert_paths.h"

#define KESTO_SSSE3 __attribute__((target("ssse3")))
#define KESTO_AVX2 __attribute__((target("avx2")))

namespace {

// --- XRGB8888: bytes B,G,R,X become R,G,B,255 ---------------------------------

// Without a byte shuffle: swap the 16-bit halves of each pixel to bring R down
// and B up, then keep G from the original and force alpha.
__m128i xrgbToRgbaSse2(__m128i x) {
  const __m128i rb = _mm_set1_epi32(0x00FF00FF);
  const __m128i g = _mm_set1_epi32(0x0000FF00);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(swapped, rb), _mm_and_si128(x, g)), alpha);
}

// pshufb mask: output byte i takes the input byte named at position i; -128
// gives 0, which the alpha OR then fills.
#define KESTO_XRGB_SHUFFLE 2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128

KESTO_SSSE3 __m128i xrgbToRgbaSsse3(__m128i x, __m128i shuffle, __m128i alpha) {
  return _mm_or_si128(_mm_shuffle_epi8(x, shuffle), alpha);
}

KESTO_AVX2 __m256i xrgbToRgbaAvx2(__m256i x, __m256i shuffle, __m256i alpha) {
  return _mm256_or_si256(_mm256_shuffle_epi8(x, shuffle), alpha);
}

// --- 16-bit formats: shifts and masks on eight (or sixteen) 16-bit pixels ---
//
// Each vector of pixels gives two vectors of 16-bit words: RG (R in the low
// byte, G in the high byte) and BA (B low, 255 high). Interleaving them word by
// word yields the RGBA bytes in order.

struct WordPair128 {
  __m128i rg;
  __m128i ba;
};

struct WordPair256 {
  __m256i rg;
  __m256i ba;
};

// B = (b5 << 3) | (b5 >> 2) in the low byte, 255 in the high byte; shared by
// both 16-bit formats since blue is bits 4-0 in each.
__m128i blueAlphaSse2(__m128i p) {
  __m128i b = _mm_and_si128(_mm_slli_epi16(p, 3), _mm_set1_epi16(0x00F8));
  return _mm_or_si128(_mm_or_si128(b, _mm_srli_epi16(b, 5)),
                      _mm_set1_epi16(static_cast<short>(0xFF00)));
}

KESTO_AVX2 __m256i blueAlphaAvx2(__m256i p) {
  __m256i b = _mm256_and_si256(_mm256_slli_epi16(p, 3), _mm256_set1_epi16(0x00F8));
  return _mm256_or_si256(_mm256_or_si256(b, _mm256_srli_epi16(b, 5)),
                         _mm256_set1_epi16(static_cast<short>(0xFF00)));
}

// RGB565: R = (p >> 8 & 0xF8) | p >> 13; G in the high byte is
// (p << 5 & 0xFC00) | (p >> 1 & 0x0300), g6's top two bits landing in bits 9-8.
WordPair128 rgb565WordsSse2(__m128i p) {
  __m128i r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 8), _mm_set1_epi16(0x00F8)),
                           _mm_srli_epi16(p, 13));
  __m128i g =
      _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 5), _mm_set1_epi16(static_cast<short>(0xFC00))),
                   _mm_and_si128(_mm_srli_epi16(p, 1), _mm_set1_epi16(0x0300)));
  return {_mm_or_si128(r, g), blueAlphaSse2(p)};
}

KESTO_AVX2 WordPair256 rgb565WordsAvx2(__m256i p) {
  __m256i r = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 8), _mm256_set1_epi16(0x00F8)),
                              _mm256_srli_epi16(p, 13));
  __m256i g = _mm256_or_si256(
      _mm256_and_si256(_mm256_slli_epi16(p, 5), _mm256_set1_epi16(static_cast<short>(0xFC00))),
      _mm256_and_si256(_mm256_srli_epi16(p, 1), _mm256_set1_epi16(0x0300)));
  return {_mm256_or_si256(r, g), blueAlphaAvx2(p)};
}

// 0RGB1555: the top five bits of R and G placed in their bytes first
// (p >> 7 & 0xF8, p << 6 & 0xF800), then both widened by one shift of 5, masked
// to the three low bits of each byte. Bit 15 falls out of both masks.
WordPair128 rgb1555WordsSse2(__m128i p) {
  __m128i top =
      _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 7), _mm_set1_epi16(0x00F8)),
                   _mm_and_si128(_mm_slli_epi16(p, 6), _mm_set1_epi16(static_cast<short>(0xF800))));
  __m128i low = _mm_and_si128(_mm_srli_epi16(top, 5), _mm_set1_epi16(0x0707));
  return {_mm_or_si128(top, low), blueAlphaSse2(p)};
}

KESTO_AVX2 WordPair256 rgb1555WordsAvx2(__m256i p) {
  __m256i top = _mm256_or_si256(
      _mm256_and_si256(_mm256_srli_epi16(p, 7), _mm256_set1_epi16(0x00F8)),
      _mm256_and_si256(_mm256_slli_epi16(p, 6), _mm256_set1_epi16(static_cast<short>(0xF800))));
  __m256i low = _mm256_and_si256(_mm256_srli_epi16(top, 5), _mm256_set1_epi16(0x0707));
  return {_mm256_or_si256(top, low), blueAlphaAvx2(p)};
}

// Eight 16-bit pixels at src become 32 bytes at dst.
template <WordPair128 (*words)(__m128i)>
void convert8Sse2(const uint8_t* src, uint8_t* dst) {
  WordPair128 w = words(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(w.rg, w.ba));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpackhi_epi16(w.rg, w.ba));
}

// Sixteen 16-bit pixels at src become 64 bytes at dst. The unpacks work within
// 128-bit lanes, so the quarters are reordered first (0,2 | 1,3): the low
// unpack then gives pixels 0-7 and the high one pixels 8-15.
template <WordPair256 (*words)(__m256i)>
KESTO_AVX2 void convert16Avx2(const uint8_t* src, uint8_t* dst) {
  __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
  WordPair256 w = words(_mm256_permute4x64_epi64(p, 0xD8));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_unpacklo_epi16(w.rg, w.ba));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), _mm256_unpackhi_epi16(w.rg, w.ba));
}

template <WordPair128 (*words)(__m128i)>
void convertRow16Sse2(const uint8_t* src, uint8_t* dst, size_t width, ConvertRowFn tail) {
  size_t i = 0;
  for (; i + 16 <= width; i += 16) {
    convert8Sse2<words>(src + i * 2, dst + i * 4);
    convert8Sse2<words>(src + i * 2 + 16, dst + i * 4 + 32);
  }
  for (; i + 8 <= width; i += 8) convert8Sse2<words>(src + i * 2, dst + i * 4);
  tail(src + i * 2, dst + i * 4, width - i);
}

template <WordPair256 (*words)(__m256i)>
KESTO_AVX2 void convertRow16Avx2(const uint8_t* src, uint8_t* dst, size_t width,
                                 ConvertRowFn tail) {
  size_t i = 0;
  for (; i + 32 <= width; i += 32) {
    convert16Avx2<words>(src + i * 2, dst + i * 4);
    convert16Avx2<words>(src + i * 2 + 32, dst + i * 4 + 64);
  }
  for (; i + 16 <= width; i += 16) convert16Avx2<words>(src + i * 2, dst + i * 4);
  // Eight more pixels fit the 128-bit form of the same words.
  if (i + 8 <= width) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 2));
    WordPair256 w = words(_mm256_zextsi128_si256(p));
    __m128i rg = _mm256_castsi256_si128(w.rg);
    __m128i ba = _mm256_castsi256_si128(w.ba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_unpacklo_epi16(rg, ba));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4 + 16), _mm_unpackhi_epi16(rg, ba));
    i += 8;
  }
  tail(src + i * 2, dst + i * 4, width - i);
}

}  // namespace

bool cpuHasSse2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
}

bool cpuHasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}

bool cpuHasAvx2() {
  // Also false when the OS does not save the 256-bit registers.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

void convertRowXrgb8888Sse2(const uint8_t* src, uint8_t* dst, size_t width) {
  size_t i = 0;
  for (; i + 4 <= width; i += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), xrgbToRgbaSse2(x));
  }
  convertRowXrgb8888Portable(src + i * 4, dst + i * 4, width - i);
}

KESTO_SSSE3 void convertRowXrgb8888Ssse3(const uint8_t* src, uint8_t* dst, size_t width) {
  const __m128i shuffle = _mm_setr_epi8(KESTO_XRGB_SHUFFLE);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto one = [&](size_t at) KESTO_SSSE3 {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at * 4), xrgbToRgbaSsse3(x, shuffle, alpha));
  };
  size_t i = 0;
  for (; i + 16 <= width; i += 16) {
    one(i);
    one(i + 4);
    one(i + 8);
    one(i + 12);
  }
  for (; i + 4 <= width; i += 4) one(i);
  convertRowXrgb8888Portable(src + i * 4, dst + i * 4, width - i);
}

KESTO_AVX2 void convertRowXrgb8888Avx2(const uint8_t* src, uint8_t* dst, size_t width) {
  const __m256i shuffle = _mm256_setr_epi8(KESTO_XRGB_SHUFFLE, KESTO_XRGB_SHUFFLE);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  auto one = [&](size_t at) KESTO_AVX2 {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at * 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at * 4),
                        xrgbToRgbaAvx2(x, shuffle, alpha));
  };
  size_t i = 0;
  for (; i + 32 <= width; i += 32) {
    one(i);
    one(i + 8);
    one(i + 16);
    one(i + 24);
  }
  for (; i + 8 <= width; i += 8) one(i);
  if (i + 4 <= width) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
    __m128i y = xrgbToRgbaSsse3(x, _mm256_castsi256_si128(shuffle), _mm256_castsi256_si128(alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), y);
    i += 4;
  }
  convertRowXrgb8888Portable(src + i * 4, dst + i * 4, width - i);
}

void convertRowRgb565Sse2(const uint8_t* src, uint8_t* dst, size_t width) {
  convertRow16Sse2<rgb565WordsSse2>(src, dst, width, convertRowRgb565Portable);
}

void convertRowRgb1555Sse2(const uint8_t* src, uint8_t* dst, size_t width) {
  convertRow16Sse2<rgb1555WordsSse2>(src, dst, width, convertRowRgb1555Portable);
}

KESTO_AVX2 void convertRowRgb565Avx2(const uint8_t* src, uint8_t* dst, size_t width) {
  convertRow16Avx2<rgb565WordsAvx2>(src, dst, width, convertRowRgb565Portable);
}

KESTO_AVX2 void convertRowRgb1555Avx2(const uint8_t* src, uint8_t* dst, size_t width) {
  convertRow16Avx2<rgb1555WordsAvx2>(src, dst, width, convertRowRgb1555Portable);
}
