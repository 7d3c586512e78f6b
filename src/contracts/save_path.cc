/*
 * Builds a save file's path by string work alone, without touching the file system: the name is
 * cut from the content path, loses its last extension and is joined to the save directory.
 */
#include "contracts/save_path.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string savePath(std::string_view saveDir, std::string_view contentPath,
                     std::string_view extension) {
  size_t nameStart = contentPath.find_last_of("/\\");
  std::string_view name =
      nameStart == std::string_view::npos ? contentPath : contentPath.substr(nameStart + 1);
  if (saveDir.empty() || name.empty()) return {};
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);

  std::string path(saveDir);
  // back() needs a non-empty string, which the early return for an empty saveDir guarantees.
  if (!isSeparator(path.back())) {
    bool backslashesOnly =
        path.find('\\') != std::string::npos && path.find('/') == std::string::npos;
    path += backslashesOnly ? '\\' : '/';
  }
  path += name;
  path += extension;
  return path;
}
