// The core's frames and sound, forwarded to the launcher as packets at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core_host {

// The libretro video refresh callback: converts the frame to RGBA into the
// packet that also serves as the kept last frame; a null frame resends that.
void videoRefresh(const void* data, unsigned width, unsigned height, size_t pitch);

// The libretro audio callbacks: one packet per call.
void audioSample(int16_t left, int16_t right);
size_t audioSampleBatch(const int16_t* data, size_t frames);

}  // namespace core_host
