/*
 * Converts between months, dekads and date texts by plain arithmetic and table look-up, and finds
 * the month in which the agricultural year begins. That month comes from a query through the INI
 * database broker. While at least one TCalendarStartScope lives, the answer is kept in one
 * process-wide cache, guarded by a mutex and tied to the broker's connection generation. The month
 * look-ups use 12 as the ordinal for "no month" instead of raising.
 */
#include "framework/UCalendar.h"

#include <array>
#include <cctype>
#include <mutex>
#include <optional>

#include "framework/UDatabaseBroker.h"
#include "framework/UObject.h"
#include "framework/UPersistentObject.h"
#include "framework/UIniDatabase.h"
#include "framework/UUserMessage.h"

namespace {

constexpr std::array<const char*, 12> kAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kNames = {"January", "February", "March",     "April",
                                                "May",     "June",     "July",      "August",
                                                "September", "October", "November", "December"};

std::string UpperName(int aOrdinal) {
  std::string s = kAbbreviations[aOrdinal];
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int ReadInteger(const std::string& aText) {
  long long v = 0;
  if (!TryStrToIntFixed(aText, v)) throw EConvertError("'" + aText + "' is not a valid integer value");
  return static_cast<int>(v);
}

// The start month kept while a TCalendarStartScope lives, with the connection it was read on.
struct TCalendarStartCache {
  // Guards the three fields below; it is not held while the query runs.
  std::mutex Lock;
  int Scopes = 0;
  std::optional<std::string> Start;
  // The answer is valid just while this equals the broker's current generation.
  unsigned long long Generation = 0;
};

TCalendarStartCache& CalendarStartCache() {
  static TCalendarStartCache cache;
  return cache;
}

}  // namespace

TCalendarStartScope::TCalendarStartScope() {
  TCalendarStartCache& cache = CalendarStartCache();
  std::lock_guard lock(cache.Lock);
  ++cache.Scopes;
}

TCalendarStartScope::~TCalendarStartScope() {
  TCalendarStartCache& cache = CalendarStartCache();
  std::lock_guard lock(cache.Lock);
  // The last scope to end drops the month, so a later scope starts with a fresh read.
  if (--cache.Scopes == 0) cache.Start.reset();
}

int MonthIndexOf(const std::string& aAbbreviation) {
  for (int i = 0; i < 12; ++i)
    if (UpperName(i) == aAbbreviation) return i;
  // One past the last ordinal: MonthNumberOf turns it into 13, and MonthAbbreviation and MonthName
  // answer it with empty text.
  return 12;
}

int MonthNumberOf(const std::string& aAbbreviation) { return MonthIndexOf(aAbbreviation) + 1; }

int MonthNumberToIndex(int aNumber) { return (aNumber >= 1 && aNumber <= 12) ? aNumber - 1 : 12; }

std::string MonthAbbreviation(int aOrdinal) {
  return (aOrdinal >= 0 && aOrdinal < 12) ? kAbbreviations[aOrdinal] : "";
}

std::string MonthName(int aOrdinal) { return (aOrdinal >= 0 && aOrdinal < 12) ? kNames[aOrdinal] : ""; }

std::string GetAgriculturalYearStart() {
  TCalendarStartCache& cache = CalendarStartCache();
  {
    std::lock_guard lock(cache.Lock);
    if (cache.Scopes > 0 && cache.Start && cache.Generation == TDatabaseBroker::ConnectionGeneration())
      return *cache.Start;
  }
  TDatabaseBroker& broker = IniDatabaseBroker();
  // Taken before the query: if the connection changes while it runs, the month is stored under an
  // outdated number and the next call reads again.
  const unsigned long long generation = TDatabaseBroker::ConnectionGeneration();
  const TFieldValue value = broker.GetScalarResult(".\\Queries\\CalendarStart.sql", nullptr);
  const std::string start = FieldValueToStr(value);
  if (MonthIndexOf(start) < 12) {
    std::lock_guard lock(cache.Lock);
    // Tested again, since the last scope may have ended during the query; a month stored then
    // would outlive its scope.
    if (cache.Scopes > 0) {
      cache.Start = start;
      cache.Generation = generation;
    }
    return start;
  }
  std::string list;
  for (int i = 0; i < 12; ++i) list += (i ? ", " : "") + UpperName(i);
  const std::string message = "Month indication in query AGRICULTURAL_YEAR should be from this list: " + list + "!";
  ShowMessageBox(message, umtError);
  throw std::runtime_error("Error: " + message);
}

int DekadToMonth(int aDekad) {
  if (aDekad < 1 || aDekad > 36) throw std::runtime_error("Invalid dekad number!");
  // Integer division groups three dekads: 1 to 3 give month 1, 4 gives 3 / 3 + 1 = 2, and 36 gives
  // 35 / 3 + 1 = 12.
  return (aDekad - 1) / 3 + 1;
}

int DateToDekad(const std::string& aDate) {
  // The month is the fifth and sixth character, the day the seventh and eighth. "20240315" gives
  // month 3 and day 15, so dekad 3 * 3 - 1 = 8.
  const int month = ReadInteger(aDate.size() > 4 ? aDate.substr(4, 2) : "");
  const int day = ReadInteger(aDate.size() > 6 ? aDate.substr(6, 2) : "");
  if (day >= 1 && day <= 10) return 3 * month - 2;
  if (day >= 11 && day <= 20) return 3 * month - 1;
  if (day >= 21 && day <= 31) return 3 * month;
  return 1;
}

std::string DekadLabel(int aDekad) {
  const int month = DekadToMonth(aDekad);
  std::string label = MonthAbbreviation(MonthNumberToIndex(month));
  switch ((aDekad - 1) % 3) {
    case 0: return label + ". 01-10";
    case 1: return label + ". 11-20";
    default: break;
  }
  if (month == 2) return label + ". 21-28";
  if (month == 4 || month == 6 || month == 9 || month == 11) return label + ". 21-30";
  return label + ". 21-31";
}

int CalendarYearShift(int aStartMonth, int aDekad) {
  // With start month 10 the limit is 3 * 10 - 2 = 28: dekads 28 to 36 give 1, dekad 27 gives 0.
  return (aStartMonth > 1 && aDekad >= 3 * aStartMonth - 2) ? 1 : 0;
}
