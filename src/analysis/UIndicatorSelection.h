#pragma once
// What the indicators page of an analysis decides, free of widgets: its copy of the selection
// (region, crop, dekad, period, target year, excluded years), the list of indicators with data and
// the number of years each misses, the check that chosen indicators leave enough years for the
// time trend, the exclusion of their missing years, and the ordering rules of the lists of chosen
// indicators. The page's list boxes show what this computes.
//
// Every value that reaches a "#Name#" placeholder of the availability query is checked first: the
// numbers are integers by type, and the excluded years must each be a whole number.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/UCollection.h"
#include "framework/UStringList.h"

class TIndicatorDataAvailability;

// One row of an indicator list: the name, the missing count followed by one blank, the code.
struct TIndicatorRow {
  std::string Name;
  std::string Missing;
  std::string Code;
};

class TIndicatorSelection {
 public:
  TIndicatorSelection();

  int NutsCode = 0;
  int StatCropNo = 0;
  int Decade = 0;
  int StartYear = 0;
  int EndYear = 0;
  int TargetYear = 0;
  bool CalibrationMode = false;

  // The excluded years, ascending as text; "1900" alone stands for none.
  std::string GetExcludedYears() const { return FExcludedYears.CommaText(); }
  // Takes the years of aSource ("1900" dropped beside other years). An entry that is no whole
  // number raises "Invalid excluded year: <entry>" and leaves the list as it was.
  void SetExcludedYears(const std::string& aSource);

  // The placeholder lines of IndicatorDataAvailability.sql for a list of excluded years, and
  // whether the dekad lies in the calendar year before the crop year (then the query runs one
  // year earlier and its years are raised by one). aAgriculturalStartMonth: 1 .. 12.
  TStringList AvailabilityParams(const std::string& aExcludedYears, int aAgriculturalStartMonth, bool& aShifted);
  // Runs the availability query on the database (the calendar start read from it).
  std::unique_ptr<TAggregationList> QueryIndicatorAvailability(const std::string& aExcludedYears);

  // The rows of the available list for the page's selection: the indicators with data (and a
  // value in the target year unless in calibration mode) that aListed does not hold yet, each with
  // its missing count. aMinimumWindowSize is not used here; the caller keeps it for the check.
  std::vector<TIndicatorRow> AvailableRows(const std::vector<std::string>& aListedNames);
  // The rule alone, over availability records already read: aMinStart and aMaxEnd span the years
  // with data of the first reading, aAdded years outside them were added to aWorkingYears.
  // missing = added + (maxEnd - minStart + 1) - years with data - working years strictly inside.
  std::vector<TIndicatorRow> RowsFromRecords(const std::vector<const TIndicatorDataAvailability*>& aRecords,
                                             const std::vector<std::string>& aListedNames, int aAdded, int aMinStart,
                                             int aMaxEnd, const TStringList& aWorkingYears,
                                             const std::function<bool(const std::string&)>& aHasTargetValue) const;

  struct TMissingCheck {
    bool Enough = true;    // at least aMinimumWindowSize years remain
    int Remaining = 0;     // years of the period left after the exclusions
    bool SyncNeeded = false;  // a year would be excluded that is not yet
    std::string Years;     // the excluded years with the indicators' missing years merged
  };
  // The years that the indicators of aCodes (their Missing texts aMissing, "0" for none) would
  // exclude; nothing on the page changes.
  TMissingCheck CheckForMissingValues(const std::vector<std::pair<std::string, std::string>>& aCodesAndMissing,
                                      int aMinimumWindowSize) const;
  // Merges those years into the page's excluded years.
  void CorrectForMissingValues(const std::vector<std::pair<std::string, std::string>>& aCodesAndMissing);
  // The missing count of one indicator after a correction: its missing years that are not excluded.
  int CountMissingNotExcluded(const std::string& aCode) const;
  static std::string TooFewYearsText(int aRemaining);

  // Where a moved row goes in a target list sorted on aKeys: before the first key that is not
  // smaller (ordinal comparison), else at the end.
  static int InsertionIndex(const std::vector<std::string>& aKeys, const std::string& aKey);
  // The codes of the chosen indicators (code, name) ordered by the number at the start of their
  // names, comma-separated.
  static std::string SortedByNumber(std::vector<std::pair<std::string, std::string>> aCodesAndNames);

 private:
  std::string HandlerYears(const std::string& aCode, const std::string& aExcluded) const;
  TStringList FExcludedYears;
};

