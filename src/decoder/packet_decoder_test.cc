/*
 * Builds packet streams byte by byte, feeds them to the decoder in chosen piece sizes and checks
 * the packets, error texts and memory use that come out. The packet builders all end in rawPacket,
 * which writes the header, and concat joins packets into one stream. decodeInSteps runs a stream
 * through a fresh decoder and folds both ways of failing, during feeding and at the end, into one
 * string. Tests about what a decoder keeps between calls (its error, leftover bytes, recycled
 * memory) hold a PacketDecoder of their own and look into its fields.
 */
#include "decoder/packet_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "contracts/packet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v low byte first: 1 becomes 1, 0, 0, 0.
void appendU32(Bytes* out, uint32_t v) {
  uint8_t bytes[4];
  putU32(bytes, v);
  out->insert(out->end(), bytes, bytes + 4);
}

// A raw packet with any header values, so that broken ones can be built too.
Bytes rawPacket(uint8_t kind, uint32_t length, const Bytes& payload) {
  // Four magic bytes, the kind and four length bytes make the 9-byte header. The length is written
  // as given and not compared with the payload, so a test can claim 10 bytes and supply 4.
  Bytes out = {'K', 'S', 'T', 'O', kind};
  appendU32(&out, length);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes statusPacket(const std::string& text) {
  return rawPacket(3, static_cast<uint32_t>(text.size()), Bytes(text.begin(), text.end()));
}

Bytes videoPacket(uint32_t width, uint32_t height) {
  Bytes payload;
  appendU32(&payload, width);
  appendU32(&payload, height);
  for (uint32_t i = 0; i < width * height; ++i) {
    // Red and green carry the low 16 bits of the pixel's index, so lost or shifted bytes show up
    // in a comparison: pixel 5 starts with 5, 0.
    const uint8_t pixel[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 7, 255};
    payload.insert(payload.end(), pixel, pixel + 4);
  }
  return rawPacket(1, static_cast<uint32_t>(payload.size()), payload);
}

// A 44100 Hz packet of the frames (1, -1), (2, -2), ...
Bytes audioPacket(uint32_t frames) {
  Bytes payload;
  appendU32(&payload, 44100);
  appendU32(&payload, frames);
  for (uint32_t i = 1; i <= frames; ++i) {
    // The cast to 16 bits gives a negative sample its two's complement pattern: for i = 2 the
    // right channel is 0xFFFE, sent as FE FF.
    const uint16_t left = static_cast<uint16_t>(i),
                   right = static_cast<uint16_t>(-static_cast<int>(i));
    const uint8_t sample[4] = {static_cast<uint8_t>(left), static_cast<uint8_t>(left >> 8),
                               static_cast<uint8_t>(right), static_cast<uint8_t>(right >> 8)};
    payload.insert(payload.end(), sample, sample + 4);
  }
  return rawPacket(2, static_cast<uint32_t>(payload.size()), payload);
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Feeds the stream in pieces of `step` bytes and finishes it; returns the
// error text ("" for a clean stream).
std::string decodeInSteps(const Bytes& stream, size_t step, std::vector<DecodedPacket>* packets) {
  PacketDecoder decoder;
  for (size_t i = 0; i < stream.size(); i += step) {
    // The last piece is cut to what is left: 26 bytes in steps of 10 go in as 10, 10 and 6.
    const size_t size = std::min(step, stream.size() - i);
    if (!decodePackets(&decoder, stream.data() + i, size, packets)) {
      EXPECT_FALSE(decoder.error.empty());
      return decoder.error;
    }
  }
  // A stream cut inside a packet gets this far without an error; finishDecoding is what turns the
  // leftover into one.
  if (!finishDecoding(&decoder)) return decoder.error;
  return "";
}

}  // namespace

TEST(PacketDecoder, DecodesEveryKindInAnySplit) {
  const Bytes stream =
      concat({statusPacket("{\"state\":\"stage\"}"), videoPacket(3, 2), statusPacket(""),
              statusPacket(""), audioPacket(2), videoPacket(1, 1)});
  // The steps put the cuts in different places of the first packet, which is 26 bytes long: 1 cuts
  // between all bytes, 7 splits the header, 9 ends with it, 10 takes one payload byte along, and
  // 13 ends a piece exactly where the packet ends.
  for (const size_t step :
       {stream.size(), size_t{1}, size_t{2}, size_t{7}, size_t{9}, size_t{10}, size_t{13}}) {
    std::vector<DecodedPacket> packets;
    ASSERT_EQ(decodeInSteps(stream, step, &packets), "") << step;
    // The checks below index up to packets[5], so a wrong count has to end the test here.
    ASSERT_EQ(packets.size(), 6u) << step;

    EXPECT_EQ(packets[0].kind, 3);
    EXPECT_EQ(packets[0].offset, 0u);
    EXPECT_EQ(packets[0].statusText(), "{\"state\":\"stage\"}");

    EXPECT_EQ(packets[1].kind, 1);
    // The first text is 17 bytes, which with its 9-byte header puts the second packet at 26.
    EXPECT_EQ(packets[1].offset, 26u);
    EXPECT_EQ(packets[1].videoWidth(), 3u);
    EXPECT_EQ(packets[1].videoHeight(), 2u);
    ASSERT_EQ(packets[1].payload.size(), 8u + 3 * 2 * 4);
    EXPECT_EQ(packets[1].videoPixels()[5 * 4], 5);  // last pixel's red
    EXPECT_EQ(packets[1].videoPixels()[5 * 4 + 3], 255);

    // Two empty status payloads in a row: each is just its header.
    EXPECT_EQ(packets[2].kind, 3);
    // The video packet is 9 header bytes, 8 of width and height and 6 pixels of 4 bytes, so the
    // third packet starts at 67.
    EXPECT_EQ(packets[2].offset, 26u + 9 + 32);
    EXPECT_TRUE(packets[2].payload.empty());
    EXPECT_EQ(packets[3].offset, packets[2].offset + 9);
    EXPECT_TRUE(packets[3].payload.empty());

    EXPECT_EQ(packets[4].kind, 2);
    EXPECT_EQ(packets[4].offset, packets[3].offset + 9);
    EXPECT_EQ(packets[4].audioRate(), 44100u);
    EXPECT_EQ(packets[4].audioFrames(), 2u);
    EXPECT_EQ(packets[4].audioSamples()[0], 1);
    // Samples run 1, -1, 2, -2, so index 3 is the right channel of the second frame; read as
    // unsigned it would be 65534.
    EXPECT_EQ(packets[4].audioSamples()[3], -2);

    EXPECT_EQ(packets[5].kind, 1);
    EXPECT_EQ(packets[5].payload, (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 7, 255}));
  }
}

TEST(PacketDecoder, ReportsBrokenStreamsWithOffset) {
  const Bytes good = statusPacket("{}");  // 11 bytes, so later packets start at 11
  const Bytes frame = videoPacket(2, 2);
  // Just the 8-byte size prefix. Both sides are at the allowed maximum, so the size check passes
  // and the length check has to object.
  Bytes videoTooLarge = {};
  appendU32(&videoTooLarge, 8192);
  appendU32(&videoTooLarge, 8192);
  struct Case {
    const char* name;
    Bytes stream;
    std::string error;
  };
  // The offset wanted is that of the broken packet's first header byte, not of the byte at fault:
  // 0 alone, 11 after the good packet. Lengths are worked out from the payload's own prefix. A 1x1
  // video needs 8 + 4 = 12 bytes, so 13 is refused; one audio frame needs 12, so 16 is refused.
  // The last three cases are valid as far as they go and fail at the end of the stream.
  const Case cases[] = {
      {"bad first byte", Bytes{'X', 'S', 'T', 'O', 3, 0, 0, 0, 0}, "offset 0: bad magic"},
      {"bad magic after a packet", concat({good, Bytes{'K', 'S', 'T', 'X', 3, 0, 0, 0, 0}}),
       "offset 11: bad magic"},
      {"garbage between packets", concat({good, Bytes{'\n'}, good}), "offset 11: bad magic"},
      {"kind 0", concat({good, rawPacket(0, 0, {})}), "offset 11: kind 0 outside 1..3"},
      {"kind 4", concat({good, rawPacket(4, 0, {})}), "offset 11: kind 4 outside 1..3"},
      {"video shorter than its size", concat({good, rawPacket(1, 7, Bytes(7, 1))}),
       "offset 11: video length 7 shorter than 8"},
      {"video length off by one",
       concat({good, rawPacket(1, 13, Bytes{1, 0, 0, 0, 1, 0, 0, 0, 9, 9, 9, 255, 0})}),
       "offset 11: video length 13 does not match 8+4*1x1"},
      {"video width 0", rawPacket(1, 8, Bytes{0, 0, 0, 0, 1, 0, 0, 0}),
       "offset 0: video size 0x1 outside 1..8192"},
      {"video height 8193", rawPacket(1, 12, Bytes{1, 0, 0, 0, 0x01, 0x20, 0, 0}),
       "offset 0: video size 1x8193 outside 1..8192"},
      // Caught from the first 8 payload bytes, before the 268 MB arrive.
      {"largest video with a wrong length", rawPacket(1, 0xFFFFFFFF, videoTooLarge),
       "offset 0: video length 4294967295 does not match 8+4*8192x8192"},
      {"audio shorter than its prefix", rawPacket(2, 4, Bytes(4, 0)),
       "offset 0: audio length 4 shorter than 8"},
      {"audio length not matching its frames",
       rawPacket(2, 16, Bytes{0x44, 0xAC, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 2, 0, 2, 0}),
       "offset 0: audio length 16 does not match 8+4*1 frames"},
      {"cut in a header", concat({good, Bytes{'K', 'S', 'T', 'O', 3}}),
       "offset 11: truncated packet: 5 of 9 header bytes"},
      {"cut in a payload", concat({good, rawPacket(3, 10, Bytes(4, 'x'))}),
       "offset 11: truncated packet: 4 of 10 payload bytes"},
      {"cut in a video prefix", Bytes(frame.begin(), frame.begin() + 12),
       "offset 0: truncated packet: 3 of 24 payload bytes"},
  };
  for (const Case& c : cases) {
    // The same text is wanted from one piece and from single bytes, so neither the message nor its
    // offset may depend on how the pipe cuts the stream.
    for (const size_t step : {c.stream.size(), size_t{1}}) {
      std::vector<DecodedPacket> packets;
      EXPECT_EQ(decodeInSteps(c.stream, step, &packets), c.error) << c.name << ", step " << step;
    }
  }
}

TEST(PacketDecoder, IgnoresInputAfterAnError) {
  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
  // Stops right after the kind, with no length bytes: the kind must be refused as soon as it is
  // seen, not once the header is full.
  const Bytes bad = {'K', 'S', 'T', 'O', 9};
  EXPECT_FALSE(decodePackets(&decoder, bad.data(), bad.size(), &packets));
  const std::string error = decoder.error;
  const Bytes good = statusPacket("{}");
  // A well-formed packet does not revive the decoder, and the first error text has to survive both
  // this call and finishDecoding.
  EXPECT_FALSE(decodePackets(&decoder, good.data(), good.size(), &packets));
  EXPECT_FALSE(finishDecoding(&decoder));
  EXPECT_EQ(decoder.error, error);
  EXPECT_TRUE(packets.empty());
}

TEST(PacketDecoder, HoldsOnlyTheUnfinishedPacket) {
  // Packets already handed out leave nothing behind, whatever came before.
  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
  const Bytes frame = videoPacket(64, 64);
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(decodePackets(&decoder, frame.data(), frame.size(), &packets));
  EXPECT_EQ(packets.size(), 4u);
  EXPECT_TRUE(decoder.header.empty());
  EXPECT_FALSE(decoder.inPayload);
  EXPECT_TRUE(decoder.packet.payload.empty());
  // A 64x64 frame is 9 + 8 + 16384 = 16401 bytes, so the next packet's offset must be 65604.
  EXPECT_EQ(decoder.consumed, 4 * frame.size());

  // Half a frame: the payload is reserved once for its full length.
  ASSERT_TRUE(decodePackets(&decoder, frame.data(), frame.size() / 2, &packets));
  EXPECT_EQ(packets.size(), 4u);
  // The first half is 8200 bytes: the header and 8191 of the payload, which includes width and
  // height. The capacity must already be the full 16392.
  EXPECT_EQ(decoder.packet.payload.capacity(), frame.size() - kPacketHeaderSize);
  EXPECT_EQ(decoder.packet.offset, 4 * frame.size());
  // Taking size - size / 2 keeps the odd byte: 8200, then 8201.
  ASSERT_TRUE(decodePackets(&decoder, frame.data() + frame.size() / 2,
                            frame.size() - frame.size() / 2, &packets));
  ASSERT_EQ(packets.size(), 5u);
  EXPECT_EQ(packets[4].payload, Bytes(frame.begin() + kPacketHeaderSize, frame.end()));
  EXPECT_TRUE(finishDecoding(&decoder));
}

TEST(PacketDecoder, CommitsLittleMemoryForALengthNotYetBackedByBytes) {
  // A header's length alone must not make the decoder take hundreds of
  // megabytes: a corrupt stream would exhaust memory before failing.
  Bytes widest;
  appendU32(&widest, kMaxFrameSide);
  appendU32(&widest, kMaxFrameSide);
  Bytes manyFrames;
  appendU32(&manyFrames, 48000);
  // The largest frame count whose length still fits the header: 8 + 4 * 0x3FFFFFFD is 0xFFFFFFFC,
  // and one frame more would wrap to 0.
  appendU32(&manyFrames, 0x3FFFFFFD);
  // Nothing in these starts contradicts itself, so the decoder has to accept them and wait for the
  // rest, with inPayload set.
  const Bytes starts[] = {
      rawPacket(1, 8 + kMaxFrameSide * kMaxFrameSide * 4, widest),
      rawPacket(2, 8 + 0x3FFFFFFDu * 4, manyFrames),
      rawPacket(3, 0xFFFFFFFF, {'{'}),
  };
  for (const Bytes& start : starts) {
    PacketDecoder decoder;
    std::vector<DecodedPacket> packets;
    ASSERT_TRUE(decodePackets(&decoder, start.data(), start.size(), &packets));
    EXPECT_TRUE(decoder.inPayload);
    // start[4] is the kind, after the four magic bytes; int() makes it print as a number and not
    // as a character.
    EXPECT_LE(decoder.packet.payload.capacity(), size_t{1} << 20) << "kind " << int(start[4]);
  }

  // A frame larger than that still arrives whole, in any pieces.
  const Bytes frame = videoPacket(640, 480);
  // The payload is 1228808 bytes, past the 1048576 allowed above. The first two steps spread it
  // over many calls, the last gives it in one.
  for (size_t step : {size_t{4096}, size_t{65536}, frame.size()}) {
    std::vector<DecodedPacket> packets;
    EXPECT_EQ(decodeInSteps(frame, step, &packets), "");
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].payload, Bytes(frame.begin() + kPacketHeaderSize, frame.end()));
  }
}

TEST(PacketDecoder, RecycledPayloadTakesTheNextLargePacketOnly) {
  const Bytes frame = videoPacket(640, 480);
  const Bytes status = statusPacket("{}");
  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
  ASSERT_EQ(decodeInSteps(frame, 65536, &packets), "");
  ASSERT_EQ(packets.size(), 1u);
  // decodeInSteps had a decoder of its own; this one gets the frame's buffer.
  const uint8_t* handedBack = packets[0].payload.data();
  // The recycled packet stays in the vector as an empty element 0, so the packets decoded next
  // land at 1 and 2.
  recyclePacket(&decoder, &packets[0]);
  EXPECT_TRUE(packets[0].payload.empty());

  // A small packet keeps to its own small allocation; the next frame fills
  // the buffer handed back, in any pieces, with its own bytes.
  Bytes stream = status;
  stream.insert(stream.end(), frame.begin(), frame.end());
  for (size_t at = 0; at < stream.size(); at += 4096) {
    size_t n = std::min<size_t>(4096, stream.size() - at);
    ASSERT_TRUE(decodePackets(&decoder, stream.data() + at, n, &packets));
  }
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_NE(packets[1].payload.data(), handedBack);
  EXPECT_EQ(packets[1].statusText(), "{}");
  // The same address at the end shows that the buffer was taken over and not reallocated while the
  // frame filled it.
  EXPECT_EQ(packets[2].payload.data(), handedBack);
  EXPECT_EQ(packets[2].payload, Bytes(frame.begin() + kPacketHeaderSize, frame.end()));
  EXPECT_TRUE(finishDecoding(&decoder));
}
