/*
 * Compares formatCrashStatus with encodeStatusJson on the same values, then tries it at the edge
 * of the buffer. The format helper offers a buffer of the chosen size and cuts the string to the
 * returned length, so a text that does not fit comes back as an empty string.
 */
#include "contracts/crash_status.h"

#include <gtest/gtest.h>

#include <string>

#include "contracts/status_json.h"

namespace {

std::string format(const CrashStatus& crash, size_t capacity = 1024) {
  std::string out(capacity, '\0');
  out.resize(formatCrashStatus(crash, out.data(), out.size()));
  return out;
}

TEST(CrashStatus, MatchesWhatTheJsonEncoderWritesForTheSameFields) {
  // Built by hand because a crash handler may not allocate; the text must
  // still be exactly what core_host's encoder makes of the same message.
  struct Case {
    CrashStatus crash;
    // Spelled out by hand, since the encoder is given the address as a string.
    const char* address;
  } cases[] = {
      {{"SIGSEGV", 11, 0x10, "retro_run", "Le core a planté"}, "0x10"},
      {{"SIGABRT", 6, 0, nullptr, "Le core a plante"}, "0x0"},
      {{"EXCEPTION_ACCESS_VIOLATION", 0xC0000005, 0xFFFFFFFFFFFFFFFF, "retro_load_game", ""},
       "0xffffffffffffffff"},
      {{"odd \"name\"\\", 0, 0xABC, "<entry>&", "tab\there\x01"}, "0xabc"},
  };
  for (const Case& c : cases) {
    StatusFields fields = {
        {"address", std::string(c.address)},
        {"code", c.crash.code},
        {"entry", std::string(c.crash.entry ? c.crash.entry : "none")},
        {"message", std::string(c.crash.message)},
        {"signal", std::string(c.crash.signal)},
        {"state", std::string("crashed")},
    };
    std::string expected;
    ASSERT_TRUE(encodeStatusJson(fields, &expected));
    EXPECT_EQ(format(c.crash), expected);
  }
}

TEST(CrashStatus, ATextThatDoesNotFitGivesNothing) {
  CrashStatus crash{"SIGSEGV", 11, 0x10, "retro_run", "message"};
  std::string whole = format(crash);
  ASSERT_FALSE(whole.empty());
  // An exact fit succeeds because no byte is kept for a NUL; with one byte less the closing brace
  // no longer fits and the result is 0.
  EXPECT_EQ(format(crash, whole.size()), whole);
  EXPECT_EQ(format(crash, whole.size() - 1), "");
  EXPECT_EQ(format(crash, 0), "");
}

}  // namespace
