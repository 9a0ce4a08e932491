#include "platform/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/errors.h"

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days from 0001-01-01 (day 1) to the given date, proleptic Gregorian.
constexpr int64_t DaysFromCivil(int y, int m, int d) {
  // Howard Hinnant's algorithm, epoch 1970-01-01.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yy + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01. A constant of the compiler's, so that
// dates built while other files' statics are initialised are right too.
constexpr int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

// Milliseconds since 1899-12-30 00:00 for a value. A negative value reads
// as its integer part (toward zero) for the day and its fraction's absolute
// value for the time of day: -1.25 is 1899-12-29 06:00.
struct Split {
  int64_t day;
  int64_t msOfDay;
};

Split SplitValue(double v) {
  double ip;
  double frac = std::modf(v, &ip);
  int64_t day = int64_t(ip);
  int64_t ms = int64_t(std::llround(std::fabs(frac) * kMsPerDay));
  if (ms >= int64_t(kMsPerDay)) {  // rounding carried into the next day
    ms -= int64_t(kMsPerDay);
    day += v < 0 ? -1 : 1;
  }
  return {day, ms};
}

TDateTime CombineDateTime(double date, double time) {
  // A time added to a negative date moves away from zero, so that the time
  // of day stays the fraction's absolute value (-1 and 06:00 give -1.25).
  return date < 0 ? TDateTime(date - time) : TDateTime(date + time);
}

}  // namespace

TDateTime TDateTime::DatePart() const { return std::trunc(Val); }
TDateTime TDateTime::TimePart() const { return std::fabs(Val - std::trunc(Val)); }
bool TDateTime::HasTime() const { return SplitValue(Val).msOfDay != 0; }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  out = TDateTime(double(DaysFromCivil(year, month, day) - kEpochOffset));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    throw EConvertError("Invalid argument to time encode");
  return TDateTime((((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsPerDay);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  return CombineDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

DateParts DecodeDate(TDateTime d) {
  DateParts p;
  CivilFromDays(SplitValue(d.Val).day + kEpochOffset, p.year, p.month, p.day);
  return p;
}

TimeParts DecodeTime(TDateTime d) {
  int64_t ms = SplitValue(d.Val).msOfDay;
  TimeParts t;
  t.msec = int(ms % 1000);
  ms /= 1000;
  t.second = int(ms % 60);
  ms /= 60;
  t.minute = int(ms % 60);
  t.hour = int(ms / 60);
  return t;
}

int DayOfWeek(TDateTime d) {
  // 1899-12-30 was a Saturday (7).
  int64_t day = SplitValue(d.Val).day;
  int64_t r = ((day % 7) + 7 + 6) % 7;  // 0 = Sunday
  return int(r) + 1;
}

int DayOfTheWeek(TDateTime d) {
  int dow = DayOfWeek(d);  // 1 = Sunday
  return dow == 1 ? 7 : dow - 1;
}

TDateTime FromUnixLocal(int64_t seconds) {
  int64_t days = seconds / 86400, rem = seconds % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  double date = double(days - kEpochOffset);
  return CombineDateTime(date, rem / 86400.0);
}

TDateTime Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  if (ms < 0) ms += 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec > 59 ? 59 : tm.tm_sec, ms);
}

TDateTime Date() { return Now().DatePart(); }
