/*
 * Sets up a run of native_host with the scripted test core and reads back what the run left
 * behind. A NativeBox lays out the directories and names the files, nativeLaunch writes the script
 * and passes the script and record paths through the environment, and the core then appends what
 * it saw to the record. Tests read that record while the host runs with waitForRecord, or
 * afterwards with recordOf, and narrow it down with withPrefix. The status texts are whole JSON
 * strings, so a change of one character in the host's wording has to be made here too.
 */
#include "native_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

const char kStartupStage[] =
    "{\"state\":\"stage\",\"stage\":\"startup\",\"message\":\"Demarrage du moteur KESTO natif...\"}";
const char kLoadLibraryStage[] =
    "{\"state\":\"stage\",\"stage\":\"load-library\",\"message\":\"Chargement du core Libretro "
    "natif...\"}";
const char kBindApiStage[] =
    "{\"state\":\"stage\",\"stage\":\"bind-api\",\"message\":\"Connexion native a l API "
    "Libretro...\"}";
const char kSystemInfoStage[] =
    "{\"state\":\"stage\",\"stage\":\"system-info\",\"message\":\"Lecture des informations du "
    "core...\"}";
const char kCoreInitStage[] =
    "{\"state\":\"stage\",\"stage\":\"core-init\",\"message\":\"Initialisation native du core...\"}";
const char kInputDeviceStage[] =
    "{\"state\":\"stage\",\"stage\":\"input-device\",\"message\":\"Activation des entrees "
    "ScummVM...\"}";
const char kLoadContentStage[] =
    "{\"state\":\"stage\",\"stage\":\"load-content\",\"message\":\"Detection et chargement du "
    "jeu...\"}";
const char kRunning[] = "{\"state\":\"running\",\"message\":\"Moteur Libretro natif actif\"}";
const char kStopped[] = "{\"state\":\"stopped\",\"message\":\"Moteur arrete\"}";
const char kShutdown[] = "{\"state\":\"shutdown\",\"message\":\"ScummVM demande la fermeture\"}";
const char kHostBuildLine[] = "HOST_BUILD=preview12-retromouse-reentry-resync-large-covers";

// Creates the directories and the content file, but only names the script and the record. The
// script is written by nativeLaunch, so the box has to exist first and outlive the run.
NativeBox::NativeBox(const std::string& coreName) {
  core = sharedLibraryPath(coreName);
  content = joinPath(dir.path, "jeux");
  makeDirectories(content);
  // The space and the accented letter make each run carry a path that is not plain ASCII through
  // the arguments.
  content = joinPath(content, "monkey é.scummvm");
  writeTextFile(content, "[monkey]\n");
  system = joinPath(dir.path, "system");
  save = joinPath(dir.path, "saves");
  assets = joinPath(dir.path, "assets");
  playlist = joinPath(dir.path, "playlists");
  for (const std::string* d : {&system, &save, &assets, &playlist}) makeDirectories(*d);
  script = joinPath(dir.path, "script.txt");
  record = joinPath(dir.path, "record.txt");
}

// The order is the host's command line: its arguments are told apart by position alone.
std::vector<std::string> NativeBox::args() const {
  return {core, content, system, save, assets, playlist};
}

HostLaunch nativeLaunch(const NativeBox& box, const std::string& script) {
  EXPECT_TRUE(writeTextFile(box.script, script)) << box.script;
  HostLaunch launch;
  launch.program = programPath("native_host");
  launch.args = box.args();
  launch.env = {{"KESTO_TEST_CORE_SCRIPT", box.script}, {"KESTO_TEST_CORE_RECORD", box.record}};
  return launch;
}

// A bad line marks the test as failed without ending it, so the caller still gets all the lines to
// compare.
std::vector<std::string> recordOf(const NativeBox& box) {
  std::vector<std::string> lines = readLines(box.record);
  for (const std::string& line : lines) {
    if (startsWith(line, "script_error") || startsWith(line, "wrong_thread") ||
        startsWith(line, "reentered") || startsWith(line, "destructors_under_thread")) {
      ADD_FAILURE() << "test core: " << line;
    }
  }
  return lines;
}

// Reads the whole file again every 5 ms, and looks before checking the clock, so even a timeout of
// 0 gets one look. The prefix "retro_run 1" would also match "retro_run 10"; end it with a space
// to mean one frame.
bool waitForRecord(const NativeBox& box, const std::string& prefix, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    for (const std::string& line : readLines(box.record)) {
      if (startsWith(line, prefix)) return true;
    }
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::vector<std::string> withPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (startsWith(line, prefix)) out.push_back(line);
  }
  return out;
}

std::vector<std::string> logLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Moves past both bytes of each CR LF: "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives
  // only "a", with no empty last piece. A lone LF stays inside its line.
  for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(log.substr(start, end - start));
  }
  if (start < log.size()) lines.push_back(log.substr(start));
  return lines;
}

