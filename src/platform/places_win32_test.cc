/*
 * Checks that the Windows userDataDirectory follows LOCALAPPDATA, converts it to UTF-8 and drops
 * the trailing backslash, then gives empty text once the variable is removed.
 */
#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(UserDataDirectory, IsLocalAppDataInUtf8) {
  wchar_t old[32768];
  DWORD had = GetEnvironmentVariableW(L"LOCALAPPDATA", old, 32768);
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"C:\\Users\\J\u00f6rg\\AppData\\Local\\");
  EXPECT_EQ(userDataDirectory(), "C:\\Users\\J\xc3\xb6rg\\AppData\\Local");
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(userDataDirectory(), "");
  // A null value removes the variable, so one that was unset before ends up unset again.
  SetEnvironmentVariableW(L"LOCALAPPDATA", had ? old : nullptr);
}
