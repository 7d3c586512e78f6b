#include "native_host/video.h"

#include <cstdint>

#include "common/packet_stream.h"
#include "contracts/libretro.h"
#include "contracts/packet.h"
#include "contracts/pixel_convert.h"
#include "native_host/host_state.h"

namespace native_host {

static_assert(kVideoStagingSize >= kPacketHeaderSize + 8 + kMaxFrameSide * 4,
              "the staging block holds the header and at least one widest row");

void onVideoRefresh(const void* data, unsigned width, unsigned height, size_t pitch) {
  if (width == 0 || height == 0 || data == nullptr || data == retroHwFrameMarker() ||
      host.running == 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
    return;
  }
  unsigned format = host.pixelFormat;
  // Rows shorter than their pixels would read past the frame the core gave.
  if (pitch < width * sourcePixelBytes(format)) return;
  // A stream given up takes no more packets: no need to convert this one.
  // Until the first block is written, no byte of the packet is out, so a
  // fault on the core's pixels (a bad pointer or pitch) is still reported.
  if (!beginPacket()) return;

  uint8_t* staging = host.videoStaging;
  const size_t rowBytes = size_t{width} * 4;
  encodePacketHeader(staging, PacketKind::kVideo, uint64_t{rowBytes} * height + 8);
  putU32(staging + kPacketHeaderSize, width);
  putU32(staging + kPacketHeaderSize + 4, height);
  size_t used = kPacketHeaderSize + 8;

  // Address arithmetic in integers: a core may hand a pitch that wraps
  // (rows stored bottom-up), which pointer arithmetic would not allow.
  const uintptr_t base = reinterpret_cast<uintptr_t>(data);
  for (unsigned r = 0; r < height; ++r) {
    if (used + rowBytes > kVideoStagingSize) {
      if (!writePacketBytes(staging, used)) {
        endPacket();  // the stream is given up: the rest would go nowhere
        return;
      }
      used = 0;
    }
    const uint8_t* row = reinterpret_cast<const uint8_t*>(base + uintptr_t{r} * pitch);
    convertRow(format, row, staging + used, width);
    used += rowBytes;
  }
  writePacketBytes(staging, used);
  endPacket();
}

}  // namespace native_host
