// Reading a host's status messages: flat JSON objects whose values are
// strings, numbers or booleans.
#pragma once

#include <map>
#include <string>

// The object's keys and values: strings unescaped (\uXXXX pairs included),
// numbers and booleans as their text. False when the text is not such an
// object; *fields then holds what was read before the fault.
bool readStatusFields(const std::string& json, std::map<std::string, std::string>* fields);

// fields[key] as a number; `fallback` when absent or not a number.
double numberField(const std::map<std::string, std::string>& fields, const std::string& key,
                   double fallback);
