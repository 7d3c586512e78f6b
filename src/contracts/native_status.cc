/*
 * Builds each status message in one string by appending fixed JSON pieces and escaped texts in
 * turn. Texts go through appendEscaped, which takes one character at a time from escapeUnit and
 * stops at the first that would pass the caller's limit. That limit is measured on the whole
 * output so far, so a builder that limits a single text adds out.size() to it. Closing pieces are
 * appended after any cut, which keeps the JSON complete.
 */
#include "contracts/native_status.h"

#include <cstdio>

#include "contracts/utf8.h"

namespace {

// The texts are built as if into a fixed 512-byte buffer with its NUL.
constexpr size_t kMaxPayload = 511;
constexpr size_t kErrorTextLimit = 452;
constexpr size_t kCoreNameLimit = 403;
// Counts from the opening brace, so a short name leaves the version more room: 27 bytes of prefix,
// a 7-byte name and the space make 35, and 415 remain.
constexpr size_t kCoreVersionPayloadLimit = 450;

// The escaped form of the character at the start of `s` (never empty): its
// bytes in unit[0..*unitLength) and the input bytes it stands for.
size_t escapeUnit(std::string_view s, char unit[6], size_t* unitLength) {
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == '"' || c == '\\') {
    unit[0] = '\\';
    unit[1] = static_cast<char>(c);
    *unitLength = 2;
    return 1;
  }
  if (c < 0x20) {
    const char kHex[] = "0123456789abcdef";
    const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
    for (size_t i = 0; i < 6; ++i) unit[i] = escape[i];
    *unitLength = 6;
    return 1;
  }
  if (c < 0x80) {
    unit[0] = static_cast<char>(c);
    *unitLength = 1;
    return 1;
  }
  uint32_t cp;
  const size_t length = decodeUtf8(s, &cp);
  if (length == 0) {
    // Only one byte is consumed, so decoding starts afresh at the next byte and one bad sequence
    // can yield several replacements.
    const char kReplacement[] = "\\ufffd";
    for (size_t i = 0; i < 6; ++i) unit[i] = kReplacement[i];
    *unitLength = 6;
    return 1;
  }
  for (size_t i = 0; i < length; ++i) unit[i] = s[i];
  *unitLength = length;
  return length;
}

// Appends `text` escaped, whole characters only, while *out stays within
// `limit` bytes. With backslashMayOverrun a \" or \\ that starts below the
// limit may end one byte past it.
void appendEscaped(std::string* out, std::string_view text, size_t limit,
                   bool backslashMayOverrun) {
  size_t i = 0;
  while (i < text.size()) {
    char unit[6];
    size_t unitLength;
    const size_t taken = escapeUnit(text.substr(i), unit, &unitLength);
    // A two-byte UTF-8 character also has unitLength 2, so the first byte has to be checked as
    // well.
    const bool backslashPair = unitLength == 2 && unit[0] == '\\';
    const bool fits = out->size() + unitLength <= limit ||
                      (backslashMayOverrun && backslashPair && out->size() < limit);
    // Stops for good instead of trying later, shorter characters, so the output stands for an
    // unbroken prefix of the text.
    if (!fits) return;
    out->append(unit, unitLength);
    i += taken;
  }
}

// N / 1000 with exactly three decimals, N = aspect * 1000 + 0.5 in float.
void appendAspect(std::string* out, float aspect) {
  // Needs a positive aspect that is not NaN, which nativeGeometryStatus ensures. 4/3 gives about
  // 1333.83, truncated to 1333 and printed as 1.333.
  const float scaled = aspect * 1000.0f + 0.5f;
  // An absurd aspect saturates rather than overflowing the conversion.
  const uint32_t n = scaled < 4294967296.0f ? static_cast<uint32_t>(scaled) : UINT32_MAX;
  char text[32];
  std::snprintf(text, sizeof text, "%u.%03u", static_cast<unsigned>(n / 1000),
                static_cast<unsigned>(n % 1000));
  out->append(text);
}

}  // namespace

std::string nativeErrorStatus(std::string_view text) {
  std::string out = "{\"state\":\"error\",\"message\":\"";
  appendEscaped(&out, text, out.size() + kErrorTextLimit, true);
  out += "\"}";
  return out;
}

std::string nativeStageStatus(std::string_view name, std::string_view text) {
  const std::string_view kMiddle = "\",\"message\":\"";
  const std::string_view kEnd = "\"}";
  std::string out = "{\"state\":\"stage\",\"stage\":\"";
  // Holds back room for both closing pieces: 511 - 13 - 2 = 496 bytes for prefix and name. A name
  // that fills it brings the output to 509 after kMiddle, so the text comes out empty and the
  // total is 511.
  appendEscaped(&out, name, kMaxPayload - kMiddle.size() - kEnd.size(), false);
  out += kMiddle;
  appendEscaped(&out, text, kMaxPayload - kEnd.size(), false);
  out += kEnd;
  return out;
}

std::string nativeGeometryStatus(std::string_view state, uint32_t width, uint32_t height,
                                 float aspect) {
  std::string out = "{\"state\":\"";
  appendEscaped(&out, state, kMaxPayload, false);
  out += "\",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height);
  if (aspect > 0.01f) {  // false for NaN
    out += ",\"aspect\":";
    appendAspect(&out, aspect);
  }
  out += '}';
  return out;
}

std::string nativeCoreStatus(const char* name, const char* version, unsigned apiVersion) {
  std::string out = "{\"state\":\"core\",\"message\":\"";
  appendEscaped(&out, name ? name : "Libretro", out.size() + kCoreNameLimit, false);
  if (version && version[0] != '\0') {
    out += ' ';
    appendEscaped(&out, version, kCoreVersionPayloadLimit, false);
  }
  // This suffix is outside the 450-byte limit. The space after \xB7 also ends the hex escape,
  // which would otherwise take in the A of API.
  out += " \xC2\xB7 API " + std::to_string(apiVersion) + "\"}";
  return out;
}

std::string nativeSaveMemoryErrorStatus(std::string_view operation, std::string_view path,
                                        std::string_view text) {
  std::string out = "{\"state\":\"save_memory_error\",\"operation\":\"";
  appendEscaped(&out, operation, SIZE_MAX, false);
  out += "\",\"path\":\"";
  appendEscaped(&out, path, SIZE_MAX, false);
  out += "\",\"message\":\"";
  appendEscaped(&out, text, SIZE_MAX, false);
  out += "\"}";
  return out;
}

std::string nativeTextStatus(std::string_view state, const NativeTextFields& fields,
                             std::string_view tail) {
  std::string out = "{\"state\":\"";
  appendEscaped(&out, state, SIZE_MAX, false);
  out += '"';
  for (const auto& [key, text] : fields) {
    out += ",\"";
    appendEscaped(&out, key, SIZE_MAX, false);
    out += "\":\"";
    appendEscaped(&out, text, SIZE_MAX, false);
    out += '"';
  }
  // Goes in unescaped, so a tail that is not empty must bring its own leading comma.
  out += tail;
  out += '}';
  return out;
}

std::string nativeRefusedStatus(std::string_view command, std::string_view text) {
  return nativeTextStatus("refused", {{"command", command}, {"message", text}}, "");
}
