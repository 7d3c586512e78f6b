/*
 * Checks the status message reader from both sides: objects that must yield exactly the expected
 * map, texts that must be refused, and the cases in which numberField uses its fallback.
 */
#include "status_fields.h"

#include <gtest/gtest.h>

using Fields = std::map<std::string, std::string>;

TEST(StatusFields, ReadsFlatObjects) {
  struct Case {
    const char* json;
    Fields want;
  };
  const Case cases[] = {
      {R"({"aspect":1.3333334,"fps":60,"height":480,"sampleRate":48000,"state":"av","width":640})",
       {{"aspect", "1.3333334"}, {"fps", "60"}, {"height", "480"}, {"sampleRate", "48000"},
        {"state", "av"}, {"width", "640"}}},
      {R"({"message":"Moteur Libretro natif actif","saveStates":true,"state":"running"})",
       {{"message", "Moteur Libretro natif actif"}, {"saveStates", "true"}, {"state", "running"}}},
      // A value that looks like a key, escapes, and the escaped forms of the encoder.
      {R"({"message":"\"state\":\"x\" \\ \u003c\u0026\n","state":"error"})",
       {{"message", "\"state\":\"x\" \\ <&\n"}, {"state", "error"}}},
      {R"({"path":"C:\\saves\\a.state","state":"state_saved","bytes":12})",
       {{"path", "C:\\saves\\a.state"}, {"state", "state_saved"}, {"bytes", "12"}}},
      {R"({"message":"Moteur arrêté \ud83d\ude00 \ud800","state":"stopped"})",
       {{"message", "Moteur arrêté \xF0\x9F\x98\x80 \xEF\xBF\xBD"}, {"state", "stopped"}}},
      {R"( { "state" : "x" } )", {{"state", "x"}}},
      {"{}", {}},
  };
  for (const Case& c : cases) {
    Fields f;
    EXPECT_TRUE(readStatusFields(c.json, &f)) << c.json;
    EXPECT_EQ(f, c.want) << c.json;
  }
}

TEST(StatusFields, RefusesWhatIsNotAFlatObject) {
  // The nested object and the array reach readBare, which finds no number in them; "\q" fails as
  // an unknown escape, and the unclosed string runs out of input.
  for (const char* json : {"", "{", "{\"a\":}", "{\"a\":1,}", "{\"a\":\"open}", "{\"a\":{\"b\":1}}",
                           "{\"a\":[1]}", "{\"a\":1} trailing", "{\"a\":\"\\q\"}", "{\"a\":nope}"}) {
    Fields f;
    EXPECT_FALSE(readStatusFields(json, &f)) << json;
  }
}

TEST(StatusFields, NumberField) {
  Fields f{{"fps", "59.94"}, {"aspect", "0"}, {"saveStates", "true"}, {"message", "60 fps"}};
  EXPECT_DOUBLE_EQ(numberField(f, "fps", 60), 59.94);
  // A real zero must come back as 0, not as the fallback.
  EXPECT_DOUBLE_EQ(numberField(f, "aspect", 1), 0);
  EXPECT_DOUBLE_EQ(numberField(f, "sampleRate", 48000), 48000);  // absent
  EXPECT_DOUBLE_EQ(numberField(f, "saveStates", -1), -1);
  // Leading digits are not enough: strtod stops after 60, before the end of the text.
  EXPECT_DOUBLE_EQ(numberField(f, "message", -1), -1);
}
