// Variables from the core's side: the forced answers, the VAR lines, and
// declarations that are logged but never kept.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_support.h"

namespace {

std::vector<std::string> logWithPrefix(const HostResult& r, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : logLines(r.stderrText)) {
    if (startsWith(line, prefix)) out.push_back(line);
  }
  return out;
}

// Each query is checked from two sides: the record holds what the core got back, the log what the
// host wrote about it. A key has to match exactly, so the pointer device's name with a trailing
// space gets false and a null value. A null key is survived too and logged as an empty one.
TEST(NativeVariables, ForcedAnswersAndTheirLogLines) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    "init env GET_VARIABLE var scummvm_samplerate\n"
                                    "init env GET_VARIABLE var scummvm_pointer_device\n"
                                    "init env GET_VARIABLE var \"scummvm_pointer_device \"\n"
                                    "init env GET_VARIABLE var scummvm_gamepad_cursor_speed\n"
                                    "init env GET_VARIABLE var scummvm_auto_performance\n"
                                    "init env GET_VARIABLE var @null\n"
                                    "init env GET_VARIABLE var @fill:600:k\n"
                                    "load_game env SHUTDOWN null\n"),
                         "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(withPrefix(recordLines(box), "env cmd=15"),
            (std::vector<std::string>{
                "env cmd=15 data=var -> true value=\"48000 Hz\"",
                "env cmd=15 data=var -> true value=\"mouse\"",
                "env cmd=15 data=var -> false value=(null)",
                "env cmd=15 data=var -> true value=\"1.0\"",
                "env cmd=15 data=var -> false value=(null)",
                "env cmd=15 data=var -> false value=(null)",
                "env cmd=15 data=var -> false value=(null)",
            }));
  // The last key is 600 letters long, and its line is cut at 500 characters: 8 for "VAR key=" and
  // 492 of the key, so the value part is lost.
  EXPECT_EQ(logWithPrefix(r, "VAR "), (std::vector<std::string>{
                                          "VAR key=scummvm_samplerate value=48000 Hz",
                                          "VAR key=scummvm_pointer_device value=mouse",
                                          "VAR key=scummvm_pointer_device  value=<null>",
                                          "VAR key=scummvm_gamepad_cursor_speed value=1.0",
                                          "VAR key=scummvm_auto_performance value=<null>",
                                          "VAR key= value=<null>",
                                          "VAR key=" + std::string(492, 'k'),
                                      }));
  // Each VAR line follows its call's ENV line (sampled: the first six).
  std::vector<std::string> log = logLines(r.stderrText);
  // The comparison above saw the VAR lines alone. Whether one directly follows its ENV line shows
  // only in the unfiltered log.
  auto first = std::find(log.begin(), log.end(), "ENV raw=15 cmd=15 count=1 GET_VARIABLE");
  ASSERT_NE(first, log.end());
  EXPECT_EQ(*(first + 1), "VAR key=scummvm_samplerate value=48000 Hz");
}

// Declares 300 variables, then an empty list, then asks for one of the declared keys. The expected
// lines must appear in the log as one unbroken run, so an extra line anywhere between them fails
// the test.
TEST(NativeVariables, DeclarationsAreLoggedUpTo256AndForgotten) {
  std::string declare = "init env SET_VARIABLES legacy";
  // All 300 pairs go on a single script line and so arrive in one SET_VARIABLES call: key0 to
  // key299, each with the same text.
  for (int i = 0; i < 300; ++i) declare += " key" + std::to_string(i) + " \"Key; on|off\"";
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    declare + "\ninit env SET_VARIABLES legacy\n"
                                              "init env GET_VARIABLE_UPDATE bool\n"
                                              "init env GET_VARIABLE var key1\n"
                                              "init env SET_CORE_OPTIONS_V2 options_v2 k a a b\n"
                                              "init env SET_CORE_OPTIONS options k a a\n"
                                              "load_game env SHUTDOWN null\n"),
                         "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> expected = {"ENV raw=16 cmd=16 count=1 SET_VARIABLES",
                                       "CORE_VARIABLES_BEGIN"};
  // key0 to key255 are logged; the remaining 44, key256 to key299, leave no line at all.
  for (int i = 0; i < 256; ++i)
    expected.push_back("VAR key=key" + std::to_string(i) + " value=Key; on|off");
  expected.push_back("CORE_VARIABLES_END");
  // The count belongs to the command: this is the second SET_VARIABLES, while the commands after
  // it start at 1. An empty list still writes its BEGIN and END lines.
  expected.push_back("ENV raw=16 cmd=16 count=2 SET_VARIABLES");
  expected.push_back("CORE_VARIABLES_BEGIN");
  expected.push_back("CORE_VARIABLES_END");
  expected.push_back("ENV raw=17 cmd=17 count=1 GET_VARIABLE_UPDATE");
  expected.push_back("ENV raw=15 cmd=15 count=1 GET_VARIABLE");
  // key1 was declared and logged above, yet asking for it gives null: a declaration does not
  // become an answer.
  expected.push_back("VAR key=key1 value=<null>");
  // The two newer ways of declaring options leave just their ENV line, with no list of keys, and
  // the record below shows that both were answered with false.
  expected.push_back("ENV raw=67 cmd=67 count=1 SET_CORE_OPTIONS_V2");
  expected.push_back("ENV raw=53 cmd=53 count=1 SET_CORE_OPTIONS");
  std::vector<std::string> log = logLines(r.stderrText);
  auto begin = std::find(log.begin(), log.end(), expected[0]);
  ASSERT_NE(begin, log.end());
  // Keeps the range built on the next line inside the log. The difference of two iterators is
  // signed, hence the cast of the size.
  ASSERT_GE(log.end() - begin, long(expected.size()));
  EXPECT_EQ(std::vector<std::string>(begin, begin + long(expected.size())), expected);

  std::vector<std::string> record = recordLines(box);
  // The call itself succeeds, and the 0 tells the core that no variable has changed, so it has no
  // cause to ask again.
  EXPECT_EQ(withPrefix(record, "env cmd=17"),
            std::vector<std::string>{"env cmd=17 data=bool -> true bool=0"});
  EXPECT_EQ(withPrefix(record, "env cmd=67"),
            std::vector<std::string>{"env cmd=67 data=options_v2 -> false"});
  EXPECT_EQ(withPrefix(record, "env cmd=53"),
            std::vector<std::string>{"env cmd=53 data=options -> false"});
}

}  // namespace
