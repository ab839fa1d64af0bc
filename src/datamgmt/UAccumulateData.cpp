/*
 * Turns the stored values of an indicator into running season totals. Compute picks one of three
 * ways: per-day values are summed here, a window across the year end is pieced together from
 * calendar-year totals, and for a window inside one year the query's rows are passed on unchanged.
 * Compute also sets FNone, which Stored reads to tell missing source values from a normal outcome.
 */
#include "datamgmt/UAccumulateData.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

// Takes the previous season's share b, the total at the end dekad, off the totals of year y, and
// adds the rest of year y to those of year y + 1. With the window 30 to 6 and totals of 40 at
// dekad 6, 100 at 30 and 130 at 36, dekads 30 and 36 become 60 and 90; a total of 10 at dekad 1 of
// the next year becomes 10 + 130 - 40 = 100.
std::vector<TValueRow> AccumulateAcrossYearEnd(const std::vector<TValueRow>& aTotals, int aStartDekad,
                                               int aEndDekad, TImportObserver& aLog) {
  struct TFound {
    const TValueRow* First = nullptr;
    int Count = 0;
    bool Reported = false;
  };
  // The entries point into aTotals, which stays unchanged while they are in use.
  std::map<std::tuple<int, int, int>, TFound> c;  // region, year, dekad
  std::vector<int> regions;
  std::set<int> years;
  for (const TValueRow& row : aTotals) {
    TFound& found = c[std::tuple{row.NutsCode, row.Year, row.Decade}];
    if (found.Count++ == 0) found.First = &row;
    // Regions keep the order of their first appearance, while the set puts the years in ascending
    // order.
    if (std::find(regions.begin(), regions.end(), row.NutsCode) == regions.end())
      regions.push_back(row.NutsCode);
    years.insert(row.Year);
  }
  // The value of a region, year and dekad; of several the first, which is said once.
  auto at = [&](int aRegion, int aYear, int aDekad) -> const TValueRow* {
    const auto it = c.find({aRegion, aYear, aDekad});
    if (it == c.end()) return nullptr;
    TFound& found = it->second;
    if (found.Count > 1 && !found.Reported) {
      // The same end dekad is looked up both as a season's b and as the last dekad of the season
      // before, so the flag prevents a second message.
      found.Reported = true;
      aLog.Report("Method Filter returned unexpected number of results for area " + std::to_string(aRegion) +
                      ", year " + std::to_string(aYear) + ", dekad " + std::to_string(aDekad) + ": " +
                      std::to_string(found.Count),
                  umtInfo);
    }
    return found.First;
  };
  std::vector<TValueRow> result;
  const std::vector<int> yearList(years.begin(), years.end());
  for (int region : regions) {
    // Written as k + 1 < size because size() - 1 would wrap around for an empty list.
    for (size_t k = 0; k + 1 < yearList.size(); ++k) {
      const int y = yearList[k];
      // Stays 0 if the first year has no value at the end dekad. In a later year the season is
      // skipped instead, since the earlier season's share would remain in its totals.
      double b = 0;
      if (const TValueRow* end = at(region, y, aEndDekad)) {
        b = end->Value;
      } else if (k > 0) {
        aLog.Report("Giving up on this accumulation and continuing with the next one ...", umtInfo);
        continue;
      }
      // The latest total found in year y, which need not be dekad 36. Without one the season has
      // no first part, and its dekads in the next year are left out too.
      const TValueRow* last = nullptr;
      for (int d = aStartDekad; d <= 36; ++d)
        if (const TValueRow* row = at(region, y, d)) {
          TValueRow copy = *row;
          copy.Value = row->Value - b;
          result.push_back(copy);
          last = row;
        }
      if (last == nullptr) continue;
      // Looks in y + 1 and not in the next listed year, so a gap in the years adds nothing from a
      // later one.
      for (int d = 1; d <= aEndDekad; ++d)
        if (const TValueRow* row = at(region, y + 1, d)) {
          TValueRow copy = *row;
          copy.Value = row->Value + last->Value - b;
          result.push_back(copy);
        }
    }
  }
  aLog.Report("In total " + std::to_string(result.size()) + " indicator values could be calculated",
              umtInfo);
  return result;
}

std::vector<TValueRow> AccumulatePerDay(std::vector<TValueRow> aTotals, int aStartDekad, int aEndDekad) {
  // The factor is 9 / 8: a total of 16 over 8 days, a daily mean of 2, becomes 18. The rows were
  // passed by value, so the caller's stay as they were.
  for (TValueRow& row : aTotals)
    if (row.Decade == 6 && IsLeapYear(row.Year)) row.Value *= 1.125;
  std::vector<TValueRow> result;
  std::map<int, double> sums;  // per region
  for (const TValueRow& row : aTotals) {
    if (!DekadInWindow(row.Decade, aStartDekad, aEndDekad)) continue;
    double& s = sums[row.NutsCode];
    // The sum is not reset at the turn of the year, so it runs on through a window across it: with
    // the window 35 to 2, totals of 5, 6, 7 at dekads 35, 36, 1 give 5, 11, 18. This needs each
    // region's rows in order of time.
    s = row.Decade == aStartDekad ? row.Value : s + row.Value;
    TValueRow copy = row;
    copy.Value = s;
    result.push_back(copy);
  }
  return result;
}

void TAccumulation::CheckArguments() const {
  ValidatedCode(FArgs.SourceCode);
  ValidatedCode(FArgs.NewCode);
  ValidatedDekad(FStartDekad);
  ValidatedDekad(FEndDekad);
  if (FArgs.SourceCode == FArgs.NewCode)
    throw std::runtime_error("You cannot accumulate data for an indicator and store the results under the same code!");
  if (FStartDekad == FEndDekad) throw std::runtime_error("Start and end dekad cannot be the same!");
}

TDerivationTexts TAccumulation::Texts() const {
  const std::string& code = FArgs.SourceCode;
  return {"About to accumulate data from table ",
          "About to accumulate available " + code + " values",
          "About to accumulate available " + code + " values. Continue?",
          "About to accumulate selected values. Canceled.\r\nOperation aborted by the user",
          "About to accumulate " + code + " values. Ok",
          "No crops found in the database!"};
}

std::vector<TValueRow> TAccumulation::Compute(int) {
  RewriteSeasonInfo(FStartDekad, FEndDekad);
  TStringList placeholders;
  placeholders.Add("NewCode=" + FArgs.NewCode);
  placeholders.Add("StatCropNo=" + std::to_string(FSetup.QueryCrop));
  placeholders.Add("IndicatorCode=" + FArgs.SourceCode);
  const auto rows = ReadValueRows(
      FPerDay ? ".\\Queries\\TotalIndicatorValuesPerDekad.sql" : ".\\Queries\\AccumulatedIndicatorValues.sql",
      placeholders);
  // Kept apart from an empty result, because rows of a single year also give no season when the
  // window crosses the year end.
  FNone = rows.empty();
  if (FNone) return {};
  // Tested first, as the per-day summing covers both kinds of window.
  if (FPerDay) return AccumulatePerDay(rows, FStartDekad, FEndDekad);
  if (FEndDekad < FStartDekad) return AccumulateAcrossYearEnd(rows, FStartDekad, FEndDekad, Log());
  return rows;
}

void TAccumulation::Stored(int, const TStoreOutcome& aOutcome) {
  if (FNone) {
    Log().Report("No values available to accumulate!", umtInfo);
    return;
  }
  ReportStoreOutcome(aOutcome, "cumulative values", Log());
}

void AccumulateIndicator(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite,
                         int aStartDekad, int aEndDekad, const std::string& aNewCode, bool aPerDay,
                         TImportObserver& aLog, const TConfirm& aConfirm) {
  TAccumulation(aLog, {aCropNo, aIndicatorCode, aOverwrite, aNewCode}, aStartDekad, aEndDekad, aPerDay)
      .Execute(aConfirm);
}
