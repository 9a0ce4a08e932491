// The "--" lines of the booking-site methods (api/textlines.h): splitting,
// joining and the ANSI code page.
#include <gtest/gtest.h>

#include "api/textlines.h"

namespace {

TEST(BookingLines, SplitCutsFromTheLeftAndTheLastFieldKeepsTheRest) {
  using V = std::vector<std::string>;
  struct Case {
    std::string line;
    std::size_t n;
    V fields;
  } cases[] = {
      {"724--Espa\xC3\xB1"
       "a",
       2,
       {"724", "Espa\xC3\xB1"
               "a"}},
      // A value holding "--" shifts the later fields; the last one takes the rest.
      {"1--Doble--Superior--80", 3, {"1", "Doble", "Superior--80"}},
      {"1--Doble--Superior--80", 2, {"1", "Doble--Superior--80"}},
      // Too few separators: the field that finds none is empty, the rest goes on.
      {"a--b--c", 4, {"a", "b", "", "c"}},
      {"--x", 2, {"", "x"}},
      {"a----b", 3, {"a", "", "b"}},
      {"a-b", 2, {"", "a-b"}},
      {"", 2, {"", ""}},
      {"a--b", 1, {"a--b"}},
      {"a--b", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " / " + std::to_string(c.n));
    EXPECT_EQ(booking::SplitLine(c.line, c.n), c.fields);
  }
}

TEST(BookingLines, LinesPassThroughTheAnsiCodePage) {
  // Windows-1252 holds the Spanish letters and the euro sign; Greek and emoji become "?".
  EXPECT_EQ(booking::AnsiLine("Espa\xC3\xB1"
                              "a \xE2\x82\xAC"),
            "Espa\xC3\xB1"
            "a \xE2\x82\xAC");
  EXPECT_EQ(booking::AnsiLine("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1"), "??????");
  EXPECT_EQ(booking::AnsiLine("a\xF0\x9F\x98\x80z"), "a?z");
  EXPECT_EQ(booking::JoinLine({"30", "Gr\xCE\xB5"
                                     "cia--Hellas"}),
            "30--Gr?cia--Hellas");
  EXPECT_EQ(booking::JoinLine({"", ""}), "--");
}

}  // namespace
