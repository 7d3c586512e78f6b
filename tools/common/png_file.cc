#include "png_file.h"

#include "out_files.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace {

// stb's lowest setting: its default (8) takes about 1.7 times as long on
// emulator pictures (30 against 50 ms at 640x480) for files 0.3 % smaller,
// and a live run writes as many frames as the encoders keep up with. Set
// before main, so before any encoder thread reads it.
[[maybe_unused]] const int kCompressionLevel = stbi_write_png_compression_level = 5;

void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

bool writePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height,
              std::string* err) {
  std::string bytes;
  if (width == 0 || height == 0 || width > 0x7fffffff / 4 ||
      !stbi_write_png_to_func(appendBytes, &bytes, int(width), int(height), 4, rgba,
                              int(width * 4))) {
    *err = "encode " + path + ": failed";
    return false;
  }
  return writeOutFile(path, bytes, err);
}
