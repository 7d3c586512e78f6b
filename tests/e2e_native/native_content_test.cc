// How native_host hands the content to the core: a core that does not need a
// full path gets the file's bytes as well as its path, kept until the core has
// unloaded the game.
#include <gtest/gtest.h>

#include "native_support.h"

namespace {

size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return withPrefix(lines, prefix).size();
}

TEST(NativeContent, BytesReachOnlyCoresThatWantThem) {
  // NULs, CR LF and high bytes: a text-mode or short read shows in the hash.
  std::string bytes = std::string("GB\0\r\n\x1a\xff", 7);
  for (int i = 0; i < 70000; ++i) bytes += char((i * 131 + 7) & 255);
  struct Case {
    const char* name;
    const char* script;
    bool writeFile;
    bool wantsBytes;
  } cases[] = {
      {"need_fullpath 0 with a readable file", "need_fullpath 0\n", true, true},
      {"need_fullpath 1 keeps the path alone", "need_fullpath 1\n", true, false},
      {"need_fullpath 0 with no file: path alone", "need_fullpath 0\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeBox box;
    if (c.writeFile) {
      ASSERT_TRUE(writeTextFile(box.content, bytes));
    } else {
      box.content = joinPath(box.dir.path, "missing.gb");
    }
    HostResult r = runHost(nativeLaunch(box, c.script), "QUIT\n", kWaitMs);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);

    std::vector<std::string> lines = recordOf(box);
    std::string data = c.wantsBytes ? "fnv1a:" + fnv1aHex(bytes) : "null";
    std::string size = c.wantsBytes ? std::to_string(bytes.size()) : "0";
    EXPECT_EQ(countPrefix(lines, "retro_load_game path=" + recordQuote(box.content) + " data=" +
                                     data + " size=" + size + " meta=null"),
              1u);
    EXPECT_EQ(countPrefix(lines, "game_data at unload fnv1a:" + fnv1aHex(bytes)),
              c.wantsBytes ? 1u : 0u);
  }
}

}  // namespace
