/*
 * Pins the strict reader to fixed inputs: which texts it accepts, what it decodes from a top-level
 * object, and how invalid UTF-8 is replaced. The first and last tests run tables through the
 * public functions, so a new case is usually one more row.
 */
#include "json_check.h"

#include <gtest/gtest.h>

// The fuzz targets trust this reader to reject what a strict parser would, so
// its own mistakes would hide the encoders'.
TEST(StrictJson, AcceptsExactlyTheGrammar) {
  struct Case {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"{}", true},
      {" {\"a\" : [1, -0.5e+3, true, false, null, {\"b\":\"\"}]}\n", true},
      {"{\"s\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"}", true},
      {"\"caf\xC3\xA9\"", true},
      {"0", true},
      {"", false},
      {"{", false},
      {"{} {}", false},
      {"{\"a\":1,}", false},
      {"[1,]", false},
      {"{a:1}", false},
      {"{'a':1}", false},
      {"01", false},
      {"1.", false},
      {".5", false},
      {"1e", false},
      {"+1", false},
      {"NaN", false},
      {"Infinity", false},
      {"tru", false},
      {"\"tab\there\"", false},         // raw control character
      {"\"\\x41\"", false},             // unknown escape
      {"\"\\u12\"", false},             // short escape
      {"\"\\ud83d\"", false},           // lone high surrogate
      {"\"\\ude00\"", false},           // lone low surrogate
      {"\"\\ud83d\\u0041\"", false},    // high surrogate, then no low one
      {"\"\xC3\"", false},              // cut sequence
      {"\"\xC0\xAF\"", false},          // overlong
      {"\"\xED\xA0\x80\"", false},      // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", false},  // above U+10FFFF
      {"\"\xFF\"", false},
  };
  for (const Case& c : cases) {
    std::vector<JsonMember> members;
    // Fresh for each case: parseStrictJson leaves err alone on success, so an earlier message
    // would break the emptiness check below.
    std::string err;
    EXPECT_EQ(parseStrictJson(c.text, &members, &err), c.valid) << c.text << " " << err;
    EXPECT_EQ(err.empty(), c.valid) << c.text;
  }
  // The brackets balance, so only the depth limit can turn this down: 100 levels against the 64
  // the reader allows.
  std::string tooDeep(100, '[');
  tooDeep += std::string(100, ']');
  std::vector<JsonMember> members;
  std::string err;
  EXPECT_FALSE(parseStrictJson(tooDeep, &members, &err));
}

TEST(StrictJson, ReturnsTheDecodedMembersInOrder) {
  std::vector<JsonMember> members;
  std::string err;
  // The doubled backslashes reach the reader as JSON escapes, in a key as well as a value; the
  // surrogate pair must come back as one four-byte character.
  ASSERT_TRUE(parseStrictJson("{\"z\\u00e9\":\"a\\u003cb\\ud83d\\ude00\",\"a\":-1.5e3,\"n\":[1]}",
                              &members, &err))
      << err;
  // Ends the test on a wrong count, since the indexing below would run past the vector.
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "z\xC3\xA9");
  EXPECT_EQ(members[0].kind, JsonKind::kString);
  EXPECT_EQ(members[0].value, "a<b\xF0\x9F\x98\x80");
  EXPECT_EQ(members[1].key, "a");
  EXPECT_EQ(members[1].kind, JsonKind::kNumber);
  // A number keeps its spelling and is not turned into -1500.
  EXPECT_EQ(members[1].value, "-1.5e3");
  EXPECT_EQ(members[2].kind, JsonKind::kArray);
}

TEST(StrictJson, ReplacesEachInvalidByteOnce) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"ok \xC3\xA9", "ok \xC3\xA9"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a cut sequence: one per byte
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a\xC0\xAFz", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceInvalidUtf8(c.in), c.out);
    // Replacement changes a text exactly when some byte in it is invalid, so an unchanged text
    // must also count as valid.
    EXPECT_EQ(isValidUtf8(c.in), c.in == c.out);
  }
}
