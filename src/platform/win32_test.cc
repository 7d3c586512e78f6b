// Windows-only cases, and the Windows pieces the shared cases need.
//
// Some cases start this test program again with a "--platform-child=" argument;
// a static initializer below then plays the child's part and exits before the
// tests run.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <io.h>

#include <cstdio>
#include <cwchar>

namespace platform_test {

extern const char* const kSystemLibrary = "kernel32.dll";
extern const char* const kSystemSymbol = "GetTickCount";

bool makePipe(FileHandle* readEnd, FileHandle* writeEnd) {
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, nullptr, 0)) return false;
  *readEnd = {reinterpret_cast<intptr_t>(r)};
  *writeEnd = {reinterpret_cast<intptr_t>(w)};
  return true;
}

std::wstring wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

FileHandle openForReading(const std::string& path) {
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return {reinterpret_cast<intptr_t>(h)};
}

void closeHandle(FileHandle h) { CloseHandle(reinterpret_cast<HANDLE>(h.value)); }

// Shared with platform_test.cc.
std::string newTempDir();
void removeTree(const std::string& path);

namespace {

void writeText(FileHandle h, const std::string& text) { writeAll(h, text.data(), text.size()); }

// Child part: prints each argument after the program name as hex bytes of
// its UTF-8 form and its bad-UTF-16 mark, one per line.
void printArgs() {
  std::vector<std::string> args;
  std::vector<bool> bad;
  if (!commandLineArgs(0, nullptr, &args, &bad)) ExitProcess(2);
  std::string out;
  for (size_t i = 1; i < args.size(); ++i) {
    for (unsigned char c : args[i]) {
      char hex[3];
      snprintf(hex, sizeof hex, "%02x", c);
      out += hex;
    }
    out += bad[i] ? ":1\n" : ":0\n";
  }
  writeText(stdoutHandle(), out);
  ExitProcess(0);
}

// Child part: writes through every route a core has to standard output, once
// before and once after detaching, then one packet through the private copy.
void writeAroundDetach() {
  initProcess();
  auto writeEveryWay = [](const char* tag) {
    printf("%s-crt;", tag);
    fflush(stdout);
    std::string raw = std::string(tag) + "-fd;";
    _write(1, raw.data(), static_cast<unsigned>(raw.size()));
    std::string os = std::string(tag) + "-os;";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), os.data(), static_cast<DWORD>(os.size()), &written,
              nullptr);
  };
  writeEveryWay("before");
  FileHandle packets = detachStdout();
  writeEveryWay("after");
  writeText(packets, "KSTO");
  ExitProcess(0);
}

const bool kChildRan = [] {
  const wchar_t* line = GetCommandLineW();
  if (wcsstr(line, L" --platform-child=args")) printArgs();
  if (wcsstr(line, L" --platform-child=detach")) writeAroundDetach();
  return false;
}();

// Starts this program again with `arguments`; returns what it wrote to its
// standard output and fills *exitCode.
std::string runChild(const std::wstring& arguments, DWORD* exitCode) {
  wchar_t exe[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, exe, MAX_PATH * 4);
  std::wstring line = L"\"" + std::wstring(exe) + L"\" " + arguments;

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "<no pipe>";
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return "<not started>";
  }
  std::string out;
  char buffer[4096];
  long long n;
  while ((n = readSome({reinterpret_cast<intptr_t>(readEnd)}, buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<size_t>(n));
  }
  CloseHandle(readEnd);
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
  }
  GetExitCodeProcess(process.hProcess, exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return out;
}

class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override { dir = newTempDir(); }
  void TearDown() override { removeTree(dir); }
  std::string dir;
};

}  // namespace

TEST(Win32Process, CommandLineArgsSplitsAndConvertsTheWideCommandLine) {
  // Quoting, an empty argument, an escaped quote, a trailing backslash,
  // accents, a surrogate pair, and a lone surrogate that has no UTF-8 form.
  DWORD exitCode = 1;
  std::string out = runChild(
      L"--platform-child=args \"a b\" caf\u00e9 \"\" \"q\\\"uote\" C:\\dir\\ "
      L"\U0001F600 x\xD800y",
      &exitCode);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(out,
            "2d2d706c6174666f726d2d6368696c643d61726773:0\n"  // --platform-child=args
            "612062:0\n"                                      // a b
            "636166c3a9:0\n"                                  // café
            ":0\n"                                            // (empty)
            "7122756f7465:0\n"                                // q"uote
            "433a5c6469725c:0\n"                              // C:\dir\ .
            "f09f9880:0\n"                                    // U+1F600
            "78efbfbd79:1\n");                                // x U+FFFD y
}

TEST(Win32Streams, DetachedStdoutCarriesOnlyThePackets) {
  // Before detaching every route reaches the pipe; after it none does.
  DWORD exitCode = 1;
  std::string out = runChild(L"--platform-child=detach", &exitCode);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(out, "before-crt;before-fd;before-os;KSTO");
}

TEST(Win32Streams, BytesWaitingRefusesADevice) {
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  EXPECT_EQ(bytesWaiting({reinterpret_cast<intptr_t>(nul)}), -1);
  EXPECT_FALSE(growPipeBuffer({reinterpret_cast<intptr_t>(nul)}, 1 << 20));
  CloseHandle(nul);
}

TEST(Win32Streams, ReadWithoutWaitingReadsADeviceOnAThreadToItsEnd) {
  // The null device cannot be peeked: a thread of the platform layer reads
  // it, finds its end at once, and the caller sees the end without waiting.
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  char buffer[8];
  long long got = 0;
  for (int i = 0; i < 500 && got == 0; ++i) {
    got = readWithoutWaiting({reinterpret_cast<intptr_t>(nul)}, buffer, sizeof buffer);
    if (got == 0) Sleep(10);
  }
  EXPECT_EQ(got, -1);
  // Left open: the platform layer keeps it as the one handle its thread
  // read, for the rest of the process, and a new handle with the same value
  // would be taken for it.
}

TEST_F(Win32Files, Utf8PathsReachTheSystemAsUtf16) {
  // "été\sub/deep" with both separators, then "café ☃.state" inside it.
  std::string err;
  std::string deep = dir + "\\\xc3\xa9t\xc3\xa9\\sub/deep";
  ASSERT_TRUE(createDirectories(deep, &err)) << err;
  DWORD attributes = GetFileAttributesW((wide(dir) + L"\\\u00e9t\u00e9\\sub\\deep").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

  std::string file = deep + "\\caf\xc3\xa9 \xe2\x98\x83.state";
  ASSERT_TRUE(replaceFile(file, "abc", 3, &err)) << err;
  std::wstring wideFile = wide(dir) + L"\\\u00e9t\u00e9\\sub\\deep\\caf\u00e9 \u2603.state";
  EXPECT_NE(GetFileAttributesW(wideFile.c_str()), INVALID_FILE_ATTRIBUTES);
  std::vector<uint8_t> data;
  ASSERT_TRUE(readWholeFile(file, &data, &err)) << err;
  EXPECT_EQ(std::string(data.begin(), data.end()), "abc");

  // The loader's text keeps the path as given, in UTF-8.
  Library lib;
  std::string missing = deep + "\\c\xc5\x93ur.dll";
  EXPECT_FALSE(loadLibrary(missing, &lib, &err));
  EXPECT_EQ(err.rfind("Failed to load " + missing + ": ", 0), 0u) << err;
}

TEST_F(Win32Files, ReplaceFileKeepsTheOldFileWhenTheRenameIsRefused) {
  // A reader that does not share deletion blocks the rename over its file.
  std::string path = dir + "\\slot.state";
  std::string err;
  ASSERT_TRUE(replaceFile(path, "old", 3, &err)) << err;
  HANDLE reader = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(replaceFile(path, "new!", 4, &err));
  CloseHandle(reader);
  EXPECT_EQ(err.rfind("close " + path + ": ", 0), 0u) << err;
  std::vector<uint8_t> data;
  ASSERT_TRUE(readWholeFile(path, &data, &err)) << err;
  EXPECT_EQ(std::string(data.begin(), data.end()), "old");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((wide(dir) + L"\\*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);  // the temporary file was removed
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(Win32Files, CreateDirectoriesAcceptsADriveRoot) {
  // Everything up to the first component is a root that is never created.
  std::string err;
  wchar_t windowsDir[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windowsDir, MAX_PATH), 2u);
  std::string drive = {static_cast<char>(windowsDir[0]), ':', '\\'};
  EXPECT_TRUE(createDirectories(drive, &err)) << err;
  EXPECT_TRUE(createDirectories(drive.substr(0, 2) + "/", &err)) << err;
  // An absolute path with forward slashes only.
  std::string forward = dir + "/fw/one";
  for (char& c : forward) {
    if (c == '\\') c = '/';
  }
  ASSERT_TRUE(createDirectories(forward, &err)) << err;
  DWORD attributes = GetFileAttributesW((wide(dir) + L"\\fw\\one").c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

}  // namespace platform_test
