/*
 * Builds the option messages twice over: as StatusFields for one host and, through
 * nativeTextStatus, as finished JSON text for the other. Both forms take their values from the
 * same CoreOption and leave out an empty description or category. Refusal texts share one switch,
 * refusalText, which is given either the accented or the ASCII table.
 */
#include "contracts/option_status.h"

#include "contracts/native_status.h"

namespace {

// What a refusal says, in the words of each host.
struct RefusalTexts {
  const char* noKey;
  const char* noValuePrefix;  // then the key
  const char* keyTooLong;
  const char* valueTooLongPrefix;  // then the key and valueTooLongSuffix
  const char* valueTooLongSuffix;
  const char* unknownPrefix;    // then the key
  const char* notListedPrefix;  // then the key, ": " and the value
};

constexpr RefusalTexts kAccented = {
    "Clé d'option manquante",
    "Valeur manquante pour ",
    "Clé d'option trop longue (512 octets au plus)",
    "Valeur trop longue pour ",
    " (1024 octets au plus)",
    "Option inconnue: ",
    "Valeur non proposée pour ",
};

constexpr RefusalTexts kAscii = {
    "Cle d'option manquante",
    "Valeur manquante pour ",
    "Cle d'option trop longue (512 octets au plus)",
    "Valeur trop longue pour ",
    " (1024 octets au plus)",
    "Option inconnue: ",
    "Valeur non proposee pour ",
};

// The limits are spelled out inside the texts of both tables, so changing a constant stops the
// build until the texts are changed too.
static_assert(kOptionKeyLimit == 512 && kOptionValueLimit == 1024, "the texts name the limits");

// There is no default label, so a compiler that warns about unhandled enumerators can point out a
// new verdict. kAccepted leaves the switch and yields an empty string.
std::string refusalText(const RefusalTexts& t, const OptionRequest& r, OptionVerdict verdict) {
  switch (verdict) {
    case OptionVerdict::kNoKey: return t.noKey;
    case OptionVerdict::kNoValue: return t.noValuePrefix + r.key;
    case OptionVerdict::kKeyTooLong: return t.keyTooLong;
    case OptionVerdict::kValueTooLong: return t.valueTooLongPrefix + r.key + t.valueTooLongSuffix;
    case OptionVerdict::kUnknownKey: return t.unknownPrefix + r.key;
    case OptionVerdict::kNotListed: return t.notListedPrefix + r.key + ": " + r.value;
    case OptionVerdict::kAccepted: break;
  }
  return {};
}

}  // namespace

std::string joinedValues(const CoreOption& option) {
  std::string out;
  for (size_t i = 0; i < option.values.size(); ++i) {
    // Writing the separator before every value but the first leaves none at the end; no values
    // give an empty string. Values are not escaped, so a "|" inside one would look like a
    // separator.
    if (i > 0) out += '|';
    out += option.values[i];
  }
  return out;
}

StatusFields optionStatus(const CoreOption& option, const std::string& value) {
  StatusFields fields = {{"state", std::string("option")},
                         {"key", option.key},
                         {"value", value},
                         {"default", option.defaultValue},
                         {"values", joinedValues(option)}};
  if (!option.description.empty()) fields["description"] = option.description;
  if (!option.category.empty()) fields["category"] = option.category;
  return fields;
}

std::string nativeOptionStatus(const CoreOption& option, const std::string& value, bool forced) {
  // Needs a name of its own: the fields hold views, so a temporary from joinedValues would be gone
  // before nativeTextStatus reads it.
  const std::string values = joinedValues(option);
  NativeTextFields fields = {
      {"key", option.key}, {"value", value}, {"default", option.defaultValue}, {"values", values}};
  if (!option.description.empty()) fields.push_back({"description", option.description});
  if (!option.category.empty()) fields.push_back({"category", option.category});
  // The flag travels in the tail because the pairs can only carry quoted strings, while true must
  // stand bare. It therefore comes last, after any description and category.
  return nativeTextStatus("option", fields, forced ? ",\"forced\":true" : "");
}

StatusFields optionsStatus(size_t count) {
  return {{"state", std::string("options")}, {"count", uint64_t{count}}};
}

std::string nativeOptionsStatus(size_t count) {
  // The count is a bare number too, so it goes in the tail, with the comma that separates it from
  // the state.
  return nativeTextStatus("options", {}, ",\"count\":" + std::to_string(count));
}

StatusFields optionSetStatus(const std::string& key, const std::string& value) {
  return {{"state", std::string("option_set")}, {"key", key}, {"value", value}};
}

std::string nativeOptionSetStatus(const std::string& key, const std::string& value, bool forced) {
  return nativeTextStatus("option_set", {{"key", key}, {"value", value}},
                          forced ? ",\"forced\":true" : "");
}

std::string optionRefusalText(const OptionRequest& request, OptionVerdict verdict) {
  return refusalText(kAccented, request, verdict);
}

std::string nativeOptionRefusalText(const OptionRequest& request, OptionVerdict verdict) {
  return refusalText(kAscii, request, verdict);
}
