// 16-bit stereo PCM WAV files, written while the sound arrives.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The 44-byte RIFF/WAVE header for 16-bit stereo PCM at `rate` with
// `dataBytes` bytes of samples. Sizes beyond 32 bits are capped.
std::vector<uint8_t> wavHeader(uint32_t rate, uint64_t dataBytes);

struct WavFile {
  std::ofstream out;
  std::string path;
  uint32_t rate = 0;
  uint64_t dataBytes = 0;
};

// Creates the file with a header that claims no data yet. False with *err.
bool openWav(const std::string& path, uint32_t rate, WavFile* wav, std::string* err);

// Appends interleaved left/right frames (little-endian 16-bit, as sent).
void appendWav(WavFile* wav, const void* samples, uint32_t frames);

// Writes the final sizes into the header and closes the file. False with
// *err when a write failed at any point.
bool closeWav(WavFile* wav, std::string* err);
