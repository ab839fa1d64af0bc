#pragma once
// Months and dekads: the 36 dekads of a year (three a month: days 1-10, 11-20 and 21 to the
// month's end), month names and numbers, and the month in which the agricultural year begins.
// With a calendar start month m later than January, the indicator values of dekads 3m - 2 to 36
// of crop year Y are those of calendar year Y - 1.

#include <string>

// Ordinals 0 to 11. The upper-case name ("JAN") is the abbreviation of the database and the
// data files; the member name ("Jan") is the label form.
enum class TMonth : int { Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec };

// Ordinal of the month whose upper-case name equals aAbbreviation exactly; 12 when none does.
int MonthIndexOf(const std::string& aAbbreviation);
// Month number 1 to 12 found the same way; 13 when none.
int MonthNumberOf(const std::string& aAbbreviation);
// aNumber - 1 for 1 to 12; 12 for any other number.
int MonthNumberToIndex(int aNumber);
// "Jan" ... "Dec"; empty text for any other ordinal.
std::string MonthAbbreviation(int aOrdinal);
// "January" ... "December"; empty text for any other ordinal.
std::string MonthName(int aOrdinal);

// The abbreviation of the calendar start month read from the database: asked on every call,
// so that a change made by another program shows, except within a TCalendarStartScope.
// A value that is not one of "JAN" ... "DEC" shows an error dialog and raises
// "Error: Month indication in query AGRICULTURAL_YEAR should be from this list: ...!".
std::string GetAgriculturalYearStart();

// While one lives, GetAgriculturalYearStart reads the database once and then answers that month
// until the broker connects or disconnects again. For long work that writes no calendar (a batch
// run asks twice per item); scopes may nest.
class TCalendarStartScope {
 public:
  TCalendarStartScope();
  ~TCalendarStartScope();
  TCalendarStartScope(const TCalendarStartScope&) = delete;
  TCalendarStartScope& operator=(const TCalendarStartScope&) = delete;
};

// (d - 1) div 3 + 1; a dekad outside 1 to 36 raises "Invalid dekad number!".
int DekadToMonth(int aDekad);
// Dekad of an eight-digit date text (year, month, day); a day outside 1 to 31 gives dekad 1.
// Characters that are no number raise EConvertError.
int DateToDekad(const std::string& aDate);
// Month label and day range, e.g. "Jan. 01-10"; February always ends at 28.
std::string DekadLabel(int aDekad);

// The agricultural-year rule: 1 when the values of aDekad of a crop year lie in the calendar year
// before it (calendar start month above 1 and aDekad at or after its first dekad), else 0.
int CalendarYearShift(int aStartMonth, int aDekad);
