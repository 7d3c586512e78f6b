/*
 * Compares whole messages byte for byte, so a change in key order, escape form or cut point shows
 * up as a failure. Most tests run a table of inputs through one builder and stream the input or
 * its size into the failure message, which tells the rows apart. The expected texts are written
 * out or built from repeated characters, without calling the escaping code under test. The cut
 * tests work in pairs of rows, one that just fits and one that is a byte too long.
 */
#include "contracts/native_status.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The error limit of 452 bytes starts after this prefix, while the version limit of 450 includes
// the 27 bytes of kCorePrefix.
const std::string kErrorPrefix = "{\"state\":\"error\",\"message\":\"";
const std::string kCorePrefix = "{\"state\":\"core\",\"message\":\"";

}  // namespace

TEST(NativeStatus, WireForms) {
  EXPECT_EQ(nativeStageStatus("startup", "Demarrage du moteur KESTO natif..."),
            "{\"state\":\"stage\",\"stage\":\"startup\",\"message\":\"Demarrage du moteur KESTO "
            "natif...\"}");
  EXPECT_EQ(nativeCoreStatus("Example", "1.0", 1),
            "{\"state\":\"core\",\"message\":\"Example 1.0 · API 1\"}");
  // The float nearest 4/3 scales to about 1333.33; adding 0.5 and truncating gives 1333, hence
  // 1.333.
  EXPECT_EQ(nativeGeometryStatus("av", 640, 480, 4.0f / 3.0f),
            "{\"state\":\"av\",\"width\":640,\"height\":480,\"aspect\":1.333}");
  EXPECT_EQ(nativeGeometryStatus("geometry", 320, 200, 0.0f),
            "{\"state\":\"geometry\",\"width\":320,\"height\":200}");
  EXPECT_EQ(nativeErrorStatus("Impossible de charger le core Libretro"),
            "{\"state\":\"error\",\"message\":\"Impossible de charger le core Libretro\"}");
  // Each backslash of the path is doubled by the JSON escaping and doubled again by the C++
  // literal, so one in the path is four in the expected text.
  EXPECT_EQ(nativeSaveMemoryErrorStatus("save", "C:\\saves\\Zelda.srm",
                                        "write C:\\saves\\Zelda.srm: Disk full"),
            "{\"state\":\"save_memory_error\",\"operation\":\"save\",\"path\":\"C:"
            "\\\\saves\\\\Zelda.srm\","
            "\"message\":\"write C:\\\\saves\\\\Zelda.srm: Disk full\"}");
  EXPECT_STREQ(kNativeRunningStatus,
               "{\"state\":\"running\",\"message\":\"Moteur Libretro natif actif\"}");
}

TEST(NativeStatus, AspectThreeDecimalsAboveOneHundredth) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Infinity passes the 0.01 threshold and saturates, whereas NaN fails that comparison and leaves
  // the aspect out.
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float aspect;
    const char* tail;  // after the height
  };
  // Rows whose tail is a bare brace expect no aspect key at all. 16/9 shows rounding up: 1777.78 +
  // 0.5 truncates to 1778. 0.0100001 gives 10.5001, so it prints as 0.010 although it lies above
  // the threshold.
  const Case cases[] = {
      {0.011f, ",\"aspect\":0.011}"},
      {0.0100001f, ",\"aspect\":0.010}"},  // just above the threshold, rounds down
      {0.01f, "}"},
      {0.0f, "}"},
      {-1.5f, "}"},
      {kNaN, "}"},
      {1.0f, ",\"aspect\":1.000}"},
      {0.5f, ",\"aspect\":0.500}"},
      {1.25f, ",\"aspect\":1.250}"},
      {4.0f / 3.0f, ",\"aspect\":1.333}"},
      {16.0f / 9.0f, ",\"aspect\":1.778}"},
      {0.0145f, ",\"aspect\":0.015}"},  // 14.5 in float arithmetic; double would give 0.014
      {1234.5678f, ",\"aspect\":1234.568}"},
      {1e30f, ",\"aspect\":4294967.295}"},  // saturated
      {kInf, ",\"aspect\":4294967.295}"},
  };
  for (const Case& c : cases) {
    // Width 0 and the largest 32-bit height check that both ends of the unsigned range are printed
    // in full, with no sign.
    EXPECT_EQ(nativeGeometryStatus("av", 0, 4294967295u, c.aspect),
              std::string("{\"state\":\"av\",\"width\":0,\"height\":4294967295") + c.tail)
        << c.aspect;
  }
}

TEST(NativeStatus, CoreIdentity) {
  struct Case {
    const char* name;
    const char* version;
    unsigned api;
    const char* message;
  };
  // A null name is replaced by Libretro, but an empty one is kept, so its message begins with the
  // space before the dot. A null and an empty version both drop the version together with its
  // space.
  const Case cases[] = {
      {nullptr, nullptr, 1, "Libretro · API 1"},
      {nullptr, "2.0", 0, "Libretro 2.0 · API 0"},
      {"Example", "", 1, "Example · API 1"},
      {"Example", nullptr, 4294967295u, "Example · API 4294967295"},
      {"", "", 1, " · API 1"},
      {"Say \"hi\"", "1\\2", 1, "Say \\\"hi\\\" 1\\\\2 · API 1"},
      {"ScummVM", "2.9.0git", 1, "ScummVM 2.9.0git · API 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nativeCoreStatus(c.name, c.version, c.api), kCorePrefix + c.message + "\"}")
        << c.message;
  }
}

// Texts that are already valid JSON come out with only " and \ escaped; the
// rest is mended so that every message parses.
TEST(NativeStatus, MendsTextsIntoValidJson) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // The row with a NUL passes its length, 6, because a plain literal would end the string at the
  // NUL. \xC3 at the end starts a character that never finishes, so it is replaced alone.
  // \xED\xA0\x80 encodes a surrogate, which UTF-8 forbids; its three bytes are replaced one by one
  // and the text goes on at the exclamation mark.
  const Case cases[] = {
      {"a\"b\\c", "a\\\"b\\\\c"},
      {"Le core a refuse le contenu", "Le core a refuse le contenu"},
      {"<&> / \x7F", "<&> / \x7F"},  // no HTML escapes, DEL raw
      {"arr\xC3\xAAt\xC3\xA9 \xE2\x80\xA8",
       "arr\xC3\xAAt\xC3\xA9 \xE2\x80\xA8"},  // valid UTF-8 raw
      {"line\r\n\ttab", "line\\u000d\\u000a\\u0009tab"},
      {std::string("nul\0x\x1f", 6), "nul\\u0000x\\u001f"},
      {"bad\xFF\xC3", "bad\\ufffd\\ufffd"},
      {"\xED\xA0\x80!", "\\ufffd\\ufffd\\ufffd!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nativeErrorStatus(c.text), kErrorPrefix + c.escaped + "\"}")
        << testing::PrintToString(c.text);
    // The same rows go through builders with different limits. They are short enough to escape any
    // cut, so the escaped text must be identical in all three.
    EXPECT_EQ(nativeStageStatus("s", c.text),
              "{\"state\":\"stage\",\"stage\":\"s\",\"message\":\"" + c.escaped + "\"}");
    EXPECT_EQ(nativeSaveMemoryErrorStatus("load", c.text, c.text),
              "{\"state\":\"save_memory_error\",\"operation\":\"load\",\"path\":\"" + c.escaped +
                  "\",\"message\":\"" + c.escaped + "\"}");
  }
  // Name and version are escaped in separate calls, so each gets its own bad byte or control
  // character here.
  EXPECT_EQ(nativeCoreStatus("N\n\xFF", "v\"\x01", 3),
            kCorePrefix + "N\\u000a\\ufffd v\\\"\\u0001 · API 3\"}");
  EXPECT_EQ(nativeStageStatus("a\"b", "t"),
            "{\"state\":\"stage\",\"stage\":\"a\\\"b\",\"message\":\"t\"}");
}

TEST(NativeStatus, StageStaysWithinItsBuffer) {
  const std::string status = nativeStageStatus("load-content", std::string(600, '\x01'));
  const std::string prefix = "{\"state\":\"stage\",\"stage\":\"load-content\",\"message\":\"";
  // Builds the longest run that fits: 6 is the next escape and 2 the closing quote and brace. The
  // prefix has 51 bytes, so 76 escapes (456 bytes) go in and the message ends at 509; a 77th would
  // make 515.
  std::string escapes;
  while (prefix.size() + escapes.size() + 6 + 2 <= 511) escapes += "\\u0001";
  EXPECT_EQ(status, prefix + escapes + "\"}");
  EXPECT_LE(status.size(), 511u);
}

// A save file's path and the system's text are never cut: a launcher needs
// the whole path to find the file.
TEST(NativeStatus, SaveMemoryErrorKeepsLongPathsWhole) {
  // At 910 bytes the path alone is past the 511 that bound a stage message, and the text repeats
  // it, so both fields would show a cut.
  const std::string path = "/" + std::string(900, 'd') + "/game.srm";
  const std::string text = "read " + path + ": Is a directory";
  EXPECT_EQ(nativeSaveMemoryErrorStatus("load", path, text),
            "{\"state\":\"save_memory_error\",\"operation\":\"load\",\"path\":\"" + path +
                "\",\"message\":\"" + text + "\"}");
}

// The error text is cut after 452 escaped bytes, at a whole character: only a
// backslash pair may end one byte past the limit.
TEST(NativeStatus, ErrorTextCutAtWholeCharacters) {
  // Leaves one byte below the limit of 452: enough for a plain character or the start of a
  // backslash pair, too little for a whole é.
  const std::string a451(451, 'a');
  std::string quotePairs;
  // 226 pairs of two bytes make exactly 452, so a 227th would have to start at the limit and is
  // refused even with the overrun allowed.
  for (int i = 0; i < 226; ++i) quotePairs += "\\\"";
  struct Case {
    std::string text;
    std::string escaped;
  };
  // A six-byte escape fits after 446 letters (452) but not after 447 (453). In the row ending in
  // zz, the letters would still fit after the refused escape, yet they are dropped too, since the
  // cut ends the text.
  const Case cases[] = {
      {std::string(452, 'a'), std::string(452, 'a')},
      {std::string(600, 'a'), std::string(452, 'a')},
      {a451 + "\"zzz", a451 + "\\\""},  // 453 bytes
      {a451 + "\\", a451 + "\\\\"},
      {std::string(452, 'a') + "\"", std::string(452, 'a')},  // pair would start past the limit
      {std::string(300, '"'), quotePairs},                    // the last pair starts at 450
      {a451 + "\xC3\xA9", a451},                              // é would end at 453
      {std::string(450, 'a') + "\xC3\xA9z", std::string(450, 'a') + "\xC3\xA9"},
      {std::string(450, 'a') + "\xE2\x80\xA6", std::string(450, 'a')},
      {std::string(446, 'a') + "\x01", std::string(446, 'a') + "\\u0001"},
      {std::string(447, 'a') + "\x01zz", std::string(447, 'a')},
      {std::string(447, 'a') + "\xFF", std::string(447, 'a')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nativeErrorStatus(c.text), kErrorPrefix + c.escaped + "\"}") << c.text.size();
  }
}

// The escaped name is cut to 403 bytes, the version where the payload reaches
// 450 bytes; neither cut splits a character or an escape.
TEST(NativeStatus, IdentityCuts) {
  const std::string n403(403, 'n');
  struct Case {
    std::string name;
    std::string version;
    std::string message;
  };
  // Here a backslash pair gets no extra byte, unlike in the error text: after 402 letters it would
  // end at 404 and is dropped, after 401 it ends at 403 and stays. The version rows do the same
  // around 19 bytes: 17 + 2 and 13 + 6 fit, 18 + 2 and 14 + 6 do not.
  const Case cases[] = {
      {std::string(500, 'n'), "1.0", n403 + " 1.0"},
      {std::string(402, 'n') + "\"", "", std::string(402, 'n')},
      {std::string(401, 'n') + "\"", "", std::string(401, 'n') + "\\\""},
      {std::string(401, 'n') + "\xE2\x80\xA6", "", std::string(401, 'n')},
      // 27 bytes of prefix + 403 + a space leave 19 bytes for the version.
      {std::string(500, 'n'), std::string(30, 'v'), n403 + " " + std::string(19, 'v')},
      {std::string(500, 'n'), std::string(17, 'v') + "\"",
       n403 + " " + std::string(17, 'v') + "\\\""},
      {std::string(500, 'n'), std::string(18, 'v') + "\"", n403 + " " + std::string(18, 'v')},
      {std::string(500, 'n'), std::string(13, 'v') + "\x02",
       n403 + " " + std::string(13, 'v') + "\\u0002"},
      {std::string(500, 'n'), std::string(14, 'v') + "\x02", n403 + " " + std::string(14, 'v')},
      {std::string(500, 'n'), std::string(17, 'v') + "\xC3\xA9",
       n403 + " " + std::string(17, 'v') + "\xC3\xA9"},
      {std::string(500, 'n'), std::string(18, 'v') + "\xC3\xA9", n403 + " " + std::string(18, 'v')},
  };
  for (const Case& c : cases) {
    const std::string status = nativeCoreStatus(c.name.c_str(), c.version.c_str(), 1);
    EXPECT_EQ(status, kCorePrefix + c.message + " · API 1\"}")
        << c.name.size() << " " << c.version.size();
    // The API suffix is taken off first because the limit does not cover it. Its size is counted
    // in bytes, where the dot takes two.
    EXPECT_LE(status.size() - std::string(" · API 1\"}").size(), 450u);
  }
}
