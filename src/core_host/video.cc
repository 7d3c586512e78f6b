#include <vector>

#include "common/packet_stream.h"
#include "contracts/libretro.h"
#include "contracts/packet.h"
#include "contracts/pixel_convert.h"
#include "core_host/host_state.h"
#include "core_host/media.h"

namespace core_host {

namespace {

constexpr size_t kMaxPitch = 0x100000;
constexpr size_t kDimsSize = 8;

// The last converted frame, kept as the whole outgoing packet (header room,
// width, height, pixels), so a converted frame is written without a copy and
// a duplicate is resent without converting.
std::vector<uint8_t> lastFrame;

void sendLastFrame() {
  writeFramedPacket(PacketKind::kVideo, lastFrame.data(), lastFrame.size() - kPacketHeaderSize);
}

}  // namespace

void videoRefresh(const void* data, unsigned width, unsigned height, size_t pitch) {
  if (width < 1 || width > kMaxFrameSide || height < 1 || height > kMaxFrameSide) return;
  if (data == nullptr) {
    if (!lastFrame.empty()) sendLastFrame();
    return;
  }
  if (data == retroHwFrameMarker()) return;
  // A pitch shorter than a row would read past the height*pitch bytes given.
  if (pitch < 1 || pitch > kMaxPitch || pitch < width * sourcePixelBytes(gHost.pixelFormat)) return;

  const size_t pixelBytes = size_t{width} * height * 4;
  // resize keeps the capacity: no allocation once the frame size is steady.
  lastFrame.resize(kPacketHeaderSize + kDimsSize + pixelBytes);
  uint8_t* payload = lastFrame.data() + kPacketHeaderSize;
  putU32(payload, width);
  putU32(payload + 4, height);
  convertFrame(gHost.pixelFormat, static_cast<const uint8_t*>(data), pitch, width, height,
               payload + kDimsSize);
  sendLastFrame();
}

}  // namespace core_host
