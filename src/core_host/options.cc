#include "core_host/options.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "contracts/command_grammar.h"
#include "core_host/host_state.h"

namespace core_host {

namespace {

constexpr size_t kMaxDefinitions = 512;
constexpr size_t kKeyLimit = 512;
constexpr size_t kLegacyTextLimit = 4096;
constexpr size_t kValueLimit = 1024;

std::mutex optionLock;
// Each key's chosen value, as the copy handed to the core.
std::map<std::string, const char*> optionCStrings;
// Owns every copy ever handed out, one per distinct value: a core that sets
// the same value again and again costs nothing more. A node of a std::set
// never moves, so each c_str() stays valid for the whole run.
std::set<std::string> optionCopies;

struct ForcedOption {
  const char* key;
  const char* value;
};
constexpr ForcedOption kForcedOptions[] = {
    {"scummvm_pointer_device", "mouse"},
    {"scummvm_video_hw_acceleration", "disabled"},
};

// The forced value of `key` when the registration offers it.
const char* forcedValue(const std::string& key, const std::vector<std::string>& offered) {
  for (const ForcedOption& forced : kForcedOptions) {
    if (key != forced.key) continue;
    for (const std::string& value : offered)
      if (value == forced.value) return forced.value;
  }
  return nullptr;
}

const char* storeCopy(const std::string& value) {
  return optionCopies.insert(value).first->c_str();
}

void registerOption(const std::string& key, std::string chosen,
                    const std::vector<std::string>& offered) {
  if (const char* forced = forcedValue(key, offered)) chosen = forced;
  setOptionValue(key, chosen);
}

// Reads the value list of a first- or second-form definition.
std::vector<std::string> readValues(const RetroCoreOptionValue* values) {
  std::vector<std::string> out;
  for (int i = 0; i < kRetroNumCoreOptionValuesMax && values[i].value != nullptr; ++i)
    out.push_back(readCString(values[i].value, kValueLimit));
  return out;
}

template <typename Definition>
void parseDefinitions(const Definition* definitions) {
  if (definitions == nullptr) return;
  for (size_t i = 0; i < kMaxDefinitions && definitions[i].key != nullptr; ++i) {
    const Definition& d = definitions[i];
    registerOption(readCString(d.key, kKeyLimit), readCString(d.default_value, kValueLimit),
                   readValues(d.values));
  }
}

}  // namespace

void setOptionValue(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(optionLock);
  optionCStrings[key] = storeCopy(value);
}

void parseLegacyVariables(const RetroVariable* variables) {
  if (variables == nullptr) return;
  for (size_t i = 0; i < kMaxDefinitions && variables[i].key != nullptr; ++i) {
    std::string key = readCString(variables[i].key, kKeyLimit);
    std::string text = readCString(variables[i].value, kLegacyTextLimit);
    std::string_view choices = text;
    // "Description; a|b|c": the values follow the first semicolon.
    if (size_t semicolon = choices.find(';'); semicolon != std::string_view::npos)
      choices = trimSpace(choices.substr(semicolon + 1));
    std::vector<std::string> parts;
    for (;;) {
      size_t bar = choices.find('|');
      parts.emplace_back(choices.substr(0, bar));
      if (bar == std::string_view::npos) break;
      choices.remove_prefix(bar + 1);
    }
    registerOption(key, std::string(trimSpace(parts.front())), parts);
  }
}

void parseCoreOptions(const RetroCoreOptionDefinition* definitions) {
  parseDefinitions(definitions);
}

void parseCoreOptionsV2(const RetroCoreOptionsV2* options) {
  if (options == nullptr) return;
  parseDefinitions(options->definitions);
}

bool getVariable(RetroVariable* variable) {
  if (variable == nullptr) return false;
  std::string key = readCString(variable->key, kKeyLimit);
  std::lock_guard<std::mutex> lock(optionLock);
  auto found = optionCStrings.find(key);
  if (found == optionCStrings.end()) {
    variable->value = nullptr;
    return false;
  }
  variable->value = found->second;
  return true;
}

bool setVariable(const RetroVariable* variable) {
  if (variable == nullptr) return false;
  std::string key = readCString(variable->key, kKeyLimit);
  std::string value = readCString(variable->value, kValueLimit);
  if (key.empty() || value.empty()) return false;
  setOptionValue(key, value);
  return true;
}

void clearOptions() {
  std::lock_guard<std::mutex> lock(optionLock);
  optionCStrings.clear();
  optionCopies.clear();
}

}  // namespace core_host
