/*
 * Turns one script line into one call of the host's environment callback. The first word picks the
 * command and the second the kind of data; callEnvironment builds that data, makes the call and
 * records the host's answer with what it wrote. Memory the host may fill is preset to a
 * recognisable pattern or pointer, so a slot left alone can be told from one that was written. Two
 * things outlast a call: the log function the host gave, and the pointers to texts it handed out,
 * which recordReceivedStrings reads again later. Most built data lives only as long as the call,
 * while the disc record stays in place.
 */
#include "environment_call.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "disc_control.h"
#include "test_core.h"

namespace {

// Changed only by a `log` call that brings back a non-null function, so a later refusal does not
// lose the earlier one.
RetroLogPrintfFn logFunction = nullptr;
// Pairs "cmd=N" with the host's own pointer. The text is deliberately not copied: reading it again
// later is what shows whether it is still there.
std::vector<std::pair<std::string, const char*>> receivedStrings;

// What a slot holds before the call: an answer that leaves it alone shows.
const char kUntouched[] = "untouched";

// Built on first use and then shared. A command that has no name here can still be given by
// number.
const std::map<std::string, unsigned>& commandNames() {
  static const std::map<std::string, unsigned> names = {
      {"GET_OVERSCAN", RETRO_ENVIRONMENT_GET_OVERSCAN},
      {"GET_CAN_DUPE", RETRO_ENVIRONMENT_GET_CAN_DUPE},
      {"SHUTDOWN", RETRO_ENVIRONMENT_SHUTDOWN},
      {"GET_SYSTEM_DIRECTORY", RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY},
      {"SET_PIXEL_FORMAT", RETRO_ENVIRONMENT_SET_PIXEL_FORMAT},
      {"SET_INPUT_DESCRIPTORS", RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS},
      {"SET_KEYBOARD_CALLBACK", RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK},
      {"SET_DISK_CONTROL_INTERFACE", RETRO_ENVIRONMENT_SET_DISK_CONTROL_INTERFACE},
      {"SET_HW_RENDER", RETRO_ENVIRONMENT_SET_HW_RENDER},
      {"GET_VARIABLE", RETRO_ENVIRONMENT_GET_VARIABLE},
      {"SET_VARIABLES", RETRO_ENVIRONMENT_SET_VARIABLES},
      {"GET_VARIABLE_UPDATE", RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE},
      {"SET_SUPPORT_NO_GAME", RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME},
      {"GET_LIBRETRO_PATH", RETRO_ENVIRONMENT_GET_LIBRETRO_PATH},
      {"GET_INPUT_DEVICE_CAPABILITIES", RETRO_ENVIRONMENT_GET_INPUT_DEVICE_CAPABILITIES},
      {"GET_LOG_INTERFACE", RETRO_ENVIRONMENT_GET_LOG_INTERFACE},
      {"GET_CORE_ASSETS_DIRECTORY", RETRO_ENVIRONMENT_GET_CORE_ASSETS_DIRECTORY},
      {"GET_SAVE_DIRECTORY", RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY},
      {"SET_SYSTEM_AV_INFO", RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO},
      {"SET_CONTROLLER_INFO", RETRO_ENVIRONMENT_SET_CONTROLLER_INFO},
      {"SET_GEOMETRY", RETRO_ENVIRONMENT_SET_GEOMETRY},
      {"GET_USERNAME", RETRO_ENVIRONMENT_GET_USERNAME},
      {"GET_LANGUAGE", RETRO_ENVIRONMENT_GET_LANGUAGE},
      {"GET_VFS_INTERFACE", RETRO_ENVIRONMENT_GET_VFS_INTERFACE},
      {"GET_AUDIO_VIDEO_ENABLE", RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE},
      {"GET_MIDI_INTERFACE", RETRO_ENVIRONMENT_GET_MIDI_INTERFACE},
      {"GET_FASTFORWARDING", RETRO_ENVIRONMENT_GET_FASTFORWARDING},
      {"GET_TARGET_REFRESH_RATE", RETRO_ENVIRONMENT_GET_TARGET_REFRESH_RATE},
      {"GET_INPUT_BITMASKS", RETRO_ENVIRONMENT_GET_INPUT_BITMASKS},
      {"GET_CORE_OPTIONS_VERSION", RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION},
      {"SET_CORE_OPTIONS", RETRO_ENVIRONMENT_SET_CORE_OPTIONS},
      {"SET_CORE_OPTIONS_INTL", RETRO_ENVIRONMENT_SET_CORE_OPTIONS_INTL},
      {"GET_DISK_CONTROL_INTERFACE_VERSION", RETRO_ENVIRONMENT_GET_DISK_CONTROL_INTERFACE_VERSION},
      {"SET_DISK_CONTROL_EXT_INTERFACE", RETRO_ENVIRONMENT_SET_DISK_CONTROL_EXT_INTERFACE},
      {"GET_INPUT_MAX_USERS", RETRO_ENVIRONMENT_GET_INPUT_MAX_USERS},
      {"SET_CORE_OPTIONS_V2", RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2},
      {"SET_CORE_OPTIONS_V2_INTL", RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2_INTL},
      {"SET_VARIABLE", RETRO_ENVIRONMENT_SET_VARIABLE},
      {"GET_PLAYLIST_DIRECTORY", RETRO_ENVIRONMENT_GET_PLAYLIST_DIRECTORY},
      {"GET_GAME_PATH", RETRO_ENVIRONMENT_GET_GAME_PATH},
  };
  return names;
}

bool commandNumber(const std::string& word, unsigned* cmd) {
  uint64_t v = 0;
  // Numbers are tried before names. One above 32 bits is not cut down to some other command; it
  // goes on to the name lookup and fails there as unknown.
  if (parseU64(word, &v) && v <= 0xFFFFFFFFu) {
    *cmd = unsigned(v);
    return true;
  }
  auto it = commandNames().find(word);
  if (it == commandNames().end()) return false;
  *cmd = it->second;
  return true;
}

// Keeps a null token apart from an empty text. The pointer borrows from the token, so the token
// must stay alive and unchanged until the host call is over.
const char* textOf(const Token& t) { return t.isNull ? nullptr : t.text.c_str(); }

// One option definition as the script gives it: key, default, values.
struct OptionSpec {
  // Whole tokens rather than strings, so that a null key, default or value in the script reaches
  // the host as a null pointer.
  Token key, defaultValue;
  std::vector<Token> values;
};

// KEY DEFAULT VALUE... groups separated by "," tokens.
bool parseOptionSpecs(const std::vector<Token>& args, size_t from, std::vector<OptionSpec>* out,
                      std::string* err) {
  std::vector<Token> group;
  // Runs one step past the last argument, so the end of the line closes the final group just as a
  // "," would.
  for (size_t i = from; i <= args.size(); ++i) {
    // Only a non-null "," separates; a null token is always part of the group.
    if (i < args.size() && !(args[i].text == "," && !args[i].isNull)) {
      group.push_back(args[i]);
      continue;
    }
    // Doubled, leading or trailing separators add no option: "A x , , B y" gives two.
    if (group.empty()) continue;
    if (group.size() < 2) {
      *err = "option needs KEY DEFAULT [VALUE...]";
      return false;
    }
    // The first two tokens are key and default, so only the rest count as values. buildDefinitions
    // relies on this limit, as it writes to the values array without a check of its own.
    if (group.size() - 2 > size_t(kRetroNumCoreOptionValuesMax)) {
      *err = "more than 128 values";
      return false;
    }
    OptionSpec option{group[0], group[1], {group.begin() + 2, group.end()}};
    out->push_back(option);
    group.clear();
  }
  return true;
}

// optgen FORM N PREFIX: N options PREFIX<i>, default "d<i>", one value "d<i>".
bool generateOptionSpecs(const std::vector<Token>& args, std::vector<OptionSpec>* out,
                         std::string* err) {
  uint64_t n = 0;
  // The count includes the command and the kind, which puts FORM at 2, N at 3 and PREFIX at 4.
  // With N = 2 and PREFIX "opt" the options are opt0 with "d0" and opt1 with "d1".
  if (args.size() != 5 || !parseU64(args[3].text, &n)) {
    *err = "optgen FORM N PREFIX";
    return false;
  }
  for (uint64_t i = 0; i < n; ++i) {
    Token value{"d" + std::to_string(i), false};
    out->push_back(OptionSpec{Token{args[4].text + std::to_string(i), false}, value, {value}});
  }
  return true;
}

// This pair of overloads lets the buildDefinitions template serve both versions: only the V2
// definition has a category key to fill, and the compiler picks by pointer type.
void setCategory(RetroCoreOptionDefinition*) {}
void setCategory(RetroCoreOptionV2Definition* def) { def->category_key = "category"; }

// The definitions point into `specs` and own no text, so `specs` must outlive them and must not
// change before the host call returns.
template <typename Definition>
std::vector<Definition> buildDefinitions(const std::vector<OptionSpec>& specs) {
  std::vector<Definition> defs(specs.size() + 1);  // value-initialised: the last one ends the list
  for (size_t i = 0; i < specs.size(); ++i) {
    defs[i].key = textOf(specs[i].key);
    defs[i].desc = "description";
    defs[i].default_value = textOf(specs[i].defaultValue);
    setCategory(&defs[i]);
    for (size_t v = 0; v < specs[i].values.size(); ++v) {
      defs[i].values[v].value = textOf(specs[i].values[v]);
      // No label is given, so the host has just the value itself to show.
      defs[i].values[v].label = nullptr;
    }
  }
  return defs;
}

std::string hexBytes(const uint8_t* p, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // High half first: the byte 0x5c gives "5c".
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  return out;
}

// What the host left in a text slot, remembering the text for `strings`.
std::string slotText(const char* value, const char* label, unsigned cmd) {
  // Compares the pointer, not the characters, so a host that really hands out the text "untouched"
  // is still reported as having written the slot.
  if (value == kUntouched) return std::string(label) + "=untouched";
  if (!value) return std::string(label) + "=(null)";
  receivedStrings.push_back({"cmd=" + std::to_string(cmd), value});
  return std::string(label) + "=" + quoted(value);
}

}  // namespace

RetroLogPrintfFn environmentLogFunction() { return logFunction; }

// Reads through the saved pointers now, not from a copy. A text the host has since overwritten
// shows its new content, which then differs from the line recorded at the time of the call.
void recordReceivedStrings() {
  for (const auto& s : receivedStrings) recordLine("string " + s.first + " " + quoted(s.second));
}

// Reads args[0] and args[1] without a check, so the caller must pass at least the command and the
// kind.
bool callEnvironment(RetroEnvironmentFn fn, const std::vector<Token>& args, std::string* err) {
  unsigned cmd = 0;
  if (!commandNumber(args[0].text, &cmd)) {
    *err = "unknown command " + args[0].text;
    return false;
  }
  const std::string& kind = args[1].text;
  std::string head = "env cmd=" + std::to_string(cmd) + " data=" + kind + " -> ";
  // Returns true whatever the host said: callEnvironment's result tells whether the line described
  // a call, while the host's own answer goes only into the record.
  auto answer = [&](bool ok, const std::string& detail) {
    recordLine(head + (ok ? "true" : "false") + (detail.empty() ? "" : " " + detail));
    return true;
  };
  // A missing argument takes the fallback and succeeds; only one that is present but unreadable
  // fails.
  auto number = [&](size_t i, uint64_t fallback, uint64_t* out) {
    if (args.size() <= i) return *out = fallback, true;
    if (parseU64(args[i].text, out)) return true;
    *err = "bad number " + args[i].text;
    return false;
  };
  // Has no fallback, unlike `number`: a missing argument is an error here.
  auto real = [&](size_t i, double* out) {
    if (args.size() > i && parseDouble(args[i].text, out)) return true;
    *err = kind + ": bad or missing number";
    return false;
  };

  if (kind == "null") return answer(fn(cmd, nullptr), "");
  if (kind == "buf") {
    uint8_t buf[64];
    memset(buf, 0xAA, sizeof buf);
    bool ok = fn(cmd, buf);
    bool touched = false;
    // Checks all 64 bytes although only the first 16 are printed, so a write further in still
    // shows as a touched buffer, with 16 times "aa" in the text.
    for (uint8_t b : buf) touched |= b != 0xAA;
    return answer(ok, touched ? "buf=" + hexBytes(buf, 16) : "buf=untouched");
  }
  if (kind == "slot") {
    const char* slot = kUntouched;
    bool ok = fn(cmd, &slot);
    return answer(ok, slotText(slot, "str", cmd));
  }
  if (kind == "bool") {
    // A byte rather than a bool, because 0xAA is no valid bool value. Left alone it prints as 170,
    // and a host that writes something other than 0 or 1 shows too.
    uint8_t b = 0xAA;
    bool ok = fn(cmd, &b);
    return answer(ok, "bool=" + std::to_string(b));
  }
  if (kind == "u32") {
    uint64_t init = 0;
    if (!number(2, 0xAAAAAAAA, &init)) return false;
    // Without an argument the first word starts as the pattern too, so an untouched slot prints as
    // 2863310410.
    uint32_t v[2] = {uint32_t(init), 0xAAAAAAAA};  // the guard word shows a too-wide write
    bool ok = fn(cmd, v);
    std::string guard = v[1] == 0xAAAAAAAA ? "" : " overrun";
    return answer(ok, "u32=" + std::to_string(v[0]) + guard);
  }
  if (kind == "u64") {
    uint64_t init = 0;
    if (!number(2, 0xAAAAAAAAAAAAAAAAull, &init)) return false;
    uint64_t v = init;
    bool ok = fn(cmd, &v);
    return answer(ok, "u64=" + std::to_string(v));
  }
  if (kind == "float") {
    // The host writes into raw bits, which are then copied to a float. The hex form shows the
    // exact pattern, where %g rounds to six digits; an untouched slot reads bits=0xaaaaaaaa.
    uint32_t bits = 0xAAAAAAAA;
    float f;
    bool ok = fn(cmd, &bits);
    memcpy(&f, &bits, sizeof f);
    char text[64];
    snprintf(text, sizeof text, "float=%g bits=0x%08x", double(f), unsigned(bits));
    return answer(ok, text);
  }
  if (kind == "avinfo") {
    uint64_t w = 0, h = 0;
    double aspect = 0, fps = 0, rate = 0;
    // The size test comes first, so the fallbacks of 0 are never used here. Any failure replaces
    // the helper's message with the usage line.
    if (args.size() != 7 || !number(2, 0, &w) || !number(3, 0, &h) || !real(4, &aspect) ||
        !real(5, &fps) || !real(6, &rate)) {
      *err = "avinfo W H ASPECT FPS RATE";
      return false;
    }
    RetroSystemAvInfo info{};
    // W and H serve as both the base and the maximum size: 320 240 announces a picture of 320x240
    // that may not grow beyond that.
    info.geometry = {uint32_t(w), uint32_t(h), uint32_t(w), uint32_t(h), float(aspect)};
    info.timing = {fps, rate};
    return answer(fn(cmd, &info), "");
  }
  if (kind == "geometry") {
    uint64_t w = 0, h = 0;
    double aspect = 0;
    if (args.size() != 5 || !number(2, 0, &w) || !number(3, 0, &h) || !real(4, &aspect)) {
      *err = "geometry W H ASPECT";
      return false;
    }
    RetroGameGeometry g{uint32_t(w), uint32_t(h), uint32_t(w), uint32_t(h), float(aspect)};
    return answer(fn(cmd, &g), "");
  }
  if (kind == "var") {
    if (args.size() < 3 || args.size() > 4) {
      *err = "var KEY [VALUE]";
      return false;
    }
    // Without VALUE the slot starts at the marker, so the record can tell a host that left it
    // alone from one that set it to null.
    RetroVariable v{textOf(args[2]), args.size() == 4 ? textOf(args[3]) : kUntouched};
    bool ok = fn(cmd, &v);
    return answer(ok, slotText(v.value, "value", cmd));
  }
  if (kind == "legacy") {
    // The command and the kind are two arguments themselves, so an even total means complete
    // pairs. No pairs at all is accepted and sends a list with just its end mark.
    if (args.size() % 2 != 0) {
      *err = "legacy KEY TEXT [KEY TEXT]...";
      return false;
    }
    std::vector<RetroVariable> vars;
    for (size_t i = 2; i + 1 < args.size(); i += 2)
      vars.push_back({textOf(args[i]), textOf(args[i + 1])});
    // The host gets no count, so this entry with a null key is what ends the list.
    vars.push_back({nullptr, nullptr});
    return answer(fn(cmd, vars.data()), "");
  }
  if (kind == "options" || kind == "options_intl" || kind == "options_v2" ||
      kind == "options_v2_intl" || kind == "options_legacy" || kind == "optgen") {
    // Only the form is renamed, to share the branch below with optgen; the recorded line keeps the
    // kind from the script. Unlike `legacy`, which passes ready-made texts, this kind builds them
    // from option groups.
    std::string form = kind == "options_legacy" ? "legacy" : kind;
    std::vector<OptionSpec> specs;
    // A single null token stands for the whole definition list, not for an option with a null key.
    // It skips the parser, which would turn it down for having no default.
    bool nullDefinitions = args.size() == 3 && args[2].isNull;
    if (kind == "optgen") {
      // Must come before args[2] is read for the form; generateOptionSpecs checks the full count
      // afterwards.
      if (args.size() < 3) {
        *err = "optgen FORM N PREFIX";
        return false;
      }
      form = args[2].text;
      if (!generateOptionSpecs(args, &specs, err)) return false;
    } else if (!nullDefinitions && !parseOptionSpecs(args, 2, &specs, err)) {
      return false;
    }
    if (form == "legacy") {
      std::vector<RetroVariable> vars;
      std::vector<std::string> texts;
      texts.reserve(specs.size());
      // "description; a|b|c": the values, or the default when none is given.
      for (const OptionSpec& s : specs) {
        // Values a and b with default b give "description; a|b": once values are listed, the
        // default is left out, and by libretro convention the first one serves as default.
        std::string values = s.values.empty() ? s.defaultValue.text : "";
        for (const Token& v : s.values) values += (values.empty() ? "" : "|") + v.text;
        texts.push_back("description; " + values);
      }
      // A second loop, so that the c_str pointers are taken once `texts` has stopped growing and
      // its strings can no longer move.
      for (size_t i = 0; i < specs.size(); ++i)
        vars.push_back({textOf(specs[i].key), texts[i].c_str()});
      vars.push_back({nullptr, nullptr});
      return answer(fn(cmd, vars.data()), "");
    }
    if (form == "options" || form == "options_intl") {
      auto defs = buildDefinitions<RetroCoreOptionDefinition>(specs);
      // The first member is the US English list and the second the local one, left null as if
      // there were no translation.
      RetroCoreOptionsIntl intl{nullDefinitions ? nullptr : defs.data(), nullptr};
      void* data = nullDefinitions ? nullptr : static_cast<void*>(defs.data());
      // The plain form passes the array itself, so null definitions mean a null data pointer; the
      // intl form still passes a real struct, with null inside.
      return answer(fn(cmd, form == "options" ? data : static_cast<void*>(&intl)), "");
    }
    if (form == "options_v2" || form == "options_v2_intl") {
      auto defs = buildDefinitions<RetroCoreOptionV2Definition>(specs);
      // No categories are given. Null definitions are null inside the container, so the host gets
      // a valid container pointer in both v2 forms.
      RetroCoreOptionsV2 container{nullptr, nullDefinitions ? nullptr : defs.data()};
      RetroCoreOptionsIntl intl{&container, nullptr};
      return answer(fn(cmd, form == "options_v2" ? static_cast<void*>(&container)
                                                 : static_cast<void*>(&intl)),
                    "");
    }
    *err = "unknown option form " + form;
    return false;
  }
  if (kind == "keyboard") {
    // Here the plain word "null" asks for a null callback; without it the core's own keyboard
    // function is registered.
    bool null = args.size() == 3 && args[2].text == "null";
    RetroKeyboardCallback cb{null ? nullptr : coreKeyboardFunction()};
    return answer(fn(cmd, &cb), "");
  }
  if (kind == "discs" || kind == "discs_ext") {
    // The record is the core's own, kept after the call as a core keeps it.
    const void* record = discControlRecord(kind == "discs_ext", args, 2);
    return answer(fn(cmd, const_cast<void*>(record)), "");
  }
  if (kind == "log") {
    RetroLogCallback cb{nullptr};
    bool ok = fn(cmd, &cb);
    // Kept even if the host answered false, since what counts is whether it filled the slot.
    if (cb.log) logFunction = cb.log;
    return answer(ok, cb.log ? "log=set" : "log=(null)");
  }
  *err = "unknown data kind " + kind;
  return false;
}
