/*
 * Builds one row of expected behaviour per host and supplies the matcher that compares expected
 * texts with what a host wrote. Each builder fills its row with constants and with lambdas that
 * capture nothing, since HostRow holds plain function pointers; a path or an export name therefore
 * arrives as an argument. Comparison is by bytes, so key order, escapes and accents in the
 * literals all count. Where the system's own wording goes, a builder puts kHole into the pattern,
 * and matchesWithHoles later lets it stand for that wording.
 */
#include "host_rows.h"

#include "e2e_support.h"
#include "native_texts.h"

namespace {

// Sent before the library is tried, so it opens the lists for a normal start, a failed load and a
// missing export alike.
const char kLoadDll[] =
    "{\"message\":\"Chargement du core DOSBox Pure…\",\"stage\":\"load-dll\",\"state\":\"stage\"}";

// A JSON string literal whose end is the system's text, then the closing quote.
std::string quotedWithHole(const std::string& head) {
  // The head is quoted before the hole goes in, because JSON quoting would escape a control
  // character such as kHole. The hole then overwrites the closing quote and a new one follows it.
  std::string quoted = jsonQuote(head);
  quoted.back() = kHole;
  return quoted + "\"";
}

// The message goes in unescaped, so it must hold no quote, backslash or control character.
std::string nativeError(const std::string& message) {
  return "{\"state\":\"error\",\"message\":\"" + message + "\"}";
}

// Both hosts hand the core its callbacks first, in this order.
std::vector<std::string> handOverCallbacksThen(const std::vector<std::string>& calls) {
  std::vector<std::string> out = {
      "retro_set_environment",        "retro_set_video_refresh", "retro_set_audio_sample",
      "retro_set_audio_sample_batch", "retro_set_input_poll",    "retro_set_input_state",
  };
  out.insert(out.end(), calls.begin(), calls.end());
  return out;
}

// native_host's log: every line ends in CR LF.
std::string nativeLog(const std::vector<std::string>& lines) {
  std::string out;
  // The last line gets its CR LF too. A hole at the end of a line stops there, as it cannot take a
  // CR.
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

HostRow coreHostRow() {
  HostRow row;
  row.program = "core_host";
  row.stopped = "{\"message\":\"Moteur arrêté\",\"state\":\"stopped\"}";
  row.crashMessage = "Le core a planté";
  row.coreExitedMessage = "Le core a mis fin au processus";
  // Path and message are quoted as JSON, since a path may hold backslashes. The operation goes in
  // raw and must need no escaping.
  row.saveMemoryError = [](const std::string& operation, const std::string& path,
                           const std::string& message) {
    return "{\"message\":" + jsonQuote(message) + ",\"operation\":\"" + operation +
           "\",\"path\":" + jsonQuote(path) + ",\"state\":\"save_memory_error\"}";
  };
  row.quietStderr = true;
  row.makesSaveDirectory = true;

  // These values come back in the statuses and must change together with them: 640 / 480 is 4/3,
  // which as a float prints as 1.3333334.
  row.startScript = "name Example\nversion 1.0\nbase 640 480\n";
  row.startStatuses = [](const std::string&) {
    return std::vector<std::string>{
        kLoadDll,
        "{\"message\":\"Initialisation du core…\",\"stage\":\"core-init\",\"state\":\"stage\"}",
        "{\"library\":\"Example\",\"message\":\"Moteur Libretro chargé\",\"state\":\"core\","
        "\"version\":\"1.0\"}",
        "{\"message\":\"Chargement du jeu DOS…\",\"stage\":\"load-content\",\"state\":\"stage\"}",
        "{\"aspect\":1.3333334,\"fps\":60,\"height\":480,\"sampleRate\":48000,\"state\":\"av\","
        "\"width\":640}",
        "{\"message\":\"Moteur Libretro natif actif\",\"saveStates\":true,\"state\":\"running\"}",
        "{\"message\":\"Moteur arrêté\",\"state\":\"stopped\"}",
    };
  };
  // Here retro_init comes before retro_get_system_info; native_host asks for the information
  // first.
  row.startCalls = [](const std::string& content) {
    return handOverCallbacksThen({
        "retro_init",
        "retro_get_system_info",
        "retro_set_controller_port_device port=0 device=1",
        "retro_load_game path=" + recordQuote(content) + " data=null size=0 meta=null",
        "retro_get_system_av_info",
    });
  };
  // Null because quietStderr is true: a test must check that flag before it calls this or
  // libraryLog.
  row.startLog = nullptr;

  row.usageExit = 2;
  // usageStatuses stays empty, which the usage test takes to mean not one byte on standard output.
  row.usageStderr = "usage: host core content system save assets playlist\n";

  row.libraryExit = 3;
  row.libraryStatuses = [](const std::string& path) {
    std::string message = "Impossible de charger le core: Failed to load " + path + ": ";
    return std::vector<std::string>{
        kLoadDll, "{\"message\":" + quotedWithHole(message) + ",\"state\":\"error\"}"};
  };
  row.libraryLog = nullptr;

  // The optional exports core_host does without are not missing here.
  row.missingExportExit = 31;
  row.missingExports = {{"test_core_no_run", {"retro_run"}}};
  row.missingExportStatuses = [](const std::vector<std::string>&) {
    return std::vector<std::string>{kLoadDll};
  };
  // One line, and only the first missing export: the lookup stops there.
  row.missingExportStderr = [](const std::vector<std::string>& names, const std::string& core) {
    // This text is expected although quietStderr is true: the missing export test compares
    // standard error without looking at that flag. The line ends in a bare LF, not native_host's
    // CR LF.
    return "missing " + names[0] + " Failed to find " + names[0] + " procedure in " + core + ": " +
           kHole + "\n";
  };

  row.refusedExit = 4;
  // The same path as startStatuses up to load-content, with the error in place of the av message.
  row.refusedStates = {"stage", "stage", "core", "stage", "error"};
  row.refusedLastTexts = {"{\"message\":\"Le core a refusé le contenu DOS.\",\"state\":\"error\"}"};
  row.refusedStderrEnd = "";

  // core_host paces 10 to 200 frames per second.
  row.refusedRunningRates = {"5", "250", "nan", "0"};
  row.unloadsRightAfterQuit = true;
  return row;
}

HostRow nativeHostRow() {
  HostRow row;
  row.program = "native_host";
  row.stopped = kStopped;
  row.crashMessage = "Le core a plante";
  row.coreExitedMessage = "Le core a mis fin au processus";
  row.saveMemoryError = [](const std::string& operation, const std::string& path,
                           const std::string& message) {
    return "{\"state\":\"save_memory_error\",\"operation\":\"" + operation +
           "\",\"path\":" + jsonQuote(path) + ",\"message\":" + jsonQuote(message) + "}";
  };
  row.quietStderr = false;
  row.makesSaveDirectory = false;

  // The ScummVM core by its name: with the input-device stage.
  row.startScript = "name ScummVM\nversion 2.9.0\nextensions scummvm\nbase 640 480\n";
  row.startStatuses = [](const std::string&) {
    // The space after \xB7 matters: a hex escape takes every hex digit that follows, so an A
    // placed directly behind it would be swallowed. The aspect has three decimals here, unlike
    // core_host's.
    return std::vector<std::string>{
        kStartupStage,
        kLoadLibraryStage,
        kBindApiStage,
        kSystemInfoStage,
        "{\"state\":\"core\",\"message\":\"ScummVM 2.9.0 \xC2\xB7 API 1\"}",
        kCoreInitStage,
        kInputDeviceStage,
        kLoadContentStage,
        "{\"state\":\"av\",\"width\":640,\"height\":480,\"aspect\":1.333}",
        kRunning,
        kStopped,
    };
  };
  row.startCalls = [](const std::string& content) {
    return handOverCallbacksThen({
        "retro_get_system_info",
        "retro_api_version",
        "retro_init",
        "retro_set_controller_port_device port=0 device=1",
        "retro_load_game path=" + recordQuote(content) + " data=null size=0 meta=null",
        "retro_get_system_av_info",
    });
  };
  row.startLog = [](const std::string& content) {
    // The content path appears raw here but quoted in startCalls. The three CONTROLLER_PORT
    // literals have no comma between them and form a single log line; a comma would split it.
    return nativeLog({
        kHostBuildLine,
        "startup",
        "load-library",
        "bind-api",
        "system-info",
        "SYSTEM_INFO_BEGIN",
        "library_name=ScummVM",
        "library_version=2.9.0",
        "valid_extensions=scummvm",
        "need_fullpath=1 block_extract=0",
        "SYSTEM_INFO_END",
        "core-init",
        "input-device",
        "CONTROLLER_PORT port=0 device=RETRO_DEVICE_JOYPAD(1) ; CORE_OPTION "
        "scummvm_pointer_device=mouse ; INPUT=RETRO_DEVICE_MOUSE ; "
        "REENTRY_SYNC=frontend-relative-delta",
        "CONTENT_BEGIN",
        "path=" + content,
        "CONTENT_END",
        "load-content",
        "LOAD_CONTENT_RETURN=1",
    });
  };

  row.usageExit = 2;
  row.usageStatuses = {nativeError("Arguments du moteur KESTO invalides")};
  // Empty although quietStderr is false: with too few arguments not even the build line is
  // expected.
  row.usageStderr = "";

  // The loader's text, with the system's reason, goes to the log only.
  row.libraryExit = 3;
  row.libraryStatuses = [](const std::string&) {
    return std::vector<std::string>{kStartupStage, kLoadLibraryStage,
                                    nativeError("Impossible de charger le core Libretro")};
  };
  row.libraryLog = [](const std::string& path) {
    // The path is raw in the log. The hole ends at its own line's CR, so the KESTO_STAGE line must
    // still follow exactly.
    return nativeLog({kHostBuildLine, "startup", "load-library",
                      "LOAD_LIBRARY_ERROR Failed to load " + path + ": " + kHole,
                      "KESTO_STAGE=load-library"});
  };

  // Each missing export is named, in lookup order.
  row.missingExportExit = 4;
  row.missingExports = {
      {"test_core_missing_two", {"retro_api_version", "retro_reset"}},
      {"test_core_bare", {"retro_set_controller_port_device", "retro_reset"}},
      {"test_core_no_run", {"retro_run"}},
  };
  row.missingExportStatuses = [](const std::vector<std::string>& names) {
    std::vector<std::string> out = {kStartupStage, kLoadLibraryStage, kBindApiStage};
    // The error text is the same for each name, so the statuses show only how many are missing:
    // two names give 3 + 2 = 5 texts. The names themselves are in the log.
    out.insert(out.end(), names.size(), nativeError("Export Libretro manquant"));
    return out;
  };
  row.missingExportStderr = [](const std::vector<std::string>& names, const std::string& core) {
    std::vector<std::string> lines = {kHostBuildLine, "startup", "load-library", "bind-api"};
    // Each name adds two lines, so two missing exports give 4 + 4 = 8 lines with two holes.
    for (const std::string& name : names) {
      lines.push_back(name);
      lines.push_back("MISSING_EXPORT Failed to find " + name + " procedure in " + core + ": " +
                      kHole);
    }
    return nativeLog(lines);
  };

  row.refusedExit = 5;
  // Two stages follow "core", not the three of startStatuses: the refusing script does not name
  // ScummVM, so there is no input-device stage.
  row.refusedStates = {"stage", "stage", "stage", "stage", "core", "stage", "stage", "error"};
  row.refusedLastTexts = {kLoadContentStage, nativeError("Le core a refuse le contenu")};
  row.refusedStderrEnd =
      nativeLog({"load-content", "LOAD_CONTENT_RETURN=0", "KESTO_STAGE=load-content"});

  // native_host paces any rate above 1 up to 200 frames per second.
  row.refusedRunningRates = {"1", "250", "inf", "nan"};
  row.refusedStartRates = {"inf", "1e9"};
  // Only the core's own shutdown request tears native_host down at once.
  row.unloadsRightAfterQuit = false;
  return row;
}

}  // namespace

const std::vector<HostRow>& hostRows() {
  // Built on the first call, so test files can use the rows whatever order their statics are
  // initialised in. The reference stays valid until the process exits.
  static const std::vector<HostRow> rows = {coreHostRow(), nativeHostRow()};
  return rows;
}

// GoogleTest wants distinct names made of letters, digits and underscores, so each row's program
// must keep to that.
std::string hostRowName(const testing::TestParamInfo<HostRow>& info) { return info.param.program; }

// GoogleTest finds this by argument-dependent lookup, so it must stay in HostRow's namespace and
// not move into the unnamed one.
void PrintTo(const HostRow& row, std::ostream* os) { *os << row.program; }

// Splits the pattern at its first hole, then tries ever longer holes and matches the rest by
// recursion. With pattern "a", hole, "c" and text "abbc", the hole "b" leaves "bc", which fails;
// "bb" leaves "c", which matches.
bool matchesWithHoles(const std::string& text, const std::string& pattern) {
  size_t hole = pattern.find(kHole);
  if (hole == std::string::npos) return text == pattern;
  // A text shorter than the head compares unequal here, so the loop starts with at least `hole`
  // characters present.
  if (text.compare(0, hole, pattern, 0, hole) != 0) return false;
  // The hole takes one character or more, never a line end.
  std::string rest = pattern.substr(hole + 1);
  // `end` is the index just past the hole. Starting at hole + 1 makes it take one character at
  // least, and reaching text.size() lets it close the text.
  for (size_t end = hole + 1; end <= text.size(); ++end) {
    char c = text[end - 1];
    // Every longer hole would contain this line end too, so the search can stop.
    if (c == '\r' || c == '\n') return false;
    if (matchesWithHoles(text.substr(end), rest)) return true;
  }
  return false;
}

void expectMatches(const std::vector<std::string>& texts,
                   const std::vector<std::string>& patterns) {
  // Equal sizes keep patterns[i] in range below. A failure leaves only this function; the calling
  // test goes on.
  ASSERT_EQ(texts.size(), patterns.size()) << testing::PrintToString(texts);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(matchesWithHoles(texts[i], patterns[i])) << texts[i];
  }
}
