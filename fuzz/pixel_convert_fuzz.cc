// The pixel converters: every vector path this CPU runs, and the dispatcher's
// row and frame conversions, give the portable path's bytes for any format,
// width, height, pitch and source alignment, with alpha 255, reading no byte
// outside the rows they were given.
#include <cstdint>
#include <cstring>
#include <vector>

#include "contracts/pixel_convert.h"
#include "contracts/pixel_convert_paths.h"
#include "fuzz_support.h"

namespace {

// A block exactly `size` bytes long after `misalign` bytes, so a read past its
// end is caught.
struct Block {
  std::vector<uint8_t> bytes;
  size_t misalign;
  uint8_t* data() { return bytes.data() + misalign; }
};

Block makeBlock(size_t size, size_t misalign) {
  return Block{std::vector<uint8_t>(misalign + size), misalign};
}

bool sameBytes(const uint8_t* a, const uint8_t* b, size_t size) {
  return size == 0 || memcmp(a, b, size) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  // Any code that is not 1 or 2 means 0RGB1555.
  const unsigned format = provider.ConsumeBool() ? provider.ConsumeIntegralInRange(0u, 3u)
                                                 : provider.ConsumeIntegral<unsigned>();
  const size_t width = provider.ConsumeIntegralInRange<size_t>(0, 300);
  const size_t height = provider.ConsumeIntegralInRange<size_t>(0, 6);
  const size_t rowBytes = width * sourcePixelBytes(format);
  const size_t pitch = rowBytes + provider.ConsumeIntegralInRange<size_t>(0, 40);
  const size_t misalign = provider.ConsumeIntegralInRange<size_t>(0, 31);

  // The last row ends the block: the converters may read nothing beyond it.
  const size_t sourceSize = height == 0 ? 0 : (height - 1) * pitch + rowBytes;
  Block source = makeBlock(sourceSize, misalign);
  const std::vector<uint8_t> pixels = provider.ConsumeRemainingBytes<uint8_t>();
  for (size_t i = 0; i < sourceSize; ++i)
    source.data()[i] =
        pixels.empty() ? static_cast<uint8_t>(i * 131 + 7) : pixels[i % pixels.size()];

  const size_t outRow = width * 4;
  std::vector<uint8_t> expected(outRow * height);
  for (size_t r = 0; r < height; ++r)
    convertRowPortable(format, source.data() + r * pitch, expected.data() + r * outRow, width);
  for (size_t i = 3; i < expected.size(); i += 4) require(expected[i] == 255, "alpha is 255");

  for (const PixelConvertPath& path : pixelConvertPaths()) {
    if (!path.cpuHasIt()) continue;
    const ConvertRowFn row = pathRowFunction(path, format);
    for (size_t r = 0; r < height; ++r) {
      Block out = makeBlock(outRow, misalign);
      row(source.data() + r * pitch, out.data(), width);
      require(sameBytes(out.data(), expected.data() + r * outRow, outRow),
              "a path matches the portable one");
    }
  }

  Block frame = makeBlock(outRow * height, misalign);
  convertFrame(format, source.data(), pitch, width, height, frame.data());
  require(sameBytes(frame.data(), expected.data(), expected.size()),
          "a frame matches the portable rows");
  if (height > 0) {
    Block out = makeBlock(outRow, 0);
    convertRow(format, source.data(), out.data(), width);
    require(sameBytes(out.data(), expected.data(), outRow), "the chosen row path matches");
  }
  return 0;
}
