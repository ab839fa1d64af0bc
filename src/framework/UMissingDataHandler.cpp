/*
 * Finds, for one region, crop and dekad, the years in which an indicator has no value and the
 * indicators that have data in the years left. FExcludedYears links the steps: SetExcludedYears
 * replaces it, ExcludeYearsWithMissingData adds to it, and RetrieveGoodIndicatorProps passes it to
 * its query. The years held here differ from those in the database by Shift, which is subtracted
 * before a query and added to the years that come back.
 */
#include "framework/UMissingDataHandler.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "framework/UCalendar.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManagerBase.h"
#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"

namespace {

// Stands for "no year excluded", so that the ExcludedYears placeholder gets an entry even when the
// list is empty.
constexpr const char* kNone = "1900";

// Indicator codes go into the statements within quotes.
std::string CheckedCode(const std::string& aCode) {
  const std::string code = Trim(aCode);
  if (!IsValidIndicatorCode(code)) throw std::runtime_error("Invalid indicator code: " + aCode);
  return code;
}

std::string Line(const std::string& aName, long long aValue) { return aName + "=" + std::to_string(aValue); }

void RemoveNone(TStringList& aList) {
  const int none = aList.IndexOf(kNone);
  // A lone 1900 stays; beside real years it goes, so "1900,2001" becomes "2001".
  if (none >= 0 && aList.Count() > 1) aList.Delete(none);
}

}  // namespace

TMissingDataHandler::TMissingDataHandler() {
  FExcludedYears.SetDelimiter(',');
  FExcludedYears.SetSorted(true);
  // Adding a year twice leaves one entry, so callers need not check first.
  FExcludedYears.SetDuplicates(dupIgnore);
  FExcludedYears.Add(kNone);
}

void TMissingDataHandler::SetExcludedYears(const std::string& aSource) {
  TStringList entries;
  entries.SetCommaText(aSource);
  // The years are gathered in a separate list, so an invalid entry raises before FExcludedYears is
  // touched.
  TStringList years;
  years.SetSorted(true);
  years.SetDuplicates(dupIgnore);
  for (int i = 0; i < entries.Count(); ++i) {
    long long year = 0;
    if (entries[i].empty()) continue;
    if (!TryStrToIntFixed(entries[i], year)) throw std::runtime_error("Invalid excluded year: " + entries[i]);
    // Going through the number gives equal years the same spelling, which the duplicate check
    // compares.
    years.Add(std::to_string(year));
  }
  FExcludedYears.Clear();
  for (int i = 0; i < years.Count(); ++i) FExcludedYears.Add(years[i]);
  // An empty source leaves the list empty here; 1900 is added only when RetrieveGoodIndicatorProps
  // needs it.
  RemoveNone(FExcludedYears);
}

void TMissingDataHandler::Clear() {
  FNutsCode = 0;
  FStatCropNo = 0;
  FDecade = 0;
  FStartYear = 1900;
  FEndYear = 1900;
  // Unlike after construction, the list is left without the 1900 entry.
  FExcludedYears.Clear();
}

int TMissingDataHandler::Shift() const {
  return CalendarYearShift(MonthNumberOf(GetAgriculturalYearStart()), FDecade);
}

// The caller must already have subtracted Shift from both years. An invalid indicator code raises
// here, before a query is run.
TStringList TMissingDataHandler::Placeholders(int aStartYear, int aEndYear, const std::string& aIndicatorCode) const {
  TStringList params;
  params.Add(Line("StartYear", aStartYear));
  params.Add(Line("EndYear", aEndYear));
  params.Add(Line("StatCropNo", FStatCropNo));
  params.Add(Line("NutsCode", FNutsCode));
  params.Add("IndicatorCode=" + CheckedCode(aIndicatorCode));
  params.Add(Line("DekadInYear", FDecade));
  return params;
}

// Years are added to those already excluded, so calls for several indicators leave only the years
// in which each of them has a value.
void TMissingDataHandler::ExcludeYearsWithMissingData(const std::string& aIndicatorCode) {
  TDatabaseBroker& broker = IniDatabaseBroker();
  const int shift = Shift();
  // With a shift of 1, the years 2000 to 2010 are queried as 1999 to 2009, and a row of 1999 then
  // counts for 2000.
  const TStringList params = Placeholders(FStartYear - shift, FEndYear - shift, aIndicatorCode);
  const auto rows = broker.GetObjects(TIndicatorValue::ClassType(), ".\\Queries\\IndicatorValues.sql", &params);
  std::set<int> withValue;
  // Items of the result list are numbered from 1, unlike the lines of a TStringList.
  for (int i = 1; i <= rows->size(); ++i) withValue.insert(rows->getItemAs<TIndicatorValue>(i)->GetYear() + shift);
  for (int y = FStartYear; y <= FEndYear; ++y)
    if (withValue.count(y) == 0) FExcludedYears.Add(std::to_string(y));
}

// Each row names its own position in the lists through the first two characters of the indicator
// name, so the order of the rows does not matter. Indicators without data are taken out at the
// end.
void TMissingDataHandler::RetrieveGoodIndicatorProps(std::string& Names, std::string& Codes) {
  Codes.clear();
  TStringList names;
  TStringList codes;
  try {
    TDatabaseBroker& broker = IniDatabaseBroker();
    const int shift = Shift();
    TStringList params;
    params.Add(Line("NutsCode", FNutsCode));
    params.Add(Line("StatCropNo", FStatCropNo));
    params.Add(Line("DekadInYear", FDecade));
    if (shift == 0) {
      if (FExcludedYears.Count() == 0) FExcludedYears.Add(kNone);
      params.Add("ExcludedYears=" + FExcludedYears.CommaText());
    } else {
      // 1900 is removed before the shift, or it would become 1899 and no longer be recognised.
      // This changes the member itself.
      const int none = FExcludedYears.IndexOf(kNone);
      if (none >= 0) FExcludedYears.Delete(none);
      TStringList earlier;
      // Excluded years go back by exactly one, so a nonzero shift is taken to be 1: 2001 and 2005
      // become 2000 and 2004.
      for (int i = 0; i < FExcludedYears.Count(); ++i)
        earlier.Add(std::to_string(std::stoi(FExcludedYears[i]) - 1));
      if (earlier.Count() == 0) earlier.Add(kNone);
      params.Add("ExcludedYears=" + earlier.CommaText());
    }
    params.Add(Line("StartYear", FStartYear - shift));
    params.Add(Line("EndYear", FEndYear - shift));
    const auto rows = broker.GetObjects(TIndicatorDataAvailability::ClassType(),
                                        ".\\Queries\\IndicatorDataAvailability.sql", &params);
    const int k = rows->size();
    for (int i = 1; i <= k; ++i) {
      // Each position first gets its number as text, so that Put can fill the positions in any
      // order.
      names.Add(TSettingsManagerBase::TwoDigits(i));
      codes.Add(TSettingsManagerBase::TwoDigits(i));
    }
    std::vector<int> removed;
    for (int i = 1; i <= k; ++i) {
      const auto* row = rows->getItemAs<TIndicatorDataAvailability>(i);
      long long slot = 0;
      // A name starting with "03" belongs to position 3, index 2. The number must lie between 1
      // and the row count, or Put and Delete would go outside the lists.
      if (!TryStrToIntFixed(row->GetIndicatorName().substr(0, 2), slot) || slot < 1 || slot > k)
        throw EListError::IndexOutOfBounds(static_cast<int>(slot) - 1);
      if (row->GetNumYears() != 0) {
        names.Put(static_cast<int>(slot) - 1, Trim(row->GetIndicatorName()));
        codes.Put(static_cast<int>(slot) - 1, Trim(row->GetIndicatorCode()));
      } else {
        // Only noted for now, since deleting at once would move the positions that later rows
        // refer to.
        removed.push_back(static_cast<int>(slot) - 1);
      }
    }
    // Sorting through reverse iterators gives descending order, so a deletion does not move the
    // lower indexes still to come. Repeats are dropped, as a second deletion would hit a
    // neighbour: 1, 4, 1 becomes 4, 1.
    std::sort(removed.rbegin(), removed.rend());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    for (int slot : removed) {
      names.Delete(slot);
      codes.Delete(slot);
    }
  } catch (...) {
    // The caller receives the lists as far as they were built, possibly with bare position
    // numbers, before the exception goes on.
    Names = names.CommaText();
    Codes = codes.CommaText();
    throw;
  }
  Names = names.CommaText();
  Codes = codes.CommaText();
}

bool TMissingDataHandler::CheckDataForTargetYear(const std::string& aIndicatorCode, int aTargetYear,
                                                 bool aCalibrationMode) {
  TDatabaseBroker& broker = IniDatabaseBroker();
  const int shift = Shift();
  // The same year serves as start and end, which narrows the query to one year.
  const TStringList params = Placeholders(aTargetYear - shift, aTargetYear - shift, aIndicatorCode);
  const auto rows = broker.GetObjects(TIndicatorValue::ClassType(), ".\\Queries\\IndicatorValues.sql", &params);
  bool found = false;
  for (int i = 1; i <= rows->size() && !found; ++i)
    found = rows->getItemAs<TIndicatorValue>(i)->GetYear() + shift == aTargetYear;
  // In calibration mode a missing value is told only through the result, without a message.
  if (!found && !aCalibrationMode)
    GetUserMessage().setText("Indicator with code " + aIndicatorCode + " was not shown, " +
                                 "because there is no value for it for the target year.",
                             umtInfo);
  return found;
}

// Merges the entries of aSrcStr that aDstStr lacks into its end and answers whether one was added.
// "2001,2003" merged into "1900" gives "2001,2003" and true.
bool TMissingDataHandler::ModifyDelimitedText(std::string& aSrcStr, std::string& aDstStr) {
  TStringList source;
  source.SetCommaText(aSrcStr);
  TStringList destination;
  destination.SetCommaText(aDstStr);
  bool appended = false;
  for (int i = 0; i < source.Count(); ++i) {
    // Entries just added are found as well, so a repeat within the source goes in once.
    if (destination.IndexOf(source[i]) >= 0) continue;
    destination.Add(source[i]);
    appended = true;
  }
  // Must follow the loop, because 1900 may go only once another entry stands beside it.
  RemoveNone(destination);
  aDstStr = destination.CommaText();
  return appended;
}
