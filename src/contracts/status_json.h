// core_host's status messages: a flat string-keyed map encoded as JSON with
// sorted keys, HTML-safe escapes and shortest round-trip float texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

// One value of a status message. Floats keep their width: `aspect` is a
// 32-bit float and prints at that precision (4/3 prints as 1.3333334).
using StatusValue = std::variant<std::string, int64_t, uint64_t, bool, float, double>;
using StatusFields = std::map<std::string, StatusValue>;

// Encodes the map. Returns false (and leaves *out empty) when a float value is
// NaN or infinite: such a message goes out as an empty payload.
bool encodeStatusJson(const StatusFields& fields, std::string* out);

// Appends `s` as a JSON string literal (quotes included): \" \\ \b \f \n \r \t,
// \u00xx for other control characters, \u003c \u003e \u0026 for < > &,
// \u2028 \u2029, and \ufffd for each byte that is not part of valid UTF-8.
void appendJsonString(std::string* out, std::string_view s);

// Shortest text that reads back as the same value at that precision; plain
// decimal for 0 and for magnitudes in [1e-6, 1e21), else exponent form with a
// signed exponent without leading zeros (1e-7, 1e+21). The value must be finite.
std::string formatJsonFloat(float v);
std::string formatJsonDouble(double v);

// {"command":<command>,"message":<message>,"state":"refused"}: a launcher's
// command (or start-up argument) was not carried out and nothing changed;
// `message` says why, in French, for the player.
StatusFields refusedStatus(const std::string& command, const std::string& message);
