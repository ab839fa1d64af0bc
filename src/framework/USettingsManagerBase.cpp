/*
 * Converts analysis kinds to letters and names through one table, and turns fourteen-digit texts
 * into time stamps. Lookups by kind throw for a value outside the table, whereas the lookup by
 * letter and the time parsing fall back to a default.
 */
#include "framework/USettingsManagerBase.h"

#include "framework/UPersistentObject.h"

namespace {

struct TAnalysisKind {
  TAnalysisType Type;
  char Letter;
  const char* Name;
};

constexpr TAnalysisKind kKinds[] = {
    {atRegression, 'R', "Regression"},
    {atScenario, 'S', "Scenario"},
    {atMovingAverage, 'M', "MovingAverage"},
    {atNone, 'N', "None"},
};

const TAnalysisKind& KindOf(TAnalysisType aType) {
  for (const auto& k : kKinds)
    if (k.Type == aType) return k;
  throw EConvertError("Invalid analysis type: " + std::to_string(static_cast<int>(aType)));
}

// Reads characters [aFirst, aFirst + aCount) of s as an integer.
bool Field(const std::string& s, size_t aFirst, size_t aCount, int& aValue) {
  // The caller must make sure that s reaches aFirst, since substr throws beyond the end.
  long long v = 0;
  if (!TryStrToIntFixed(std::string_view(s).substr(aFirst, aCount), v)) return false;
  aValue = static_cast<int>(v);
  return true;
}

}  // namespace

char TSettingsManagerBase::AnalysisTypeToChar(TAnalysisType aType) { return KindOf(aType).Letter; }

std::string TSettingsManagerBase::AnalysisTypeToStr(TAnalysisType aType) { return KindOf(aType).Name; }

std::string TSettingsManagerBase::AnalysisCharToStr(char aLetter) {
  for (const auto& k : kKinds)
    if (k.Letter == aLetter) return k.Name;
  return "None";
}

std::string TSettingsManagerBase::TwoDigits(int aValue) {
  if (aValue >= 100) throw std::runtime_error("Input value exceeds maximum");
  // 7 gives "07", while 42 already has two characters and stays as it is.
  std::string s = std::to_string(aValue);
  return s.size() == 1 ? "0" + s : s;
}

TDateTime TSettingsManagerBase::StrToDatetime(const std::string& s) {
  if (s.size() < 14) return Now();
  int year, month, day, hour, minute, second;
  TDateTime result{};
  // The chain stops at the first field that fails, so no unset variable is used. "20240315093000"
  // gives 15 March 2024, 09:30:00.
  if (Field(s, 0, 4, year) && Field(s, 4, 2, month) && Field(s, 6, 2, day) && Field(s, 8, 2, hour) &&
      Field(s, 10, 2, minute) && Field(s, 12, 2, second) &&
      TryEncodeDateTime(year, month, day, hour, minute, second, 0, result))
    return result;
  return Now();
}

TSQLTimeStamp TSettingsManagerBase::StrToSQLTimeStamp(const std::string& s) {
  TSQLTimeStamp ts = DateTimeToSQLTimeStamp(StrToDatetime(s));
  // The fallback to Now() can carry milliseconds, which a parsed text never does; clearing them
  // keeps both cases at whole seconds.
  ts.Fractions = 0;
  return ts;
}

TSQLTimeStamp TSettingsManagerBase::GetRunCode() { return DateTimeToSQLTimeStamp(Now()); }
