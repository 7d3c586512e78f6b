/*
 * Reads LOCALAPPDATA as UTF-16 and returns it as UTF-8, or an empty string when it is unset or
 * does not fit the buffer.
 */
#include <windows.h>

#include "launch/user_dirs.h"

std::string userDataDirectory() {
  wchar_t buffer[32768];
  DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, DWORD(sizeof buffer / sizeof buffer[0]));
  if (n == 0 || n >= sizeof buffer / sizeof buffer[0]) return std::string();
  // Passing n leaves the terminator out of the measured size.
  int size = WideCharToMultiByte(CP_UTF8, 0, buffer, int(n), nullptr, 0, nullptr, nullptr);
  std::string dir(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buffer, int(n), &dir[0], size, nullptr, nullptr);
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}
