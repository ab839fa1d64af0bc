/*
 * Builds local date-time values from single fields, splits them into database records and writes
 * those as text. The current time comes from a replaceable clock or, when none is set, from the
 * system clock, whose reading passes through the same field check as other input.
 */
#include "framework/USqlTimeStamp.h"

#include <ctime>
#include <utility>

using namespace std::chrono;

namespace {

std::function<TDateTime()>& Clock() {
  // A function-local static is created on first use, so Now() works even while other static
  // objects are being set up.
  static std::function<TDateTime()> clock;
  return clock;
}

TDateTime SystemNow() {
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  TDateTime result{};
  // tm_year counts from 1900 and tm_mon from 0. A leap second, 60, is held at 59 because
  // TryEncodeDateTime refuses it.
  TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59, ms < 0 ? 0 : ms, result);
  return result;
}

std::string Pad(int aValue, int aWidth) {
  std::string s = std::to_string(aValue);
  if (static_cast<int>(s.size()) < aWidth) s.insert(0, aWidth - s.size(), '0');
  return s;
}

}  // namespace

bool TryEncodeDateTime(int aYear, int aMonth, int aDay, int aHour, int aMinute, int aSecond,
                       int aMilliSecond, TDateTime& aResult) {
  if (aYear < 1 || aYear > 9999 || aHour < 0 || aHour > 23 || aMinute < 0 || aMinute > 59 ||
      aSecond < 0 || aSecond > 59 || aMilliSecond < 0 || aMilliSecond > 999)
    return false;
  const year_month_day ymd{year{aYear}, month{static_cast<unsigned>(aMonth)},
                           day{static_cast<unsigned>(aDay)}};
  // ok() knows the lengths of the months: 29 February passes for 2024 and fails for 2023.
  if (aMonth < 1 || aMonth > 12 || aDay < 1 || !ymd.ok()) return false;
  aResult = local_days{ymd} + hours{aHour} + minutes{aMinute} + seconds{aSecond} +
            milliseconds{aMilliSecond};
  return true;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime aValue) {
  // floor rounds down before 1970 as well, so the time of day is never negative: 1 ms before 1970
  // becomes 31 December 1969, 23:59:59.999.
  const auto dayStart = floor<days>(aValue);
  const year_month_day ymd{dayStart};
  const hh_mm_ss<milliseconds> tod{aValue - dayStart};
  TSQLTimeStamp ts;
  ts.Year = static_cast<std::int16_t>(static_cast<int>(ymd.year()));
  ts.Month = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month()));
  ts.Day = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day()));
  ts.Hour = static_cast<std::uint16_t>(tod.hours().count());
  ts.Minute = static_cast<std::uint16_t>(tod.minutes().count());
  ts.Second = static_cast<std::uint16_t>(tod.seconds().count());
  ts.Fractions = static_cast<std::uint32_t>(tod.subseconds().count());
  return ts;
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& aValue) {
  const year_month_day ymd{year{aValue.Year}, month{aValue.Month}, day{aValue.Day}};
  // The fields are not checked here: hour 24 on day 5 would give midnight of day 6.
  return local_days{ymd} + hours{aValue.Hour} + minutes{aValue.Minute} + seconds{aValue.Second} +
         milliseconds{aValue.Fractions};
}

std::string SQLTimeStampToStr(const TSQLTimeStamp& aValue) {
  std::string s = Pad(aValue.Year, 4) + "-" + Pad(aValue.Month, 2) + "-" + Pad(aValue.Day, 2) +
                  " " + Pad(aValue.Hour, 2) + ":" + Pad(aValue.Minute, 2) + ":" +
                  Pad(aValue.Second, 2);
  // 50 milliseconds are written as ".050"; without the padding they would read as half a second.
  if (aValue.Fractions != 0) s += "." + Pad(static_cast<int>(aValue.Fractions), 3);
  return s;
}

TDateTime Now() { return Clock() ? Clock()() : SystemNow(); }

void SetClockForTesting(std::function<TDateTime()> aClock) { Clock() = std::move(aClock); }
