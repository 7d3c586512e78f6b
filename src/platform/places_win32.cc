// Where things are on Windows, and what its names look like.
#include <windows.h>

#include "platform/platform.h"
#include "platform/system_text.h"

std::string environmentVariable(const std::string& name) {
  std::wstring wideName = toUtf16(name);
  wchar_t buffer[32768];  // the longest value the system allows
  const DWORD capacity = DWORD(sizeof buffer / sizeof buffer[0]);
  DWORD n = GetEnvironmentVariableW(wideName.c_str(), buffer, capacity);
  // 0 stands for a failure, an unset variable or an empty value, all given as empty text. When the
  // buffer is too small, the call returns the size needed, terminator included, so a count at or
  // above the capacity means that nothing usable was read.
  if (n == 0 || n >= capacity) return std::string();
  return toUtf8(buffer, n);
}

std::string executableDirectory() {
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
  // Cuts the buffer to the characters written. A failed call gives 0, so the path is empty, no
  // separator is found and the result is ".".
  path.resize(n);
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? "." : toUtf8(path.data(), slash);
}

std::string userDataDirectory() {
  std::string dir = environmentVariable("LOCALAPPDATA");
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

const char* executableSuffix() { return ".exe"; }
const char* sharedLibrarySuffix() { return ".dll"; }
char pathSeparator() { return '\\'; }

uint64_t currentThreadId() { return GetCurrentThreadId(); }
