/*
 * Runs argument lists through startupOptionRequests and compares the requests, flattened into one
 * string, with the expected text.
 */
#include "contracts/option_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(OptionArgs, PairsAfterTheSixPaths) {
  // The program name and six paths fill indexes 0 to 6, so scanning starts at 7.
  const std::vector<std::string> paths = {"host", "core", "game", "sys", "save", "assets", "lists"};
  struct Case {
    std::vector<std::string> extra;
    std::string requests;  // key=[value] per request
  } cases[] = {
      {{}, ""},
      {{"--option", "cycles=max"}, "cycles=[max]"},
      {{"--option", "scale=1x (native)", "--option", "a=b=c"}, "scale=[1x (native)] a=[b=c]"},
      {{"stray", "--option", "k=", "other"}, "k=[]"},
      {{"--option", "novalue"}, "novalue=[]"},
      {{"--option", "=v"}, "=[v]"},
      {{"--option"}, "=[]"},
      {{"--OPTION", "k=v", "-option", "k=v"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = paths;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // The brackets make an empty value visible: "k=" gives k=[], and a lone "--option" gives =[]
    // where no request gives nothing.
    std::string got;
    for (const OptionRequest& r : startupOptionRequests(args, 7))
      got += (got.empty() ? "" : " ") + r.key + "=[" + r.value + "]";
    EXPECT_EQ(got, c.requests) << testing::PrintToString(c.extra);
  }
  // The paths themselves are never taken, even one that reads "--option".
  EXPECT_TRUE(startupOptionRequests({"host", "--option", "a=b", "x", "y", "z", "w"}, 7).empty());
}
