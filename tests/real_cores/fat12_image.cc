#include "fat12_image.h"

#include <cstdint>

namespace {

// The standard 3.5" high-density layout: 512-byte sectors, one per cluster,
// one boot sector, two FATs of 9 sectors, 224 root entries (14 sectors).
constexpr size_t kSector = 512;
constexpr size_t kSectors = 2880;
constexpr size_t kFatSectors = 9;
constexpr size_t kRootEntries = 224;
constexpr size_t kFirstFat = 1;
constexpr size_t kRootStart = kFirstFat + 2 * kFatSectors;
constexpr size_t kDataStart = kRootStart + kRootEntries * 32 / kSector;
constexpr size_t kClusters = kSectors - kDataStart;

void put16(std::string* image, size_t at, unsigned v) {
  (*image)[at] = char(v & 0xFF);
  (*image)[at + 1] = char((v >> 8) & 0xFF);
}

void put32(std::string* image, size_t at, uint32_t v) {
  put16(image, at, v & 0xFFFF);
  put16(image, at + 2, v >> 16);
}

// A name padded to the 11 bytes of a directory entry: 8 for the base, 3 for
// the extension.
bool shortName(const std::string& name, std::string* out) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (char c : base + ext) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  }
  *out = base + std::string(8 - base.size(), ' ') + ext + std::string(3 - ext.size(), ' ');
  return true;
}

// Sets FAT entry `cluster` to `value` in both FATs (12 bits, two entries to
// three bytes).
void setFat(std::string* image, size_t cluster, unsigned value) {
  for (size_t fat = 0; fat < 2; ++fat) {
    const size_t at = (kFirstFat + fat * kFatSectors) * kSector + cluster * 3 / 2;
    unsigned pair = uint8_t((*image)[at]) | unsigned(uint8_t((*image)[at + 1])) << 8;
    if (cluster % 2 == 0) {
      pair = (pair & 0xF000) | value;
    } else {
      pair = (pair & 0x000F) | value << 4;
    }
    put16(image, at, pair);
  }
}

}  // namespace

std::string fat12FloppyImage(const std::string& volumeLabel, const std::vector<FloppyFile>& files,
                             std::string* err) {
  std::string image(kSectors * kSector, '\0');
  std::string label = volumeLabel.substr(0, 11);
  label += std::string(11 - label.size(), ' ');

  // Boot sector: a jump, then the BIOS parameter block.
  image.replace(0, 11, "\xEB\x3C\x90KESTO   ");
  put16(&image, 11, kSector);
  image[13] = 1;         // sectors per cluster
  put16(&image, 14, 1);  // reserved sectors
  image[16] = 2;         // FATs
  put16(&image, 17, kRootEntries);
  put16(&image, 19, kSectors);
  image[21] = char(0xF0);  // media: 3.5" high density
  put16(&image, 22, kFatSectors);
  put16(&image, 24, 18);          // sectors per track
  put16(&image, 26, 2);           // heads
  image[38] = 0x29;               // extended boot signature
  put32(&image, 39, 0x4B53544F);  // serial number
  image.replace(43, 11, label);
  image.replace(54, 8, "FAT12   ");
  image[510] = 0x55;
  image[511] = char(0xAA);

  // FAT entries 0 and 1: the media byte, then end of chain.
  setFat(&image, 0, 0xFF0);
  setFat(&image, 1, 0xFFF);

  // Root folder: the volume label, then one entry per file.
  size_t entry = kRootStart * kSector;
  image.replace(entry, 11, label);
  image[entry + 11] = 0x08;
  entry += 32;
  size_t cluster = 2;
  for (const FloppyFile& file : files) {
    std::string name;
    if (!shortName(file.name, &name)) {
      *err = "not an 8.3 name: " + file.name;
      return "";
    }
    const size_t count = (file.bytes.size() + kSector - 1) / kSector;
    if (entry >= kDataStart * kSector || cluster + count > kClusters + 2) {
      *err = "the files do not fit on the floppy";
      return "";
    }
    image.replace(entry, 11, name);
    image[entry + 11] = 0x20;           // archive
    put16(&image, entry + 24, 0x5A21);  // 2025-01-01
    put16(&image, entry + 26, count == 0 ? 0 : unsigned(cluster));
    put32(&image, entry + 28, uint32_t(file.bytes.size()));
    entry += 32;
    for (size_t i = 0; i < count; ++i) {
      setFat(&image, cluster + i, i + 1 == count ? 0xFFF : unsigned(cluster + i + 1));
    }
    image.replace((kDataStart + cluster - 2) * kSector, file.bytes.size(), file.bytes);
    cluster += count;
  }
  return image;
}
