// native_host's status messages: hand-built JSON in a fixed key order, as
// launchers written for it expect. Every result is valid JSON: besides the
// backslash before " and \, control characters become \u00xx and bytes that
// are not valid UTF-8 become \ufffd, so texts that are valid UTF-8 without
// control characters only gain those backslashes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every cut below falls between whole characters: an escape or a UTF-8
// character that would cross the limit is left out with the rest.

// {"state":"error","message":"<text>"}; the escaped text is cut after 452
// bytes (453 when the last character was a \" or \\ pair).
std::string nativeErrorStatus(std::string_view text);

// {"state":"stage","stage":"<name>","message":"<text>"}, within 511 bytes.
std::string nativeStageStatus(std::string_view name, std::string_view text);

// {"state":"<state>","width":W,"height":H[,"aspect":A]}; aspect only when it
// is above 0.01, printed as N/1000 with three decimals, N = aspect*1000+0.5
// in float arithmetic (saturating at 4294967.295).
std::string nativeGeometryStatus(std::string_view state, uint32_t width, uint32_t height,
                                 float aspect);

// {"state":"core","message":"<identity>"}: name ("Libretro" for null), then a
// space and the version when it is neither null nor empty, then " · API " and
// the API version. The escaped name is cut to 403 bytes and the version where
// the payload reaches 450 bytes.
std::string nativeCoreStatus(const char* name, const char* version, unsigned apiVersion);

// {"state":"save_memory_error","operation":"<operation>","path":"<path>",
// "message":"<text>"}: a game's save file could not be read ("load") or
// written ("save"). Path and text are escaped and kept whole.
std::string nativeSaveMemoryErrorStatus(std::string_view operation, std::string_view path,
                                        std::string_view text);

inline constexpr const char kNativeRunningStatus[] =
    "{\"state\":\"running\",\"message\":\"Moteur Libretro natif actif\"}";
inline constexpr const char kNativeStoppedStatus[] =
    "{\"state\":\"stopped\",\"message\":\"Moteur arrete\"}";
// The text of the "crashed" message (contracts/crash_status.h).
inline constexpr const char kNativeCrashedText[] = "Le core a plante";
// The text of the "exited" message (common/crash_report.h).
inline constexpr const char kNativeCoreExitedText[] = "Le core a mis fin au processus";
inline constexpr const char kNativeShutdownStatus[] =
    "{\"state\":\"shutdown\",\"message\":\"ScummVM demande la fermeture\"}";

// {"state":"refused","command":"<command>","message":"<text>"}; texts kept whole.
std::string nativeRefusedStatus(std::string_view command, std::string_view text);

using NativeTextFields = std::vector<std::pair<std::string_view, std::string_view>>;

// {"state":"<state>"} followed by the given "key":"text" pairs, in order, each
// text escaped and kept whole, then `tail` (already JSON, may be empty) and
// the closing brace.
std::string nativeTextStatus(std::string_view state, const NativeTextFields& fields,
                             std::string_view tail);
