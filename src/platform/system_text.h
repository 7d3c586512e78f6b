// Texts to and from the system, shared by the files of one system's
// implementation of the platform layer; nothing above the layer includes it.
#pragma once

#include <cstddef>
#include <string>

// The system's description of error `code` (an errno value on POSIX, a
// GetLastError code on Windows), without a trailing line break. Windows: US
// English where the system has it, else its default language, else
// "winapi error #<code>".
std::string systemText(unsigned long code);

// Windows only. UTF-8 to UTF-16 (invalid UTF-8 becomes U+FFFD) and back
// (unpaired surrogates become U+FFFD), right at the system's calls.
std::wstring toUtf16(const std::string& text);
std::string toUtf8(const wchar_t* text, size_t length);
