/*
 * Checks which folder userDataDirectory picks on POSIX as XDG_DATA_HOME and HOME vary. A table
 * pairs settings of the two variables with the wanted path, and each pass sets both through scoped
 * guards before making the call. The guards put the old values back before the next pass, so the
 * cases do not depend on each other.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets (or with nullopt removes) an environment variable for one test and
// puts the old value back afterwards.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(const char* n, std::optional<std::string> value) : name(n) {
    // Copies the old value before the change, because setenv may invalidate the pointer getenv
    // gave. An unset variable leaves `old` empty, which the destructor tells apart from one set to
    // "".
    if (const char* v = std::getenv(n)) old = v;
    if (value)
      setenv(n, value->c_str(), 1);
    else
      unsetenv(n);
  }
  ~ScopedEnv() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

}  // namespace

TEST(UserDataDirectory, FollowsXdgThenHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    const char* want;
  };
  // A HOME of "/" must give "/.local/share" with one slash, and an empty HOME counts as unset.
  const Case cases[] = {
      {"/data/me", "/home/me", "/data/me"},
      {"/data/me/", "/home/me", "/data/me"},
      {"relative/dir", "/home/me", "/home/me/.local/share"},  // invalid XDG value
      {"", "/home/me/", "/home/me/.local/share"},
      {std::nullopt, "/", "/.local/share"},
      {std::nullopt, std::nullopt, ""},
      {std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(userDataDirectory(), c.want)
        << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}
