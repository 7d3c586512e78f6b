/*
 * Writes a WAV file whose length is unknown until the end. openWav puts down a header with zero
 * sizes to reserve its 44 bytes, appendWav adds samples behind it and counts them, and closeWav
 * rewrites the header in place from that count.
 */
#include "wav_file.h"

#include "out_files.h"

namespace {

// Written byte by byte, lowest first as WAV requires, so the result does not depend on the
// machine's byte order.
void put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

void put16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

void putTag(uint8_t* at, const char* tag) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(tag[i]);
}

}  // namespace

std::vector<uint8_t> wavHeader(uint32_t rate, uint64_t dataBytes) {
  constexpr uint16_t kChannels = 2, kBits = 16;
  // The RIFF size is the data size plus 36, the header without its first 8 bytes. Capping the data
  // at this value keeps that sum at 0xFFFFFFFF at most instead of wrapping.
  constexpr uint32_t kMaxData = 0xFFFFFFFFu - 36;
  uint32_t data = dataBytes > kMaxData ? kMaxData : uint32_t(dataBytes);
  std::vector<uint8_t> h(44);
  putTag(&h[0], "RIFF");
  put32(&h[4], 36 + data);
  putTag(&h[8], "WAVE");
  putTag(&h[12], "fmt ");
  put32(&h[16], 16);
  put16(&h[20], 1);  // PCM
  put16(&h[22], kChannels);
  put32(&h[24], rate);
  put32(&h[28], rate * kChannels * (kBits / 8));  // bytes per second
  put16(&h[32], kChannels * (kBits / 8));         // bytes per frame
  put16(&h[34], kBits);
  putTag(&h[36], "data");
  put32(&h[40], data);
  return h;
}

bool openWav(const std::string& path, uint32_t rate, WavFile* wav, std::string* err) {
  wav->out.open(pathOf(path), std::ios::binary | std::ios::trunc);
  if (!wav->out) {
    *err = "open " + path + ": failed";
    return false;
  }
  wav->path = path;
  wav->rate = rate;
  wav->dataBytes = 0;
  std::vector<uint8_t> h = wavHeader(rate, 0);
  wav->out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
  return true;
}

void appendWav(WavFile* wav, const void* samples, uint32_t frames) {
  if (frames == 0) return;
  // Widened before multiplying by the 4 bytes of a frame, so a large count cannot overflow 32
  // bits.
  wav->out.write(static_cast<const char*>(samples), std::streamsize(frames) * 4);
  wav->dataBytes += uint64_t(frames) * 4;
}

bool closeWav(WavFile* wav, std::string* err) {
  std::vector<uint8_t> h = wavHeader(wav->rate, wav->dataBytes);
  wav->out.seekp(0);
  wav->out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
  wav->out.close();
  // Stream errors stick, so this one test after the close also catches a write that failed in
  // openWav or appendWav.
  if (!wav->out) {
    *err = "write " + wav->path + ": failed";
    return false;
  }
  return true;
}
