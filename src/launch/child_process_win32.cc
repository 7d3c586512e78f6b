// Windows child processes: CreatePipe and CreateProcessW, so a launcher
// drives the real .exe through real Windows pipes. UTF-8 above, UTF-16 at the calls.
#include <windows.h>

#include <cwctype>

#include "launch/child_process.h"

namespace {

// Sizes the buffer with a first call and converts with a second. The length is passed explicitly,
// so n counts no terminating NUL and the result holds exactly the text.
std::wstring toWide(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), &w[0], n);
  return w;
}

std::string toUtf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

// Reads GetLastError before anything else here, since later calls may overwrite it; callers
// likewise build the text before their cleanup closes handles.
std::string lastErrorText(const char* what) {
  DWORD code = GetLastError();
  wchar_t* msg = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
  // Without a system message for the code, its number stands in, so the caller still gets
  // something to report.
  std::wstring text = n ? std::wstring(msg, n) : L"winapi error #" + std::to_wstring(code);
  if (msg) LocalFree(msg);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return std::string(what) + ": " + toUtf8(text);
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring quoteArg(const std::wstring& arg) {
  // An empty argument must be quoted too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only in front of a quote. There the run is doubled and one more
    // escapes the quote itself: a\"b becomes "a\\\"b". Before other characters the run is copied
    // as it is.
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Compares without regard to case, as Windows does for variable names: PATH matches Path=C:\x. The
// '=' must follow directly, so PATH does not match PATHEXT=.EXE; the size check keeps that index
// within the entry.
bool sameName(const std::wstring& entry, const std::wstring& name) {
  if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (towupper(entry[i]) != towupper(name[i])) return false;
  }
  return true;
}

// Our environment block with `env` added or replaced.
std::wstring environmentBlock(const EnvVars& env) {
  std::wstring block;
  wchar_t* current = GetEnvironmentStringsW();
  // The block is a run of NUL-terminated entries closed by an empty one, so each step skips an
  // entry and its NUL.
  for (const wchar_t* e = current; e && *e; e += wcslen(e) + 1) {
    std::wstring entry = e;
    bool replaced = false;
    for (const auto& kv : env) replaced |= sameName(entry, toWide(kv.first));
    if (!replaced) block += entry + L'\0';
  }
  if (current) FreeEnvironmentStringsW(current);
  for (const auto& kv : env) block += toWide(kv.first) + L"=" + toWide(kv.second) + L'\0';
  // The extra NUL is the empty entry that marks the end of the block.
  block += L'\0';
  return block;
}

// INVALID_HANDLE_VALUE is -1 and so equals kNoHandle.
intptr_t handleValue(HANDLE h) { return reinterpret_cast<intptr_t>(h); }
HANDLE asHandle(intptr_t v) { return reinterpret_cast<HANDLE>(v); }

}  // namespace

// Creates all three pipes first, even with a stdinFile, and fills *child only once the process
// runs; a failure closes every handle opened so far and leaves *child untouched.
bool spawnChild(const std::string& program, const std::vector<std::string>& args,
                const EnvVars& env, ChildProcess* child, std::string* err,
                const std::string& stdinFile) {
  // Makes both ends of each pipe inheritable; our three ends lose that again below.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  HANDLE errRead = nullptr, errWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0) ||
      !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    *err = lastErrorText("CreatePipe");
    // The handles start as null, so this closes just the pipes made before the failing one.
    for (HANDLE h : {inRead, inWrite, outRead, outWrite, errRead, errWrite}) {
      if (h) CloseHandle(h);
    }
    return false;
  }
  // Our ends stay with us: a child holding them would keep its own pipes open.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

  std::wstring wprogram = toWide(program);
  std::wstring commandLine = quoteArg(wprogram);
  for (const std::string& a : args) commandLine += L" " + quoteArg(toWide(a));
  std::wstring block = environmentBlock(env);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inRead;
  HANDLE inFile = INVALID_HANDLE_VALUE;
  if (!stdinFile.empty()) {
    // Opened with the inheritable attributes, because the child receives this very handle as its
    // standard input.
    inFile = CreateFileW(toWide(stdinFile).c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (inFile == INVALID_HANDLE_VALUE) {
      *err = lastErrorText(("CreateFileW " + stdinFile).c_str());
      for (HANDLE h : {inRead, inWrite, outRead, outWrite, errRead, errWrite}) CloseHandle(h);
      return false;
    }
    si.hStdInput = inFile;
  }
  si.hStdOutput = outWrite;
  si.hStdError = errWrite;
  PROCESS_INFORMATION pi{};
  // The command line is passed as a writable buffer, which CreateProcessW requires. Handle
  // inheritance must be on for the standard handles to reach the child, and the flag for a Unicode
  // environment matches the UTF-16 block.
  BOOL ok = CreateProcessW(wprogram.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                           CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, &block[0], nullptr, &si,
                           &pi);
  if (!ok) *err = lastErrorText(("CreateProcessW " + program).c_str());
  if (inFile != INVALID_HANDLE_VALUE) CloseHandle(inFile);
  // The child has its own copies by now. If we kept outWrite or errWrite open, our reads would
  // never see the end of the stream after the child exits.
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (!ok) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return false;
  }
  CloseHandle(pi.hThread);
  child->process = handleValue(pi.hProcess);
  if (!stdinFile.empty()) CloseHandle(inWrite);
  child->stdinPipe = stdinFile.empty() ? handleValue(inWrite) : kNoHandle;
  child->stdoutPipe = handleValue(outRead);
  child->stderrPipe = handleValue(errRead);
  return true;
}

// A broken pipe means the last write end is closed, which is the normal end of the stream and not
// an error.
long long readPipe(intptr_t pipe, void* buffer, size_t capacity) {
  DWORD n = 0;
  if (ReadFile(asHandle(pipe), buffer, DWORD(capacity), &n, nullptr)) return n;
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

// Goes in chunks of at most 1 MiB, so a size beyond 32 bits never gets cut by the DWORD. 2.5 MiB
// takes at least three writes; a partial write just moves p on by n.
bool writePipe(intptr_t pipe, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = size > (1u << 20) ? (1u << 20) : DWORD(size);
    DWORD n = 0;
    if (!WriteFile(asHandle(pipe), p, chunk, &n, nullptr) || n == 0) return false;
    p += n;
    size -= n;
  }
  return true;
}

void closePipe(intptr_t* pipe) {
  if (*pipe != kNoHandle) CloseHandle(asHandle(*pipe));
  *pipe = kNoHandle;
}

bool waitChild(ChildProcess* child, int timeoutMs, int* exitCode) {
  // kNoHandle is also the pseudo handle of our own process, which never ends.
  if (child->process == kNoHandle) return false;
  // A timeout leaves the handle open, so the caller can wait again or kill the child.
  if (WaitForSingleObject(asHandle(child->process), DWORD(timeoutMs)) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(asHandle(child->process), &code);
  *exitCode = int(code);
  CloseHandle(asHandle(child->process));
  child->process = kNoHandle;
  return true;
}

void killChild(ChildProcess* child) {
  // The check matters: as a process handle, -1 means the calling process, so without it the
  // launcher would end itself. The handle stays open for waitChild.
  if (child->process != kNoHandle) TerminateProcess(asHandle(child->process), UINT(kKilledExitCode));
}

void releaseChild(ChildProcess* child) {
  closePipe(&child->stdinPipe);
  closePipe(&child->stdoutPipe);
  closePipe(&child->stderrPipe);
  // Closing the handle does not end a process that still runs; it only gives up our hold on it.
  if (child->process != kNoHandle) CloseHandle(asHandle(child->process));
  child->process = kNoHandle;
}

std::string executableDirectory() {
  // 32768 characters is room for the longest path Windows handles, and resize then cuts the buffer
  // to the length written. C:\app\host.exe gives C:\app; a failed call leaves an empty path and
  // gives ".".
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
  path.resize(n);
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? "." : toUtf8(path.substr(0, slash));
}

const char* executableSuffix() { return ".exe"; }
const char* sharedLibrarySuffix() { return ".dll"; }
char pathSeparator() { return '\\'; }
