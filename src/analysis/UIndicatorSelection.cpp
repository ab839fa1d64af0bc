/*
 * Decides which indicators can be offered for a region, crop and dekad, counts the years of data
 * each one lacks, and turns those gaps into excluded years. AvailableRows reads the database once
 * to learn the span of years with data, adds the years of the period outside that span to a
 * working list, reads again if that list is longer than the page's, and hands the records to
 * RowsFromRecords. CheckForMissingValues only forecasts exclusions, while CorrectForMissingValues
 * stores them in FExcludedYears. The public selection fields must be set before these calls,
 * because the query and the missing-data handlers are filled from them.
 */
#include "analysis/UIndicatorSelection.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "framework/UCalendar.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/UMissingDataHandler.h"
#include "framework/UPersistentObject.h"
#include "framework/UTextUtilities.h"

namespace {

// Placeholder year for an empty exclusion list. It is dropped once a real year stands beside it
// and is skipped when years are counted.
constexpr const char* kNone = "1900";

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

int WholeNumber(const std::string& aText) {
  long long value = 0;
  if (!TryStrToIntFixed(Trim(aText), value)) throw std::runtime_error("Invalid excluded year: " + aText);
  return static_cast<int>(value);
}

TStringList SortedYears() {
  TStringList list;
  list.SetDelimiter(',');
  list.SetSorted(true);
  // A year added twice is kept once, so Count() is the number of distinct years.
  list.SetDuplicates(dupIgnore);
  return list;
}

void RemoveNone(TStringList& aList) {
  const int none = aList.IndexOf(kNone);
  if (none >= 0) aList.Delete(none);
}

// The years of a comma list, each checked to be a whole number.
TStringList CheckedYears(const std::string& aText) {
  TStringList parts;
  parts.SetCommaText(aText);
  TStringList years = SortedYears();
  // The round trip through WholeNumber gives each entry the form that std::to_string produces,
  // which the IndexOf lookups on years depend on. Blank entries are skipped, so an empty text
  // gives an empty list instead of an error.
  for (int i = 0; i < parts.Count(); ++i)
    if (!Trim(parts[i]).empty()) years.Add(std::to_string(WholeNumber(parts[i])));
  return years;
}

}  // namespace

TIndicatorSelection::TIndicatorSelection() : FExcludedYears(SortedYears()) {}

void TIndicatorSelection::SetExcludedYears(const std::string& aSource) {
  // Parsing into a local list first is what keeps FExcludedYears unchanged when an entry raises.
  TStringList years = CheckedYears(aSource);
  if (years.Count() > 1) RemoveNone(years);
  FExcludedYears = years;
}

TStringList TIndicatorSelection::AvailabilityParams(const std::string& aExcludedYears, int aAgriculturalStartMonth,
                                                    bool& aShifted) {
  // First dekad of the start month, at three dekads a month: month 10 gives 28. Dekad 30 then
  // belongs to the calendar year before the crop year and is shifted, dekad 12 is not. With month
  // 1 both kinds of year coincide and nothing shifts.
  const int d0 = (aAgriculturalStartMonth - 1) * 3 + 1;
  TStringList params;
  params.Add("NutsCode=" + std::to_string(NutsCode));
  params.Add("StatCropNo=" + std::to_string(StatCropNo));
  params.Add("DekadInYear=" + std::to_string(Decade));
  aShifted = !(d0 == 1 || Decade < d0);
  if (!aShifted) {
    const TStringList years = CheckedYears(aExcludedYears);
    params.Add("ExcludedYears=" + (years.Count() == 0 ? std::string(kNone) : years.CommaText()));
    params.Add("StartYear=" + std::to_string(StartYear));
    params.Add("EndYear=" + std::to_string(EndYear));
  } else {
    // The dekad lies in the calendar year before the crop year: the page's own years, one lower.
    RemoveNone(FExcludedYears);
    TStringList earlier = SortedYears();
    for (int i = 0; i < FExcludedYears.Count(); ++i) earlier.Add(std::to_string(WholeNumber(FExcludedYears[i]) - 1));
    params.Add("ExcludedYears=" + (earlier.Count() == 0 ? std::string(kNone) : earlier.CommaText()));
    params.Add("StartYear=" + std::to_string(StartYear - 1));
    params.Add("EndYear=" + std::to_string(EndYear - 1));
  }
  return params;
}

std::unique_ptr<TAggregationList> TIndicatorSelection::QueryIndicatorAvailability(const std::string& aExcludedYears) {
  TDatabaseBroker& broker = IniDatabaseBroker();
  bool shifted = false;
  const TStringList params = AvailabilityParams(aExcludedYears, MonthNumberOf(GetAgriculturalYearStart()), shifted);
  std::unique_ptr<TAggregationList> records =
      broker.GetObjects(TIndicatorDataAvailability::ClassType(), ".\\Queries\\IndicatorDataAvailability.sql", &params);
  // Brings the records back to crop years, so that the caller can compare them with StartYear and
  // EndYear. The list counts its items from 1.
  if (shifted)
    for (int i = 1; i <= records->size(); ++i) {
      auto* record = static_cast<TIndicatorDataAvailability*>(records->getItem(i));
      // A record without years has no span to move.
      if (record->GetNumYears() == 0) continue;
      record->SetStartYear(record->GetStartYear() + 1);
      record->SetEndYear(record->GetEndYear() + 1);
    }
  return records;
}

std::vector<TIndicatorRow> TIndicatorSelection::RowsFromRecords(
    const std::vector<const TIndicatorDataAvailability*>& aRecords, const std::vector<std::string>& aListedNames,
    int aAdded, int aMinStart, int aMaxEnd, const TStringList& aWorkingYears,
    const std::function<bool(const std::string&)>& aHasTargetValue) const {
  int inside = 0;
  for (int i = 0; i < aWorkingYears.Count(); ++i) {
    long long y = 0;
    // Both bounds are strict, so years added outside the span are not subtracted here; they enter
    // the missing count through aAdded.
    if (TryStrToIntFixed(aWorkingYears[i], y) && y != 1900 && aMinStart < y && y < aMaxEnd) ++inside;
  }
  std::vector<std::string> listed = aListedNames;
  std::vector<TIndicatorRow> rows;
  for (const TIndicatorDataAvailability* r : aRecords) {
    if (r->GetNumYears() == 0) continue;
    const bool hasTarget = aHasTargetValue(r->GetIndicatorCode());
    const std::string& name = r->GetIndicatorName();
    if (!(CalibrationMode || hasTarget) || std::find(listed.begin(), listed.end(), name) != listed.end()) continue;
    // With a span of 1990 to 2005, two added years, 1995 excluded and 13 years of data this gives
    // 2 + 16 - 13 - 1 = 4.
    const int missing = aAdded + (aMaxEnd - aMinStart + 1) - r->GetNumYears() - inside;
    rows.push_back({name, std::to_string(missing) + " ", Trim(r->GetIndicatorCode())});
    // Growing the list here means that only the first accepted record of a name yields a row.
    listed.push_back(name);
  }
  return rows;
}

std::vector<TIndicatorRow> TIndicatorSelection::AvailableRows(const std::vector<std::string>& aListedNames) {
  if (NutsCode == 0) return {};
  TStringList working = SortedYears();
  working.SetCommaText(FExcludedYears.CommaText());
  if (working.IndexOf(kNone) < 0 && working.Count() == 0) working.Add(kNone);
  if (working.IndexOf(kNone) >= 0 && working.Count() > 1) RemoveNone(working);

  std::unique_ptr<TAggregationList> records = QueryIndicatorAvailability(working.CommaText());
  // The two values start at opposite extremes, so the records with data widen the span from
  // nothing.
  int minStart = CurrentYear(), maxEnd = 1900;
  for (int i = 1; i <= records->size(); ++i) {
    const auto* r = static_cast<const TIndicatorDataAvailability*>(records->getItem(i));
    if (r->GetNumYears() == 0) continue;
    minStart = std::min(minStart, r->GetStartYear());
    maxEnd = std::max(maxEnd, r->GetEndYear());
  }
  int added = 0;
  const auto addYear = [&](int aYear) {
    // A year that is already excluded must not raise the count, which goes into each row's missing
    // number.
    if (working.IndexOf(std::to_string(aYear)) >= 0) return;
    working.Add(std::to_string(aYear));
    ++added;
  };
  // For a period of 1975 to 2005 and data from 1980 to 2003, the two loops add 1975 to 1979, 2004
  // and 2005: seven years if none was excluded before.
  for (int y = StartYear; y <= minStart - 1; ++y) addYear(y);
  for (int y = maxEnd + 1; y <= EndYear; ++y) addYear(y);
  // The added years have to reach the query as well, so it runs again with them. minStart and
  // maxEnd keep the values of the first reading, as RowsFromRecords expects.
  if (working.Count() > FExcludedYears.Count()) {
    TStringList again = working;
    if (again.Count() > 1) RemoveNone(again);
    records = QueryIndicatorAvailability(again.CommaText());
  }
  RemoveNone(working);

  // These raw pointers are gathered after the last assignment to records, because that assignment
  // destroys the list of the first reading. records must stay alive until the rows are built.
  std::vector<const TIndicatorDataAvailability*> list;
  for (int i = 1; i <= records->size(); ++i)
    list.push_back(static_cast<const TIndicatorDataAvailability*>(records->getItem(i)));
  TMissingDataHandler handler;
  handler.SetNutsCode(NutsCode);
  handler.SetStatCropNo(StatCropNo);
  handler.SetDecade(Decade);
  return RowsFromRecords(list, aListedNames, added, minStart, maxEnd, working, [&](const std::string& aCode) {
    return handler.CheckDataForTargetYear(Trim(aCode), TargetYear, CalibrationMode);
  });
}

std::string TIndicatorSelection::HandlerYears(const std::string& aCode, const std::string& aExcluded) const {
  // A new handler for each call keeps the years found for one indicator from carrying over to the
  // next. The result is read back from the same property that received aExcluded.
  TMissingDataHandler handler;
  handler.SetStartYear(StartYear);
  handler.SetEndYear(EndYear);
  handler.SetNutsCode(NutsCode);
  handler.SetStatCropNo(StatCropNo);
  handler.SetDecade(Decade);
  handler.SetExcludedYears(aExcluded);
  handler.ExcludeYearsWithMissingData(aCode);
  return handler.GetExcludedYears();
}

TIndicatorSelection::TMissingCheck TIndicatorSelection::CheckForMissingValues(
    const std::vector<std::pair<std::string, std::string>>& aCodesAndMissing, int aMinimumWindowSize) const {
  std::string working = GetExcludedYears();
  for (const auto& [code, missing] : aCodesAndMissing) {
    if (Trim(missing) == "0") continue;
    // Each indicator starts from the page's own exclusions, not from the merged text, and the
    // results are combined only in the local variable.
    std::string years = HandlerYears(code, GetExcludedYears());
    TMissingDataHandler::ModifyDelimitedText(years, working);
  }
  TMissingCheck check;
  const TStringList years = CheckedYears(working);
  check.Remaining = EndYear - StartYear + 1;
  int fresh = 0;
  // Walking the period instead of the list keeps 1900 and years outside the period from lowering
  // Remaining. For 1975 to 2000 with 1980, 1990 and 2003 in the merged list, 24 of 26 years
  // remain; if the page already excludes 1980, fresh is 1.
  for (int y = StartYear; y <= EndYear; ++y) {
    if (years.IndexOf(std::to_string(y)) < 0) continue;
    --check.Remaining;
    if (FExcludedYears.IndexOf(std::to_string(y)) < 0) ++fresh;
  }
  check.SyncNeeded = fresh > 0;
  check.Enough = check.Remaining >= aMinimumWindowSize;
  check.Years = working;
  return check;
}

void TIndicatorSelection::CorrectForMissingValues(
    const std::vector<std::pair<std::string, std::string>>& aCodesAndMissing) {
  for (const auto& [code, missing] : aCodesAndMissing) {
    if (Trim(missing) == "0") continue;
    // Unlike in the check, the merged years are stored on each pass, so the next indicator starts
    // from the enlarged list.
    std::string years = HandlerYears(code, GetExcludedYears());
    std::string merged = GetExcludedYears();
    TMissingDataHandler::ModifyDelimitedText(years, merged);
    SetExcludedYears(merged);
  }
}

int TIndicatorSelection::CountMissingNotExcluded(const std::string& aCode) const {
  const TStringList years = CheckedYears(HandlerYears(aCode, GetExcludedYears()));
  int count = 0;
  for (int i = 0; i < years.Count(); ++i) count += FExcludedYears.IndexOf(years[i]) < 0 && years[i] != kNone ? 1 : 0;
  return count;
}

std::string TIndicatorSelection::TooFewYearsText(int aRemaining) {
  return "Your attempt to add (an) indicator(s) as candidate(s) for model building "
         "was aborted. There are missing values in the indicator data for some "
         "years and those years will have to be excluded from the analysis. "
         "It means that your indicator choice will result in a data set with "
         "only " +
         std::to_string(aRemaining) +
         " years - too few for a reliable "
         "estimation of the time trend. Please go back to the time trend page "
         "and include more years there.";
}

// A key equal to existing ones goes before them: "C" into "A", "C", "C" gives 1. MoveAllItems
// needs this to keep equal rows in order.
int TIndicatorSelection::InsertionIndex(const std::vector<std::string>& aKeys, const std::string& aKey) {
  for (std::size_t i = 0; i < aKeys.size(); ++i)
    if (!(aKeys[i] < aKey)) return static_cast<int>(i);
  return static_cast<int>(aKeys.size());
}

std::string TIndicatorSelection::SortedByNumber(std::vector<std::pair<std::string, std::string>> aCodesAndNames) {
  const auto number = [](const std::string& aName) {
    long long n = 0;
    // A name that does not begin with a two-character number counts as 31 and so follows those
    // numbered up to 30. The stable sort keeps such names in the order given.
    return aName.size() >= 2 && TryStrToIntFixed(aName.substr(0, 2), n) ? static_cast<int>(n) : 31;
  };
  std::stable_sort(aCodesAndNames.begin(), aCodesAndNames.end(),
                   [&](const auto& a, const auto& b) { return number(a.second) < number(b.second); });
  std::string codes;
  for (const auto& entry : aCodesAndNames) codes += (codes.empty() ? "" : ",") + entry.first;
  return codes;
}
