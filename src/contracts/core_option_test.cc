/*
 * Checks that declarations are read correctly and that launcher requests are accepted, refused or
 * kept waiting as the catalogue changes. Options are rendered as text, so one comparison covers
 * all their fields, and the same rendering shows that the three declaration forms agree. The
 * catalogue test is one continuous story: each step relies on the choices and waiting requests
 * left by the step before, so its statements cannot be reordered.
 */
#include "contracts/core_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each value has its own brackets, so one empty value prints as "values=[]", whereas an option
// with no values would print nothing after the equals sign.
std::string describe(const CoreOption& o) {
  std::string out = o.key + " desc=[" + o.description + "] cat=[" + o.category + "] default=[" +
                    o.defaultValue + "] values=";
  for (const std::string& v : o.values) out += "[" + v + "]";
  return out;
}

std::string describe(const std::vector<CoreOption>& options) {
  std::string out;
  for (const CoreOption& o : options) out += describe(o) + "\n";
  return out;
}

}  // namespace

// Covers the split at the first semicolon and the trimming of each part. "Desc;" and the empty
// text both leave a single empty value, which then also serves as the default.
TEST(CoreOption, LegacyText) {
  struct Case {
    const char* text;
    const char* described;
  } cases[] = {
      {"Cycles; auto|max|3000", "k desc=[Cycles] cat=[] default=[auto] values=[auto][max][3000]"},
      {" Speed ; 1x (native) | 2x ",
       "k desc=[Speed] cat=[] default=[1x (native)] values=[1x (native)][2x]"},
      {"a|b", "k desc=[] cat=[] default=[a] values=[a][b]"},
      {"A;B; c|d", "k desc=[A] cat=[] default=[B; c] values=[B; c][d]"},
      {"Desc;", "k desc=[Desc] cat=[] default=[] values=[]"},
      {"", "k desc=[] cat=[] default=[] values=[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(legacyOption("k", c.text)), c.described) << c.text;
}

// The same two options declared in each form read the same, the category
// aside, which only the second form has.
TEST(CoreOption, EveryFormReadsTheSame) {
  RetroVariable legacy[] = {
      {"cycles", "Cycles; auto|max"}, {"sb", "Sound; on|off"}, {nullptr, nullptr}};

  // Three elements for two options: the zeroed last one has a null key and ends the list. Zeroing
  // also leaves a null after the two values of each option, which ends the value list.
  RetroCoreOptionDefinition v1[3] = {};
  RetroCoreOptionV2Definition v2[3] = {};
  const char* keys[] = {"cycles", "sb"};
  const char* descs[] = {"Cycles", "Sound"};
  const char* values[][2] = {{"auto", "max"}, {"on", "off"}};
  for (int i = 0; i < 2; ++i) {
    v1[i].key = v2[i].key = keys[i];
    v1[i].desc = v2[i].desc = descs[i];
    v1[i].default_value = v2[i].default_value = values[i][0];
    for (int j = 0; j < 2; ++j) v1[i].values[j].value = v2[i].values[j].value = values[i][j];
  }
  // Set on the first option only, so the second also shows that a null category reads as empty.
  v2[0].category_key = "cpu";
  RetroCoreOptionsV2 container{nullptr, v2};

  const std::string expected =
      "cycles desc=[Cycles] cat=[] default=[auto] values=[auto][max]\n"
      "sb desc=[Sound] cat=[] default=[on] values=[on][off]\n";
  EXPECT_EQ(describe(readLegacyOptions(legacy)), expected);
  EXPECT_EQ(describe(readCoreOptions(v1)), expected);
  std::vector<CoreOption> second = readCoreOptionsV2(&container);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].category, "cpu");
  // Cleared once it has been checked, so that the rest can be compared with the text shared by all
  // the forms.
  second[0].category.clear();
  EXPECT_EQ(describe(second), expected);

  // Null declarations read nothing; a null default or description is empty.
  EXPECT_TRUE(readLegacyOptions(nullptr).empty());
  EXPECT_TRUE(readCoreOptions(nullptr).empty());
  // A container that exists but has no definitions is a separate case from a null declaration, and
  // both must read as empty.
  RetroCoreOptionsV2 noDefinitions{nullptr, nullptr};
  EXPECT_TRUE(readCoreOptionsV2(&noDefinitions).empty());
  // Changes the array already used above, so this must come after the comparison of the forms.
  v1[0].desc = nullptr;
  v1[0].default_value = nullptr;
  EXPECT_EQ(describe(readCoreOptions(v1)[0]),
            "cycles desc=[] cat=[] default=[] values=[auto][max]");
}

// Some cases break more than one rule, to fix which verdict wins: an empty key is reported before
// an empty value, and an overlong key before the fact that nobody declared it.
TEST(CoreOption, RequestVerdicts) {
  const std::vector<CoreOption> declared = {
      legacyOption("cycles", "Cycles; auto|max|3000"),
      legacyOption("scale", "Scale; 1x (native)|2x"),
  };
  // One byte over each limit. The table also has a key of exactly kOptionKeyLimit bytes, which
  // passes the length check and is then refused as unknown, so the limit itself is allowed.
  const std::string longKey(kOptionKeyLimit + 1, 'k');
  const std::string longValue(kOptionValueLimit + 1, 'v');
  struct Case {
    OptionRequest request;
    OptionVerdict verdict;
  } cases[] = {
      {{"cycles", "max"}, OptionVerdict::kAccepted},
      {{"scale", "1x (native)"}, OptionVerdict::kAccepted},
      {{"", ""}, OptionVerdict::kNoKey},
      {{"", "max"}, OptionVerdict::kNoKey},
      {{"cycles", ""}, OptionVerdict::kNoValue},
      {{longKey, "max"}, OptionVerdict::kKeyTooLong},
      {{std::string(kOptionKeyLimit, 'k'), "max"}, OptionVerdict::kUnknownKey},
      {{"cycles", longValue}, OptionVerdict::kValueTooLong},
      {{"nope", "max"}, OptionVerdict::kUnknownKey},
      {{"Cycles", "max"}, OptionVerdict::kUnknownKey},
      {{"cycles", "MAX"}, OptionVerdict::kNotListed},
      {{"cycles", "max "}, OptionVerdict::kNotListed},
  };
  for (const Case& c : cases) {
    // Keys and values are cut to 20 bytes in the message, since the overlong ones would flood it.
    EXPECT_EQ(checkOptionRequest(declared, c.request), c.verdict)
        << c.request.key.substr(0, 20) << "=" << c.request.value.substr(0, 20);
  }
}

// Follows one catalogue through two declarations, with a choice made at run time between them.
TEST(CoreOption, CatalogueKeepsChoicesStillAllowed) {
  OptionCatalogue catalogue;
  // One request for each outcome at the first declaration: accepted, value not listed, key not
  // declared yet, and declared key without a value.
  catalogue.startup = {{"cycles", "max"}, {"sb", "loud"}, {"later", "x"}, {"machine", ""}};
  std::vector<RefusedRequest> refused = declareOptions(
      &catalogue, {legacyOption("cycles", "C; auto|max|3000"), legacyOption("sb", "S; on|off"),
                   legacyOption("machine", "M; svga|ega")});
  // Settled at the declaration: one applied, two refused; "later" waits.
  ASSERT_EQ(refused.size(), 2u);
  // Refusals come back in the order of the start-up requests, so "sb" stands before "machine".
  EXPECT_EQ(refused[0].request.key, "sb");
  EXPECT_EQ(refused[0].verdict, OptionVerdict::kNotListed);
  EXPECT_EQ(refused[1].verdict, OptionVerdict::kNoValue);
  ASSERT_NE(chosenValue(catalogue, "cycles"), nullptr);
  EXPECT_EQ(*chosenValue(catalogue, "cycles"), "max");
  EXPECT_FALSE(catalogue.changed);  // the core reads start-up values anyway

  EXPECT_EQ(chooseOption(&catalogue, {"machine", "ega"}), OptionVerdict::kAccepted);
  EXPECT_TRUE(catalogue.changed);
  EXPECT_EQ(chooseOption(&catalogue, {"sb", "loud"}), OptionVerdict::kNotListed);
  // The refused request must not leave an entry behind, not even an empty one.
  EXPECT_EQ(chosenValue(catalogue, "sb"), nullptr);

  // Declared again: "cycles" no longer lists "max", "machine" still lists "ega".
  refused = declareOptions(
      &catalogue, {legacyOption("cycles", "C; auto|3000"), legacyOption("machine", "M; ega|svga"),
                   legacyOption("later", "L; x|y")});
  // Dropping the choice "max" for "cycles" is not reported as a refusal; the returned list
  // concerns start-up requests only.
  EXPECT_TRUE(refused.empty());
  EXPECT_EQ(chosenValue(catalogue, "cycles"), nullptr);
  ASSERT_NE(chosenValue(catalogue, "machine"), nullptr);
  EXPECT_EQ(*chosenValue(catalogue, "machine"), "ega");
  // This request waited through the first declaration and is settled now that its key is declared
  // with "x" among the values.
  ASSERT_NE(chosenValue(catalogue, "later"), nullptr);
  EXPECT_EQ(catalogue.declared.size(), 3u);
  // The second declaration replaced the first and left out "sb", so a value that was listed
  // earlier is now refused for its key.
  EXPECT_EQ(chooseOption(&catalogue, {"sb", "on"}), OptionVerdict::kUnknownKey);

  // Filled by hand after the last declaration, so no declaration ever gets to settle it.
  catalogue.startup = {{"never", "1"}};
  refused = takeUndeclaredStartupOptions(&catalogue);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].verdict, OptionVerdict::kUnknownKey);
  EXPECT_TRUE(catalogue.startup.empty());
}
