/*
 * Turns UTF-8 names into filesystem paths through pathOf, so that joining, creating directories
 * and writing files all treat non-ASCII names alike, and reports failures as text in *err.
 */
#include "out_files.h"

#include <fstream>
#include <system_error>

std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string joinOutPath(const std::string& dir, const std::string& name) {
  std::u8string joined = (pathOf(dir) / pathOf(name)).u8string();
  return std::string(joined.begin(), joined.end());
}

bool makeOutDir(const std::string& dir, std::string* err) {
  std::error_code ec;
  std::filesystem::create_directories(pathOf(dir), ec);
  if (ec) {
    *err = "create " + dir + ": " + ec.message();
    return false;
  }
  return true;
}

bool writeOutFile(const std::string& path, const std::string& text, std::string* err) {
  std::ofstream out(pathOf(path), std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  // Small writes may sit in the stream's buffer, so the result is known only after the flush. A
  // failed open also ends here, since the stream then stays in its failed state.
  if (!out.flush()) {
    *err = "write " + path + ": failed";
    return false;
  }
  return true;
}
