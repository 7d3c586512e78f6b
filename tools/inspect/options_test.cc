/*
 * Runs parseInspectArgs on literal argument lists: one full command line whose values must land in
 * the right fields, and a table of refused ones whose exact error text is compared.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace {

TEST(InspectOptions, RunTakesTheHostAndSixPaths) {
  InspectOptions o;
  std::string err;
  ASSERT_TRUE(parseInspectArgs({"--png-every", "30", "--run", "host", "core", "game", "sys", "save",
                                "assets", "list", "--commands", "cmds.txt", "--quit-after", "4000"},
                               &o, &err))
      << err;
  // --run takes seven arguments, the host and its six paths, and the options placed before and
  // after them must still be read as options.
  EXPECT_EQ(o.run,
            (std::vector<std::string>{"host", "core", "game", "sys", "save", "assets", "list"}));
  EXPECT_EQ(o.pngEvery, 30u);
  EXPECT_EQ(o.commandsPath, "cmds.txt");
  EXPECT_EQ(o.quitAfterMs, 4000u);
  // None of the seven names may spill over into the stream file.
  EXPECT_EQ(o.input, "");
}

TEST(InspectOptions, RejectsWhatCannotBeMeant) {
  // The first list stops at five paths. The one with h and 1 to 6 is a complete --run, so only the
  // extra a.bin can get it refused.
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--run", "host", "core", "game", "sys", "save", "assets"},
       "--run needs the host program and its six paths"},
      {{"--sheet", "many"}, "--sheet: not a number: many"},
      {{"--png-every"}, "--png-every needs a value"},
      {{"--cell-width", "2"}, "--cell-width: from 8 to 4096"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"a.bin", "b.bin"}, "more than one stream named: b.bin"},
      {{"a.bin", "--run", "h", "1", "2", "3", "4", "5", "6"},
       "--run and a stream file exclude each other"},
      {{"--commands", "c.txt", "a.bin"}, "--commands and --quit-after need --run"},
  };
  for (const Case& c : cases) {
    InspectOptions o;
    std::string err;
    EXPECT_FALSE(parseInspectArgs(c.args, &o, &err)) << c.err;
    EXPECT_EQ(err, c.err);
  }
}

}  // namespace
