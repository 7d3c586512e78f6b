// native_host's status texts: whatever text goes in, each message is strict
// JSON over valid UTF-8 in its fixed key order, within the 511-byte payload,
// and its texts read back as a prefix of the input (invalid bytes as U+FFFD),
// whole when the input is short.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contracts/native_status.h"
#include "fuzz_support.h"
#include "json_check.h"

namespace {

constexpr size_t kMaxPayload = 511;
// Short enough that even escaped six bytes to one it is never cut.
constexpr size_t kNeverCut = 60;

std::vector<JsonMember> readMessage(const std::string& json) {
  require(isValidUtf8(json), "output is valid UTF-8");
  std::vector<JsonMember> members;
  std::string err;
  require(parseStrictJson(json, &members, &err), "output is strict JSON");
  return members;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// `got` is the start of `input` as escaped and read back: cut only, never
// altered, and whole when `whole` says the input is short enough.
void checkCut(const std::string& got, std::string_view input, bool whole) {
  const std::string full = replaceInvalidUtf8(input);
  require(startsWith(full, got), "a text is cut, never altered");
  if (whole) require(got == full, "a short text is whole");
}

void checkCut(const std::string& got, std::string_view input) {
  checkCut(got, input, input.size() <= kNeverCut);
}

void checkError(std::string_view text) {
  const std::string json = nativeErrorStatus(text);
  require(json.size() <= kMaxPayload, "error within 511 bytes");
  const std::vector<JsonMember> m = readMessage(json);
  require(m.size() == 2 && m[0].key == "state" && m[0].value == "error" && m[1].key == "message",
          "error keys");
  checkCut(m[1].value, text);
}

void checkStage(std::string_view name, std::string_view text) {
  const std::string json = nativeStageStatus(name, text);
  require(json.size() <= kMaxPayload, "stage within 511 bytes");
  const std::vector<JsonMember> m = readMessage(json);
  require(m.size() == 3 && m[0].key == "state" && m[0].value == "stage" && m[1].key == "stage" &&
              m[2].key == "message",
          "stage keys");
  checkCut(m[1].value, name);
  // The message has what room the name left.
  checkCut(m[2].value, text, name.size() + text.size() <= kNeverCut);
}

void checkGeometry(std::string_view state, uint32_t width, uint32_t height, float aspect) {
  const std::vector<JsonMember> m = readMessage(nativeGeometryStatus(state, width, height, aspect));
  const bool withAspect = aspect > 0.01f;
  require(m.size() == (withAspect ? 4u : 3u) && m[0].key == "state" && m[1].key == "width" &&
              m[2].key == "height",
          "geometry keys");
  checkCut(m[0].value, state);
  require(m[1].value == std::to_string(width) && m[2].value == std::to_string(height),
          "width and height");
  if (!withAspect) return;
  require(m[3].key == "aspect" && m[3].kind == JsonKind::kNumber, "aspect is a number");
  const std::string& text = m[3].value;
  require(text.size() > 4 && text[text.size() - 4] == '.', "aspect has three decimals");
  if (aspect < 4000000.0f) {
    // Rounded to thousandths in float arithmetic: off by half a thousandth
    // plus the float's own error at that size.
    const double error = std::fabs(std::strtod(text.c_str(), nullptr) - aspect);
    require(error <= 0.0005 + aspect * 2.4e-7, "aspect is the value to three decimals");
  }
}

void checkCore(const char* name, const char* version, unsigned api) {
  const std::string json = nativeCoreStatus(name, version, api);
  require(json.size() <= kMaxPayload, "core within 511 bytes");
  const std::vector<JsonMember> m = readMessage(json);
  require(m.size() == 2 && m[0].value == "core" && m[1].key == "message", "core keys");
  const std::string suffix = " \xC2\xB7 API " + std::to_string(api);
  const std::string& message = m[1].value;
  require(message.size() >= suffix.size() && message.ends_with(suffix),
          "core ends with the API version");
  const std::string identity = message.substr(0, message.size() - suffix.size());
  const std::string_view shownName = name ? name : "Libretro";
  const bool withVersion = version != nullptr && version[0] != '\0';
  if (!withVersion) {
    checkCut(identity, shownName);
  } else if (shownName.size() <= kNeverCut) {
    const std::string head = replaceInvalidUtf8(shownName) + " ";
    require(startsWith(identity, head), "core names the library, then a space");
    checkCut(identity.substr(head.size()), version,
             shownName.size() + strlen(version) <= kNeverCut);
  }
}

// A C string the way a core would hand it: up to its first NUL.
std::string consumeCText(FuzzedDataProvider* provider, size_t maxLength) {
  std::string text = provider->ConsumeRandomLengthString(maxLength);
  return text.substr(0, text.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  switch (provider.ConsumeIntegralInRange(0, 3)) {
    case 0: checkError(provider.ConsumeRandomLengthString(1200)); break;
    case 1: {
      const std::string name = provider.ConsumeRandomLengthString(600);
      checkStage(name, provider.ConsumeRandomLengthString(1200));
      break;
    }
    case 2: {
      const std::string state = provider.ConsumeRandomLengthString(80);
      const uint32_t width = provider.ConsumeIntegral<uint32_t>();
      const uint32_t height = provider.ConsumeIntegral<uint32_t>();
      checkGeometry(state, width, height,
                    std::bit_cast<float>(provider.ConsumeIntegral<uint32_t>()));
      break;
    }
    default: {
      const int nulls = provider.ConsumeIntegralInRange(0, 3);
      const std::string name = consumeCText(&provider, 600);
      const std::string version = consumeCText(&provider, 600);
      checkCore(nulls & 1 ? nullptr : name.c_str(), nulls & 2 ? nullptr : version.c_str(),
                provider.ConsumeIntegral<unsigned>());
      break;
    }
  }
  return 0;
}
