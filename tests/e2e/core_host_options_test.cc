// core_host's option store as a core sees it: the three registration forms,
// the values GET_VARIABLE then hands out, command 70 and registering again.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

struct Call {
  std::string line;      // a script line: moment, then "env CMD KIND ARGS"
  std::string recorded;  // what the record shows after " -> "
};

std::string value(const std::string& v) { return "true value=\"" + v + "\""; }
const char kUnknown[] = "false value=(null)";

// One run: every call of the table in order, each recorded with exactly this
// answer. The store is filled during retro_init and read again from inside
// retro_run and retro_reset.
TEST(CoreHostOptions, RegistrationsLookUpsAndCommand70) {
  const std::string v1024(1024, 'v'), w1024(1024, 'w'), a4096(4096, 'a');
  const std::vector<Call> calls = {
      // Legacy: the first value after the semicolon, trimmed; the forced
      // value when offered exactly; no semicolon: the whole text is split.
      {"init env SET_VARIABLES legacy scummvm_pointer_device \"Pointer; touch|mouse|joystick\" "
       "kesto_cpu \"CPU;  auto | fast|slow\" kesto_plain \" a |b\" kesto_null @null "
       "kesto_legacy_long @fill:5000:a",
       "true"},
      {"init env GET_VARIABLE var scummvm_pointer_device", value("mouse")},
      {"init env GET_VARIABLE var kesto_cpu", value("auto")},
      {"init env GET_VARIABLE var kesto_plain", value("a")},
      {"init env GET_VARIABLE var kesto_null", value("")},
      {"init env GET_VARIABLE var kesto_legacy_long", value(a4096)},
      // First form, bare and as the first pointer of the pair: the default,
      // unchecked; a NULL default is the empty value, still found.
      {"init env SET_CORE_OPTIONS options scummvm_video_hw_acceleration enabled enabled disabled "
       ", kesto_first @null a b , kesto_long_value @fill:1500:v x",
       "true"},
      {"init env SET_CORE_OPTIONS_INTL options_intl kesto_intl z x y", "true"},
      {"init env GET_VARIABLE var scummvm_video_hw_acceleration", value("disabled")},
      {"init env GET_VARIABLE var kesto_first", value("")},
      {"init env GET_VARIABLE var kesto_long_value", value(v1024)},
      {"init env GET_VARIABLE var kesto_intl", value("z")},
      // Second form, bare and in the pair; an offer without the forced value
      // keeps the default.
      {"init env SET_CORE_OPTIONS_V2 options_v2 kesto_v2 deux un deux trois , "
       "scummvm_pointer_device touch touch pointer",
       "true"},
      {"init env SET_CORE_OPTIONS_V2_INTL options_v2_intl kesto_v2_intl b1 b1 b2", "true"},
      {"init env SET_CORE_OPTIONS_V2 options_v2 @null", "true"},
      {"init env GET_VARIABLE var kesto_v2", value("deux")},
      {"init env GET_VARIABLE var kesto_v2_intl", value("b1")},
      {"init env GET_VARIABLE var scummvm_pointer_device", value("touch")},
      // 512 definitions per registration; keys cut at 512 bytes.
      {"init env SET_CORE_OPTIONS_V2 optgen options_v2 600 gen", "true"},
      {"init env GET_VARIABLE var gen0", value("d0")},
      {"init env GET_VARIABLE var gen511", value("d511")},
      {"init env GET_VARIABLE var gen512", kUnknown},
      {"init env SET_VARIABLES optgen legacy 3 old", "true"},
      {"init env GET_VARIABLE var old2", value("d2")},
      {"init env SET_CORE_OPTIONS options @fill:600:k long long", "true"},
      {"init env GET_VARIABLE var @fill:600:k", value("long")},
      {"init env GET_VARIABLE var @fill:512:k", value("long")},
      {"init env GET_VARIABLE var @fill:511:k", kUnknown},
      {"init env GET_VARIABLE var kesto_never", kUnknown},
      {"init env GET_VARIABLE var @null", kUnknown},
      // Command 70: both texts non-empty, no forced values, any key.
      {"init env SET_VARIABLE var kesto_cpu \"\"", "false value=\"\""},
      {"init env SET_VARIABLE var \"\" x", "false value=\"x\""},
      {"init env SET_VARIABLE var kesto_cpu @null", "false value=(null)"},
      {"init env GET_VARIABLE var kesto_cpu", value("auto")},
      {"init env SET_VARIABLE var kesto_cpu fast", value("fast")},
      {"init env SET_VARIABLE var scummvm_video_hw_acceleration enabled", value("enabled")},
      {"init env SET_VARIABLE var kesto_new nv", value("nv")},
      {"init env SET_VARIABLE var kesto_set_long @fill:1500:w", value(std::string(1500, 'w'))},
      {"init env GET_VARIABLE var kesto_cpu", value("fast")},
      {"init env GET_VARIABLE var scummvm_video_hw_acceleration", value("enabled")},
      {"init env GET_VARIABLE var kesto_new", value("nv")},
      {"init env GET_VARIABLE var kesto_set_long", value(w1024)},
      // Registering again replaces what command 70 set; keys it leaves out
      // keep their values.
      {"init env SET_CORE_OPTIONS options kesto_cpu again again", "true"},
      {"init env GET_VARIABLE var kesto_cpu", value("again")},
      {"init env GET_VARIABLE var kesto_plain", value("a")},
      // Later, from inside a frame and a reset (in either order): the same
      // store, which RESET leaves alone.
      {"frame 1 env GET_VARIABLE var kesto_cpu", value("again")},
      {"reset env GET_VARIABLE var kesto_cpu", value("again")},
      {"unload_game env GET_VARIABLE var kesto_v2", value("deux")},
  };
  std::string script;
  for (const Call& c : calls) script += c.line + "\n";
  // Every value handed out, read again through its pointer at the end.
  script += "unload_game strings\n";

  Sandbox box;
  std::string err;
  HostProcess* host = startHost(hostLaunch(box, "core_host", script), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  EXPECT_TRUE(sendInput(host, "RESET\nQUIT\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.streamError, "");

  std::vector<std::string> lines = recordLines(box);
  std::vector<std::string> envLines, handedOut, readAgain;
  for (const std::string& line : lines) {
    if (startsWith(line, "env ")) envLines.push_back(line);
    if (startsWith(line, "env cmd=15 ") && endsWith(line, "\"")) {
      handedOut.push_back(line.substr(line.find("value=") + 6));
    }
    if (startsWith(line, "string cmd=15 ")) readAgain.push_back(line.substr(14));
  }
  ASSERT_EQ(envLines.size(), calls.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].line.substr(0, 120));
    size_t arrow = envLines[i].find(" -> ");
    ASSERT_NE(arrow, std::string::npos);
    EXPECT_EQ(envLines[i].substr(arrow + 4), calls[i].recorded);
  }
  // Values replaced since they were handed out still read as they were.
  ASSERT_EQ(readAgain.size(), handedOut.size());
  EXPECT_GT(handedOut.size(), 20u);
  for (size_t i = 0; i < handedOut.size(); ++i) {
    EXPECT_TRUE(readAgain[i] == handedOut[i])
        << "value " << i << " now reads " << readAgain[i].substr(0, 40);
  }
}

}  // namespace
