#pragma once
// Date-time value as the business code compares and stores it: days since
// 1899-12-30 as a double, the fraction being the time of day.
#include <cstdint>
#include <string>

struct TDateTime {
  double Val = 0.0;

  constexpr TDateTime() = default;
  constexpr TDateTime(double v) : Val(v) {}  // NOLINT: the business code mixes both freely
  constexpr operator double() const { return Val; }

  // Whole-day part and time-of-day part.
  TDateTime DatePart() const;
  TDateTime TimePart() const;
  bool HasTime() const;  // true when the value has a time-of-day part
};

struct DateParts {
  int year = 0, month = 0, day = 0;
};
struct TimeParts {
  int hour = 0, minute = 0, second = 0, msec = 0;
};

TDateTime EncodeDate(int year, int month, int day);  // throws on an invalid date
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);  // throws on an invalid time
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
DateParts DecodeDate(TDateTime d);
TimeParts DecodeTime(TDateTime d);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Day of the week counted from Sunday: 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime d);
// ISO day of week: 1 = Monday ... 7 = Sunday.
int DayOfTheWeek(TDateTime d);

TDateTime Now();   // local time
TDateTime Date();  // today, local, no time of day

// Unix seconds (UTC-free: the value is taken as wall-clock time).
TDateTime FromUnixLocal(int64_t seconds);
