/*
 * Checks that backslash paths become slash paths and that joining puts one slash between parts.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

TEST(Paths, NativePathAndJoin) {
  struct Case {
    std::string in, native;
  };
  // Doubled separators of either kind collapse to one; a trailing one stays.
  const Case cases[] = {
      {"\\Tavero\\Corvana", "/Tavero/Corvana"},
      {"\\Tavero\\QXupdates\\Corvana\\", "/Tavero/QXupdates/Corvana/"},
      {"/var/lib//Tavero\\\\Corvana", "/var/lib/Tavero/Corvana"},
      {"relative\\file.ini", "relative/file.ini"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NativePath(c.in), c.native) << c.in;

  EXPECT_EQ(PathJoin("/var/lib", "\\Tavero\\Corvana"), "/var/lib/Tavero/Corvana");
  EXPECT_EQ(PathJoin("/var/lib/", "LOG"), "/var/lib/LOG");
  EXPECT_EQ(PathJoin("", "\\LOG"), "/LOG");
  // An empty second part adds no trailing slash.
  EXPECT_EQ(PathJoin("/srv", ""), "/srv");
}
