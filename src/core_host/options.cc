#include "core_host/options.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "common/crash_report.h"
#include "contracts/command_grammar.h"
#include "contracts/option_status.h"
#include "core_host/host_state.h"
#include "core_host/status.h"

namespace core_host {

namespace {

std::mutex optionLock;
// Each key's chosen value, as the copy handed to the core.
std::map<std::string, const char*> optionCStrings;
// Owns every copy ever handed out, one per distinct value: a core that sets
// the same value again and again costs nothing more. A node of a std::set
// never moves, so each c_str() stays valid for the whole run.
std::set<std::string> optionCopies;
// What the launcher sees and chose; under optionLock as well.
OptionCatalogue catalogue;
// Set and called on the frame thread only.
RetroCoreOptionsUpdateDisplayFn optionsChangedCallback = nullptr;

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

void sendRefusals(const char* command, const std::vector<RefusedRequest>& refused) {
  for (const RefusedRequest& r : refused)
    status(refusedStatus(command, optionRefusalText(r.request, r.verdict)));
}

// The declaration becomes the launcher's catalogue, and the launcher's values
// it still lists win over the values just registered.
void adoptDeclaration(std::vector<CoreOption> options) {
  std::vector<RefusedRequest> refused;
  {
    std::lock_guard<std::mutex> lock(optionLock);
    refused = declareOptions(&catalogue, std::move(options));
    for (const auto& [key, value] : catalogue.chosen) optionCStrings[key] = storeCopy(value);
  }
  sendRefusals(kStartupOptionCommand, refused);
}

void registerDeclaration(std::vector<CoreOption> options) {
  for (const CoreOption& option : options)
    registerOption(option.key, option.defaultValue, option.values);
  adoptDeclaration(std::move(options));
}

}  // namespace

void setOptionValue(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(optionLock);
  optionCStrings[key] = storeCopy(value);
}

void parseLegacyVariables(const RetroVariable* variables) {
  if (variables == nullptr) return;
  std::vector<CoreOption> declared;
  for (size_t i = 0; i < kMaxOptionDefinitions && variables[i].key != nullptr; ++i) {
    std::string key = readCString(variables[i].key, kOptionKeyLimit);
    std::string text = readCString(variables[i].value, kLegacyOptionTextLimit);
    std::string_view choices = text;
    // "Description; a|b|c": the values follow the first semicolon.
    if (size_t semicolon = choices.find(';'); semicolon != std::string_view::npos)
      choices = trimSpace(choices.substr(semicolon + 1));
    // The forced values are looked for among the parts as written.
    std::vector<std::string> parts;
    for (;;) {
      size_t bar = choices.find('|');
      parts.emplace_back(choices.substr(0, bar));
      if (bar == std::string_view::npos) break;
      choices.remove_prefix(bar + 1);
    }
    registerOption(key, std::string(trimSpace(parts.front())), parts);
    declared.push_back(legacyOption(key, text));
  }
  adoptDeclaration(std::move(declared));
}

void parseCoreOptions(const RetroCoreOptionDefinition* definitions) {
  if (definitions == nullptr) return;
  registerDeclaration(readCoreOptions(definitions));
}

void parseCoreOptionsV2(const RetroCoreOptionsV2* options) {
  if (options == nullptr || options->definitions == nullptr) return;
  registerDeclaration(readCoreOptionsV2(options));
}

bool getVariable(RetroVariable* variable) {
  if (variable == nullptr) return false;
  std::string key = readCString(variable->key, kOptionKeyLimit);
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
  std::string key = readCString(variable->key, kOptionKeyLimit);
  std::string value = readCString(variable->value, kOptionValueLimit);
  if (key.empty() || value.empty()) return false;
  setOptionValue(key, value);
  return true;
}

bool getVariableUpdate(void* data) {
  if (data == nullptr) return false;
  uint8_t changed;
  {
    std::lock_guard<std::mutex> lock(optionLock);
    changed = catalogue.changed ? 1 : 0;
    catalogue.changed = false;
  }
  std::memcpy(data, &changed, 1);
  return true;
}

void setOptionsChangedCallback(RetroCoreOptionsUpdateDisplayFn callback) {
  optionsChangedCallback = callback;
}

void setStartupOptions(std::vector<OptionRequest> requests) {
  std::lock_guard<std::mutex> lock(optionLock);
  catalogue.startup = std::move(requests);
}

void refuseUndeclaredStartupOptions() {
  std::vector<RefusedRequest> refused;
  {
    std::lock_guard<std::mutex> lock(optionLock);
    refused = takeUndeclaredStartupOptions(&catalogue);
  }
  sendRefusals(kStartupOptionCommand, refused);
}

void listOptions() {
  // Copied under the lock, sent after it: the packet writer's lock is never
  // taken while the option lock is held.
  std::vector<StatusFields> messages;
  {
    std::lock_guard<std::mutex> lock(optionLock);
    for (const CoreOption& option : catalogue.declared) {
      auto current = optionCStrings.find(option.key);
      messages.push_back(optionStatus(
          option, current != optionCStrings.end() ? current->second : option.defaultValue));
    }
  }
  for (const StatusFields& message : messages) status(message);
  status(optionsStatus(messages.size()));
}

void applyOptionRequest(const OptionRequest& request) {
  OptionVerdict verdict;
  {
    std::lock_guard<std::mutex> lock(optionLock);
    verdict = chooseOption(&catalogue, request);
    if (verdict == OptionVerdict::kAccepted) optionCStrings[request.key] = storeCopy(request.value);
  }
  if (verdict == OptionVerdict::kAccepted) {
    status(optionSetStatus(request.key, request.value));
    // DOSBox Pure, given this function, reads its options again only when
    // it is called, never through GET_VARIABLE_UPDATE.
    if (optionsChangedCallback != nullptr)
      callCore("retro_core_options_update_display", optionsChangedCallback);
  } else {
    status(refusedStatus(kOptionCommand, optionRefusalText(request, verdict)));
  }
}

void clearOptions() {
  std::lock_guard<std::mutex> lock(optionLock);
  optionCStrings.clear();
  optionCopies.clear();
  catalogue = {};
  optionsChangedCallback = nullptr;
}

}  // namespace core_host
