/*
 * Turns the arguments into a PlayOptions, completes the directories for the host, names the saved
 * files and maps key presses to the player's own actions. parsePlayArgs comes first:
 * playDirectories and playStem work from the options it filled and do not check them again. No
 * function here touches the disk or keeps state between calls, so each can be tested alone.
 */
#include "play_options.h"

#include <SDL_keyboard.h>

// The key list repeats by hand what playerKeyOf decides, and the default scale what PlayOptions
// sets; change them together.
const char kPlayUsage[] =
    "usage: kesto_play [options] CORE CONTENT [SYSTEM SAVE ASSETS PLAYLIST]\n"
    "Plays a libretro core in a window: core_host (or native_host) runs it, the\n"
    "window shows its pictures, plays its sound and sends it keyboard and mouse.\n"
    "CONTENT may be \"\" for a core that needs none. Directories not given are\n"
    "kept in the per-user data folder (kesto_play/system, saves, assets, playlists).\n"
    "  --native       run native_host instead of core_host\n"
    "  --fullscreen   start in full screen\n"
    "  --scale N      first window size, N times the picture (default 2)\n"
    "  --version      print the version and exit\n"
    "Keys:\n"
    "  F11, Alt+Enter  full screen on/off\n"
    "  F12             screenshot (PNG in the save directory)\n"
    "  Pause           pause/resume\n"
    "  Ctrl+F5         save the state to the slot file in the save directory\n"
    "                  (with --native: the game's key, ScummVM's menu)\n"
    "  Ctrl+F9         load the state from the slot file (with --native: the game's key)\n"
    "  Ctrl+F2         reset\n"
    "  Ctrl+F10        capture the mouse (relative motion) / release it\n"
    "  Ctrl+F11        statistics in the title bar on/off\n"
    "  Ctrl+F12        quit (as does closing the window)\n"
    "Exit: 0 when the host ended cleanly, 1 when it failed or ended early, 2 a usage\n"
    "error, 3 no window.\n";

const char kPlayKeysLine[] =
    "keys: Ctrl+F5 save, Ctrl+F9 load, Ctrl+F2 reset, F12 screenshot, Pause pause, "
    "Ctrl+F10 mouse capture, Ctrl+F11 statistics, F11 full screen, Ctrl+F12 quit";

// Options may stand before, between or after the paths. They are stored as they are met, so a
// refusal can leave *o partly filled; core, content and dirs are set only once the number of paths
// is right.
bool parsePlayArgs(const std::vector<std::string>& args, PlayOptions* o, std::string* err) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns at once, so no paths are needed and later arguments go unread; an error in an
    // earlier argument still wins.
    if (a == "--help" || a == "-h") {
      o->help = true;
      return true;
    } else if (a == "--version") {
      o->version = true;
      return true;
    } else if (a == "--native") {
      o->native = true;
    } else if (a == "--fullscreen") {
      o->fullscreen = true;
    } else if (a == "--scale") {
      if (i + 1 >= args.size()) {
        *err = "--scale needs a value";
        return false;
      }
      // Stepping i past the value keeps it from being taken as a path.
      const std::string& v = args[++i];
      // One character only: "12" fails on its length and "0" on its range, while "3" gives '3' -
      // '0' = 3.
      if (v.size() != 1 || v[0] < '1' || v[0] > '8') {
        *err = "--scale: from 1 to 8";
        return false;
      }
      o->scale = uint32_t(v[0] - '0');
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      *err = "unknown option " + a;
      return false;
    } else {
      // An empty argument counts as a path, which is how a core without content is started. So
      // does one with a single dash, other than -h.
      paths.push_back(a);
    }
  }
  // Core and content plus at most four directories; this bound is what keeps dirs within the four
  // names of playDirectories.
  if (paths.size() < 2 || paths.size() > 6) {
    *err = paths.size() < 2 ? "a core and a content path are needed" : "too many paths";
    return false;
  }
  o->core = paths[0];
  o->content = paths[1];
  o->dirs.assign(paths.begin() + 2, paths.end());
  return true;
}

bool playDirectories(const PlayOptions& o, const std::string& dataRoot,
                     std::vector<std::string>* dirs, std::string* err) {
  // In the order of the directories on the command line, since both are indexed by i.
  static const char* const kNames[4] = {"system", "saves", "assets", "playlists"};
  dirs->clear();
  for (size_t i = 0; i < 4; ++i) {
    if (i < o.dirs.size()) {
      dirs->push_back(o.dirs[i]);
      continue;
    }
    // Asked only for a directory that was not given, so four given ones work without a data
    // folder.
    if (dataRoot.empty()) {
      *err = std::string("no per-user data folder for the ") + kNames[i] +
             " directory: give the directories on the command line";
      return false;
    }
    dirs->push_back(dataRoot + "/kesto_play/" + kNames[i]);
  }
  return true;
}

std::string playStem(const PlayOptions& o) {
  const std::string& path = o.content.empty() ? o.core : o.content;
  // Both separators count on every platform: "C:\games\doom.zip" gives "doom.zip", then "doom".
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // Only the last extension goes, and a leading dot is no extension: ".hidden" stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  // A path that ends in a separator leaves no name.
  return name.empty() ? "kesto_play" : name;
}

PlayerKey playerKeyOf(int32_t sdlKey, uint16_t sdlMod) {
  bool ctrl = (sdlMod & KMOD_CTRL) != 0;
  bool alt = (sdlMod & KMOD_ALT) != 0;
  // Ctrl is settled first and never falls through; otherwise Ctrl+F11 would also match the plain
  // F11 below and switch to full screen.
  if (ctrl) {
    switch (sdlKey) {
      case SDLK_F5: return PlayerKey::kSave;
      case SDLK_F9: return PlayerKey::kLoad;
      case SDLK_F2: return PlayerKey::kReset;
      case SDLK_F10: return PlayerKey::kCapture;
      case SDLK_F11: return PlayerKey::kStats;
      case SDLK_F12: return PlayerKey::kQuit;
      default: return PlayerKey::kNone;
    }
  }
  if (alt && (sdlKey == SDLK_RETURN || sdlKey == SDLK_KP_ENTER)) return PlayerKey::kFullscreen;
  if (sdlKey == SDLK_F11) return PlayerKey::kFullscreen;
  if (sdlKey == SDLK_F12) return PlayerKey::kScreenshot;
  if (sdlKey == SDLK_PAUSE) return PlayerKey::kPause;
  return PlayerKey::kNone;
}
