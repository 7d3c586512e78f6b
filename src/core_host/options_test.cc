#include "core_host/options.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/packet_stream.h"
#include "contracts/packet.h"

namespace core_host {

// The store is process-wide: every test uses keys of its own.

namespace {

// What GET_VARIABLE answers for `key`: nullptr when unknown.
const char* lookUp(const std::string& key, bool* found = nullptr) {
  RetroVariable variable{key.c_str(), "untouched"};
  bool ok = getVariable(&variable);
  if (found) *found = ok;
  EXPECT_EQ(ok, variable.value != nullptr);
  return variable.value;
}

std::string valueOf(const std::string& key) {
  const char* value = lookUp(key);
  return value ? value : "<none>";
}

}  // namespace

TEST(LegacyOptions, ChoosesTheFirstValueOrTheForcedOne) {
  struct Case {
    const char* key;
    const char* text;
    const char* chosen;
  } cases[] = {
      // Forced only when offered exactly, as split.
      {"scummvm_pointer_device", "Pointer; joystick|mouse|touch", "mouse"},
      {"scummvm_pointer_device", "Pointer; joystick | mouse | touch", "joystick"},
      {"legacy_other", "Pointer; joystick|mouse|touch", "joystick"},
      {"scummvm_video_hw_acceleration", "HW; enabled|disabled", "disabled"},
      // No semicolon: the whole text is split, then the first part trimmed.
      {"legacy_nosemi", "  a | b", "a"},
      {"legacy_empty_first", "Desc;|x", ""},
      {"legacy_semis", "A;B; c|d", "B; c"},
  };
  for (const Case& c : cases) {
    RetroVariable vars[] = {{c.key, c.text}, {nullptr, nullptr}};
    parseLegacyVariables(vars);
    EXPECT_EQ(valueOf(c.key), c.chosen) << c.key << " / " << c.text;
  }
  // A null value text gives the empty value, which is still found.
  RetroVariable vars[] = {{"legacy_null", nullptr}, {nullptr, nullptr}};
  parseLegacyVariables(vars);
  bool found = false;
  EXPECT_STREQ(lookUp("legacy_null", &found), "");
  EXPECT_TRUE(found);
  parseLegacyVariables(nullptr);
}

TEST(CoreOptions, TakesTheDefaultInBothFormsAndForcesOnlyOfferedValues) {
  std::vector<RetroCoreOptionDefinition> v1(3);
  std::memset(v1.data(), 0, v1.size() * sizeof v1[0]);
  v1[0].key = "v1_plain";
  v1[0].values[0].value = "x";
  v1[0].default_value = "not-offered";
  v1[1].key = "scummvm_video_hw_acceleration";
  v1[1].values[0].value = "enabled";
  v1[1].default_value = "enabled";
  parseCoreOptions(v1.data());
  EXPECT_EQ(valueOf("v1_plain"), "not-offered");
  EXPECT_EQ(valueOf("scummvm_video_hw_acceleration"), "enabled");

  std::vector<RetroCoreOptionV2Definition> v2(3);
  std::memset(v2.data(), 0, v2.size() * sizeof v2[0]);
  v2[0].key = "v2_null_default";
  v2[1].key = "scummvm_pointer_device";
  for (int i = 0; i < kRetroNumCoreOptionValuesMax; ++i) v2[1].values[i].value = "joystick";
  v2[1].default_value = "joystick";
  RetroCoreOptionsV2 container{nullptr, v2.data()};
  parseCoreOptionsV2(&container);
  bool found = false;
  EXPECT_STREQ(lookUp("v2_null_default", &found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(valueOf("scummvm_pointer_device"), "joystick");

  // "mouse" as the 128th value is seen; the list ends after 128.
  v2[1].values[kRetroNumCoreOptionValuesMax - 1].value = "mouse";
  parseCoreOptionsV2(&container);
  EXPECT_EQ(valueOf("scummvm_pointer_device"), "mouse");

  RetroCoreOptionsV2 empty{nullptr, nullptr};
  parseCoreOptionsV2(&empty);
  parseCoreOptionsV2(nullptr);
  parseCoreOptions(nullptr);
}

TEST(CoreOptions, ReadsAtMost512DefinitionsAndCutsLongKeys) {
  std::vector<std::string> keys;
  for (int i = 0; i < 600; ++i) keys.push_back("many_" + std::to_string(i));
  std::vector<RetroCoreOptionV2Definition> defs(601);
  std::memset(defs.data(), 0, defs.size() * sizeof defs[0]);
  for (int i = 0; i < 600; ++i) {
    defs[i].key = keys[i].c_str();
    defs[i].default_value = "on";
  }
  RetroCoreOptionsV2 container{nullptr, defs.data()};
  parseCoreOptionsV2(&container);
  EXPECT_EQ(valueOf("many_511"), "on");
  EXPECT_EQ(valueOf("many_512"), "<none>");

  std::string longKey = "long_" + std::string(595, 'k');
  RetroVariable vars[] = {{longKey.c_str(), "d; v"}, {nullptr, nullptr}};
  parseLegacyVariables(vars);
  EXPECT_EQ(valueOf(longKey), "v");                 // same 600 bytes, cut alike
  EXPECT_EQ(valueOf(longKey.substr(0, 512)), "v");  // stored under 512 bytes
}

TEST(SetVariable, StoresNonEmptyPairsUntilTheNextRegistration) {
  RetroVariable set{"set_key", "manual"};
  EXPECT_TRUE(setVariable(&set));
  EXPECT_EQ(valueOf("set_key"), "manual");
  RetroVariable empty{"set_key", ""};
  EXPECT_FALSE(setVariable(&empty));
  RetroVariable nullKey{nullptr, "x"};
  EXPECT_FALSE(setVariable(&nullKey));
  EXPECT_FALSE(setVariable(nullptr));
  EXPECT_EQ(valueOf("set_key"), "manual");

  // A value handed out earlier stays readable after it is replaced.
  const char* old = lookUp("set_key");
  RetroVariable vars[] = {{"set_key", "d; registered|other"}, {nullptr, nullptr}};
  parseLegacyVariables(vars);
  EXPECT_EQ(valueOf("set_key"), "registered");
  EXPECT_STREQ(old, "manual");
}

TEST(SetVariable, ARepeatedValueReusesItsCopy) {
  // A core that sets the same value every frame must not grow the store: the
  // address handed out stays the same, so no new copy was made.
  RetroVariable same{"repeat_key", "same"};
  ASSERT_TRUE(setVariable(&same));
  const char* first = lookUp("repeat_key");
  for (int i = 0; i < 1000; ++i) setVariable(&same);
  EXPECT_EQ(lookUp("repeat_key"), first);
  // Back and forth between two values: each keeps its one copy, still readable.
  RetroVariable other{"repeat_key", "other"};
  setVariable(&other);
  const char* second = lookUp("repeat_key");
  setVariable(&same);
  EXPECT_EQ(lookUp("repeat_key"), first);
  setVariable(&other);
  EXPECT_EQ(lookUp("repeat_key"), second);
  EXPECT_STREQ(first, "same");
  EXPECT_STREQ(second, "other");
}

TEST(GetVariable, AnswersNullAndFalseForUnknownKeys) {
  RetroVariable variable{"never_registered", "garbage"};
  EXPECT_FALSE(getVariable(&variable));
  EXPECT_EQ(variable.value, nullptr);
  EXPECT_FALSE(getVariable(nullptr));
}

}  // namespace core_host

namespace core_host {

namespace {

std::string gStream;

WriteResult recordStream(FileHandle, const void* data, size_t size) {
  gStream.append(static_cast<const char*>(data), size);
  return WriteResult::kWritten;
}

// The status texts written since the last call.
std::vector<std::string> takeStatuses() {
  std::vector<std::string> out;
  for (size_t at = 0; at + kPacketHeaderSize <= gStream.size();) {
    uint32_t length = getU32(reinterpret_cast<const uint8_t*>(gStream.data() + at + 5));
    out.push_back(gStream.substr(at + kPacketHeaderSize, length));
    at += kPacketHeaderSize + length;
  }
  gStream.clear();
  return out;
}

// Whether GET_VARIABLE_UPDATE says a value changed.
bool updated() {
  uint8_t flag = 0xAA;
  EXPECT_TRUE(getVariableUpdate(&flag));
  EXPECT_LE(flag, 1);
  return flag == 1;
}

// Declares cycles (auto|max|3000) and scale (1x (native)|2x) in one form;
// `withMax` false leaves "max" out.
using Declare = void (*)(bool withMax);

void declareLegacy(bool withMax) {
  RetroVariable vars[] = {{"cycles", withMax ? "Cycles; auto|max|3000" : "Cycles; auto|3000"},
                          {"scale", "Scale; 1x (native)|2x"},
                          {nullptr, nullptr}};
  parseLegacyVariables(vars);
}

template <typename Definition>
void fill(Definition* defs, bool withMax) {
  defs[0].key = "cycles";
  defs[0].desc = "Cycles";
  defs[0].default_value = "auto";
  const char* cycles[] = {"auto", "max", "3000"};
  for (int i = 0, v = 0; i < 3; ++i) {
    if (!withMax && i == 1) continue;
    defs[0].values[v++].value = cycles[i];
  }
  defs[1].key = "scale";
  defs[1].desc = "Scale";
  defs[1].default_value = "1x (native)";
  defs[1].values[0].value = "1x (native)";
  defs[1].values[1].value = "2x";
}

void declareFirstForm(bool withMax) {
  RetroCoreOptionDefinition defs[3] = {};
  fill(defs, withMax);
  parseCoreOptions(defs);
}

void declareSecondForm(bool withMax) {
  RetroCoreOptionV2Definition defs[3] = {};
  fill(defs, withMax);
  RetroCoreOptionsV2 container{nullptr, defs};
  parseCoreOptionsV2(&container);
}

}  // namespace

// Whatever form the core declares in, the launcher lists the same options,
// sets listed values only, and keeps its values across a new declaration
// while they stay listed.
TEST(LauncherOptions, ListSetAndRedeclareInEveryForm) {
  struct Form {
    const char* name;
    Declare declare;
  } forms[] = {
      {"legacy", declareLegacy}, {"first", declareFirstForm}, {"second", declareSecondForm}};
  openPacketStream(FileHandle{1}, recordStream);
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    clearOptions();
    takeStatuses();
    setStartupOptions({{"scale", "2x"}});
    form.declare(true);
    // The start-up value applies from the declaration on, without a message.
    EXPECT_EQ(valueOf("scale"), "2x");
    EXPECT_EQ(valueOf("cycles"), "auto");
    EXPECT_FALSE(updated());

    listOptions();
    EXPECT_EQ(
        takeStatuses(),
        (std::vector<std::string>{
            R"({"default":"auto","description":"Cycles","key":"cycles","state":"option",)"
            R"("value":"auto","values":"auto|max|3000"})",
            R"j({"default":"1x (native)","description":"Scale","key":"scale","state":"option",)j"
            R"j("value":"2x","values":"1x (native)|2x"})j",
            R"({"count":2,"state":"options"})"}));

    applyOptionRequest({"cycles", "max"});
    EXPECT_EQ(takeStatuses(),
              std::vector<std::string>{R"({"key":"cycles","state":"option_set","value":"max"})"});
    EXPECT_EQ(valueOf("cycles"), "max");
    EXPECT_TRUE(updated());
    EXPECT_FALSE(updated());  // told once

    // Refused requests change nothing and raise no flag.
    const OptionRequest refused[] = {{"cycles", "fast"}, {"nope", "1"}, {"cycles", ""}};
    for (const OptionRequest& request : refused) applyOptionRequest(request);
    std::vector<std::string> messages = takeStatuses();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(
        messages[0],
        R"({"command":"OPTION","message":"Valeur non proposée pour cycles: fast","state":"refused"})");
    EXPECT_EQ(valueOf("cycles"), "max");
    EXPECT_FALSE(updated());

    // Declared again: the launcher's values stay while listed.
    form.declare(true);
    EXPECT_EQ(valueOf("cycles"), "max");
    EXPECT_EQ(valueOf("scale"), "2x");
    form.declare(false);
    EXPECT_EQ(valueOf("cycles"), "auto");
    EXPECT_EQ(valueOf("scale"), "2x");
    EXPECT_TRUE(takeStatuses().empty());
  }
  clearOptions();
}

// A start-up value is checked at the declaration; one whose key is never
// declared is refused once the content is loaded.
TEST(LauncherOptions, StartupValuesRefused) {
  openPacketStream(FileHandle{1}, recordStream);
  clearOptions();
  takeStatuses();
  setStartupOptions({{"cycles", "fast"}, {"later", "1"}});
  declareLegacy(true);
  EXPECT_EQ(valueOf("cycles"), "auto");
  EXPECT_EQ(takeStatuses(),
            std::vector<std::string>{R"({"command":"--option","message":"Valeur non proposée pour )"
                                     R"(cycles: fast","state":"refused"})"});
  refuseUndeclaredStartupOptions();
  EXPECT_EQ(takeStatuses(),
            std::vector<std::string>{
                R"({"command":"--option","message":"Option inconnue: later","state":"refused"})"});
  refuseUndeclaredStartupOptions();
  EXPECT_TRUE(takeStatuses().empty());
  clearOptions();
}

}  // namespace core_host
