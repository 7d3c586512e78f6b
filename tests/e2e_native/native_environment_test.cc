// The environment callback seen from a core: the answers it writes, what it
// refuses, the status messages it sends and the ENV lines of the log.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_support.h"
#include "native_texts.h"

namespace {

// Each scripted env call leaves one "env " line in the record, holding the host's return value and
// what the core's data then contains. The shutdown during load_game ends the run with exit code 0,
// and the unload_game step makes the core read its stored strings again.
TEST(NativeEnvironment, AnswersAndRefusals) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    "init env GET_OVERSCAN bool\n"
                                    "init env GET_CAN_DUPE bool\n"
                                    "init env GET_SYSTEM_DIRECTORY slot\n"
                                    "init env GET_SAVE_DIRECTORY slot\n"
                                    "init env GET_CORE_ASSETS_DIRECTORY slot\n"
                                    "init env GET_PLAYLIST_DIRECTORY slot\n"
                                    "init env GET_LIBRETRO_PATH slot\n"
                                    "init env GET_USERNAME slot\n"
                                    "init env GET_LANGUAGE u32\n"
                                    "init env GET_AUDIO_VIDEO_ENABLE u32\n"
                                    "init env GET_INPUT_MAX_USERS u32\n"
                                    "init env GET_CORE_OPTIONS_VERSION u32 7\n"
                                    "init env GET_TARGET_REFRESH_RATE float\n"
                                    "init env GET_INPUT_DEVICE_CAPABILITIES u64\n"
                                    "init env GET_FASTFORWARDING bool\n"
                                    "init env GET_VARIABLE_UPDATE bool\n"
                                    "init env SET_PIXEL_FORMAT u32 3\n"
                                    "init env SET_PIXEL_FORMAT null\n"
                                    "init env GET_LOG_INTERFACE null\n"
                                    "init env SET_HW_RENDER buf\n"
                                    "init env GET_VFS_INTERFACE buf\n"
                                    "init env GET_GAME_PATH slot\n"
                                    "init env SET_INPUT_DESCRIPTORS buf\n"
                                    "init env 65587 buf\n"
                                    "init env 65539 bool\n"
                                    "init env 300 null\n"
                                    "load_game env SHUTDOWN null\n"
                                    "unload_game strings\n"),
                         "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  // Compared as a whole and in call order: 26 calls from init, then the shutdown, so a new script
  // line needs its entry at the same place. The version query starts from 7 and must come back as
  // 0, which proves that the host wrote it, while the refused pixel format keeps its 3.
  // Capabilities 110 is 2+4+8+32+64, bits 1, 2, 3, 5 and 6. 65539 is 65536+3 and gets the answer
  // of command 3; 65587 is 65536+51 and is refused.
  std::vector<std::string> expected = {
      "env cmd=2 data=bool -> true bool=0",
      "env cmd=3 data=bool -> true bool=1",
      "env cmd=9 data=slot -> true str=" + recordQuote(box.system),
      "env cmd=31 data=slot -> true str=" + recordQuote(box.save),
      "env cmd=30 data=slot -> true str=" + recordQuote(box.assets),
      "env cmd=79 data=slot -> true str=" + recordQuote(box.playlist),
      "env cmd=19 data=slot -> true str=" + recordQuote(box.core),
      "env cmd=38 data=slot -> true str=\"KESTO\"",
      "env cmd=39 data=u32 -> true u32=0",
      "env cmd=47 data=u32 -> true u32=3",
      "env cmd=61 data=u32 -> true u32=1",
      "env cmd=52 data=u32 -> true u32=0",
      "env cmd=50 data=float -> true float=60 bits=0x42700000",
      "env cmd=24 data=u64 -> true u64=110",
      "env cmd=49 data=bool -> true bool=0",
      "env cmd=17 data=bool -> true bool=0",
      "env cmd=10 data=u32 -> false u32=3",
      "env cmd=10 data=null -> false",
      "env cmd=27 data=null -> false",
      "env cmd=14 data=buf -> false buf=untouched",
      "env cmd=45 data=buf -> false buf=untouched",
      "env cmd=80 data=slot -> false str=untouched",
      "env cmd=11 data=buf -> true buf=untouched",
      "env cmd=65587 data=buf -> false buf=untouched",
      "env cmd=65539 data=bool -> true bool=1",
      "env cmd=300 data=null -> false",
      "env cmd=7 data=null -> true",
  };
  std::vector<std::string> record = recordLines(box);
  EXPECT_EQ(withPrefix(record, "env "), expected);
  // The texts are still whole when read again at the end of the run.
  std::vector<std::string> strings = withPrefix(record, "string ");
  // Six slot queries were answered with a text; the refused GET_GAME_PATH adds none. The check is
  // fatal because the lines below index up to 5.
  ASSERT_EQ(strings.size(), 6u);
  EXPECT_EQ(strings[5], "string cmd=38 \"KESTO\"");
  EXPECT_EQ(strings[0], "string cmd=9 " + recordQuote(box.system));
}

// Checks which calls reach the log, and that each line shows both the raw number and the command
// left once the 65536 flag is taken off.
TEST(NativeEnvironment, SamplesTheLogPerCommand) {
  // GET_CAN_DUPE with the flag bit first, then 2000 plain calls: the calls
  // logged are 1 to 6, 50, 1000 and 2000, counted together.
  std::string script = "init env 65539 bool\n";
  for (int i = 0; i < 2000; ++i) script += "init env GET_CAN_DUPE bool\n";
  // 300 has no known name, and 65587 is command 51 with the flag bit. Both repeats of 300 are sent
  // to see how an unknown command is counted.
  script += "init env 300 null\ninit env 300 null\ninit env 65587 null\n";
  script += "load_game env SHUTDOWN null\n";
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host", script), "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> env;
  for (const std::string& line : logLines(r.stderrText)) {
    // Standard error also carries stage lines, so just the ENV lines are compared.
    if (startsWith(line, "ENV ")) env.push_back(line);
  }
  std::vector<std::string> expected = {"ENV raw=65539 cmd=3 count=1 GET_CAN_DUPE"};
  // Starts at 2 because the flagged call took count 1. With 2001 calls in total, count 2000 is the
  // 1999th plain call, and the last call must leave no line.
  for (int n : {2, 3, 4, 5, 6, 50, 1000, 2000}) {
    expected.push_back("ENV raw=3 cmd=3 count=" + std::to_string(n) + " GET_CAN_DUPE");
  }
  // The same line twice: the count of an unknown command stays at 1 instead of growing, so both
  // calls are logged.
  expected.push_back("ENV raw=300 cmd=300 count=1 UNKNOWN");
  expected.push_back("ENV raw=300 cmd=300 count=1 UNKNOWN");
  // A command can have a name in the log and still be refused, as this one is in the test above.
  expected.push_back("ENV raw=65587 cmd=51 count=1 GET_INPUT_BITMASKS");
  expected.push_back("ENV raw=7 cmd=7 count=1 SHUTDOWN");
  EXPECT_EQ(env, expected);
}

TEST(NativeEnvironment, StatusMessagesAndRates) {
  // A rate set before the loop starts is kept when the audio/video info then
  // gives none; geometry changes and repeated shutdowns are each reported.
  Sandbox box;
  // The avinfo values are width, height, aspect, frame rate and sample rate. The first one arrives
  // during init, before the content is loaded; the one in frame 1 gives 0 for both rates, and the
  // batch after it shows which sample rate is in force.
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    "rate 1000\nfps 1\nbase 640 400\naspect 1.6\n"
                                    "init env SET_SYSTEM_AV_INFO avinfo 320 200 0 50 22050\n"
                                    "frame 1 env SET_GEOMETRY geometry 800 600 1.25\n"
                                    "frame 1 env SET_SYSTEM_AV_INFO avinfo 1 2 0.011 0 0\n"
                                    "frame 1 batch 1\n"
                                    "frame 2 env SHUTDOWN null\n"
                                    "frame 2 env SHUTDOWN null\n"),
                         "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> statuses = statusTexts(r.packets);
  // Leaves out the five statuses that come before the core-init stage.
  std::vector<std::string> tail(statuses.begin() + 5, statuses.end());
  // An aspect of 0 drops the key from the message, as in the 320x200 entry; other aspects are
  // written with three decimals, so 1.25 becomes 1.250. The 640x400 entry comes from the script's
  // base and aspect lines and follows the load-content stage. Two shutdown calls in one frame give
  // two messages but a single stop.
  EXPECT_EQ(tail, (std::vector<std::string>{
                      kCoreInitStage,
                      "{\"state\":\"av\",\"width\":320,\"height\":200}",
                      kLoadContentStage,
                      "{\"state\":\"av\",\"width\":640,\"height\":400,\"aspect\":1.600}",
                      kRunning,
                      "{\"state\":\"geometry\",\"width\":800,\"height\":600,\"aspect\":1.250}",
                      "{\"state\":\"av\",\"width\":1,\"height\":2,\"aspect\":0.011}",
                      kShutdown,
                      kShutdown,
                      kStopped,
                  }));
  // Fatal, because without an audio packet the loop below would check nothing and pass.
  ASSERT_EQ(countPackets(r.packets, 2), 1u);
  for (const DecodedPacket& p : r.packets) {
    if (p.kind == 2) {
      // The rate from init must hold: neither the script's 1000 nor the 0 from frame 1 may replace
      // it.
      EXPECT_EQ(p.audioRate(), 22050u);
    }
  }
  // The frame that asks for the shutdown is the last one run.
  EXPECT_EQ(withPrefix(recordLines(box), "retro_run").size(), 2u);
}

// Messages go to the log without format expansion, so "%s" must come out as it went in. The
// doubled backslashes leave \n for the script, where the test core turns it into a line break.
TEST(NativeEnvironment, CoreLogTextIsWrittenLiterally) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "native_host",
                                    "init env GET_LOG_INTERFACE log\n"
                                    "init log 1 \"loading %s\\n\"\n"
                                    "init log 2 abc\n"
                                    "init log 3 @null\n"
                                    "init log 3 \"\"\n"
                                    "init log -4 x\n"
                                    "init log 12 \"a\\nb\"\n"
                                    "load_game env SHUTDOWN null\n"),
                         "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  // A text that already ends in a line break gets nothing more, others get CR LF, and a break
  // inside a text stays a bare LF. Null and empty texts both print "(empty)". Level -4 is written
  // as 0, but 12 is kept.
  const std::string expected =
      "ENV raw=27 cmd=27 count=1 GET_LOG_INTERFACE\r\n"
      "CORELOG level=1 | loading %s\n"
      "CORELOG level=2 | abc\r\n"
      "CORELOG level=3 | (empty)\r\n"
      "CORELOG level=3 | (empty)\r\n"
      "CORELOG level=0 | x\r\n"
      "CORELOG level=12 | a\nb\r\n";
  // Searched as one block in the raw text, so the lines must follow each other directly and LF and
  // CR LF stay distinct. Stage lines before it and the shutdown's line after it do not matter.
  EXPECT_NE(r.stderrText.find(expected), std::string::npos) << r.stderrText;
}

}  // namespace
