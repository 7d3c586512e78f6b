// Reading a status message, the payload of a kind-3 packet: one flat JSON
// object whose values are strings, numbers or booleans, with a "state" key.
// Both hosts' messages read the same way whatever their key order or escapes.
//
//   StatusMessage status;
//   std::string err;
//   if (readStatusMessage(packet.statusText(), &status, &err)) {
//     if (stringField(status, "state") == "av") resize(numberField(status, "aspect", 0));
//   }
//
// Plain functions over plain data, no state: any thread may call them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class StatusType : uint8_t { kString, kNumber, kBoolean };

struct StatusField {
  std::string key;  // unescaped, as a string value
  StatusType type = StatusType::kString;
  std::string text;   // a string unescaped to UTF-8; a number as sent ("59.94"); "true" or "false"
  double number = 0;  // a number's value; 1 or 0 for a boolean; 0 for a string
};

// The fields in the order the host sent them. A message holds a handful, so a
// vector searched from the front is all the map it needs.
struct StatusMessage {
  std::vector<StatusField> fields;
};

// Reads `payload` into *message. Returns false when it is not one flat object
// of strings, numbers and booleans: an empty payload (what core_host sends for
// a message it could not encode), nesting, null, a key given twice, a bad
// escape or number, a raw control byte, anything after the closing brace. *err then says what and
// at which byte, and *message holds the fields read before the fault.
// Escapes \uXXXX become UTF-8 (a surrogate pair as one character, a lone
// surrogate as U+FFFD). Other bytes of a string are kept as they are: control
// bytes must be escaped, UTF-8 is not checked (both hosts repair it).
bool readStatusMessage(std::string_view payload, StatusMessage* message, std::string* err);

// The field named `key`, or null.
const StatusField* findStatusField(const StatusMessage& message, std::string_view key);

// The text of string field `key`; empty when it is absent or not a string.
std::string stringField(const StatusMessage& message, std::string_view key);

// The value of number field `key`; `fallback` when it is absent or not a number.
double numberField(const StatusMessage& message, std::string_view key, double fallback);

// The value of boolean field `key`; `fallback` when it is absent or not a boolean.
bool booleanField(const StatusMessage& message, std::string_view key, bool fallback);
