#pragma once
// Date-time values: TDateTime, a wall-clock moment of the local time with milliseconds, and
// TSQLTimeStamp, the record form in which a run's time stamp goes to the database.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

using TDateTime = std::chrono::local_time<std::chrono::milliseconds>;

struct TSQLTimeStamp {
  std::int16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t Day = 0;
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint32_t Fractions = 0;  // milliseconds

  friend bool operator==(const TSQLTimeStamp&, const TSQLTimeStamp&) = default;
};

// The moment from its fields; false (aResult untouched) when they form no valid date and time.
bool TryEncodeDateTime(int aYear, int aMonth, int aDay, int aHour, int aMinute, int aSecond,
                       int aMilliSecond, TDateTime& aResult);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime aValue);
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& aValue);
// "yyyy-mm-dd hh:mm:ss" (with ".zzz" when there are milliseconds).
std::string SQLTimeStampToStr(const TSQLTimeStamp& aValue);

// The current local date and time, from the system clock or the clock a test installed.
TDateTime Now();
// Test seam: a clock that answers in place of the system clock; an empty function restores it.
void SetClockForTesting(std::function<TDateTime()> aClock);
