/*
 * Runs status messages through readStatusMessage and compares the fields, types and error texts
 * that come back. The first two tests take their input from the encoder and the builders in
 * contracts/, so a change to what those write that the reader cannot follow fails here. The other
 * two use hand-written JSON: forms at the edge of what is accepted, then broken text with the
 * exact offset to be reported. expectFields serves the tests that know the fields in order; the
 * encoder test looks them up by key instead.
 */
#include "decoder/status_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "contracts/crash_status.h"
#include "contracts/native_status.h"
#include "contracts/status_json.h"

namespace {

// One field as the reader should give it back.
struct Want {
  std::string key;
  StatusType type;
  std::string text;
};

// Compares by position, so the order of the fields is part of the check. A failed ASSERT leaves
// this helper but not the test that called it, so the messages after it are still tried.
void expectFields(const std::string& payload, const std::vector<Want>& want) {
  StatusMessage m;
  std::string err;
  ASSERT_TRUE(readStatusMessage(payload, &m, &err)) << payload << "\n" << err;
  ASSERT_EQ(m.fields.size(), want.size()) << payload;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(m.fields[i].key, want[i].key) << payload;
    EXPECT_EQ(m.fields[i].type, want[i].type) << payload << " " << want[i].key;
    // The text of a number is what was sent, so "1.333" and "1.3330" would differ here although
    // their values are equal.
    EXPECT_EQ(m.fields[i].text, want[i].text) << payload << " " << want[i].key;
  }
}

constexpr StatusType kS = StatusType::kString;
constexpr StatusType kN = StatusType::kNumber;
constexpr StatusType kB = StatusType::kBoolean;

}  // namespace

TEST(StatusReader, ReadsCoreHostMessagesBackToTheirValues) {
  // Built by core_host's own encoder: every string comes back byte for byte,
  // every number at the precision it was sent with.
  const StatusFields messages[] = {
      {{"state", std::string("stage")},
       {"stage", std::string("load-dll")},
       {"message", std::string("Chargement du core DOSBox Pure…")}},
      {{"state", std::string("core")},
       {"message", std::string("Moteur Libretro chargé")},
       {"library", std::string("a&b <c> \"q\" \\ \t\n\x01 \u2028\u2029 😀 ·")},
       {"version", std::string()}},
      {{"state", std::string("av")},
       {"width", uint64_t{640}},
       {"height", uint64_t{480}},
       {"aspect", 4.0f / 3.0f},
       {"fps", 59.94},
       {"sampleRate", 48000.0}},
      {{"state", std::string("av")}, {"aspect", 0.0f}, {"fps", 1e-7}, {"sampleRate", 1e21}},
      {{"state", std::string("running")},
       {"message", std::string("Moteur Libretro natif actif")},
       {"saveStates", true}},
      {{"state", std::string("state_saved")},
       {"path", std::string("C:\\saves\\jeu é.state")},
       {"bytes", uint64_t{18446744073709551615u}}},
      {{"state", std::string("x")}, {"delta", int64_t{-42}}, {"flag", false}},
  };
  // Encodes, reads back and compares by the type each value had before encoding. Fields are looked
  // up by key, so the encoder is free to choose their order.
  for (const StatusFields& fields : messages) {
    std::string json;
    ASSERT_TRUE(encodeStatusJson(fields, &json));
    StatusMessage m;
    std::string err;
    ASSERT_TRUE(readStatusMessage(json, &m, &err)) << json << "\n" << err;
    // The loop below looks just for the fields that were sent; an extra one would show up only in
    // this count.
    ASSERT_EQ(m.fields.size(), fields.size()) << json;
    for (const auto& [key, value] : fields) {
      const StatusField* f = findStatusField(m, key);
      ASSERT_NE(f, nullptr) << json << " " << key;
      if (const auto* s = std::get_if<std::string>(&value)) {
        EXPECT_EQ(stringField(m, key), *s) << json;
      } else if (const auto* b = std::get_if<bool>(&value)) {
        EXPECT_EQ(f->type, kB) << json;
        // The fallback is the opposite of the value wanted, so a field that is missing or of the
        // wrong type cannot pass by accident. The -1 in the number checks serves the same end.
        EXPECT_EQ(booleanField(m, key, !*b), *b) << json;
      } else if (const auto* u = std::get_if<uint64_t>(&value)) {
        EXPECT_EQ(f->text, std::to_string(*u)) << json;  // exact beyond a double's 53 bits
        // 18446744073709551615 has no exact double. Both sides round to 18446744073709551616, so
        // the values agree while the text keeps all the digits.
        EXPECT_EQ(numberField(m, key, -1), double(*u)) << json;
      } else if (const auto* i = std::get_if<int64_t>(&value)) {
        EXPECT_EQ(numberField(m, key, 0), double(*i)) << json;
      } else if (const auto* fl = std::get_if<float>(&value)) {
        // Narrowed before comparing: the decimal sent for 4.0f / 3.0f has to lead back to the same
        // float, not to the double that float widens to.
        EXPECT_EQ(float(numberField(m, key, -1)), *fl) << json;
      } else {
        EXPECT_EQ(numberField(m, key, -1), std::get<double>(value)) << json;
      }
    }
  }

  // Invalid UTF-8 was repaired by the encoder; the reader gives the repair.
  std::string json;
  // The literal is split because a hex escape takes all the hex digits that follow it: "\xFFb"
  // would be one escape and not a byte and a letter.
  const StatusFields invalid = {{"state", std::string("core")},
                                {"library", std::string("a\xFF"
                                                        "b")}};
  ASSERT_TRUE(encodeStatusJson(invalid, &json));
  StatusMessage m;
  std::string err;
  ASSERT_TRUE(readStatusMessage(json, &m, &err)) << err;
  // EF BF BD is U+FFFD in UTF-8, put in the place of the single byte FF.
  EXPECT_EQ(stringField(m, "library"),
            "a\xEF\xBF\xBD"
            "b");

  // A message with a non-finite number goes out empty: not an object.
  ASSERT_FALSE(encodeStatusJson({{"state", std::string("av")}, {"fps", std::nan("")}}, &json));
  // json still held the message before, so this also shows that the failed encoding emptied it.
  EXPECT_FALSE(readStatusMessage(json, &m, &err));
  EXPECT_EQ(err, "offset 0: empty payload");

  // The crash message, built without the heap, reads the same way.
  char crash[512];
  // The address comes back as the string "0x10", since JSON has no hexadecimal numbers, while the
  // code 11 stays a number.
  const CrashStatus status{"SIGSEGV", 11, 0x10, "retro_run", "Le core a planté"};
  const size_t length = formatCrashStatus(status, crash, sizeof crash);
  // A length of 0 would make the payload below empty, and the failure would then be blamed on the
  // reader.
  ASSERT_GT(length, 0u);
  // The text is taken by its length and does not rely on a terminating zero. The keys are wanted
  // in alphabetical order, with "state" last.
  expectFields(std::string(crash, length), {{"address", kS, "0x10"},
                                            {"code", kN, "11"},
                                            {"entry", kS, "retro_run"},
                                            {"message", kS, "Le core a planté"},
                                            {"signal", kS, "SIGSEGV"},
                                            {"state", kS, "crashed"}});
}

TEST(StatusReader, ReadsNativeHostMessagesInTheirOrder) {
  expectFields(nativeStageStatus("startup", "Demarrage du moteur KESTO natif..."),
               {{"state", kS, "stage"},
                {"stage", kS, "startup"},
                {"message", kS, "Demarrage du moteur KESTO natif..."}});
  // Library name, version and API number come joined in one message. The quote and the backslash
  // in the name must survive being escaped and read back.
  expectFields(nativeCoreStatus("Sc\"umm\\VM", "2.7 é", 1),
               {{"state", kS, "core"}, {"message", kS, "Sc\"umm\\VM 2.7 é · API 1"}});
  // A null name is replaced by "Libretro", and an empty version must not leave a second space
  // before the dot.
  expectFields(nativeCoreStatus(nullptr, "", 1),
               {{"state", kS, "core"}, {"message", kS, "Libretro · API 1"}});
  // The aspect is sent with three decimals, so 4/3 arrives as "1.333" and not as the float's full
  // value.
  expectFields(
      nativeGeometryStatus("av", 640, 480, 4.0f / 3.0f),
      {{"state", kS, "av"}, {"width", kN, "640"}, {"height", kN, "480"}, {"aspect", kN, "1.333"}});
  // An aspect of 0 is left out of the message, while a width of 0 is sent. 4294967295 is the
  // largest 32-bit value and must not turn negative.
  expectFields(nativeGeometryStatus("geometry", 0, 4294967295u, 0.0f),
               {{"state", kS, "geometry"}, {"width", kN, "0"}, {"height", kN, "4294967295"}});
  // Control bytes and invalid UTF-8 are escaped by the builder, so they read back repaired.
  expectFields(nativeErrorStatus("a\tb\x01\xFF\"\\"),
               {{"state", kS, "error"}, {"message", kS, "a\tb\x01\xEF\xBF\xBD\"\\"}});
  expectFields(nativeSaveMemoryErrorStatus("save", "C:\\saves\\Zelda.srm", "write: Disk full"),
               {{"state", kS, "save_memory_error"},
                {"operation", kS, "save"},
                {"path", kS, "C:\\saves\\Zelda.srm"},
                {"message", kS, "write: Disk full"}});
  // An error text cut at its limit still ends a whole string.
  expectFields(nativeErrorStatus(std::string(600, '"')),
               {{"state", kS, "error"}, {"message", kS, std::string(226, '"')}});
  // The wording of these constants is not fixed here, just that they parse and carry a string
  // "message" with some text in it.
  for (const char* constant : {kNativeRunningStatus, kNativeStoppedStatus, kNativeShutdownStatus}) {
    StatusMessage m;
    std::string err;
    EXPECT_TRUE(readStatusMessage(constant, &m, &err)) << constant << "\n" << err;
    EXPECT_FALSE(stringField(m, "message").empty()) << constant;
  }
}

TEST(StatusReader, ReadsJsonFormsNeitherHostWrites) {
  struct Case {
    const char* json;
    std::vector<Want> want;
  };
  // "{}" is accepted with no fields: the reader does not insist on a "state" key, so a caller has
  // to check for it. Number text comes back exactly as written, sign and exponent included. In the
  // R"(...)" cases the backslashes reach the reader untouched; in the others the C++ compiler has
  // already resolved them.
  const Case cases[] = {
      {"{}", {}},
      {" \r\n\t{ \"state\" :\t\"x\" , \"n\" : -0.5e+3 }\n",
       {{"state", kS, "x"}, {"n", kN, "-0.5e+3"}}},
      // Escapes: the short ones, \/, upper-case hex, a pair, a lone surrogate of either half.
      {R"({"s":"\/\b\f\n\r\t\u00E9\ud83d\ude00|\ud83d|\ude00|\ud83dx"})",
       {{"s", kS, "/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80|\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBDx"}}},
      // An escaped key; a value that looks like a key.
      {R"({"st\u0061te":"a \"state\":\"b\""})", {{"state", kS, "a \"state\":\"b\""}}},
      // Other bytes inside a string go over as they are, UTF-8 or not.
      {"{\"s\":\"\x7F\xFF é\"}", {{"s", kS, "\x7F\xFF é"}}},
      {R"({"z":0,"e":1E2,"t":true,"f":false})",
       {{"z", kN, "0"}, {"e", kN, "1E2"}, {"t", kB, "true"}, {"f", kB, "false"}}},
  };
  for (const Case& c : cases) expectFields(c.json, c.want);

  // Each accessor answers only for its own type.
  StatusMessage m;
  std::string err;
  // The three values could be mistaken for one another: "12" is a string that looks like a number,
  // and true is stored with number 1.
  ASSERT_TRUE(readStatusMessage(R"({"s":"12","n":12,"b":true})", &m, &err)) << err;
  EXPECT_EQ(stringField(m, "n"), "");
  // No conversion takes place: the string "12" gives the fallback and not 12.
  EXPECT_EQ(numberField(m, "s", -1), -1);
  // A boolean's stored 1 must not leak out as a number.
  EXPECT_EQ(numberField(m, "b", -1), -1);
  EXPECT_EQ(booleanField(m, "n", false), false);
  EXPECT_EQ(booleanField(m, "missing", true), true);
  EXPECT_EQ(findStatusField(m, "missing"), nullptr);
}

TEST(StatusReader, RefusesWhatIsNotAFlatObject) {
  struct Case {
    const char* json;
    const char* err;
  };
  const Case cases[] = {
      {"", "offset 0: empty payload"},
      {"   ", "offset 3: expected '{'"},
      {"[]", "offset 0: expected '{'"},
      {"{", "offset 1: expected a string"},
      {"{\"a\":}", "offset 5: expected a string, number or boolean"},
      {"{\"a\":1,}", "offset 7: expected a string"},
      {"{\"a\" 1}", "offset 5: expected ':'"},
      {"{\"a\":1 \"b\":2}", "offset 7: expected ',' or '}'"},
      {"{a:1}", "offset 1: expected a string"},
      {"{\"a\":\"open}", "offset 11: unterminated string"},
      {"{\"a\":\"x\\", "offset 8: unterminated string"},
      {"{\"a\":{\"b\":1}}", "offset 5: nested value for \"a\": status messages are flat"},
      {"{\"a\":[1]}", "offset 5: nested value for \"a\": status messages are flat"},
      {"{\"a\":null}", "offset 5: null value for \"a\""},
      {"{\"a\":1,\"a\":2}", "offset 7: key \"a\" given twice"},
      {"{\"a\":1} x", "offset 8: text after the object"},
      {"{\"a\":1}{}", "offset 7: text after the object"},
      {"{\"a\":\"\\q\"}", "offset 7: unknown escape \\q"},
      {"{\"a\":\"x\x01\"}", "offset 7: control byte 0x01 in a string"},
      {"{\"a\":\"line\nbreak\"}", "offset 10: control byte 0x0a in a string"},
      {"{\"a\":\"\\u12\"}", "offset 8: \\u needs four hex digits"},
      {"{\"a\":\"\\u12g4\"}", "offset 8: \\u needs four hex digits"},
      {"{\"a\":nope}", "offset 5: expected a string, number or boolean"},
      {"{\"a\":tru}", "offset 5: expected a string, number or boolean"},
      {"{\"a\":truex}", "offset 9: expected ',' or '}'"},
      {"{\"a\":01}", "offset 5: malformed number"},
      {"{\"a\":1.}", "offset 5: malformed number"},
      {"{\"a\":.5}", "offset 5: expected a string, number or boolean"},
      {"{\"a\":+1}", "offset 5: expected a string, number or boolean"},
      {"{\"a\":-}", "offset 5: malformed number"},
      {"{\"a\":1e}", "offset 5: malformed number"},
      {"{\"a\":0x10}", "offset 6: expected ',' or '}'"},
      {"{\"a\":1e999}", "offset 5: number out of range"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so no field or error text from one case can reach the next.
    StatusMessage m;
    std::string err;
    EXPECT_FALSE(readStatusMessage(c.json, &m, &err)) << c.json;
    EXPECT_EQ(err, c.err) << c.json;
  }

  // What came before the fault stays readable, and a new read starts afresh.
  StatusMessage m;
  std::string err;
  // The nested "height" stops the read after two whole fields, and these are what the next two
  // checks find.
  EXPECT_FALSE(readStatusMessage(R"({"state":"av","width":640,"height":{}})", &m, &err));
  EXPECT_EQ(stringField(m, "state"), "av");
  EXPECT_EQ(numberField(m, "width", 0), 640);
  // Uses the same message and error string again: one field and an empty error show that both were
  // cleared, not added to.
  EXPECT_TRUE(readStatusMessage(R"({"state":"stopped"})", &m, &err));
  EXPECT_EQ(m.fields.size(), 1u);
  EXPECT_EQ(err, "");
}
