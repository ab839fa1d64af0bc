/*
 * Calculates sums or means over a sliding period of dekads, one result dekad per step. For each
 * step Compute splits the period at the year boundary with PeriodDekads, reads the means of each
 * part with Read, and joins them in CombinePeriodMeans. An incomplete period gives no result row,
 * so a part without source rows leads to an empty step and a log message, not to an exception.
 */
#include "datamgmt/UAverageData.h"

#include <map>
#include <stdexcept>
#include <utility>

// For dekad 2 and a period of 5 the previous year gives 34 to 36 and the same year 1 and 2. For
// dekad 5 the period just fits, and the previous year's part stays empty.
TPeriodDekads PeriodDekads(int aDekad, int aPeriod) {
  TPeriodDekads result;
  if (aDekad < aPeriod)
    for (int d = aDekad - aPeriod + 37; d <= 36; ++d) result.PreviousYear.push_back(d);
  for (int d = std::max(aDekad - aPeriod + 1, 1); d <= aDekad; ++d) result.SameYear.push_back(d);
  return result;
}

// Each part's mean is weighted by its number of dekads. With a = 3 at mean 10 and b = 2 at mean
// 20, s is 30 + 40 = 70, so the result is 70 as a sum or 14 as a mean.
std::vector<TValueRow> CombinePeriodMeans(const std::vector<TValueRow>& aSameYear,
                                          const std::vector<TValueRow>& aPreviousYear,
                                          const TPeriodDekads& aDekads, bool aMultiply) {
  const int a = static_cast<int>(aDekads.PreviousYear.size());
  const int b = static_cast<int>(aDekads.SameYear.size());
  const int p = a + b;
  // Of several rows for one region and year the first is kept, as emplace does not replace an
  // entry. The pointers refer to aPreviousYear.
  std::map<std::pair<int, int>, const TValueRow*> previous;  // region, year
  for (const TValueRow& row : aPreviousYear) previous.emplace(std::pair{row.NutsCode, row.Year}, &row);
  std::vector<TValueRow> result;
  for (const TValueRow& row : aSameYear) {
    if (row.Included != b) continue;
    TValueRow out = row;
    out.Included = p;
    // The whole period lies in one year, so the row's value already is the mean and only a sum
    // needs the factor p.
    if (a == 0) {
      if (aMultiply) out.Value = p * row.Value;
    } else {
      // The rows of the earlier part carry their own calendar year, one below that of the result.
      const auto it = previous.find({row.NutsCode, row.Year - 1});
      if (it == previous.end() || it->second->Included != a) continue;
      const double s = a * it->second->Value + b * row.Value;
      out.Value = aMultiply ? s : s / p;
    }
    result.push_back(out);
  }
  return result;
}

namespace {

// Gives a list such as 34,35,36 for the query's Period placeholder.
std::string Joined(const std::vector<int>& aDekads) {
  std::string result;
  for (int d : aDekads) result += (result.empty() ? "" : ",") + std::to_string(d);
  return result;
}

}  // namespace

void TMovingSums::CheckArguments() const {
  if (FArgs.SourceCode == FArgs.NewCode)
    throw std::runtime_error("Overwriting of source data records with resulting ones not permitted!");
  ValidatedCode(FArgs.SourceCode);
  ValidatedCode(FArgs.NewCode);
  ValidatedDekad(FStartDekad);
  ValidatedDekad(FEndDekad);
  // With at most 9 dekads a period reaches back no further than dekad 29 of the previous year, so
  // two parts are enough.
  if (FPeriod < 2 || FPeriod > 9) throw std::runtime_error("Invalid period length!");
}

TDerivationTexts TMovingSums::Texts() const {
  const std::string& code = FArgs.SourceCode;
  return {"About to calculate moving sums based on data from table ",
          "About to calculate moving sums from " + code + " values available",
          "About to calculate moving sums from " + code + " values. Continue?",
          "About to calculate moving sums from selected values. Canceled.\r\nOperation aborted by the user",
          "About to calculate moving sums from " + code + " values. Ok",
          "No crops found with yield statistics found in the database!"};
}

std::vector<TValueRow> TMovingSums::Read(int aDekad, const std::vector<int>& aPart) const {
  TStringList placeholders;
  // Names the result dekad for both parts, even when aPart holds dekads of the previous year.
  placeholders.Add("Decade=" + std::to_string(aDekad));
  placeholders.Add("CropNo=" + std::to_string(FSetup.QueryCrop));
  placeholders.Add("IndicatorCode=" + FArgs.SourceCode);
  placeholders.Add("Period=" + Joined(aPart));
  auto rows = ReadValueRows(
      FPerDay ? ".\\Queries\\WeightAverageIndicatorValues.sql" : ".\\Queries\\AverageIndicatorValues.sql",
      placeholders);
  if (rows.empty())
    Log().Report("No source records found for crop with number " + std::to_string(FSetup.QueryCrop) +
                     " in window (" + Joined(aPart) + ")",
                 umtInfo);
  return rows;
}

std::vector<int> TMovingSums::Steps() const { return DekadRange(FStartDekad, FEndDekad); }

std::vector<TValueRow> TMovingSums::Compute(int aDekad) {
  // The window of the per-day values goes in with the first dekad's results.
  if (FPerDay && aDekad == FStartDekad) RewriteSeasonInfo(FStartDekad, FEndDekad);
  Log().Report("About to calculate moving sums for dekad " + std::to_string(aDekad), umtInfo);
  const TPeriodDekads period = PeriodDekads(aDekad, FPeriod);
  // An empty part is not read: its query would get an empty Period list, and the log would report
  // a window that does not exist.
  const auto previous = period.PreviousYear.empty() ? std::vector<TValueRow>{} : Read(aDekad, period.PreviousYear);
  const auto same = Read(aDekad, period.SameYear);
  return CombinePeriodMeans(same, previous, period, FMultiply);
}

void TMovingSums::Stored(int, const TStoreOutcome& aOutcome) {
  ReportStoreOutcome(aOutcome, "moving sum values", Log());
}

void CalcMovingSums(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite, bool aMultiply,
                    int aPeriod, int aStartDekad, int aEndDekad, const std::string& aNewCode, bool aPerDay,
                    TImportObserver& aLog, const TConfirm& aConfirm) {
  TMovingSums(aLog, {aCropNo, aIndicatorCode, aOverwrite, aNewCode}, aMultiply, aPeriod, aStartDekad, aEndDekad,
              aPerDay)
      .Execute(aConfirm);
}
