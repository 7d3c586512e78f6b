/*
 * Turns a byte stream, cut at arbitrary points, into whole packets. decodePackets gathers the
 * header, startPayload checks it and switches to payload mode, and bytes are then appended until
 * payloadLength is reached, with a stop at 8 bytes for checkPrefix on video and audio. Progress is
 * kept in PacketDecoder, so a call may end mid-packet and the next one resumes there. The first
 * error sticks and makes later calls return false. finishDecoding belongs after the last bytes, to
 * tell a complete end from a cut packet.
 */
#include "decoder/packet_decoder.h"

#include <algorithm>

#include "contracts/packet.h"

namespace {

constexpr size_t kPrefixSize = 8;  // width and height, or rate and frame count
constexpr uint64_t kMaxVideoLength = kPrefixSize + uint64_t{kMaxFrameSide} * kMaxFrameSide * 4;
// A header alone commits no more than this: a longer payload grows as its bytes
// arrive, so a corrupt or hostile length costs nothing until the data is there.
constexpr size_t kMaxReserve = size_t{64} << 10;

// The offset is where the current packet began, not the byte that failed. The stored text is also
// what blocks further decoding.
bool fail(PacketDecoder* d, const std::string& what) {
  d->error = "offset " + std::to_string(d->packet.offset) + ": " + what;
  return false;
}

bool hasPrefix(uint8_t kind) {
  return kind == static_cast<uint8_t>(PacketKind::kVideo) ||
         kind == static_cast<uint8_t>(PacketKind::kAudio);
}

// Checks a complete header and readies the payload.
bool startPayload(PacketDecoder* d) {
  const uint8_t kind = d->header[4];
  const uint32_t length = getU32(d->header.data() + 5);
  if (hasPrefix(kind) && length < kPrefixSize) {
    const char* name = kind == static_cast<uint8_t>(PacketKind::kVideo) ? "video" : "audio";
    return fail(d, std::string(name) + " length " + std::to_string(length) + " shorter than 8");
  }
  d->packet.kind = kind;
  d->payloadLength = length;
  d->inPayload = true;
  // An empty header is how decodePackets recognises the start of the next packet.
  d->header.clear();
  // A buffer handed back serves a payload that would otherwise grow through
  // several allocations; small ones are left the cheap way.
  if (length > kMaxReserve && d->packet.payload.capacity() == 0) d->packet.payload.swap(d->spare);
  // Video and audio reserve in checkPrefix instead, once their length has been confirmed.
  if (!hasPrefix(kind)) d->packet.payload.reserve(std::min<size_t>(length, kMaxReserve));
  return true;
}

// Checks the first 8 payload bytes of a video or audio packet against its length.
bool checkPrefix(PacketDecoder* d) {
  const uint8_t* prefix = d->packet.payload.data();
  const uint64_t length = d->payloadLength;
  if (d->packet.kind == static_cast<uint8_t>(PacketKind::kVideo)) {
    const uint32_t width = getU32(prefix);
    const uint32_t height = getU32(prefix + 4);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width < 1 || width > kMaxFrameSide || height < 1 || height > kMaxFrameSide) {
      return fail(d, "video size " + size + " outside 1..8192");
    }
    // A 2x3 frame must have length 8 + 2*3*4 = 32.
    if (length != kPrefixSize + uint64_t{width} * height * 4) {
      return fail(d, "video length " + std::to_string(length) + " does not match 8+4*" + size);
    }
    d->packet.payload.reserve(std::min<size_t>(length, kMaxReserve));
    return true;
  }
  const uint32_t frames = getU32(prefix + 4);
  // The product needs 64 bits because frames is unchecked: 0x40000000 * 4 would wrap to 0 in 32
  // bits and let a length of 8 pass.
  if (length != kPrefixSize + uint64_t{frames} * 4) {
    return fail(d, "audio length " + std::to_string(length) + " does not match 8+4*" +
                       std::to_string(frames) + " frames");
  }
  d->packet.payload.reserve(std::min<size_t>(length, kMaxReserve));
  return true;
}

}  // namespace

static_assert(kMaxVideoLength <= UINT32_MAX, "the largest frame fits the 32-bit length");

bool decodePackets(PacketDecoder* d, const void* data, size_t size,
                   std::vector<DecodedPacket>* out) {
  if (!d->error.empty()) return false;
  const uint8_t* in = static_cast<const uint8_t*>(data);
  size_t left = size;
  while (true) {
    if (!d->inPayload) {
      if (left == 0) return true;
      // Taken before consumed moves, so it names the packet's first byte.
      if (d->header.empty()) d->packet.offset = d->consumed;
      // Header bytes one at a time, so that a bad magic or kind is caught at once.
      const uint8_t byte = *in++;
      --left;
      ++d->consumed;
      const size_t index = d->header.size();
      d->header.push_back(byte);
      if (index < 4 && byte != kPacketMagic[index]) return fail(d, "bad magic");
      if (index == 4 && (byte < 1 || byte > 3))
        return fail(d, "kind " + std::to_string(byte) + " outside 1..3");
      if (d->header.size() < kPacketHeaderSize) continue;
      if (!startPayload(d)) return false;
    }

    std::vector<uint8_t>& payload = d->packet.payload;
    size_t take = std::min<size_t>(d->payloadLength - payload.size(), left);
    const bool prefixPending = hasPrefix(d->packet.kind) && payload.size() < kPrefixSize;
    // Stops at byte 8 so the sizes are checked before pixels or samples are stored: with 5 bytes
    // held and 20 waiting, take is 3.
    if (prefixPending) take = std::min(take, kPrefixSize - payload.size());
    payload.insert(payload.end(), in, in + take);
    in += take;
    left -= take;
    d->consumed += take;
    if (prefixPending && payload.size() == kPrefixSize && !checkPrefix(d)) return false;
    // Tested before left, so a packet of length 0 completes right after its header even when the
    // input is used up.
    if (payload.size() == d->payloadLength) {
      out->push_back(std::move(d->packet));
      // The fresh packet has no capacity, which lets startPayload take the spare buffer for a long
      // payload.
      d->packet = DecodedPacket{};
      d->inPayload = false;
    } else if (left == 0) {
      return true;
    }
  }
}

// Keeps the larger of the two buffers for a later long payload. After a swap the caller's packet
// holds the old spare, so its contents must no longer be needed.
void recyclePacket(PacketDecoder* d, DecodedPacket* packet) {
  if (packet->payload.capacity() <= d->spare.capacity()) return;
  d->spare.swap(packet->payload);
  d->spare.clear();
}

// Ending between packets, or with no input at all, counts as success.
bool finishDecoding(PacketDecoder* d) {
  if (!d->error.empty()) return false;
  if (d->inPayload) {
    return fail(d, "truncated packet: " + std::to_string(d->packet.payload.size()) + " of " +
                       std::to_string(d->payloadLength) + " payload bytes");
  }
  if (!d->header.empty()) {
    return fail(d, "truncated packet: " + std::to_string(d->header.size()) + " of 9 header bytes");
  }
  return true;
}

// The size accessors give 0 for a payload too short to hold the field, and do not check the kind.
uint32_t DecodedPacket::videoWidth() const {
  return payload.size() >= 4 ? getU32(payload.data()) : 0;
}

uint32_t DecodedPacket::videoHeight() const {
  return payload.size() >= 8 ? getU32(payload.data() + 4) : 0;
}

// Needs a payload of at least 8 bytes, which checkPrefix and startPayload ensure for decoded
// video.
const uint8_t* DecodedPacket::videoPixels() const { return payload.data() + kPrefixSize; }

uint32_t DecodedPacket::audioRate() const {
  return payload.size() >= 4 ? getU32(payload.data()) : 0;
}

uint32_t DecodedPacket::audioFrames() const {
  return payload.size() >= 8 ? getU32(payload.data() + 4) : 0;
}

const int16_t* DecodedPacket::audioSamples() const {
  return reinterpret_cast<const int16_t*>(payload.data() + kPrefixSize);
}

std::string DecodedPacket::statusText() const {
  return std::string(payload.begin(), payload.end());
}
