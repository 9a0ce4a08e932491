// The settings file's code lists (api/servicesettings.h): the code of a list
// key, and the codes of a section in the file's order; with them the first
// field of a "--" line, which ends at its separator the same way.
#include <gtest/gtest.h>

#include <fstream>

#include "api/servicesettings.h"
#include "api/textlines.h"
#include "platform/inifile.h"
#include "support/testdb.h"

namespace {

TEST(BookingLines, FirstFieldAndIniListCodeAreEmptyWithoutTheirSeparator) {
  EXPECT_EQ(booking::FirstField("DBL--Doble--2"), "DBL");
  EXPECT_EQ(booking::FirstField("DBL"), "");
  EXPECT_EQ(booking::FirstField("--x"), "");

  struct Case {
    const char* key;
    const char* code;
  } cases[] = {
      {"101  ( DBL )", "101"},
      {"DBL  ( Doble  ( vista ) )", "DBL"},  // the first "  (" ends the code
      {"A 1  ( X )", "A 1"},
      {"101 ( DBL )", ""},  // one blank only
      {"101  DBL", ""},
      {"  ( DBL )", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(booking::IniListCode(c.key), c.code);
  }
}

TEST(BookingLines, IniListCodesFollowTheFileOrderOfTheKeys) {
  TempDir dir;
  const std::string path = dir.File("CorvanaSvc.ini");
  {
    std::ofstream f(path, std::ios::binary);
    f << "[TiposHabitaciones]\r\n"
         "SUI  ( Suite )=1\r\n"
         "DBL  ( Doble )=0\r\n"
         "sin codigo=1\r\n"
         "IND  ( Individual )=\r\n"
         "[NumerosHabitaciones]\r\n"
         "102  ( DBL )=1\r\n";
  }
  TIniFile ini(path);
  EXPECT_EQ(booking::IniListCodes(ini, booking::kIniSectionRoomTypes),
            (std::vector<std::string>{"SUI", "DBL", "", "IND"}));
  EXPECT_EQ(booking::IniListCodes(ini, booking::kIniSectionRooms), (std::vector<std::string>{"102"}));
  EXPECT_TRUE(booking::IniListCodes(ini, "NoExiste").empty());
}

}  // namespace
