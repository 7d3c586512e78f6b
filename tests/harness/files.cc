/*
 * File and path helpers that take and return UTF-8 strings and convert to filesystem paths only at
 * the point of use. Errors come back as false, an empty list or an empty path, because the
 * filesystem calls get an error_code instead of throwing. programPath and sharedLibraryPath both
 * look beside the running executable.
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

fs::path fsPath(const std::string& utf8) {
  // Going through u8string marks the bytes as UTF-8; a plain std::string would be read in the
  // active code page on Windows and garble accents.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

std::string binaryDir() { return executableDirectory(); }

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  char last = dir.back();
  if (last == '/' || last == pathSeparator()) return dir + name;
  return dir + pathSeparator() + name;
}

std::string programPath(const std::string& name) {
  return joinPath(binaryDir(), name + executableSuffix());
}

std::string sharedLibraryPath(const std::string& name) {
  return joinPath(binaryDir(), name + sharedLibrarySuffix());
}

TempDir::TempDir() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  std::mt19937_64 random(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / ("kesto-e2e-" + std::to_string(random() % 1000000000000ull));
    // create_directory returns false for a name that already exists, so a directory of another run
    // is never adopted and the next number is tried. After 100 failures path stays empty, and the
    // destructor then removes nothing.
    if (fs::create_directory(candidate, ec)) {
      path = utf8Of(candidate);
      return;
    }
  }
}

TempDir::~TempDir() {
  if (path.empty()) return;
  std::error_code ec;
  fs::remove_all(fsPath(path), ec);  // a leftover temporary directory harms nobody
}

bool makeDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(fsPath(path), ec);
  // create_directories returns false when the directory was already there, so the answer comes
  // from what exists afterwards.
  return fs::is_directory(fsPath(path), ec);
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fsPath(path), ec);
}

bool writeTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  // Flushing before the test brings out write errors that buffering would hide until the stream
  // closes.
  return bool(out.flush());
}

bool readTextFile(const std::string& path, std::string* text) {
  std::ifstream in(fsPath(path), std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::vector<std::string> readLines(const std::string& path) {
  std::string text;
  std::vector<std::string> lines;
  if (!readTextFile(path, &text)) return lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    // A last line without LF is kept: "a\nb" and "a\nb\n" both give two lines. A CR before the LF
    // stays in the line.
    if (lf == std::string::npos) lf = text.size();
    lines.push_back(text.substr(pos, lf - pos));
    pos = lf + 1;
  }
  return lines;
}

std::string fnv1aHex(const std::string& bytes) {
  uint32_t h = 2166136261u;
  // The uint32_t product wraps modulo 2^32, as FNV-1a requires, and unsigned char avoids sign
  // extension of bytes from 0x80 up.
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  char text[16];
  std::snprintf(text, sizeof text, "%08x", h);
  return text;
}
