// kesto_play's command line, its own keys, and the files it keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlayOptions {
  bool native = false;      // run native_host instead of core_host
  bool fullscreen = false;  // start in full screen
  uint32_t scale = 2;       // first window size, in multiples of the picture
  std::string core, content;
  std::vector<std::string>
      dirs;  // system, save, assets, playlist given on the command line (0 to 4)
  bool help = false;
  bool version = false;
};

extern const char kPlayUsage[];
extern const char kPlayKeysLine[];

// Reads the arguments after the program name. False with *err on an unknown
// option, a bad value, fewer than two or more than six paths.
bool parsePlayArgs(const std::vector<std::string>& args, PlayOptions* options, std::string* err);

// The four directories handed to the host: those given, then for the missing
// ones "system", "saves", "assets", "playlists" in <dataRoot>/kesto_play.
// False with *err when one is missing and dataRoot is empty.
bool playDirectories(const PlayOptions& options, const std::string& dataRoot,
                     std::vector<std::string>* dirs, std::string* err);

// The name slot files and screenshots start with: the content's file name
// without its extension, or the core's when there is no content.
std::string playStem(const PlayOptions& options);

// The player's own keys; every other key goes to the core.
enum class PlayerKey {
  kNone,
  kFullscreen,
  kScreenshot,
  kPause,
  kSave,
  kLoad,
  kReset,
  kCapture,
  kStats,
  kQuit
};

// Which of the player's keys an SDL key with SDL modifier state is.
PlayerKey playerKeyOf(int32_t sdlKey, uint16_t sdlMod);
