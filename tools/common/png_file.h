// PNG output through stb_image_write.
#pragma once

#include <cstdint>
#include <string>

// Writes width × height RGBA pixels (rows top to bottom, no padding) as a PNG
// file. False with *err.
bool writePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height,
              std::string* err);
