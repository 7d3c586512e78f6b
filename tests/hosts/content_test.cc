// How each host hands the content to the core: a core that does not need a
// full path gets the file's bytes as well as its path, and those bytes stay
// valid until the core has unloaded the game.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

// Binary content with NULs, CR LF and bytes above 0x7f, larger than one read
// buffer of most C runtimes: a text-mode read or a short read shows in the hash.
std::string binaryContent() {
  std::string bytes = "NES\x1a";
  bytes += std::string("\0\r\n\x1a\xff", 5);
  for (int i = 0; i < 70000; ++i) bytes += char((i * 131 + 7) & 255);
  return bytes;
}

class HostContent : public testing::TestWithParam<HostRow> {};

TEST_P(HostContent, BytesReachOnlyCoresThatWantThem) {
  const std::string bytes = binaryContent();
  struct Case {
    const char* name;
    const char* script;
    bool writeFile;   // false: the content path names no file
    bool wantsBytes;  // the record shows data and size
  } cases[] = {
      {"need_fullpath 0 with a readable file", "need_fullpath 0\n", true, true},
      {"need_fullpath 1 keeps the path alone", "need_fullpath 1\n", true, false},
      {"need_fullpath 0 with no file: path alone, the core decides", "need_fullpath 0\n", false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    if (c.writeFile) {
      ASSERT_TRUE(writeTextFile(box.content, bytes));
    } else {
      box.content = joinPath(box.dir.path, "missing.nes");
    }
    HostResult r = runHost(hostLaunch(box, GetParam().program, c.script), "QUIT\n", kWaitMs);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(statusStates(r.packets).back(), "stopped");

    std::vector<std::string> lines = recordLines(box);
    std::string data = c.wantsBytes ? "fnv1a:" + fnv1aHex(bytes) : "null";
    std::string size = c.wantsBytes ? std::to_string(bytes.size()) : "0";
    EXPECT_EQ(countPrefix(lines, "retro_load_game path=" + recordQuote(box.content) +
                                     " data=" + data + " size=" + size + " meta=null"),
              1u);
    // Hashed again through the core's kept pointer inside retro_unload_game.
    EXPECT_EQ(countPrefix(lines, "game_data at unload fnv1a:" + fnv1aHex(bytes)),
              c.wantsBytes ? 1u : 0u);
    std::vector<std::string> calls = entryPoints(lines);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "retro_unload_game");
  }
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostContent, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
