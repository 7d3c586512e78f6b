// Core options as the launcher sees them: what the core declared (in any of
// libretro's declaration forms), the values the launcher chose, and the check
// of a launcher's request against the declaration. Pure data: each host keeps
// one catalogue and guards it as its threads require.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/libretro.h"

// Texts read from the core are cut at these limits, as the option store cuts
// them; the same limits bound a launcher's key and value, since nothing longer
// can have been declared.
inline constexpr size_t kOptionKeyLimit = 512;
inline constexpr size_t kOptionValueLimit = 1024;
inline constexpr size_t kLegacyOptionTextLimit = 4096;
// Definitions or records read per declaration.
inline constexpr size_t kMaxOptionDefinitions = 512;

struct CoreOption {
  std::string key;
  std::string description;  // empty: the core gave none
  std::string category;     // second form only; empty: none
  std::string defaultValue;
  std::vector<std::string> values;  // in the core's order
};

// One legacy record: "Description; a|b|c" gives the description before the
// first ";" and the values after it; without ";" the whole text is the values
// and there is no description. Values and description are trimmed; the
// default is the first value.
CoreOption legacyOption(std::string key, std::string_view text);

// Reads a declaration from the core's records (null reads nothing). Stops at
// the first null key or after kMaxOptionDefinitions; values stop at the first
// null or after 128; a null default or description reads as empty.
std::vector<CoreOption> readLegacyOptions(const RetroVariable* variables);
std::vector<CoreOption> readCoreOptions(const RetroCoreOptionDefinition* definitions);
std::vector<CoreOption> readCoreOptionsV2(const RetroCoreOptionsV2* options);

// A value the launcher asks for, from an OPTION line or a start-up argument.
// An empty value counts as no value.
struct OptionRequest {
  std::string key;
  std::string value;
};

enum class OptionVerdict {
  kAccepted,
  kNoKey,
  kNoValue,
  kKeyTooLong,
  kValueTooLong,
  kUnknownKey,
  kNotListed,
};

// The option `key` names in `declared`, or null.
const CoreOption* findOption(const std::vector<CoreOption>& declared, std::string_view key);

// Whether the request may be applied: a key and a value within their limits,
// a declared key and a value the core listed for it, checked in that order.
OptionVerdict checkOptionRequest(const std::vector<CoreOption>& declared,
                                 const OptionRequest& request);

struct OptionCatalogue {
  std::vector<CoreOption> declared;           // the latest declaration, in its order
  std::map<std::string, std::string> chosen;  // the launcher's values, by key
  std::vector<OptionRequest> startup;         // start-up requests whose key is not declared yet
  bool changed = false;                       // a launcher's value the core has not been told of
};

struct RefusedRequest {
  OptionRequest request;
  OptionVerdict verdict;
};

// A new declaration replaces the one before. Chosen values that it no longer
// lists are dropped; start-up requests whose key it declares are settled:
// accepted ones become chosen values, the others are returned. Requests for
// keys still undeclared wait for a later declaration.
std::vector<RefusedRequest> declareOptions(OptionCatalogue* catalogue,
                                           std::vector<CoreOption> options);

// Checks the request and, when it is accepted, makes its value the chosen one
// and marks the catalogue changed.
OptionVerdict chooseOption(OptionCatalogue* catalogue, const OptionRequest& request);

// The start-up requests no declaration has named, refused as unknown keys;
// the catalogue forgets them.
std::vector<RefusedRequest> takeUndeclaredStartupOptions(OptionCatalogue* catalogue);

// The launcher's value for `key`, or null when it chose none.
const std::string* chosenValue(const OptionCatalogue& catalogue, const std::string& key);
