/*
 * Checks what the core and the launcher see of the variables: answers, VAR lines, declarations and
 * option messages. Most calls enter through onEnvironment, as a core's would, or
 * handleCommandLine, as the launcher's would, so their dispatch is covered too. Results are read
 * back from the recorded log and packets, which the helpers below decode. Tests clear the
 * recordings between steps where the next comparison must see new output only.
 */
#include "native_host/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native_host/command_reader.h"
#include "native_host/environment.h"
#include "native_host/test_streams.h"

namespace native_host {

namespace {

class NativeVariables : public testing::Test {
 protected:
  void SetUp() override { startTestHost(); }
};

TEST_F(NativeVariables, ForcedAnswersMatchWholeKeysOnly) {
  // The rows after the table's own keys are near misses: a trailing space, a prefix, capitals, one
  // extra letter, an unforced key and an empty one.
  struct Case {
    const char* key;
    const char* answer;  // null: no answer
  } cases[] = {
      {"scummvm_pointer_device", "mouse"},
      {"scummvm_mouse_speed", "0.9"},
      {"scummvm_mouse_fine_control_speed_reduction", "4"},
      {"scummvm_gamepad_cursor_speed", "1.0"},
      {"scummvm_gamepad_cursor_acceleration_time", "off"},
      {"scummvm_analog_response", "linear"},
      {"scummvm_analog_deadzone", "0"},
      {"scummvm_gamepad_cursor_only", "disabled"},
      {"scummvm_video_hw_acceleration", "disabled"},
      {"scummvm_framerate", "disabled"},
      {"scummvm_samplerate", "48000 Hz"},
      {"scummvm_pointer_device ", nullptr},
      {"scummvm_pointer", nullptr},
      {"SCUMMVM_SAMPLERATE", nullptr},
      {"scummvm_gamepad_cursor_speedx", nullptr},
      {"scummvm_auto_performance", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    testStreams().log.clear();
    // "stale" proves that a miss overwrites the value with null instead of leaving it alone.
    RetroVariable var{c.key, "stale"};
    EXPECT_EQ(onEnvironment(RETRO_ENVIRONMENT_GET_VARIABLE, &var), c.answer != nullptr) << c.key;
    if (c.answer == nullptr) {
      EXPECT_EQ(var.value, nullptr) << c.key;
    } else {
      EXPECT_STREQ(var.value, c.answer) << c.key;
    }
    // The VAR line follows the call's ENV line.
    std::string expectedVar =
        std::string("VAR key=") + c.key + " value=" + (c.answer ? c.answer : "<null>") + "\r\n";
    const std::string& log = testStreams().log;
    // Stops the test on a short log; otherwise the subtraction below would wrap and substr would
    // throw.
    ASSERT_GE(log.size(), expectedVar.size());
    EXPECT_EQ(log.substr(log.size() - expectedVar.size()), expectedVar) << c.key;
  }
}

TEST_F(NativeVariables, NullKeyIsLoggedEmptyAndNullRecordNotAtAll) {
  RetroVariable var{nullptr, "stale"};
  EXPECT_FALSE(getVariable(&var));
  EXPECT_EQ(var.value, nullptr);
  // A null record must add nothing, so the log below holds the line of the first call alone.
  EXPECT_FALSE(getVariable(nullptr));
  EXPECT_EQ(testStreams().log, "VAR key= value=<null>\r\n");
}

TEST_F(NativeVariables, LinesAreCutAt500Characters) {
  // "VAR key=" takes 8 characters, so 492 of the 600 fit and " value=" is lost altogether.
  std::string key(600, 'k');
  logVariable(key.c_str(), "v");
  EXPECT_EQ(testStreams().log, "VAR key=" + std::string(492, 'k') + "\r\n");

  testStreams().log.clear();
  // "VAR key=k value=" takes 16 characters, which leaves room for 484 of the 1000.
  std::string value(1000, 'v');
  logVariable("k", value.c_str());
  std::string line = "VAR key=k value=" + value;
  EXPECT_EQ(testStreams().log, line.substr(0, 500) + "\r\n");

  testStreams().log.clear();
  // 16 + 484 = 500 characters, and CR LF makes the 502 bytes expected below.
  logVariable("k", std::string(484, 'v').c_str());  // exactly 500: kept whole
  EXPECT_EQ(testStreams().log.size(), 502u);
}

TEST_F(NativeVariables, DeclarationsAreLoggedUpTo256) {
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) keys.push_back("key" + std::to_string(i));
  // Filled only after `keys` is complete: growing that vector could move its strings and leave
  // these c_str pointers dangling.
  std::vector<RetroVariable> vars;
  for (const std::string& k : keys) vars.push_back({k.c_str(), "Desc; a|b"});
  // The null key that ends the array for readers without a limit of their own.
  vars.push_back({nullptr, nullptr});
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_VARIABLES, vars.data()));

  std::string expected = "ENV raw=16 cmd=16 count=1 SET_VARIABLES\r\nCORE_VARIABLES_BEGIN\r\n";
  // Keys key0 to key255 are logged; key256 to key299 are not, yet the end marker still follows.
  for (int i = 0; i < 256; ++i)
    expected += "VAR key=key" + std::to_string(i) + " value=Desc; a|b\r\n";
  expected += "CORE_VARIABLES_END\r\n";
  EXPECT_EQ(testStreams().log, expected);

  // Nothing declared is kept: the update check stays false.
  bool updated = true;
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated));
  EXPECT_FALSE(updated);
}

TEST_F(NativeVariables, DeclarationsStopAtTheFirstNullKey) {
  // The null key ends the list at once, although it has a value and another entry follows.
  RetroVariable vars[] = {{nullptr, "ignored"}, {"after", "x"}};
  setVariables(vars);
  // Here the key is set and the value null: the entry is logged and does not end the list.
  RetroVariable two[] = {{"a", nullptr}, {nullptr, nullptr}};
  setVariables(two);
  EXPECT_EQ(testStreams().log,
            "CORE_VARIABLES_BEGIN\r\nCORE_VARIABLES_END\r\n"
            "CORE_VARIABLES_BEGIN\r\nVAR key=a value=<null>\r\nCORE_VARIABLES_END\r\n");
}

TEST_F(NativeVariables, NewerOptionDeclarationsAreRefusedWithOnlyTheirEnvLine) {
  // A false answer is how a libretro core learns that the frontend does not support a call.
  RetroCoreOptionsV2 options{};
  EXPECT_FALSE(onEnvironment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &options));
  EXPECT_EQ(testStreams().log, "ENV raw=67 cmd=67 count=1 SET_CORE_OPTIONS_V2\r\n");
}

// The status texts in the recorded packets, then forgets them.
std::vector<std::string> takeStatuses() {
  std::vector<std::string> out;
  const std::string& bytes = testStreams().packets;
  // Each packet is a 9-byte header and its text, with the text's length in bytes 5 to 8, lowest
  // first. The kind is not looked at, so each recorded packet is taken for a status. An incomplete
  // header ends the loop.
  for (size_t at = 0; at + 9 <= bytes.size();) {
    // Bytes 2C 01 00 00 give 44 + 256 = 300. The uint8_t casts keep a byte above 127 from turning
    // negative, and the uint32_t cast keeps the shift by 24 from overflowing int.
    uint32_t length = static_cast<uint8_t>(bytes[at + 5]) |
                      static_cast<uint8_t>(bytes[at + 6]) << 8 |
                      static_cast<uint8_t>(bytes[at + 7]) << 16 |
                      static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 8])) << 24;
    out.push_back(bytes.substr(at + 9, length));
    at += 9 + length;
  }
  // `bytes` refers to this same string, so it is cleared only after the loop; `out` holds copies.
  testStreams().packets.clear();
  return out;
}

// The result may outlive `var`: its text belongs to the forced table or to host.optionCopies.
const char* answerFor(const char* key) {
  RetroVariable var{key, "stale"};
  onEnvironment(RETRO_ENVIRONMENT_GET_VARIABLE, &var);
  return var.value;
}

bool updated() {
  // Starts true, so a false result shows that the host wrote it.
  bool flag = true;
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &flag));
  return flag;
}

// The declaration reaches the launcher and its values reach the core;
// forced keys keep their answer whatever is asked.
TEST_F(NativeVariables, LauncherValuesBesideTheForcedOnes) {
  RetroVariable vars[] = {{"scummvm_pointer_device", "Pointer; joystick|mouse"},
                          {"scummvm_auto_performance", "Auto performance; enabled|disabled"},
                          {nullptr, nullptr}};
  // Set before the declaration, as in a real start; "joystick" is a listed value, so it is
  // accepted and then replaced by the forced "mouse".
  setStartupOptions({{"scummvm_pointer_device", "joystick"}});
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_VARIABLES, vars));
  EXPECT_EQ(takeStatuses(),
            std::vector<std::string>{R"({"state":"option_set","key":"scummvm_pointer_device",)"
                                     R"("value":"mouse","forced":true})"});

  // Nothing set yet: the core keeps its own default (no answer).
  EXPECT_EQ(answerFor("scummvm_auto_performance"), nullptr);
  // With no launcher value, the unforced option shows its default, "enabled", the first value
  // listed, though the core itself was just answered with null.
  listOptions();
  EXPECT_EQ(takeStatuses(),
            (std::vector<std::string>{
                R"({"state":"option","key":"scummvm_pointer_device","value":"mouse",)"
                R"("default":"joystick","values":"joystick|mouse","description":"Pointer",)"
                R"("forced":true})",
                R"({"state":"option","key":"scummvm_auto_performance","value":"enabled",)"
                R"("default":"enabled","values":"enabled|disabled",)"
                R"("description":"Auto performance"})",
                R"({"state":"options","count":2})"}));

  handleCommandLine("OPTION scummvm_auto_performance disabled");
  EXPECT_EQ(takeStatuses(),
            std::vector<std::string>{R"({"state":"option_set","key":)"
                                     R"("scummvm_auto_performance","value":"disabled"})"});
  EXPECT_STREQ(answerFor("scummvm_auto_performance"), "disabled");
  // The first query reports the change and clears it, so the second sees none.
  EXPECT_TRUE(updated());
  EXPECT_FALSE(updated());

  // A listed value for a forced key is answered with the forced one, while "off" is not among
  // enabled|disabled and is refused.
  handleCommandLine("OPTION scummvm_pointer_device joystick");
  handleCommandLine("OPTION scummvm_auto_performance off");
  EXPECT_EQ(
      takeStatuses(),
      (std::vector<std::string>{
          R"({"state":"option_set","key":"scummvm_pointer_device","value":"mouse","forced":true})",
          R"({"state":"refused","command":"OPTION","message":)"
          R"("Valeur non proposee pour scummvm_auto_performance: off"})"}));
  EXPECT_STREQ(answerFor("scummvm_pointer_device"), "mouse");
  EXPECT_STREQ(answerFor("scummvm_auto_performance"), "disabled");
  // Neither request changed a value, so the core is not told to read its variables again.
  EXPECT_FALSE(updated());
}

}  // namespace

}  // namespace native_host
