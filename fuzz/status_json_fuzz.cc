// core_host's status encoder: any map of fields encodes to valid JSON over
// valid UTF-8 that reads back as the same keys in the same order with the same
// values (invalid bytes as U+FFFD, floats at their own precision), safe to
// embed in HTML, or, for a NaN or infinite float, to nothing at all.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "contracts/status_json.h"
#include "fuzz_support.h"
#include "json_check.h"

namespace {

// Each case returns a different C++ type, which selects the variant alternative and with it the
// branch checkValue takes. The default is reached only by 5.
StatusValue consumeValue(FuzzedDataProvider* provider) {
  switch (provider->ConsumeIntegralInRange(0, 5)) {
    case 0: return provider->ConsumeRandomLengthString(64);
    case 1: return provider->ConsumeIntegral<int64_t>();
    case 2: return provider->ConsumeIntegral<uint64_t>();
    case 3: return provider->ConsumeBool();
    // Raw bits, so NaNs, infinities and subnormals all come up.
    case 4: return std::bit_cast<float>(provider->ConsumeIntegral<uint32_t>());
    default: return std::bit_cast<double>(provider->ConsumeIntegral<uint64_t>());
  }
}

// Strings, integers and bools count as finite, since only the two floating types can hold a NaN or
// an infinity.
bool isFinite(const StatusValue& value) {
  if (const float* f = std::get_if<float>(&value)) return std::isfinite(*f);
  if (const double* d = std::get_if<double>(&value)) return std::isfinite(*d);
  return true;
}

// Plain decimal inside [1e-6, 1e21), exponent form outside, with no leading
// zero in the exponent.
template <typename Float>
void checkFloatText(const std::string& text, Float value) {
  const size_t e = text.find('e');
  const Float magnitude = std::fabs(value);
  // Zero lies below 1e-6 but must still be written plainly, hence the first test. The limits are
  // cast to Float so that a float is compared with 1e-6 as rounded to float, not with the closer
  // double.
  const bool wantExponent = magnitude != 0 && (magnitude < static_cast<Float>(1e-6) ||
                                               magnitude >= static_cast<Float>(1e21));
  require((e != std::string::npos) == wantExponent, "exponent form exactly outside [1e-6, 1e21)");
  if (e != std::string::npos) {
    // The length test comes first, so both characters after the e exist before they are read.
    // "1e-7" passes; "1e-07" fails on its zero and "1e7" on its missing sign.
    require(e + 2 < text.size() && (text[e + 1] == '+' || text[e + 1] == '-') && text[e + 2] != '0',
            "signed exponent without leading zeros");
  }
}

void checkValue(const JsonMember& member, const StatusValue& value) {
  if (const std::string* s = std::get_if<std::string>(&value)) {
    require(member.kind == JsonKind::kString && member.value == replaceInvalidUtf8(*s),
            "a string reads back with invalid bytes as U+FFFD");
  } else if (const int64_t* i = std::get_if<int64_t>(&value)) {
    // Compared as text rather than parsed, so integers too large for a double to hold exactly are
    // still checked digit for digit.
    require(member.kind == JsonKind::kNumber && member.value == std::to_string(*i),
            "int64 reads back");
  } else if (const uint64_t* u = std::get_if<uint64_t>(&value)) {
    require(member.kind == JsonKind::kNumber && member.value == std::to_string(*u),
            "uint64 reads back");
  } else if (const bool* b = std::get_if<bool>(&value)) {
    require(member.kind == (*b ? JsonKind::kTrue : JsonKind::kFalse), "bool reads back");
  } else if (const float* f = std::get_if<float>(&value)) {
    require(member.kind == JsonKind::kNumber, "float is a number");
    // Parsed straight to float, because going through double would round twice and could land on a
    // neighbouring value.
    const float back = std::strtof(member.value.c_str(), nullptr);
    // Comparing bits also tells -0 from 0, which == would not.
    require(std::bit_cast<uint32_t>(back) == std::bit_cast<uint32_t>(*f),
            "float round-trips at float precision");
    checkFloatText(member.value, *f);
  } else {
    const double d = std::get<double>(value);
    require(member.kind == JsonKind::kNumber, "double is a number");
    const double back = std::strtod(member.value.c_str(), nullptr);
    require(std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(d), "double round-trips");
    checkFloatText(member.value, d);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  StatusFields fields;
  const int count = provider.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < count; ++i) {
    std::string key = provider.ConsumeRandomLengthString(24);
    // A repeated key overwrites the earlier value, so fields may end up with fewer than count
    // entries; later checks use fields.size().
    fields[std::move(key)] = consumeValue(&provider);
  }

  // Starts non-empty so that a failed encoding has to clear it, not merely leave it alone.
  std::string json = "left over";
  const bool encoded = encodeStatusJson(fields, &json);
  // Stays true for an empty map, which must therefore encode, to an object without members.
  bool allFinite = true;
  for (const auto& [key, value] : fields) allFinite = allFinite && isFinite(value);
  require(encoded == allFinite, "only a NaN or infinite float fails the encoding");
  if (!encoded) {
    require(json.empty(), "a failed encoding leaves nothing");
    return 0;
  }

  require(isValidUtf8(json), "output is valid UTF-8");
  for (std::string_view unsafe : {"<", ">", "&", "\xE2\x80\xA8", "\xE2\x80\xA9"})
    require(json.find(unsafe) == std::string::npos, "no raw < > & U+2028 U+2029");
  std::vector<JsonMember> members;
  std::string err;
  require(parseStrictJson(json, &members, &err), "output is strict JSON");
  require(json.front() == '{' && members.size() == fields.size(),
          "one object, one member per field");
  // Members are matched by position, not looked up by key: two different keys with invalid bytes,
  // such as "\xff" and "\xfe", read back as the same text. The equal sizes required above keep
  // members[i] in range.
  size_t i = 0;
  for (const auto& [key, value] : fields) {
    require(members[i].key == replaceInvalidUtf8(key), "keys read back in sorted order");
    checkValue(members[i], value);
    ++i;
  }
  return 0;
}
