// Windows child processes: CreatePipe and CreateProcessW, so a launcher
// drives the real .exe through real Windows pipes. UTF-8 above, UTF-16 at the calls.
#include <windows.h>

#include <cwctype>

#include "platform/child_process.h"
#include "platform/system_text.h"

namespace {

// Reads GetLastError, so it must run before cleanup calls that could replace the error code.
std::string lastErrorText(const std::string& what) {
  return what + ": " + systemText(GetLastError());
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring quoteArg(const std::wstring& arg) {
  // An empty argument needs its quotes, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  // Length of the current run of backslashes. They are held back because their meaning depends on
  // what follows: they are special only in front of a quote.
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote the run is doubled and one more backslash escapes the quote itself: one
    // backslash and a quote become three backslashes and a quote. Before other characters the run
    // goes out unchanged.
    if (c == L'"')
      out.append(backslashes * 2 + 1, L'\\');
    else
      out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Compares without regard to case, as Windows treats variable names: the entry "Path=C:\x" matches
// the name PATH. The size check comes first so that the index of the "=" stays inside the entry.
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
  // The block is a run of zero-terminated strings closed by an empty one, so each step skips a
  // string and its terminator.
  for (const wchar_t* e = current; e && *e; e += wcslen(e) + 1) {
    std::wstring entry = e;
    bool replaced = false;
    for (const auto& kv : env) replaced |= sameName(entry, toUtf16(kv.first));
    if (!replaced) block += entry + L'\0';
  }
  if (current) FreeEnvironmentStringsW(current);
  for (const auto& kv : env) block += toUtf16(kv.first) + L"=" + toUtf16(kv.second) + L'\0';
  // The extra zero marks the end of the block: "A=1", zero, "B=2", zero, zero.
  block += L'\0';
  return block;
}

FileHandle fileHandle(HANDLE h) { return {reinterpret_cast<intptr_t>(h)}; }
HANDLE processOf(const ChildProcess& child) {
  return reinterpret_cast<HANDLE>(child.process.value);
}

}  // namespace

bool spawnChild(const std::string& program, const std::vector<std::string>& args,
                const EnvVars& env, ChildProcess* child, std::string* err,
                const std::string& stdinFile) {
  // TRUE makes both ends of each pipe inheritable; the ends we keep have that taken away again
  // below.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Null marks an end not created yet, which the cleanup after a failed CreatePipe skips.
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  HANDLE errRead = nullptr, errWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0) ||
      !CreatePipe(&outRead, &outWrite, &inherit, 0) ||
      !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    *err = lastErrorText("CreatePipe");
    for (HANDLE h : {inRead, inWrite, outRead, outWrite, errRead, errWrite}) {
      if (h) CloseHandle(h);
    }
    return false;
  }
  // Our ends stay with us: a child holding them would keep its own pipes open.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

  std::wstring wprogram = toUtf16(program);
  // The child expects its own name as the first argument, so the command line starts with the
  // program.
  std::wstring commandLine = quoteArg(wprogram);
  for (const std::string& a : args) commandLine += L" " + quoteArg(toUtf16(a));
  std::wstring block = environmentBlock(env);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inRead;
  HANDLE inFile = INVALID_HANDLE_VALUE;
  if (!stdinFile.empty()) {
    // Opened as inheritable, since the child gets this very handle as its standard input.
    inFile = CreateFileW(toUtf16(stdinFile).c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (inFile == INVALID_HANDLE_VALUE) {
      *err = lastErrorText("CreateFileW " + stdinFile);
      // All six pipe ends exist by now, so no null test is needed.
      for (HANDLE h : {inRead, inWrite, outRead, outWrite, errRead, errWrite}) CloseHandle(h);
      return false;
    }
    si.hStdInput = inFile;
  }
  si.hStdOutput = outWrite;
  si.hStdError = errWrite;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer. The first
  // TRUE lets the child inherit handles, and the Unicode flag tells the system that the
  // environment block is UTF-16.
  BOOL ok =
      CreateProcessW(wprogram.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, &block[0], nullptr, &si, &pi);
  // The text is taken before the CloseHandle calls below can change the last error.
  if (!ok) *err = lastErrorText("CreateProcessW " + program);
  if (inFile != INVALID_HANDLE_VALUE) CloseHandle(inFile);
  // The child holds its own copies. Keeping our copies of the write ends would stop reads of its
  // output from ever reaching the end.
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (!ok) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return false;
  }
  // Only the process handle is needed, for waiting, killing and the exit code; it stays open until
  // waitChild or releaseChild closes it.
  CloseHandle(pi.hThread);
  child->process = {reinterpret_cast<intptr_t>(pi.hProcess)};
  if (!stdinFile.empty()) CloseHandle(inWrite);
  child->stdinPipe = stdinFile.empty() ? fileHandle(inWrite) : FileHandle{};
  child->stdoutPipe = fileHandle(outRead);
  child->stderrPipe = fileHandle(errRead);
  return true;
}

bool waitChild(ChildProcess* child, int timeoutMs, int* exitCode) {
  // -1 is also the pseudo handle of our own process, which never ends.
  if (!child->process.valid()) return false;
  if (WaitForSingleObject(processOf(*child), DWORD(timeoutMs)) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  // The code is read through the handle, so this has to come before CloseHandle.
  GetExitCodeProcess(processOf(*child), &code);
  *exitCode = int(code);
  CloseHandle(processOf(*child));
  child->process = ProcessHandle{};
  return true;
}

void killChild(ChildProcess* child) {
  // TerminateProcess only starts the ending and returns at once, so the process may still be there
  // until waitChild succeeds.
  if (child->process.valid()) TerminateProcess(processOf(*child), UINT(kKilledExitCode));
}

void askChildToStop(ChildProcess* child) { killChild(child); }

void releaseChild(ChildProcess* child) {
  closeHandle(&child->stdinPipe);
  closeHandle(&child->stdoutPipe);
  closeHandle(&child->stderrPipe);
  // Closes the handle of a child that was not reaped. That does not end the process, but its exit
  // code can no longer be fetched through this record.
  if (child->process.valid()) CloseHandle(processOf(*child));
  child->process = ProcessHandle{};
}
