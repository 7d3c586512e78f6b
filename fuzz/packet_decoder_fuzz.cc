// The packet decoder: any bytes, in any pieces, decode to the same packets and
// the same verdict as in one piece, the packets tile the stream; and a stream
// of well-formed packets, cut anywhere, decodes back to exactly those packets.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/packet.h"
#include "decoder/packet_decoder.h"
#include "fuzz_support.h"

namespace {

// errorBeforeEnd is the decoder's error after the last chunk and error the one after
// finishDecoding, so a failure during the bytes can be told from one found only at the end.
struct Decoded {
  std::vector<DecodedPacket> packets;
  bool ok = false;
  bool finished = false;
  std::string errorBeforeEnd, error;
};

Decoded decode(const std::vector<std::string_view>& chunks) {
  Decoded d;
  PacketDecoder decoder;
  d.ok = true;
  // The decode call stands left of `&& d.ok`, so every chunk is fed even after one has failed, and
  // a later success cannot turn ok back to true.
  for (std::string_view chunk : chunks)
    d.ok = decodePackets(&decoder, chunk.data(), chunk.size(), &d.packets) && d.ok;
  d.errorBeforeEnd = decoder.error;
  d.finished = finishDecoding(&decoder);
  d.error = decoder.error;
  return d;
}

bool samePackets(const std::vector<DecodedPacket>& a, const std::vector<DecodedPacket>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].offset != b[i].offset || a[i].payload != b[i].payload)
      return false;
  }
  return true;
}

void checkArbitraryBytes(FuzzedDataProvider* provider) {
  const std::string stream = provider->ConsumeRandomLengthString();
  const Decoded whole = decode({stream});
  // The cuts come from what the provider has left after the stream was taken, so one input fixes
  // both the bytes and where they are split.
  const Decoded pieces = decode(chunksOf(provider, stream));
  require(samePackets(whole.packets, pieces.packets), "pieces decode to the same packets");
  require(whole.ok == pieces.ok && whole.finished == pieces.finished && whole.error == pieces.error,
          "pieces get the same verdict");
  require(whole.ok == whole.errorBeforeEnd.empty(), "a false return comes with its error");
  // Finishing must succeed exactly when no error is set, and never after a chunk was refused.
  require(whole.finished == whole.error.empty() && (whole.ok || !whole.finished),
          "a broken stream stays broken");
  // Recomputes each offset from the sizes before it: a first packet with 5 payload bytes puts the
  // second at kPacketHeaderSize + 5.
  uint64_t offset = 0;
  for (const DecodedPacket& packet : whole.packets) {
    require(packet.offset == offset, "each packet starts where the last ended");
    require(packet.kind >= 1 && packet.kind <= 3, "kind in 1..3");
    offset += kPacketHeaderSize + packet.payload.size();
  }
  // Bytes after the last whole packet are allowed here, as a stream may stop or break inside one;
  // only a clean finish demands equality.
  require(offset <= stream.size(), "packets lie inside the stream");
  if (whole.finished)
    require(offset == stream.size(), "a clean end means every byte is in a packet");
}

// Appends one well-formed packet made from the provider's bytes.
void appendPacket(FuzzedDataProvider* provider, std::string* stream, DecodedPacket* packet) {
  std::string payload;
  const PacketKind kind = static_cast<PacketKind>(provider->ConsumeIntegralInRange(1, 3));
  if (kind == PacketKind::kStatus) {
    payload = provider->ConsumeRandomLengthString(300);
  } else {
    // Video and audio payloads both open with two 32-bit fields, followed by count items of 4
    // bytes each.
    uint8_t prefix[8];
    uint32_t count;
    if (kind == PacketKind::kVideo) {
      const uint32_t width = provider->ConsumeIntegralInRange<uint32_t>(1, 12);
      const uint32_t height = provider->ConsumeIntegralInRange<uint32_t>(1, 12);
      putU32(prefix, width);
      putU32(prefix + 4, height);
      count = width * height;
    } else {
      count = provider->ConsumeIntegralInRange<uint32_t>(0, 64);
      putU32(prefix, provider->ConsumeIntegral<uint32_t>());
      putU32(prefix + 4, count);
    }
    payload.assign(reinterpret_cast<const char*>(prefix), sizeof prefix);
    // The provider returns fewer bytes once its input runs out, so the body is padded to the
    // length the prefix promises. A 3 by 2 picture has count 6, a body of 24 bytes and a payload
    // of 32.
    std::string body = provider->ConsumeBytesAsString(count * 4);
    body.resize(count * 4, '\x5a');
    payload += body;
  }
  uint8_t header[kPacketHeaderSize];
  encodePacketHeader(header, kind, payload.size());
  packet->kind = static_cast<uint8_t>(kind);
  // Taken before the header is appended, so it is where this packet starts.
  packet->offset = stream->size();
  packet->payload.assign(payload.begin(), payload.end());
  stream->append(reinterpret_cast<const char*>(header), sizeof header);
  stream->append(payload);
}

void checkRoundTrip(FuzzedDataProvider* provider) {
  std::string stream;
  // Zero packets is a valid draw: the empty stream must then decode and finish without error.
  std::vector<DecodedPacket> sent(provider->ConsumeIntegralInRange(0, 6));
  for (DecodedPacket& packet : sent) appendPacket(provider, &stream, &packet);
  const Decoded back = decode(chunksOf(provider, stream));
  require(back.ok && back.finished, "well-formed packets decode cleanly");
  require(samePackets(back.packets, sent), "encode then decode gives the packets back");
  // The size accessors must agree with the payload length: 12 by 12 video gives 8 + 576 = 584
  // bytes. The 4ull makes the product 64 bits wide, so large sizes cannot wrap it.
  for (const DecodedPacket& packet : back.packets) {
    if (packet.kind == 1)
      require(packet.payload.size() == 8 + 4ull * packet.videoWidth() * packet.videoHeight(),
              "video size views");
    if (packet.kind == 2)
      require(packet.payload.size() == 8 + 4ull * packet.audioFrames(), "audio frame view");
  }
}

}  // namespace

// One bool from the input picks the check, so a single corpus exercises both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  if (provider.ConsumeBool()) {
    checkArbitraryBytes(&provider);
  } else {
    checkRoundTrip(&provider);
  }
  return 0;
}
