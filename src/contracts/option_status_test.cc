/*
 * Checks the exact wire text of the option messages for both hosts, then the refusal text for each
 * verdict other than kAccepted. One host's fields are encoded first, while the other's builders
 * already return JSON.
 */
#include "contracts/option_status.h"

#include <gtest/gtest.h>

#include "contracts/native_status.h"

namespace {

// A failed encoding is reported by EXPECT_TRUE without ending the test, so the comparison that
// follows still runs on whatever was written to out.
std::string encode(const StatusFields& fields) {
  std::string out;
  EXPECT_TRUE(encodeStatusJson(fields, &out));
  return out;
}

}  // namespace

TEST(OptionStatus, WireFormsOfBothHosts) {
  // The text before the semicolon becomes the description, and the first value, auto, becomes the
  // default. The next option has no such part, so its messages must lack the description key.
  CoreOption full = legacyOption("cycles", "Cycles <CPU>; auto|max|3000");
  full.category = "cpu";
  const CoreOption bare = legacyOption("scale", "1x (native)|2x \"big\"");

  EXPECT_EQ(encode(optionStatus(full, "max")),
            R"({"category":"cpu","default":"auto","description":"Cycles \u003cCPU\u003e",)"
            R"("key":"cycles","state":"option","value":"max","values":"auto|max|3000"})");
  // The delimiter j is needed because "1x (native)" puts a closing parenthesis right before a
  // quote, which would end a plain raw string.
  EXPECT_EQ(encode(optionStatus(bare, "2x \"big\"")),
            R"j({"default":"1x (native)","key":"scale","state":"option","value":"2x \"big\"",)j"
            R"j("values":"1x (native)|2x \"big\""})j");
  EXPECT_EQ(encode(optionsStatus(2)), R"({"count":2,"state":"options"})");
  EXPECT_EQ(encode(optionSetStatus("scale", "1x (native)")),
            R"j({"key":"scale","state":"option_set","value":"1x (native)"})j");

  EXPECT_EQ(nativeOptionStatus(full, "max", false),
            R"({"state":"option","key":"cycles","value":"max","default":"auto",)"
            R"("values":"auto|max|3000","description":"Cycles <CPU>","category":"cpu"})");
  // Here the current value equals the default, and forced still appears: it depends on the
  // argument alone.
  EXPECT_EQ(nativeOptionStatus(bare, "1x (native)", true),
            R"j({"state":"option","key":"scale","value":"1x (native)","default":"1x (native)",)j"
            R"j("values":"1x (native)|2x \"big\"","forced":true})j");
  EXPECT_EQ(nativeOptionsStatus(0), R"({"state":"options","count":0})");
  EXPECT_EQ(nativeOptionSetStatus("k", "v", false),
            R"({"state":"option_set","key":"k","value":"v"})");
  EXPECT_EQ(
      nativeOptionSetStatus("scummvm_pointer_device", "mouse", true),
      R"({"state":"option_set","key":"scummvm_pointer_device","value":"mouse","forced":true})");
  EXPECT_EQ(nativeRefusedStatus("OPTION", "Option inconnue: a\"b"),
            R"({"state":"refused","command":"OPTION","message":"Option inconnue: a\"b"})");
}

TEST(OptionStatus, RefusalTexts) {
  struct Case {
    OptionVerdict verdict;
    const char* accented;
    const char* ascii;
  } cases[] = {
      {OptionVerdict::kNoKey, "Clé d'option manquante", "Cle d'option manquante"},
      {OptionVerdict::kNoValue, "Valeur manquante pour cycles", "Valeur manquante pour cycles"},
      {OptionVerdict::kKeyTooLong, "Clé d'option trop longue (512 octets au plus)",
       "Cle d'option trop longue (512 octets au plus)"},
      {OptionVerdict::kValueTooLong, "Valeur trop longue pour cycles (1024 octets au plus)",
       "Valeur trop longue pour cycles (1024 octets au plus)"},
      {OptionVerdict::kUnknownKey, "Option inconnue: cycles", "Option inconnue: cycles"},
      {OptionVerdict::kNotListed, "Valeur non proposée pour cycles: fast",
       "Valeur non proposee pour cycles: fast"},
  };
  // One request serves every row, so the rows also show which verdicts use the key, which add the
  // value and which use neither.
  const OptionRequest request{"cycles", "fast"};
  for (const Case& c : cases) {
    EXPECT_EQ(optionRefusalText(request, c.verdict), c.accented);
    EXPECT_EQ(nativeOptionRefusalText(request, c.verdict), c.ascii);
  }
}
