#include <cstdlib>

#include "launch/user_dirs.h"

namespace {

std::string withoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

std::string userDataDirectory() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return withoutTrailingSlash(xdg);
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) return std::string();
  std::string base = withoutTrailingSlash(home);
  if (base == "/") base.clear();
  return base + "/.local/share";
}
