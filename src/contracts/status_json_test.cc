/*
 * Checks the encoder at three levels: string escaping through jsonString, number texts through
 * formatJsonFloat and formatJsonDouble, and whole objects through encodeStatusJson. Expected texts
 * are compared exactly, so a change in key order, spacing or digit count fails here. Output
 * strings are sometimes reused or filled beforehand, to show that encoding replaces old content
 * instead of adding to it.
 */
#include "contracts/status_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// appendJsonString adds to what is there, so each call starts from a new string.
std::string jsonString(std::string_view s) {
  std::string out;
  appendJsonString(&out, s);
  return out;
}

}  // namespace

TEST(StatusJson, EscapesStrings) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The control character case gives its length, 4, because a plain literal would end at its
  // leading NUL. Some literals are split before a 'b', which is a hex digit and would otherwise be
  // read as part of the \x escape.
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
      {"<a href=x>&amp;", R"("\u003ca href=x\u003e\u0026amp;")"},
      {"/ ' \x7F", "\"/ ' \x7F\""},  // slash, quote and DEL stay raw
      // Line and paragraph separators are escaped; other characters stay raw UTF-8.
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       R"("a\u2028b\u2029")"},
      {"Moteur arrêté…", "\"Moteur arrêté…\""},
      {"\xF0\x9F\x98\x80 \xEF\xBF\xBD", "\"\xF0\x9F\x98\x80 \xEF\xBF\xBD\""},
      // Each byte that is not part of valid UTF-8 becomes one \ufffd.
      {"a\xFF"
       "b",
       R"("a\ufffdb")"},
      {"\xC0\x80", R"("\ufffd\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"x\xE2\x82", R"("x\ufffd\ufffd")"},
      {"\xE2\x82\x41", R"("\ufffd\ufffdA")"},
      {"\x80\xC3\xA9", "\"\\ufffd\xC3\xA9\""},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonString(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(StatusJson, FormatsFloatsAtTheirOwnPrecision) {
  struct FloatCase {
    float v;
    const char* text;
  };
  // The float 4/3 would print as 1.3333333730697632 if it were widened to double first; these
  // texts hold only while the 32-bit overload formats it.
  const FloatCase floats[] = {
      {4.0f / 3.0f, "1.3333334"},
      {16.0f / 9.0f, "1.7777778"},
      {1.25f, "1.25"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1e-6f, "0.000001"},
      {1e-7f, "1e-7"},
      {1e21f, "1e+21"},
      {1e20f, "100000000000000000000"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const FloatCase& c : floats) EXPECT_EQ(formatJsonFloat(c.v), c.text) << c.text;

  struct DoubleCase {
    double v;
    const char* text;
  };
  // nextafter gives the neighbour just under each limit: the one below 1e-6 already takes the
  // exponent form, the one below 1e21 is still plain.
  const DoubleCase doubles[] = {
      {60.0, "60"},
      {59.94, "59.94"},
      {60.0 / 1.001, "59.940059940059946"},
      {48000.0, "48000"},
      {44100.0, "44100"},
      {0.0, "0"},
      {-0.0, "-0"},
      {0.000001, "0.000001"},
      {std::nextafter(0.000001, 0.0), "9.999999999999997e-7"},
      {1e-7, "1e-7"},
      {-2.5e-8, "-2.5e-8"},
      {1.23456789e-10, "1.23456789e-10"},
      {1e-100, "1e-100"},
      {5e-324, "5e-324"},
      {1e20, "100000000000000000000"},
      {std::nextafter(1e21, 0.0), "999999999999999900000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {-1e22, "-1e+22"},
      {4.0 / 3.0, "1.3333333333333333"},
  };
  for (const DoubleCase& c : doubles) EXPECT_EQ(formatJsonDouble(c.v), c.text) << c.text;
}

TEST(StatusJson, SortsKeysByBytesWithoutSpaces) {
  // The smallest int64_t is written as a subtraction because 9223372036854775808 does not fit a
  // signed 64-bit literal.
  const StatusFields fields = {
      {"state", std::string("x")},
      {"Zeta", true},
      {"\xC3\xA9t\xC3\xA9", false},  // bytes above 0x7F sort after ASCII
      {"aspect", 1.5f},
      {"a", int64_t{-9223372036854775807 - 1}},
      {"b", uint64_t{18446744073709551615u}},
      {"fps", 2.5},
      {"k<", std::string("")},
  };
  std::string out;
  ASSERT_TRUE(encodeStatusJson(fields, &out));
  // "Zeta" leads because 'Z' (0x5A) is below 'a' (0x61), and "a" precedes "aspect" as its prefix.
  EXPECT_EQ(out,
            "{\"Zeta\":true,\"a\":-9223372036854775808,\"aspect\":1.5,\"b\":18446744073709551615,"
            "\"fps\":2.5,\"k\\u003c\":\"\",\"state\":\"x\",\"\xC3\xA9t\xC3\xA9\":false}");

  // `out` still holds the previous object, so "{}" also shows that it is cleared first.
  ASSERT_TRUE(encodeStatusJson({}, &out));
  EXPECT_EQ(out, "{}");
}

TEST(StatusJson, NonFiniteFloatFailsWithEmptyOutput) {
  const float kFloatInf = std::numeric_limits<float>::infinity();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Both widths are listed because appendValue checks float and double in separate branches.
  const StatusValue bad[] = {kFloatInf,
                             -kFloatInf,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             kNaN};
  for (const StatusValue& value : bad) {
    std::string out = "left over";
    // The bad value sorts in the middle, after a key already written.
    EXPECT_FALSE(encodeStatusJson({{"a", std::string("x")}, {"b", value}, {"c", true}}, &out));
    EXPECT_EQ(out, "");
  }
}

TEST(StatusJson, RefusedCommand) {
  std::string out;
  ASSERT_TRUE(encodeStatusJson(refusedStatus("OPTION", "Option inconnue: a<b"), &out));
  EXPECT_EQ(out, R"({"command":"OPTION","message":"Option inconnue: a\u003cb","state":"refused"})");
}
