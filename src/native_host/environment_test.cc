/*
 * Drives onEnvironment directly and checks its three kinds of effect: the return value and bytes
 * written for the core, the fields changed in the shared host, and the log lines and packets
 * recorded by the test streams. The fixture restarts the host before each test, so call counts
 * begin again at 1 and the expected ENV counts depend only on the calls made in that test. Many
 * calls pass a null data pointer on purpose, because most commands must count, log and answer
 * without one.
 */
#include "native_host/environment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "contracts/libretro.h"
#include "native_host/test_streams.h"

namespace native_host {

namespace {

class NativeEnvironment : public testing::Test {
 protected:
  // The paths are set after startTestHost and differ from one another, so an answer taken from the
  // wrong field would show.
  void SetUp() override {
    startTestHost();
    host.corePath = "/cores/scummvm.so";
    host.systemDir = "/sys";
    host.saveDir = "/save";
    host.assetsDir = "/assets";
    host.playlistDir = "/lists";
  }

  // The ENV lines of the log, without their CR LF.
  static std::vector<std::string> envLines() {
    std::vector<std::string> lines;
    const std::string& log = testStreams().log;
    size_t start = 0;
    // Each round takes the text up to the next CR LF and skips those two bytes. Text after the
    // last CR LF is not looked at, and lines that do not begin with "ENV " are passed over.
    for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
      if (log.compare(start, 4, "ENV ") == 0) lines.push_back(log.substr(start, end - start));
    }
    return lines;
  }
};

TEST_F(NativeEnvironment, LogsTheFirstSixCallsThe50thAndEveryThousandth) {
  // 2001 calls reach the second multiple of 1000 and add one call after it that must stay silent.
  for (int i = 0; i < 2001; ++i) onEnvironment(RETRO_ENVIRONMENT_GET_CAN_DUPE, nullptr);
  std::vector<std::string> expected;
  for (int n : {1, 2, 3, 4, 5, 6, 50, 1000, 2000}) {
    expected.push_back("ENV raw=3 cmd=3 count=" + std::to_string(n) + " GET_CAN_DUPE");
  }
  EXPECT_EQ(envLines(), expected);
}

TEST_F(NativeEnvironment, CountsEachCommandOnItsOwn) {
  // The seventh call is not sampled, so six lines come from this command. The seventh line belongs
  // to the next command, whose own count starts at 1.
  for (int i = 0; i < 7; ++i) onEnvironment(RETRO_ENVIRONMENT_GET_OVERSCAN, nullptr);
  onEnvironment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, nullptr);
  std::vector<std::string> lines = envLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "ENV raw=2 cmd=2 count=6 GET_OVERSCAN");
  EXPECT_EQ(lines[6], "ENV raw=17 cmd=17 count=1 GET_VARIABLE_UPDATE");
}

TEST_F(NativeEnvironment, CommandsAbove255AreAlwaysLoggedAndRefused) {
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(onEnvironment(300, nullptr));
  std::vector<std::string> lines = envLines();
  ASSERT_EQ(lines.size(), 8u);
  // The count stays at 1 through all eight calls because numbers above 255 are not counted.
  for (const std::string& line : lines) EXPECT_EQ(line, "ENV raw=300 cmd=300 count=1 UNKNOWN");
}

TEST_F(NativeEnvironment, FlagBitsAreLoggedButIgnoredForTheAnswer) {
  // 51 is refused with or without the flag; 3 is answered with or without it.
  EXPECT_FALSE(onEnvironment(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS | RETRO_ENVIRONMENT_EXPERIMENTAL,
                             nullptr));
  bool dupe = false;
  // The mask leaves 3 of 0xABCD0003, so the answer is that of GET_CAN_DUPE, while the log shows
  // the whole value, 2882338819.
  EXPECT_TRUE(onEnvironment(0xABCD0000u | RETRO_ENVIRONMENT_GET_CAN_DUPE, &dupe));
  EXPECT_TRUE(dupe);
  std::vector<std::string> lines = envLines();
  ASSERT_EQ(lines.size(), 2u);
  // 65587 is the experimental bit, 65536, plus 51.
  EXPECT_EQ(lines[0], "ENV raw=65587 cmd=51 count=1 GET_INPUT_BITMASKS");
  EXPECT_EQ(lines[1], "ENV raw=2882338819 cmd=3 count=1 GET_CAN_DUPE");
}

TEST_F(NativeEnvironment, NamesTheKnownCommandsOnly) {
  EXPECT_STREQ(envCommandName(2), "GET_OVERSCAN");
  EXPECT_STREQ(envCommandName(45), "GET_VFS_INTERFACE");
  EXPECT_STREQ(envCommandName(68), "SET_CORE_OPTIONS_V2_INTL");
  EXPECT_STREQ(envCommandName(79), "GET_PLAYLIST_DIRECTORY");
  // Having no name does not mean being refused: 1, 8 and 36 are accepted by onEnvironment. 65535
  // is the largest number the 16-bit mask can leave.
  for (uint32_t c : {0u, 1u, 8u, 36u, 70u, 80u, 255u, 300u, 65535u}) {
    EXPECT_STREQ(envCommandName(c), "UNKNOWN") << c;
  }
}

TEST_F(NativeEnvironment, AnswersFixedValues) {
  // Each answering command, what it returns and the bytes it writes.
  struct Case {
    unsigned command;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {RETRO_ENVIRONMENT_GET_OVERSCAN, {0}},
      {RETRO_ENVIRONMENT_GET_CAN_DUPE, {1}},
      {RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, {0}},
      {RETRO_ENVIRONMENT_GET_FASTFORWARDING, {0}},
      {RETRO_ENVIRONMENT_GET_INPUT_DEVICE_CAPABILITIES, {110, 0, 0, 0, 0, 0, 0, 0}},
      {RETRO_ENVIRONMENT_GET_LANGUAGE, {0, 0, 0, 0}},
      {RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE, {3, 0, 0, 0}},
      {RETRO_ENVIRONMENT_GET_TARGET_REFRESH_RATE, {0x00, 0x00, 0x70, 0x42}},  // 60.0f
      {RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, {0, 0, 0, 0}},
      {RETRO_ENVIRONMENT_GET_INPUT_MAX_USERS, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    uint8_t out[8];
    // The filler differs from every expected byte, so both a missing write and one that runs too
    // far can be seen.
    memset(out, 0xEE, sizeof out);
    EXPECT_TRUE(onEnvironment(c.command, out)) << c.command;
    // The expected bytes are in little-endian order: 60.0f is 0x42700000 and is listed as 00 00 70
    // 42.
    EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes.size()), c.bytes) << c.command;
    // Nothing beyond the answer's width is touched.
    if (c.bytes.size() < sizeof out) {
      // Looks at the first byte past the answer; for the 8-byte capabilities there is none left in
      // the buffer.
      EXPECT_EQ(out[c.bytes.size()], 0xEE) << c.command;
    }
    // Without somewhere to write, still handled.
    EXPECT_TRUE(onEnvironment(c.command, nullptr)) << c.command;
  }
}

TEST_F(NativeEnvironment, HandsOverTheHostsTexts) {
  struct Case {
    unsigned command;
    // Points at the host's field itself, so the check below can compare addresses and not just
    // characters.
    const std::string* text;
  } cases[] = {
      {RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &host.systemDir},
      {RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &host.saveDir},
      {RETRO_ENVIRONMENT_GET_CORE_ASSETS_DIRECTORY, &host.assetsDir},
      {RETRO_ENVIRONMENT_GET_PLAYLIST_DIRECTORY, &host.playlistDir},
      {RETRO_ENVIRONMENT_GET_LIBRETRO_PATH, &host.corePath},
      {RETRO_ENVIRONMENT_GET_USERNAME, &host.userName},
  };
  for (const Case& c : cases) {
    const char* answer = nullptr;
    EXPECT_TRUE(onEnvironment(c.command, &answer));
    // The host's own copy, so the pointer stays valid for the whole run.
    EXPECT_EQ(answer, c.text->c_str());
    EXPECT_TRUE(onEnvironment(c.command, nullptr));
  }
  EXPECT_EQ(host.userName, "KESTO");
}

TEST_F(NativeEnvironment, AcceptsAndRefusesAsTheTableSays) {
  // A null record is enough here, since none of these commands reads its data.
  for (unsigned c : {1u, 8u, 11u, 18u, 35u, 36u, 42u}) {
    EXPECT_TRUE(onEnvironment(c, nullptr)) << c;
  }
  // The option declarations of the newer forms, hardware rendering, VFS and
  // anything unnamed are refused.
  for (unsigned c :
       {0u, 4u, 6u, 13u, 14u, 20u, 45u, 48u, 51u, 53u, 54u, 67u, 68u, 70u, 78u, 80u, 255u}) {
    // A refused command must not write, so the filler has to survive the call.
    uint8_t untouched[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(onEnvironment(c, untouched)) << c;
    EXPECT_EQ(untouched[0], 0xEE) << c;
  }
  // Three commands need their record.
  EXPECT_FALSE(onEnvironment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, nullptr));
  EXPECT_FALSE(onEnvironment(RETRO_ENVIRONMENT_GET_VARIABLE, nullptr));
  EXPECT_FALSE(onEnvironment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, nullptr));
}

TEST_F(NativeEnvironment, StoresPixelFormatsZeroToTwoOnly) {
  uint32_t format = 2;
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format));
  EXPECT_EQ(host.pixelFormat, 2u);
  // 3 is the first value past RGB565. Its refusal must leave the 2 stored before.
  format = 3;
  EXPECT_FALSE(onEnvironment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format));
  EXPECT_EQ(host.pixelFormat, 2u);
  format = 1;
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format));
  EXPECT_EQ(host.pixelFormat, 1u);
}

// Never called; only its address matters.
void keyboardSpy(bool, unsigned, uint32_t, uint16_t) {}

TEST_F(NativeEnvironment, KeepsTheKeyboardCallbackAndGivesTheLogFunction) {
  RetroKeyboardCallback keyboard{keyboardSpy};
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard));
  // The host holds the function and not the address of the local record.
  EXPECT_EQ(host.keyboardCallback, &keyboardSpy);

  RetroLogCallback log{nullptr};
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log));
  ASSERT_NE(log.log, nullptr);
  // Drops the ENV lines that the two calls above have logged.
  testStreams().log.clear();
  log.log(1, "hello %d\n", 5);
  // The format text is logged as it stands: %d is not replaced and the 5 does not appear.
  EXPECT_EQ(testStreams().log, "CORELOG level=1 | hello %d\n");
}

TEST_F(NativeEnvironment, ShutdownStopsTheRunAndSaysSoEachTime) {
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr));
  EXPECT_EQ(host.running, 0);
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr));
  const std::string text = "{\"state\":\"shutdown\",\"message\":\"ScummVM demande la fermeture\"}";
  // The length field is four bytes, low byte first. The text has 61 bytes, so one byte holds the
  // length and three zeros follow; a text of 256 bytes or more would need another way to build it.
  std::string packet =
      std::string("KSTO\x03", 5) + static_cast<char>(text.size()) + std::string(3, '\0') + text;
  // A second shutdown sends its message again, although the run is already stopped.
  EXPECT_EQ(testStreams().packets, packet + packet);
}

TEST_F(NativeEnvironment, AvInfoStoresUsableRatesAndAlwaysReports) {
  RetroSystemAvInfo av{};
  av.geometry = {640, 480, 640, 480, 4.0f / 3.0f};
  av.timing = {50.0, 44100.0};
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO, &av));
  EXPECT_EQ(host.frameRate, 50.0);
  EXPECT_EQ(host.sampleRate, 44100.0);

  // Rates at or below the floors keep what was stored; the message still goes.
  av.geometry = {320, 200, 320, 200, 0.0f};
  // 1000.0 is exactly at the floor and the comparison is strict, so 44100 stays.
  av.timing = {1.0, 1000.0};
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO, &av));
  EXPECT_EQ(host.frameRate, 50.0);
  EXPECT_EQ(host.sampleRate, 44100.0);
  // So does a rate too high to pace (a period under 5 ms).
  av.timing = {250.0, 22050.0};
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO, &av));
  EXPECT_EQ(host.frameRate, 50.0);
  EXPECT_EQ(host.sampleRate, 22050.0);

  RetroGameGeometry geometry{800, 600, 800, 600, 1.25f};
  EXPECT_TRUE(onEnvironment(RETRO_ENVIRONMENT_SET_GEOMETRY, &geometry));
  // A geometry change carries no timing, so the rate stored earlier must survive it.
  EXPECT_EQ(host.frameRate, 50.0);

  const std::string& out = testStreams().packets;
  // 4/3 is written with three decimals. In the next message the aspect was 0, and the field is
  // left out altogether.
  EXPECT_NE(out.find("{\"state\":\"av\",\"width\":640,\"height\":480,\"aspect\":1.333}"),
            std::string::npos);
  EXPECT_NE(out.find("{\"state\":\"av\",\"width\":320,\"height\":200}"), std::string::npos);
  EXPECT_NE(out.find("{\"state\":\"geometry\",\"width\":800,\"height\":600,\"aspect\":1.250}"),
            std::string::npos);
}

}  // namespace

}  // namespace native_host
