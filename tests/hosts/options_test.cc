// The launcher's view of the core's options through both hosts: OPTIONS lists
// what the core declared (in any declaration form), OPTION sets a listed
// value that the core then reads and is told of once, "--option KEY=VALUE"
// on the command line sets values before the core's first look, and every
// bad request is refused with a message and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "e2e_support.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Host {
  const char* program;
  // A flat message in the host's encoding; `raw` values are already JSON.
  std::string (*message)(const std::string& state, const Fields& texts, const Fields& raw);
  bool accented;  // core_host's French texts carry their accents
};

std::string joinFields(const Fields& texts, const Fields& raw, bool sorted,
                       const std::string& state) {
  std::vector<std::pair<std::string, std::string>> all;
  all.push_back({"state", jsonQuote(state)});
  for (const auto& [k, v] : texts) all.push_back({k, jsonQuote(v)});
  for (const auto& [k, v] : raw) all.push_back({k, v});
  if (sorted) std::sort(all.begin(), all.end());
  std::string out = "{";
  for (const auto& [k, v] : all) out += (out.size() > 1 ? "," : "") + jsonQuote(k) + ":" + v;
  return out + "}";
}

const Host kHosts[] = {
    {"core_host",
     [](const std::string& state, const Fields& texts, const Fields& raw) {
       return joinFields(texts, raw, true, state);
     },
     true},
    {"native_host",
     [](const std::string& state, const Fields& texts, const Fields& raw) {
       return joinFields(texts, raw, false, state);
     },
     false},
};

// Two options: cycles (auto|max|3000) and scale, whose values hold spaces.
const char kDefs[] = "cycles auto auto max 3000 , scale \"1x (native)\" \"1x (native)\" 2x";

std::vector<std::string> statesIn(const std::vector<std::string>& texts,
                                  const std::vector<std::string>& states) {
  std::vector<std::string> out;
  for (const std::string& text : texts) {
    if (std::find(states.begin(), states.end(), statusState(text)) != states.end())
      out.push_back(text);
  }
  return out;
}

class LauncherOptions : public testing::TestWithParam<size_t> {
 protected:
  const Host& host() const { return kHosts[GetParam()]; }

  std::string option(const std::string& key, const std::string& value, const std::string& def,
                     const std::string& values, bool v2) const {
    Fields texts = {{"key", key},
                    {"value", value},
                    {"default", def},
                    {"values", values},
                    {"description", "description"}};
    if (v2) texts.push_back({"category", "category"});
    return host().message("option", texts, {});
  }
  std::string refused(const std::string& command, const std::string& accented,
                      const std::string& ascii) const {
    return host().message(
        "refused", {{"command", command}, {"message", host().accented ? accented : ascii}}, {});
  }
  std::string optionSet(const std::string& key, const std::string& value) const {
    return host().message("option_set", {{"key", key}, {"value", value}}, {});
  }

  // Starts the host on `script` with extra arguments, waits for "running",
  // sends `lines`, waits for `lastState`, lets the core run `frames` more
  // frames, then quits.
  HostResult run(const Sandbox& box, const std::string& script,
                 const std::vector<std::string>& extra, const std::string& lines,
                 const std::string& lastState, int frames) {
    HostLaunch launch = hostLaunch(box, host().program, script);
    launch.args.insert(launch.args.end(), extra.begin(), extra.end());
    std::string err;
    HostProcess* process = startHost(launch, &err);
    if (!process) {
      ADD_FAILURE() << err;
      return {};
    }
    EXPECT_TRUE(waitForStatus(process, "running", kWaitMs));
    EXPECT_TRUE(sendInput(process, lines, kWaitMs));
    if (!lastState.empty()) {
      EXPECT_TRUE(waitForStatus(process, lastState, kWaitMs));
    }
    size_t ran = countPrefix(readLines(box.record), "retro_run ");
    EXPECT_TRUE(waitFor([&] {
      return countPrefix(readLines(box.record), "retro_run ") >= ran + static_cast<size_t>(frames);
    }));
    EXPECT_TRUE(sendInput(process, "QUIT\n", kWaitMs));
    HostResult r = finishHost(process, kWaitMs);
    expectCleanExit(r);
    return r;
  }
};

// The same declaration in each form gives the same listing (the category
// comes with the second form only). native_host refuses the newer forms, so
// there the core declares again through SET_VARIABLES, as cores do.
TEST_P(LauncherOptions, ListsTheDeclarationWhateverItsForm) {
  const struct {
    const char* command;
    const char* kind;
    bool v2;
  } forms[] = {
      {"SET_VARIABLES", "options_legacy", false},
      {"SET_CORE_OPTIONS", "options", false},
      {"SET_CORE_OPTIONS_INTL", "options_intl", false},
      {"SET_CORE_OPTIONS_V2", "options_v2", true},
      {"SET_CORE_OPTIONS_V2_INTL", "options_v2_intl", true},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.kind);
    Sandbox box;
    std::string script =
        std::string("set_environment env ") + form.command + " " + form.kind + " " + kDefs + "\n";
    const bool fallsBack = !host().accented && std::string(form.kind) != "options_legacy";
    if (fallsBack)
      script += std::string("set_environment env SET_VARIABLES options_legacy ") + kDefs + "\n";
    HostResult r = run(box, script, {}, "OPTIONS\n", "options", 1);
    const bool v2 = form.v2 && !fallsBack;
    EXPECT_EQ(statesIn(statusTexts(r.packets), {"option", "options", "refused"}),
              (std::vector<std::string>{
                  option("cycles", "auto", "auto", "auto|max|3000", v2),
                  option("scale", "1x (native)", "1x (native)", "1x (native)|2x", v2),
                  host().message("options", {}, {{"count", "2"}})}));
  }
}

// A value set while running reaches the core from the next frame on, and the
// update check says true exactly once, in that frame.
TEST_P(LauncherOptions, SetValueReachesTheCoreAndIsAnnouncedOnce) {
  Sandbox box;
  std::string script = std::string("set_environment env SET_VARIABLES options_legacy ") + kDefs +
                       "\nevery env GET_VARIABLE_UPDATE bool\nevery env GET_VARIABLE var scale\n";
  const std::string setLine = host().accented ? "OPTION  scale \t2x \n" : "OPTION scale 2x\n";
  HostResult r = run(box, script, {}, setLine + "OPTIONS\n", "options", 3);
  const std::vector<std::string> texts = statusTexts(r.packets);
  EXPECT_EQ(statesIn(texts, {"option_set", "refused"}),
            std::vector<std::string>{optionSet("scale", "2x")});
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      option("scale", "2x", "1x (native)", "1x (native)|2x", false)),
            texts.end());

  // What the core saw, frame by frame: the flag, then the value.
  std::vector<std::string> seen;
  for (const std::string& line : recordLines(box)) {
    if (startsWith(line, "env cmd=17 ")) seen.push_back(line.substr(line.find("bool=")));
    if (startsWith(line, "env cmd=15 ")) seen.push_back(line.substr(line.find(" -> ") + 4));
  }
  const std::string before = host().accented ? "true value=\"1x (native)\"" : "false value=(null)";
  size_t flagged = std::find(seen.begin(), seen.end(), "bool=1") - seen.begin();
  ASSERT_LT(flagged + 1, seen.size());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "bool=1"), 1);
  for (size_t i = 0; i < seen.size(); i += 2) {
    bool after = i >= flagged;
    EXPECT_EQ(seen[i + 1], after ? "true value=\"2x\"" : before) << "frame " << i / 2 + 1;
  }
}

// Start-up values: a listed one is what the core reads from its first look
// (while loading the content); others are refused as they are checked.
TEST_P(LauncherOptions, StartupValuesFromTheCommandLine) {
  Sandbox box;
  std::string script =
      std::string("set_environment env SET_VARIABLES options_legacy ") + kDefs +
      "\nload_game env GET_VARIABLE var scale\nload_game env GET_VARIABLE var cycles\n";
  HostResult r =
      run(box, script,
          {"stray", "--option", "scale=2x", "--option", "cycles=fast", "--option", "nope=1"}, "",
          "", 1);
  std::vector<std::string> lines = recordLines(box);
  EXPECT_EQ(countPrefix(lines, "env cmd=15 data=var -> true value=\"2x\""), 1u);
  EXPECT_EQ(countPrefix(lines, host().accented ? "env cmd=15 data=var -> true value=\"auto\""
                                               : "env cmd=15 data=var -> false value=(null)"),
            1u);
  EXPECT_EQ(statesIn(statusTexts(r.packets), {"refused", "option_set"}),
            (std::vector<std::string>{
                refused("--option", "Valeur non proposée pour cycles: fast",
                        "Valeur non proposee pour cycles: fast"),
                refused("--option", "Option inconnue: nope", "Option inconnue: nope")}));
  // The refusals come before the game runs.
  std::vector<std::string> states = statusStates(r.packets);
  EXPECT_LT(std::find(states.begin(), states.end(), "refused") - states.begin(),
            std::find(states.begin(), states.end(), "running") - states.begin());
}

// Bad requests are refused one by one, and the core hears of no change.
TEST_P(LauncherOptions, BadRequestsAreRefusedAndChangeNothing) {
  Sandbox box;
  std::string script = std::string("set_environment env SET_VARIABLES options_legacy ") + kDefs +
                       "\nevery env GET_VARIABLE_UPDATE bool\n";
  const std::string longKey(513, 'k'), longValue(1025, 'v');
  const std::string lines = "OPTION nope 1\nOPTION cycles fast\nOPTION cycles MAX\nOPTION " +
                            longKey + " max\nOPTION cycles " + longValue +
                            "\nOPTION cycles\nOPTIONS\n";
  HostResult r = run(box, script, {}, lines, "options", 2);
  EXPECT_EQ(statesIn(statusTexts(r.packets), {"refused", "option_set", "option"}),
            (std::vector<std::string>{
                refused("OPTION", "Option inconnue: nope", "Option inconnue: nope"),
                refused("OPTION", "Valeur non proposée pour cycles: fast",
                        "Valeur non proposee pour cycles: fast"),
                refused("OPTION", "Valeur non proposée pour cycles: MAX",
                        "Valeur non proposee pour cycles: MAX"),
                refused("OPTION", "Clé d'option trop longue (512 octets au plus)",
                        "Cle d'option trop longue (512 octets au plus)"),
                refused("OPTION", "Valeur trop longue pour cycles (1024 octets au plus)",
                        "Valeur trop longue pour cycles (1024 octets au plus)"),
                refused("OPTION", "Valeur manquante pour cycles", "Valeur manquante pour cycles"),
                option("cycles", "auto", "auto", "auto|max|3000", false),
                option("scale", "1x (native)", "1x (native)", "1x (native)|2x", false)}));
  std::vector<std::string> record = recordLines(box);
  EXPECT_GT(countPrefix(record, "env cmd=17 data=bool -> true bool=0"), 0u);
  EXPECT_EQ(countPrefix(record, "env cmd=17 data=bool -> true bool=1"), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothHosts, LauncherOptions, testing::Values(0, 1),
                         [](const testing::TestParamInfo<size_t>& param) {
                           return std::string(kHosts[param.param].program);
                         });

// native_host forces some ScummVM settings: the listing says so, and a value
// asked for such a key is answered with the one that applies.
TEST(NativeLauncherOptions, ForcedKeysStayForced) {
  Sandbox box;
  std::string script =
      "set_environment env SET_VARIABLES legacy scummvm_pointer_device \"Pointer; "
      "joystick|mouse\"\n"
      "every env GET_VARIABLE var scummvm_pointer_device\n";
  HostLaunch launch = hostLaunch(box, "native_host", script);
  std::string err;
  HostProcess* process = startHost(launch, &err);
  ASSERT_NE(process, nullptr) << err;
  ASSERT_TRUE(waitForStatus(process, "running", kWaitMs));
  EXPECT_TRUE(sendInput(process, "OPTIONS\nOPTION scummvm_pointer_device joystick\n", kWaitMs));
  EXPECT_TRUE(waitForStatus(process, "option_set", kWaitMs));
  EXPECT_TRUE(sendInput(process, "QUIT\n", kWaitMs));
  HostResult r = finishHost(process, kWaitMs);
  expectCleanExit(r);
  EXPECT_EQ(
      statesIn(statusTexts(r.packets), {"option", "options", "option_set"}),
      (std::vector<std::string>{
          R"({"state":"option","key":"scummvm_pointer_device","value":"mouse","default":)"
          R"("joystick","values":"joystick|mouse","description":"Pointer","forced":true})",
          R"({"state":"options","count":1})",
          R"({"state":"option_set","key":"scummvm_pointer_device","value":"mouse","forced":true})"}));
  std::vector<std::string> record = recordLines(box);
  EXPECT_GT(countPrefix(record, "env cmd=15 data=var -> true value=\"mouse\""), 0u);
  EXPECT_EQ(countPrefix(record, "env cmd=15 data=var -> true value=\"joystick\""), 0u);
}

}  // namespace
