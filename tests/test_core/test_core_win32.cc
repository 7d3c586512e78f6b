// Windows side of the test core's operating-system pieces. Texts are UTF-8
// above this file and UTF-16 at the Win32 calls.
#include <windows.h>

#include <cwchar>
#include <vector>

#include "test_core.h"

namespace {

std::wstring toWide(const std::string& s) {
  // MultiByteToWideChar rejects a length of 0, so empty text never reaches it.
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), &w[0], n);
  return w;
}

std::string toUtf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes the count include the terminating null: 1 means empty text and 0 a
  // failure. For a two-byte letter n is 3, and the resize below drops the null again.
  if (n <= 1) return std::string();
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
  s.resize(size_t(n - 1));
  return s;
}

}  // namespace

std::string readEnvVar(const char* name) {
  std::wstring wname = toWide(name);
  // Without a buffer the call returns the size needed, terminating null included, or 0 when the
  // variable is unset.
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) return std::string();
  std::vector<wchar_t> buf(n);
  GetEnvironmentVariableW(wname.c_str(), buf.data(), n);
  return toUtf8(buf.data());
}

bool readFileText(const std::string& path, std::string* out) {
  FILE* f = _wfopen(toWide(path).c_str(), L"rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  // Reached only after a successful open, so *out keeps its old content when the file cannot be
  // opened.
  out->clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

FILE* openAppendFile(const std::string& path) { return _wfopen(toWide(path).c_str(), L"ab"); }

void rawWriteStdout(const std::string& bytes) {
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(h, bytes.data() + done, DWORD(bytes.size() - done), &n, nullptr) || n == 0) {
      return;  // a closed or redirected stdout is the host's business
    }
    done += n;
  }
}

int64_t nowMicros() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the remaining ticks are converted apart, because ticks * 1000000 would
  // overflow 64 bits after about eleven days at 10 MHz. At that rate 25000000 ticks give 2 *
  // 1000000 + 500000 = 2500000.
  return int64_t(now.QuadPart / freq.QuadPart * 1000000 +
                 (now.QuadPart % freq.QuadPart) * 1000000 / freq.QuadPart);
}

void sleepMillis(uint32_t ms) {
  // Sleep may come back a little early at coarse timer resolution.
  int64_t until = nowMicros() + int64_t(ms) * 1000;
  // The deadline is taken before this first sleep, so the loop below adds 1 ms sleeps only for
  // what is still missing.
  Sleep(ms);
  while (nowMicros() < until) Sleep(1);
}

uint64_t currentThreadId() { return GetCurrentThreadId(); }

int64_t processCpuMicros() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  auto micros = [](const FILETIME& t) {
    // FILETIME counts units of 100 ns in two 32-bit halves, so dividing by 10 gives microseconds:
    // 156250 units are 15625. The high half is widened before the shift, which would otherwise
    // exceed its 32 bits.
    return int64_t(uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) / 10;
  };
  return micros(kernel) + micros(user);
}
