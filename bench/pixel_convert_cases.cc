/*
 * Builds the list of pixel conversion cases, makes the buffers for one case and runs that case
 * once. A caller takes a case from pixelCases, passes it to pixelCaseFrames, and then calls
 * runPixelCase with the same case as often as it likes, since the buffer sizes come from that case
 * and are not checked again.
 */
#include "pixel_convert_cases.h"

#include <cstring>
#include <random>

#include "contracts/pixel_convert.h"

namespace {

constexpr BenchFrameSize kSizes[] = {{640, 480}, {1920, 1080}};

struct Format {
  unsigned code;
  const char* name;
};

constexpr Format kFormats[] = {{1, "xrgb8888"}, {2, "rgb565"}, {0, "0rgb1555"}};

std::string sizeName(BenchFrameSize size) {
  return "pixel/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace

// Cases of one group stay next to each other; registerPixelConvertBenchmarks finds a group's end
// by the change of name.
std::vector<PixelCase> pixelCases() {
  std::vector<PixelCase> cases;
  for (BenchFrameSize size : kSizes) {
    const std::string prefix = sizeName(size);
    cases.push_back({prefix + "/memcpy", prefix, size, 1, PixelCaseKind::kMemcpy, nullptr});
    for (const Format& f : kFormats) {
      const std::string group = prefix + "/" + f.name;
      cases.push_back(
          {group + "/dispatched", group, size, f.code, PixelCaseKind::kDispatched, nullptr});
      for (const PixelConvertPath& path : pixelConvertPaths()) {
        // Leaves out paths this CPU cannot run, because runPixelCase calls the stored row function
        // without checking again.
        if (!path.cpuHasIt()) continue;
        cases.push_back({group + "/" + path.name, group, size, f.code, PixelCaseKind::kPath,
                         pathRowFunction(path, f.code)});
      }
    }
  }
  return cases;
}

std::vector<uint8_t> benchSourceFrame(unsigned format, BenchFrameSize size) {
  std::vector<uint8_t> src(size.width * size.height * sourcePixelBytes(format));
  // The seed depends only on size and format, so every path of a format converts the same pixels:
  // 640x480 in format 1 gives 640 * 31 + 480 + 1 = 20321.
  std::mt19937 rng(static_cast<unsigned>(size.width * 31 + size.height + format));
  for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
  return src;
}

PixelCaseFrames pixelCaseFrames(const PixelCase& c) {
  PixelCaseFrames frames;
  const size_t outBytes = c.size.width * c.size.height * 4;
  // The memcpy source is as large as the output, so copying dst.size() bytes stays inside it.
  frames.src = c.kind == PixelCaseKind::kMemcpy ? std::vector<uint8_t>(outBytes, 0x5A)
                                                : benchSourceFrame(c.format, c.size);
  frames.dst.resize(outBytes);
  return frames;
}

void runPixelCase(const PixelCase& c, PixelCaseFrames* frames) {
  const uint8_t* src = frames->src.data();
  uint8_t* dst = frames->dst.data();
  const size_t pitch = c.size.width * sourcePixelBytes(c.format);
  switch (c.kind) {
    case PixelCaseKind::kMemcpy: std::memcpy(dst, src, frames->dst.size()); break;
    case PixelCaseKind::kDispatched:
      convertFrame(c.format, src, pitch, c.size.width, c.size.height, dst);
      break;
    case PixelCaseKind::kPath:
      // One path's row function over every row, as convertFrame would do with it.
      for (size_t r = 0; r < c.size.height; ++r) {
        // Source and output rows advance by different strides: at width 640, RGB565 steps 1280
        // bytes in and 2560 out.
        c.row(src + r * pitch, dst + r * c.size.width * 4, c.size.width);
      }
      break;
  }
}
