/*
 * Checks the command line, the default directories, the file stem and the key mapping by calling
 * the functions directly, without a window or a host. Most tests run a table of cases, with fresh
 * options wherever a call fills or reads them. The error texts are compared whole, so rewording
 * one in the parser or in playDirectories means changing it here too.
 */
#include "play_options.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

using Args = std::vector<std::string>;

TEST(PlayOptions, PathsAndOptions) {
  PlayOptions o;
  std::string err;
  // The empty string must count as the content, and "--scale 3" after the paths must not add to
  // them: three paths remain, so "sys" is the only directory.
  ASSERT_TRUE(parsePlayArgs({"--native", "core.so", "", "sys", "--scale", "3"}, &o, &err)) << err;
  EXPECT_TRUE(o.native);
  EXPECT_EQ(o.scale, 3u);
  EXPECT_EQ(o.core, "core.so");
  EXPECT_EQ(o.content, "");
  EXPECT_EQ(o.dirs, Args{"sys"});
  EXPECT_FALSE(o.fullscreen);
}

TEST(PlayOptions, Refusals) {
  struct Case {
    Args args;
    const char* err;
  };
  // Each case breaks one rule. Seven paths are one more than the six allowed, and "12" is refused
  // for its length although both its characters are digits.
  const Case cases[] = {
      {{}, "a core and a content path are needed"},
      {{"core.so"}, "a core and a content path are needed"},
      {{"c", "g", "1", "2", "3", "4", "5"}, "too many paths"},
      {{"c", "g", "--scale"}, "--scale needs a value"},
      {{"c", "g", "--scale", "0"}, "--scale: from 1 to 8"},
      {{"c", "g", "--scale", "12"}, "--scale: from 1 to 8"},
      {{"c", "g", "--record"}, "unknown option --record"},
  };
  for (const Case& c : cases) {
    // New for each case, as the parser does not reset what an earlier call stored.
    PlayOptions o;
    std::string err;
    EXPECT_FALSE(parsePlayArgs(c.args, &o, &err));
    EXPECT_EQ(err, c.err);
  }
  PlayOptions o;
  std::string err;
  // Succeeds without any path because help returns before the paths are counted.
  EXPECT_TRUE(parsePlayArgs({"--help"}, &o, &err));
  EXPECT_TRUE(o.help);
}

TEST(PlayOptions, DirectoriesGivenOrPerUser) {
  PlayOptions o;
  // Two of four are given, so only assets and playlists come from the data folder.
  o.dirs = {"/my/system", "/my/saves"};
  Args dirs;
  std::string err;
  ASSERT_TRUE(playDirectories(o, "/home/me/.local/share", &dirs, &err));
  EXPECT_EQ(dirs, (Args{"/my/system", "/my/saves", "/home/me/.local/share/kesto_play/assets",
                        "/home/me/.local/share/kesto_play/playlists"}));
  // The message names assets, the first directory that is missing.
  EXPECT_FALSE(playDirectories(o, "", &dirs, &err));
  EXPECT_EQ(
      err,
      "no per-user data folder for the assets directory: give the directories on the command line");
  o.dirs = {"a", "b", "c", "d"};
  ASSERT_TRUE(playDirectories(o, "", &dirs, &err));  // nothing to default
  EXPECT_EQ(dirs, (Args{"a", "b", "c", "d"}));
}

TEST(PlayOptions, StemOfSlotFiles) {
  struct Case {
    const char* core;
    const char* content;
    const char* stem;
  };
  // In turn: an extension removed, a Windows path, the core's name for lack of content, a leading
  // dot kept, and a path with no file name.
  const Case cases[] = {
      {"/cores/dosbox_pure_libretro.so", "/games/KEEN/KEEN4.EXE", "KEEN4"},
      {"/cores/dosbox_pure_libretro.so", "C:\\games\\doom.zip", "doom"},
      {"build/bin/kesto_demo_core.so", "", "kesto_demo_core"},
      {"core", "/games/.hidden", ".hidden"},
      {"core", "/games/dir/", "kesto_play"},
  };
  for (const Case& c : cases) {
    PlayOptions o;
    o.core = c.core;
    o.content = c.content;
    EXPECT_EQ(playStem(o), c.stem) << c.content;
  }
}

TEST(PlayOptions, PlayerKeys) {
  struct Case {
    SDL_Keycode key;
    uint16_t mod;
    PlayerKey want;
  };
  // Left and right modifiers must both work, and an added Shift must not hide a Ctrl key. F11 and
  // F12 appear with and without Ctrl because their meaning changes with it.
  const Case cases[] = {
      {SDLK_F11, KMOD_NONE, PlayerKey::kFullscreen},
      {SDLK_RETURN, KMOD_LALT, PlayerKey::kFullscreen},
      {SDLK_KP_ENTER, KMOD_RALT, PlayerKey::kFullscreen},
      {SDLK_RETURN, KMOD_NONE, PlayerKey::kNone},  // a plain Enter is the game's
      {SDLK_F12, KMOD_NONE, PlayerKey::kScreenshot},
      {SDLK_PAUSE, KMOD_NONE, PlayerKey::kPause},
      {SDLK_F5, KMOD_LCTRL, PlayerKey::kSave},
      {SDLK_F5, KMOD_NONE, PlayerKey::kNone},  // plain F-keys are the game's
      {SDLK_F9, KMOD_RCTRL, PlayerKey::kLoad},
      {SDLK_F2, KMOD_LCTRL, PlayerKey::kReset},
      {SDLK_F10, KMOD_LCTRL, PlayerKey::kCapture},
      {SDLK_F11, KMOD_LCTRL, PlayerKey::kStats},
      {SDLK_F12, uint16_t(KMOD_LCTRL | KMOD_LSHIFT), PlayerKey::kQuit},
      {SDLK_a, KMOD_LCTRL, PlayerKey::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(playerKeyOf(c.key, c.mod), c.want) << c.key << " " << c.mod;
}
