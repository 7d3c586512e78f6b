/*
 * Turns a map of status fields into JSON text held in a caller's string. encodeStatusJson walks
 * the map in key order, sending keys through appendJsonString and values through appendValue,
 * which picks the form from the type the variant holds. Both float widths share one template that
 * rearranges the digits of to_chars. Strings cannot make the encoding fail, since malformed bytes
 * are replaced, whereas one NaN or infinity empties the whole output.
 */
#include "contracts/status_json.h"

#include <charconv>
#include <cmath>
#include <type_traits>

#include "contracts/utf8.h"

namespace {

const char kHexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(std::string* out, uint32_t cp) {
  out->append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kHexDigits[(cp >> shift) & 0xF]);
}

// Plain decimal for 0 and for magnitudes in [1e-6, 1e21), exponent form
// outside, as JavaScript prints numbers. to_chars gives the shortest digits
// that round-trip; they are laid out by hand because its fixed form prints the
// exact value of large numbers (999999999999999868928, not ...9900000).
template <typename Float>
std::string formatFloat(Float v) {
  // The longest shortest-form double takes 24 characters (-1.7976931348623157e+308), so to_chars
  // has room and its error code is not looked at.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e = text.find('e');
  const bool negative = text[0] == '-';
  std::string digits;
  // Keeps the significant digits without sign or point: 59.94 arrives as 5.994e+01 and leaves
  // "5994" with exponent 1.
  for (const char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so a plus is stepped over together with the 'e'.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);

  std::string out = negative ? "-" : "";
  const Float magnitude = std::fabs(v);
  // The limits are cast to Float because 1e-6f lies slightly below the double 1e-6; compared with
  // the double it would take the exponent form.
  if (magnitude != 0 &&
      (magnitude < static_cast<Float>(1e-6) || magnitude >= static_cast<Float>(1e21))) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
  } else if (exponent < 0) {
    // 0.00125 has digits "125" and exponent -3, so two zeros go between the point and the digits.
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    // 59.94 has exponent 1, hence two integer digits, "59" then "94"; 48000 has digits "48" and
    // exponent 4, so three zeros fill it to five.
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
      out += digits + std::string(integerDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
  }
  return out;
}

// False for a float that JSON cannot carry.
bool appendValue(std::string* out, const StatusValue& value) {
  return std::visit(
      [out](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          appendJsonString(out, v);
        } else if constexpr (std::is_same_v<T, bool>) {
          out->append(v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, float>) {
          if (!std::isfinite(v)) return false;
          out->append(formatJsonFloat(v));
        } else if constexpr (std::is_same_v<T, double>) {
          if (!std::isfinite(v)) return false;
          out->append(formatJsonDouble(v));
        } else {
          out->append(std::to_string(v));
        }
        return true;
      },
      value);
}

}  // namespace

bool encodeStatusJson(const StatusFields& fields, std::string* out) {
  out->clear();
  out->push_back('{');
  bool first = true;
  // std::map orders std::string keys bytewise (char_traits compares as unsigned char).
  for (const auto& [key, value] : fields) {
    if (!first) out->push_back(',');
    first = false;
    appendJsonString(out, key);
    out->push_back(':');
    if (!appendValue(out, value)) {
      // Keys sorted before the bad value are already written, so they are dropped here.
      out->clear();
      return false;
    }
  }
  out->push_back('}');
  return true;
}

void appendJsonString(std::string* out, std::string_view s) {
  out->push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out->append("\\\""); break;
        case '\\': out->append("\\\\"); break;
        case '\b': out->append("\\b"); break;
        case '\f': out->append("\\f"); break;
        case '\n': out->append("\\n"); break;
        case '\r': out->append("\\r"); break;
        case '\t': out->append("\\t"); break;
        case '<':
        case '>':
        case '&': appendUnicodeEscape(out, c); break;
        default:
          if (c < 0x20) {
            appendUnicodeEscape(out, c);
          } else {
            out->push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    uint32_t cp;
    const size_t length = decodeUtf8(s.substr(i), &cp);
    // Only one byte is skipped, so decoding resumes at the very next one and valid text after a
    // broken sequence survives.
    if (length == 0) {
      out->append("\\ufffd");
      ++i;
    } else if (cp == 0x2028 || cp == 0x2029) {
      appendUnicodeEscape(out, cp);
      i += length;
    } else {
      out->append(s.substr(i, length));
      i += length;
    }
  }
  out->push_back('"');
}

std::string formatJsonFloat(float v) { return formatFloat(v); }

std::string formatJsonDouble(double v) { return formatFloat(v); }

StatusFields refusedStatus(const std::string& command, const std::string& message) {
  // The explicit std::string keeps the literal out of the variant's bool alternative, to which
  // older library rules would convert a pointer.
  return {{"state", std::string("refused")}, {"command", command}, {"message", message}};
}
