/*
 * Checks date and time values held as a double: whole days counted from 1899-12-30, with the time
 * of day as the fraction. Values are built from calendar parts, compared with known serials and
 * decoded again, on both sides of day zero. One date is built during static initialisation; the
 * last test also reads the system clock.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/datetime.h"
#include "platform/errors.h"

namespace {

struct DateCase {
  int y, m, d;
  double serial;
};

// Built while the program's statics are initialised, in whatever order the
// linker gives: the epoch offset must already be there.
const TDateTime kFechaEstatica = EncodeDate(2027, 3, 5);

TEST(DateTime, DatesBuiltDuringStaticInitialisationAreRight) {
  EXPECT_EQ(kFechaEstatica.Val, 46451);
  EXPECT_EQ(DecodeDate(kFechaEstatica).year, 2027);
}

TEST(DateTime, EncodesAndDecodesDatesAroundTheEpoch) {
  const DateCase cases[] = {
      {1899, 12, 30, 0},    {1899, 12, 29, -1},   {1900, 1, 1, 2},     {1900, 3, 1, 61},   {2000, 1, 1, 36526},
      {2000, 2, 29, 36585}, {2024, 2, 29, 45351}, {2100, 3, 1, 73110}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d).Val, c.serial);
    // The plain serial converts to a date value here, so decoding is tested apart from what
    // EncodeDate returned.
    DateParts p = DecodeDate(c.serial);
    EXPECT_EQ(p.year, c.y);
    EXPECT_EQ(p.month, c.m);
    EXPECT_EQ(p.day, c.d);
  }
}

TEST(DateTime, RejectsInvalidDatesAndTimes) {
  const int bad[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                        {2024, 4, 31}, {0, 1, 1},     {2024, 1, 0}};
  for (const auto& b : bad) {
    // 123.0 is a marker: a failed TryEncodeDate must leave the caller's value alone, while
    // EncodeDate throws for the same input.
    TDateTime out(123.0);
    EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], out));
    EXPECT_EQ(out.Val, 123.0);  // untouched
    EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError);
  }
  EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
}

TEST(DateTime, TimeOfDayRoundTripsToTheMillisecond) {
  EXPECT_EQ(EncodeTime(12, 0, 0).Val, 0.5);
  // Near day 45351 a double steps by about 0.6 microseconds, so the stored value may fall just
  // under the intended millisecond. Decoding has to round, since truncating could return 498 for
  // 499.
  for (int ms : {0, 1, 499, 999}) {
    for (int h : {0, 7, 13, 23}) {
      TDateTime t = EncodeDateTime(2024, 2, 29, h, 59, 59, ms);
      TimeParts p = DecodeTime(t);
      EXPECT_EQ(p.hour, h);
      EXPECT_EQ(p.minute, 59);
      EXPECT_EQ(p.second, 59);
      EXPECT_EQ(p.msec, ms);
      EXPECT_EQ(DecodeDate(t).day, 29);
    }
  }
  // A value a hair below midnight reads as the next day at 00:00:00.000.
  TDateTime almost(45351.0 + 0.99999999999);
  // The value is about a microsecond short of midnight. Date and time must round together, or 29
  // February would be paired with 00:00.
  EXPECT_EQ(DecodeDate(almost).day, 1);
  EXPECT_EQ(DecodeDate(almost).month, 3);
  EXPECT_EQ(DecodeTime(almost).hour, 0);
}

TEST(DateTime, NegativeValuesTakeTheDateTowardZeroAndTheTimeFromTheFraction) {
  TDateTime v(-1.25);  // 1899-12-29 06:00
  // Splitting truncates instead of flooring: -1.25 is day -1 plus 0.25 of a day, not day -2 plus
  // 0.75. As a result -0.5 and 0.5 both read as noon on day zero.
  EXPECT_EQ(v.DatePart().Val, -1.0);
  EXPECT_EQ(v.TimePart().Val, 0.25);
  EXPECT_EQ(DecodeDate(v).day, 29);
  EXPECT_EQ(DecodeTime(v).hour, 6);
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0).Val, -1.25);
  EXPECT_EQ(TDateTime(-0.5).DatePart().Val, 0.0);
  EXPECT_EQ(DecodeTime(TDateTime(-0.5)).hour, 12);
}

TEST(DateTime, DatePartAndHasTime) {
  TDateTime d = EncodeDateTime(2024, 5, 17, 10, 30, 0);
  EXPECT_EQ(d.DatePart().Val, EncodeDate(2024, 5, 17).Val);
  EXPECT_TRUE(d.HasTime());
  EXPECT_FALSE(d.DatePart().HasTime());
  EXPECT_NEAR(d.TimePart().Val, 10.5 / 24, 1e-12);
}

TEST(DateTime, WeekdaysNumberFromSundayOrFromMonday) {
  struct {
    int y, m, d, fromSunday, iso;
  } cases[] = {
      {2024, 2, 29, 5, 4},  {2024, 3, 3, 1, 7},   {2024, 3, 4, 2, 1},
      {1899, 12, 30, 7, 6}, {1899, 12, 29, 6, 5}, {1800, 1, 1, 4, 3},
  };
  // Dates before day zero have negative serials, where a plain C++ remainder by 7 could be
  // negative and fall outside either numbering.
  for (const auto& c : cases) {
    TDateTime d = EncodeDate(c.y, c.m, c.d);
    EXPECT_EQ(DayOfWeek(d), c.fromSunday) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(DayOfTheWeek(d), c.iso) << c.y << "-" << c.m << "-" << c.d;
    // Below zero the time is subtracted, so late in day -1 is -1.9; adding 0.9 would land on day
    // zero.
    EXPECT_EQ(DayOfWeek(TDateTime(d.Val < 0 ? d.Val - 0.9 : d.Val + 0.9)), c.fromSunday);  // late in the day
  }
}

TEST(DateTime, UnixSecondsAndTheClock) {
  // 25569 is 1970-01-01. The seconds are converted as they stand, with no time zone shift: 129600
  // seconds is 1.5 days, giving 25570.5.
  EXPECT_EQ(FromUnixLocal(0).Val, 25569.0);
  EXPECT_EQ(FromUnixLocal(86400 + 43200).Val, 25570.5);
  EXPECT_EQ(FromUnixLocal(-43200).Val, 25568.5);

  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  TDateTime today = Date();
  EXPECT_FALSE(today.HasTime());
  TDateTime now = Now();
  EXPECT_GE(now.Val, today.Val);
  EXPECT_LT(now.Val, today.Val + 1);
  DateParts p = DecodeDate(today);
  if (tm.tm_hour != 23 || tm.tm_min != 59) {  // not across midnight
    EXPECT_EQ(p.year, tm.tm_year + 1900);
    EXPECT_EQ(p.month, tm.tm_mon + 1);
    EXPECT_EQ(p.day, tm.tm_mday);
  }
}

}  // namespace
