#include "contracts/save_path.h"

#include <gtest/gtest.h>

namespace {

TEST(SavePath, NamesTheFileAfterTheContent) {
  struct Case {
    const char* saveDir;
    const char* content;
    const char* path;
  } cases[] = {
      {"/saves", "/games/Zelda.gb", "/saves/Zelda.srm"},
      {"/saves/", "/games/Zelda.gb", "/saves/Zelda.srm"},
      {"saves", "Zelda.gb", "saves/Zelda.srm"},
      // Only the last extension goes; a dot in a directory is no extension.
      {"/saves", "/games/Mario.v1.1.sfc", "/saves/Mario.v1.1.srm"},
      {"/saves", "/games.d/Tetris", "/saves/Tetris.srm"},
      {"/saves", "/games/Tetris.", "/saves/Tetris.srm"},
      {"/saves", "/games/.hidden", "/saves/.hidden.srm"},
      // Windows paths: backslashes separate, and a save directory written
      // with them keeps them.
      {"C:\\saves", "C:\\games\\Pok\xC3\xA9mon.gbc", "C:\\saves\\Pok\xC3\xA9mon.srm"},
      {"C:\\saves\\", "D:/roms/Zelda.gb", "C:\\saves\\Zelda.srm"},
      {"C:/saves\\mixed", "Zelda.gb", "C:/saves\\mixed/Zelda.srm"},
      // Nowhere to keep saves.
      {"/saves", "", ""},
      {"/saves", "/games/", ""},
      {"/saves", "C:\\games\\", ""},
      {"", "/games/Zelda.gb", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(savePath(c.saveDir, c.content, ".srm"), c.path) << c.saveDir << " + " << c.content;
  }
  EXPECT_EQ(savePath("/saves", "/games/Zelda.gb", ".rtc"), "/saves/Zelda.rtc");
}

}  // namespace
