// core_host's option store fed by a core's registrations: texts that reach
// their byte limit without a NUL are read up to the limit and no further, each
// key answers the value its last registration or command 70 chose, and every
// value handed out stays readable while later writes come in.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contracts/command_grammar.h"
#include "core_host/options.h"
#include "fuzz_support.h"

using namespace core_host;

namespace {

constexpr size_t kKeyLimit = 512;
constexpr size_t kValueLimit = 1024;
constexpr size_t kLegacyTextLimit = 4096;

// Texts in the core's memory: exactly as long as given, NUL or not.
struct CoreMemory {
  std::vector<std::unique_ptr<char[]>> blocks;

  // A text of the provider's bytes, and in *read what the store should take of
  // it: up to the first NUL, at most `limit` bytes. Without a NUL below the
  // limit the block may end right after the text, so any byte read past the
  // limit is caught.
  const char* text(FuzzedDataProvider* provider, size_t maxLength, size_t limit,
                   std::string* read) {
    std::string bytes = provider->ConsumeRandomLengthString(maxLength);
    if (bytes.size() >= limit && provider->ConsumeBool()) bytes.resize(limit);
    const bool terminated = bytes.size() < limit || provider->ConsumeBool();
    *read = bytes.substr(0, std::min(bytes.find('\0'), limit));
    const size_t size = bytes.size() + (terminated ? 1 : 0);
    blocks.push_back(std::make_unique<char[]>(size == 0 ? 1 : size));
    memcpy(blocks.back().get(), bytes.data(), bytes.size());
    if (terminated) blocks.back()[bytes.size()] = '\0';
    return blocks.back().get();
  }
};

const char* forcedValue(const std::string& key, const std::vector<std::string>& offered) {
  const std::pair<const char*, const char*> kForced[] = {
      {"scummvm_pointer_device", "mouse"}, {"scummvm_video_hw_acceleration", "disabled"}};
  for (const auto& [forcedKey, value] : kForced) {
    if (key != forcedKey) continue;
    for (const std::string& offer : offered)
      if (offer == value) return value;
  }
  return nullptr;
}

// "Description; a|b|c": the first choice, trimmed, unless a forced one is offered.
std::string legacyChoice(const std::string& key, std::string_view text) {
  if (size_t semicolon = text.find(';'); semicolon != std::string_view::npos)
    text = trimSpace(text.substr(semicolon + 1));
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar = text.find('|'); bar != std::string_view::npos; bar = text.find('|', start)) {
    parts.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  parts.emplace_back(text.substr(start));
  if (const char* forced = forcedValue(key, parts)) return forced;
  return std::string(trimSpace(parts.front()));
}

struct Model {
  std::vector<std::pair<std::string, std::string>> chosen;  // key, value; last write wins
  std::vector<std::pair<const char*, std::string>> handedOut;

  void set(const std::string& key, const std::string& value) {
    for (auto& entry : chosen) {
      if (entry.first == key) {
        entry.second = value;
        return;
      }
    }
    chosen.emplace_back(key, value);
  }
};

void checkAnswers(Model* model) {
  for (const auto& [key, value] : model->chosen) {
    RetroVariable variable{key.c_str(), nullptr};
    require(getVariable(&variable) && variable.value != nullptr, "a registered key is known");
    require(variable.value == value, "a key answers its last chosen value");
    model->handedOut.emplace_back(variable.value, value);
  }
}

template <typename Definition>
void registerDefinitions(FuzzedDataProvider* provider, CoreMemory* memory, Model* model,
                         std::vector<Definition>* definitions) {
  definitions->resize(provider->ConsumeIntegralInRange(0, 4) + 1);  // the last one ends the list
  for (size_t i = 0; i + 1 < definitions->size(); ++i) {
    Definition& d = (*definitions)[i];
    std::string key, chosen;
    d.key = memory->text(provider, 600, kKeyLimit, &key);
    std::vector<std::string> offered(provider->ConsumeIntegralInRange(0, 4));
    for (size_t v = 0; v < offered.size(); ++v)
      d.values[v].value = memory->text(provider, 40, kValueLimit, &offered[v]);
    d.default_value =
        provider->ConsumeBool() ? memory->text(provider, 1100, kValueLimit, &chosen) : nullptr;
    const char* forced = forcedValue(key, offered);
    model->set(key, forced ? forced : chosen);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  CoreMemory memory;
  Model model;
  const int form = provider.ConsumeIntegralInRange(0, 2);
  if (form == 0) {
    std::vector<RetroVariable> variables(provider.ConsumeIntegralInRange(0, 4) + 1);
    for (size_t i = 0; i + 1 < variables.size(); ++i) {
      std::string key, text;
      variables[i].key = memory.text(&provider, 600, kKeyLimit, &key);
      variables[i].value = memory.text(&provider, 4200, kLegacyTextLimit, &text);
      model.set(key, legacyChoice(key, text));
    }
    variables.back() = RetroVariable{nullptr, nullptr};
    parseLegacyVariables(variables.data());
  } else if (form == 1) {
    std::vector<RetroCoreOptionDefinition> definitions;
    registerDefinitions(&provider, &memory, &model, &definitions);
    parseCoreOptions(definitions.data());
  } else {
    std::vector<RetroCoreOptionV2Definition> definitions;
    registerDefinitions(&provider, &memory, &model, &definitions);
    const RetroCoreOptionsV2 options{nullptr, definitions.data()};
    parseCoreOptionsV2(&options);
  }
  checkAnswers(&model);

  // Command 70 writes, some to registered keys, some repeating a value.
  const int writes = provider.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < writes; ++i) {
    std::string key, value;
    RetroVariable variable;
    variable.key = memory.text(&provider, 40, kKeyLimit, &key);
    if (!model.chosen.empty() && provider.ConsumeBool()) {
      const auto& [knownKey, knownValue] =
          model.chosen[provider.ConsumeIntegralInRange<size_t>(0, model.chosen.size() - 1)];
      variable.key = knownKey.c_str();
      key = knownKey;
      if (provider.ConsumeBool()) {
        variable.value = knownValue.c_str();
        value = knownValue;
      }
    }
    if (value.empty()) variable.value = memory.text(&provider, 40, kValueLimit, &value);
    const std::string keyCopy = key, valueCopy = value;  // model.chosen may move under `key`
    const bool stored = setVariable(&variable);
    require(stored == (!keyCopy.empty() && !valueCopy.empty()),
            "command 70 stores non-empty pairs only");
    if (stored) model.set(keyCopy, valueCopy);
    checkAnswers(&model);
  }

  for (const auto& [pointer, value] : model.handedOut)
    require(value == pointer, "a value handed out stays readable and unchanged");
  clearOptions();
  return 0;
}
