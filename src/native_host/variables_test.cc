#include "native_host/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native_host/environment.h"
#include "native_host/test_streams.h"

namespace native_host {

namespace {

class NativeVariables : public testing::Test {
 protected:
  void SetUp() override { startTestHost(); }
};

TEST_F(NativeVariables, ForcedAnswersMatchWholeKeysOnly) {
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
    ASSERT_GE(log.size(), expectedVar.size());
    EXPECT_EQ(log.substr(log.size() - expectedVar.size()), expectedVar) << c.key;
  }
}

TEST_F(NativeVariables, NullKeyIsLoggedEmptyAndNullRecordNotAtAll) {
  RetroVariable var{nullptr, "stale"};
  EXPECT_FALSE(getVariable(&var));
  EXPECT_EQ(var.value, nullptr);
  EXPECT_FALSE(getVariable(nullptr));
  EXPECT_EQ(testStreams().log, "VAR key= value=<null>\r\n");
}

TEST_F(NativeVariables, LinesAreCutAt500Characters) {
  std::string key(600, 'k');
  logVariable(key.c_str(), "v");
  EXPECT_EQ(testStreams().log, "VAR key=" + std::string(492, 'k') + "\r\n");

  testStreams().log.clear();
  std::string value(1000, 'v');
  logVariable("k", value.c_str());
  std::string line = "VAR key=k value=" + value;
  EXPECT_EQ(testStreams().log, line.substr(0, 500) + "\r\n");

  testStreams().log.clear();
  logVariable("k", std::string(484, 'v').c_str());  // exactly 500: kept whole
  EXPECT_EQ(testStreams().log.size(), 502u);
}

TEST_F(NativeVariables, DeclarationsAreLoggedUpTo256) {
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) keys.push_back("key" + std::to_string(i));
  std::vector<RetroVariable> vars;
  for (const std::string& k : keys) vars.push_back({k.c_str(), "Desc; a|b"});
  vars.push_back({nullptr, nullptr});
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_VARIABLES, vars.data()));

  std::string expected = "ENV raw=16 cmd=16 count=1 SET_VARIABLES\r\nCORE_VARIABLES_BEGIN\r\n";
  for (int i = 0; i < 256; ++i) expected += "VAR key=key" + std::to_string(i) + " value=Desc; a|b\r\n";
  expected += "CORE_VARIABLES_END\r\n";
  EXPECT_EQ(testStreams().log, expected);

  // Nothing declared is kept: the update check stays false.
  bool updated = true;
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated));
  EXPECT_FALSE(updated);
}

TEST_F(NativeVariables, DeclarationsStopAtTheFirstNullKey) {
  RetroVariable vars[] = {{nullptr, "ignored"}, {"after", "x"}};
  setVariables(vars);
  RetroVariable two[] = {{"a", nullptr}, {nullptr, nullptr}};
  setVariables(two);
  EXPECT_EQ(testStreams().log,
            "CORE_VARIABLES_BEGIN\r\nCORE_VARIABLES_END\r\n"
            "CORE_VARIABLES_BEGIN\r\nVAR key=a value=<null>\r\nCORE_VARIABLES_END\r\n");
}

TEST_F(NativeVariables, NewerOptionDeclarationsAreRefusedWithOnlyTheirEnvLine) {
  RetroCoreOptionsV2 options{};
  EXPECT_FALSE(onEnvironment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &options));
  EXPECT_EQ(testStreams().log, "ENV raw=67 cmd=67 count=1 SET_CORE_OPTIONS_V2\r\n");
}

}  // namespace

}  // namespace native_host
