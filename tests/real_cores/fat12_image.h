// A 1.44 MB floppy image with a FAT12 file system in its root folder, as a
// PC formats it, built in memory for the DOS core's disc tests.
#pragma once

#include <string>
#include <vector>

struct FloppyFile {
  std::string name;  // 8.3, upper case: "DISC.TXT"
  std::string bytes;
};

// The image's bytes (1,474,560), or empty with *err when a name is not 8.3
// or the files do not fit.
std::string fat12FloppyImage(const std::string& volumeLabel, const std::vector<FloppyFile>& files,
                             std::string* err);
