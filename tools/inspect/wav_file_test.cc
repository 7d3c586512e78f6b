/*
 * Checks the header fields by their byte offsets, then writes a small real file in the temporary
 * directory and reads it back. The le16 and le32 helpers decode the bytes independently of the
 * code that wrote them.
 */
#include "wav_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "out_files.h"

namespace {

// Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would not fit a
// signed int after moving up 24 bits.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The byte rate is four times the sample rate, as in 44100 to 176400. The second case holds 735
// frames of 4 bytes, 2940 in all, and the last one is a byte count just past 32 bits.
TEST(WavHeader, DescribesStereo16BitPcm) {
  struct Case {
    uint32_t rate;
    uint64_t dataBytes;
    uint32_t riffSize, byteRate, dataSize;
  } cases[] = {
      {48000, 0, 36, 192000, 0},
      {44100, 4 * 735, 36 + 2940, 176400, 2940},
      {32040, 0x1'0000'0000ull, 0xFFFFFFFFu, 128160, 0xFFFFFFFFu - 36},  // capped
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> h = wavHeader(c.rate, c.dataBytes);
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
    EXPECT_EQ(le32(h, 4), c.riffSize);
    EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(h, 16), 16u);  // fmt chunk size
    EXPECT_EQ(le16(h, 20), 1u);   // PCM
    EXPECT_EQ(le16(h, 22), 2u);   // channels
    EXPECT_EQ(le32(h, 24), c.rate);
    EXPECT_EQ(le32(h, 28), c.byteRate);
    EXPECT_EQ(le16(h, 32), 4u);   // bytes per frame
    EXPECT_EQ(le16(h, 34), 16u);  // bits per sample
    EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
    EXPECT_EQ(le32(h, 40), c.dataSize);
  }
}

// The header written first says "no data"; closing must put the real sizes in.
TEST(WavFile, SizesArePatchedOnClose) {
  // u8string yields char8_t, which does not convert to std::string, so the bytes are copied across
  // one by one.
  std::u8string temp =
      (std::filesystem::temp_directory_path() / "kesto-inspect-wav-test.wav").u8string();
  std::string path(temp.begin(), temp.end());
  WavFile wav;
  std::string err;
  ASSERT_TRUE(openWav(path, 22050, &wav, &err)) << err;
  int16_t first[4] = {1, -1, 2, -2};
  int16_t second[2] = {300, -300};
  appendWav(&wav, first, 2);
  appendWav(&wav, second, 1);
  ASSERT_TRUE(closeWav(&wav, &err)) << err;

  std::vector<uint8_t> bytes;
  {
    // The inner scope closes the reader before the file is removed; Windows refuses to delete a
    // file that is still open in this way.
    std::ifstream in(pathOf(path), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  std::filesystem::remove(pathOf(path), ec);  // a leftover temporary file harms nobody
  // Three frames of 4 bytes follow the header. The file is already gone here, so a failing check
  // leaves nothing behind.
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 44), wavHeader(22050, 12));
  // The second append starts at byte 52, after the 44 header bytes and two frames of 4, which
  // shows that it continued the first.
  EXPECT_EQ(le16(bytes, 44), 1u);
  EXPECT_EQ(le16(bytes, 46), 0xFFFFu);
  EXPECT_EQ(le16(bytes, 52), 300u);
  EXPECT_EQ(le16(bytes, 54), uint16_t(-300));
}

}  // namespace
