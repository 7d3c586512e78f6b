// Where things are on a POSIX system, and what its names look like.
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"

namespace {

std::string withoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

std::string environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

std::string executableDirectory() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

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

const char* executableSuffix() { return ""; }
const char* sharedLibrarySuffix() { return ".so"; }
char pathSeparator() { return '/'; }

uint64_t currentThreadId() { return uint64_t(pthread_self()); }
