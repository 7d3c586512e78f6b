/*
 * Turns the core's option declarations, which are C arrays of raw pointers, into owned strings,
 * and keeps the launcher's chosen values consistent with them. The three readers copy at most a
 * fixed number of records and bytes, so nothing in a CoreOption points back into the core's
 * memory. Requests pass through checkOptionRequest both at a declaration and later at run time, so
 * a chosen value is one that the current declaration lists. Start-up requests stay in the
 * catalogue until a declaration names their key or takeUndeclaredStartupOptions removes them.
 * Nothing here locks, so callers must serialise access to a catalogue.
 */
#include "contracts/core_option.h"

#include <algorithm>

#include "contracts/command_grammar.h"

namespace {

// The core's text up to its NUL or `limit` bytes, whichever comes first; a
// null pointer reads as the empty text.
std::string boundedText(const char* text, size_t limit) {
  if (text == nullptr) return {};
  // The limit is tested before the byte is read, so a text without a NUL is never read past the
  // limit. The cut counts bytes and may fall inside a multi-byte character.
  size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return std::string(text, length);
}

// The array has a fixed size and a full one has no null entry at its end, so the index bound must
// be tested before the pointer.
std::vector<std::string> readValues(const RetroCoreOptionValue* values) {
  std::vector<std::string> out;
  for (int i = 0; i < kRetroNumCoreOptionValuesMax && values[i].value != nullptr; ++i)
    out.push_back(boundedText(values[i].value, kOptionValueLimit));
  return out;
}

// A template because the two definition structs are unrelated types that share these member names.
// The category exists in one of them only and is filled in by readCoreOptionsV2.
template <typename Definition>
CoreOption readDefinition(const Definition& d) {
  CoreOption option;
  option.key = boundedText(d.key, kOptionKeyLimit);
  option.description = boundedText(d.desc, kOptionValueLimit);
  option.defaultValue = boundedText(d.default_value, kOptionValueLimit);
  option.values = readValues(d.values);
  return option;
}

// Exact byte comparison: "MAX" or "max " does not match a listed "max".
bool lists(const CoreOption& option, const std::string& value) {
  return std::find(option.values.begin(), option.values.end(), value) != option.values.end();
}

}  // namespace

CoreOption legacyOption(std::string key, std::string_view text) {
  CoreOption option;
  option.key = std::move(key);
  std::string_view choices = text;
  // Only the first semicolon separates, so "A;B; c|d" has the description "A" and the values "B;
  // c" and "d".
  if (size_t semicolon = text.find(';'); semicolon != std::string_view::npos) {
    option.description = std::string(trimSpace(text.substr(0, semicolon)));
    choices = text.substr(semicolon + 1);
  }
  // Runs at least once, so even an empty text yields one empty value. That guarantees the front
  // element used for the default below.
  for (;;) {
    // Without a further bar this is npos, and substr then takes the whole rest as the last value.
    size_t bar = choices.find('|');
    option.values.emplace_back(trimSpace(choices.substr(0, bar)));
    if (bar == std::string_view::npos) break;
    choices.remove_prefix(bar + 1);
  }
  option.defaultValue = option.values.front();
  return option;
}

std::vector<CoreOption> readLegacyOptions(const RetroVariable* variables) {
  std::vector<CoreOption> out;
  if (variables == nullptr) return out;
  // The count is tested first, so a list without a null key at its end is not read beyond the
  // limit.
  for (size_t i = 0; i < kMaxOptionDefinitions && variables[i].key != nullptr; ++i) {
    out.push_back(legacyOption(boundedText(variables[i].key, kOptionKeyLimit),
                               boundedText(variables[i].value, kLegacyOptionTextLimit)));
  }
  return out;
}

std::vector<CoreOption> readCoreOptions(const RetroCoreOptionDefinition* definitions) {
  std::vector<CoreOption> out;
  if (definitions == nullptr) return out;
  for (size_t i = 0; i < kMaxOptionDefinitions && definitions[i].key != nullptr; ++i)
    out.push_back(readDefinition(definitions[i]));
  return out;
}

std::vector<CoreOption> readCoreOptionsV2(const RetroCoreOptionsV2* options) {
  std::vector<CoreOption> out;
  if (options == nullptr || options->definitions == nullptr) return out;
  const RetroCoreOptionV2Definition* definitions = options->definitions;
  for (size_t i = 0; i < kMaxOptionDefinitions && definitions[i].key != nullptr; ++i) {
    out.push_back(readDefinition(definitions[i]));
    out.back().category = boundedText(definitions[i].category_key, kOptionKeyLimit);
  }
  return out;
}

const CoreOption* findOption(const std::vector<CoreOption>& declared, std::string_view key) {
  // A key declared twice in one declaration: the last definition counts, as
  // in the option store.
  for (auto it = declared.rbegin(); it != declared.rend(); ++it) {
    if (it->key == key) return &*it;
  }
  return nullptr;
}

OptionVerdict checkOptionRequest(const std::vector<CoreOption>& declared,
                                 const OptionRequest& request) {
  // With both texts empty the missing key is reported, since this test comes first.
  if (request.key.empty()) return OptionVerdict::kNoKey;
  if (request.value.empty()) return OptionVerdict::kNoValue;
  if (request.key.size() > kOptionKeyLimit) return OptionVerdict::kKeyTooLong;
  if (request.value.size() > kOptionValueLimit) return OptionVerdict::kValueTooLong;
  const CoreOption* option = findOption(declared, request.key);
  if (option == nullptr) return OptionVerdict::kUnknownKey;
  if (!lists(*option, request.value)) return OptionVerdict::kNotListed;
  return OptionVerdict::kAccepted;
}

// Order matters: the new declaration is stored first, because both the pruning of old choices and
// the start-up requests are judged against it.
std::vector<RefusedRequest> declareOptions(OptionCatalogue* catalogue,
                                           std::vector<CoreOption> options) {
  catalogue->declared = std::move(options);
  for (auto it = catalogue->chosen.begin(); it != catalogue->chosen.end();) {
    const CoreOption* option = findOption(catalogue->declared, it->first);
    if (option != nullptr && lists(*option, it->second)) {
      ++it;
    } else {
      // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
      it = catalogue->chosen.erase(it);
    }
  }
  std::vector<RefusedRequest> refused;
  std::vector<OptionRequest> waiting;
  for (OptionRequest& request : catalogue->startup) {
    OptionVerdict verdict = checkOptionRequest(catalogue->declared, request);
    if (verdict == OptionVerdict::kUnknownKey) {
      // Kept aside and put back after the loop, so the waiting requests keep their order and can
      // be settled by a later declaration.
      waiting.push_back(std::move(request));
    } else if (verdict == OptionVerdict::kAccepted) {
      // Does not set changed, unlike chooseOption. A start-up value also replaces an earlier
      // choice for the same key.
      catalogue->chosen[request.key] = request.value;
    } else {
      refused.push_back({std::move(request), verdict});
    }
  }
  catalogue->startup = std::move(waiting);
  return refused;
}

// A refused request leaves both the earlier choice and the changed flag as they were. Accepting
// the value already chosen still sets the flag.
OptionVerdict chooseOption(OptionCatalogue* catalogue, const OptionRequest& request) {
  OptionVerdict verdict = checkOptionRequest(catalogue->declared, request);
  if (verdict == OptionVerdict::kAccepted) {
    catalogue->chosen[request.key] = request.value;
    catalogue->changed = true;
  }
  return verdict;
}

std::vector<RefusedRequest> takeUndeclaredStartupOptions(OptionCatalogue* catalogue) {
  std::vector<RefusedRequest> refused;
  for (OptionRequest& request : catalogue->startup)
    refused.push_back({std::move(request), OptionVerdict::kUnknownKey});
  catalogue->startup.clear();
  return refused;
}

// The pointer refers to the string inside the map, so it is valid only until that entry is erased,
// for instance by a later declareOptions.
const std::string* chosenValue(const OptionCatalogue& catalogue, const std::string& key) {
  auto found = catalogue.chosen.find(key);
  return found == catalogue.chosen.end() ? nullptr : &found->second;
}
