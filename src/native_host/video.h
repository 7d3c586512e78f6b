// Frame conversion: each frame the core produces goes to the launcher as one
// RGBA video packet, converted row by row through a fixed staging block.
#pragma once

#include <cstddef>

namespace native_host {

// The video refresh callback. Drops, sending nothing: empty or oversized
// frames (above 8192 either way), null (duplicate) and hardware frames, a
// pitch shorter than one source row, and every frame once host.running is 0.
void onVideoRefresh(const void* data, unsigned width, unsigned height, size_t pitch);

}  // namespace native_host
