// kesto_play's process-wide state, one instance, owned by the window thread
// (the stream reader shares only what StreamReader guards).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "input_lines.h"
#include "launch/host_link.h"
#include "play_options.h"
#include "screen.h"
#include "stream_reader.h"

union SDL_Event;

struct Player {
  PlayOptions options;
  std::vector<std::string> dirs;  // system, save, assets, playlist
  std::string stem;               // of slot files and screenshots
  std::string coreName;           // from the core message, for the title

  HostLink host;
  StreamReader reader;
  Screen screen;

  MouseReport mouse;
  MotionScale motion;
  std::set<int32_t> swallowedKeys;  // player keys held down: their release is ours too
  bool captured = false;
  bool paused = false;
  bool showStats = true;
  bool quitting = false;

  std::string errorMessage;   // of an `error` status message
  bool streamBroken = false;  // the host wrote something that is not a packet stream

  // Statistics for the title bar.
  uint64_t framesShown = 0, framesSkipped = 0;
  uint64_t statsFrames = 0;  // framesShown at the last title update
  uint64_t statsAt = 0;      // SDL ticks of the last title update
  double fpsShown = 0;
};

// The slot file of save states.
std::string slotPath(const Player& p);

// Applies one SDL event that is input or a player key: K and M lines to the
// host, the player's own actions. Returns false for events it does not handle.
bool handleInput(Player* p, const SDL_Event& e);

// Sends the gathered mouse motion, once per shown picture.
void flushMouse(Player* p);

// Writes the picture on screen as a PNG next to the save states and prints
// its path.
void takeScreenshot(Player* p);

// Title bar: core name, statistics when on, "paused".
void updateTitle(Player* p, bool force);
