// The option messages of both hosts: "option" (one declared option),
// "options" (the end of a listing), "option_set", and the French texts of a
// refused OPTION line or --option argument. core_host's builders give fields
// for its JSON encoder; native_host's give its fixed-order text.
#pragma once

#include <cstddef>
#include <string>

#include "contracts/core_option.h"
#include "contracts/status_json.h"

// "OPTION" for a line, "--option" for a start-up argument.
inline constexpr const char kOptionCommand[] = "OPTION";
inline constexpr const char kStartupOptionCommand[] = "--option";

// state "option": key, value (current), default, values joined with "|";
// description and category only when not empty. native_host adds
// "forced":true when `forced`.
StatusFields optionStatus(const CoreOption& option, const std::string& value);
std::string nativeOptionStatus(const CoreOption& option, const std::string& value, bool forced);

// state "options" with the number of options listed.
StatusFields optionsStatus(size_t count);
std::string nativeOptionsStatus(size_t count);

// state "option_set": key and the value that now applies.
StatusFields optionSetStatus(const std::string& key, const std::string& value);
std::string nativeOptionSetStatus(const std::string& key, const std::string& value, bool forced);

// Why a request was refused: core_host's text in UTF-8 with accents,
// native_host's in ASCII. Not for kAccepted.
std::string optionRefusalText(const OptionRequest& request, OptionVerdict verdict);
std::string nativeOptionRefusalText(const OptionRequest& request, OptionVerdict verdict);

// The values of `option` joined with "|".
std::string joinedValues(const CoreOption& option);
