/*
 * Picks one row of a search's statistics by the ordering criterion. SelectBestModel filters the
 * rows by size, VIF and term acceptability, sorts what is left and takes the first; with Mallows
 * Cp it sorts within each model size and then climbs from size 0 upwards while the gain is large
 * enough. The search must have filled the shared result matrices before, and row 1 is the answer
 * whenever no candidate is left.
 */
#include "batch/UBatchModelChoice.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "framework/UUserMessage.h"
#include "platform/QuenlibApi.h"

namespace {

constexpr int kMallowsCp = quenlib::modelrow::kMallowsCp;

struct TEntry {
  double Value;
  int Model;
};

}  // namespace

// Only a reference to aResults is kept, so the matrices must outlive this object; rows are read as
// they stand when SelectBestModel runs.
TBatchModelChoice::TBatchModelChoice(const TSearchResults& aResults, int aModelOrdering,
                                     bool aLargerIsBetter, double aMaxVifMeasure,
                                     int aMaxNumModelsInSubset, bool aSingleFree)
    : FResults(aResults),
      FModelOrdering(aModelOrdering),
      FLargerIsBetter(aLargerIsBetter),
      FMaxVifMeasure(aMaxVifMeasure),
      FMaxNumModelsInSubset(aMaxNumModelsInSubset),
      FSingleFree(aSingleFree) {}

bool TBatchModelChoice::IsLargerBetter(const std::string& aStatisticName) {
  return aStatisticName.find("R-squared") != std::string::npos;
}

// Values that differ only beyond single precision count as equal, which lets the stable sort in
// SelectBestModel keep their row order.
int TBatchModelChoice::CompareAscending(double aValue1, double aValue2) {
  const float a = static_cast<float>(aValue1);
  const float b = static_cast<float>(aValue2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

double TBatchModelChoice::CorrectMallowsCp(int n, int P, int k, double Cp) {
  if (n - P <= 3) {  // no division by zero and no negative count
    GetUserMessage().setText(
        "Unable to correct Mallows Cp due to too few observations and too many indicators.", umtInfo);
    return Cp;
  }
  return Cp - 2.0 * (P - k + 1) / static_cast<double>(n - P - 3);
}

bool TBatchModelChoice::HasAcceptableTerms(int i) const {
  if (i == 1) return true;
  bool anyPresent = false;
  for (int j = 1; j <= FResults.FNumTValues && j <= kMaxCoefficients; ++j) {
    if (FResults.TValues(i, j) == FResults.MissingValCode) continue;
    anyPresent = true;
    if (FResults.TCodes(i, j) != 0) return false;
  }
  return anyPresent;
}

int TBatchModelChoice::SelectBestModel(int n, int T, int p) const {
  const int c = FModelOrdering;
  if (c < 1 || c > TStatisticsMatrix::Columns) return 1;
  const TStatisticsMatrix& stats = FResults.SummaryStats;
  const bool noVifLimit = std::fabs(FMaxVifMeasure) < 1e-8;
  const int maxIndicators =
      FSingleFree ? kMaxIndicators : static_cast<int>(std::lround(FResults.Options[quenlib::option::kMaxNumFree]));
  const auto admitted = [&](int i) {
    return TRegrModelHelper::IsModelToDisplay(i, FMaxNumModelsInSubset, maxIndicators, stats);
  };
  // In single-free rows the statistic is an indicator number, so 17 means size 1, not 17.
  const auto size = [&](int i) {
    const int value = static_cast<int>(std::lround(stats(i, quenlib::modelrow::kIndicators)));
    return FSingleFree ? (value > 0 ? 1 : 0) : value;
  };

  // Groups of candidates by model size; with any criterion but Mallows Cp only group 0 is used.
  std::map<int, std::vector<TEntry>> groups;
  groups[0];
  if (c == kMallowsCp) {
    int lastSize = 0;
    // A size entered here keeps its group even when its rows are all turned down below; such an
    // empty group then ends the climb.
    for (int i = 1; i <= FResults.FNumBestModels && i <= kMaxModelRows; ++i)
      if (admitted(i) && size(i) > lastSize) {
        lastSize = size(i);
        groups[lastSize];
      }
  }
  for (int i = 1; i <= kMaxModelRows; ++i) {
    // The tables are zeroed before each item, so a zero criterion marks the end of the filled
    // rows; row 1 is exempt.
    if (i > 1 && stats(i, c) == 0) break;
    if (i != 1 && !admitted(i)) continue;
    // The negated comparison also turns down a row whose VIF is NaN.
    if (!noVifLimit && !(stats(i, quenlib::modelrow::kMaxVif) < FMaxVifMeasure)) continue;
    if (!HasAcceptableTerms(i)) continue;
    if (c == kMallowsCp) {
      const int s = size(i);
      // With these arguments the correction is 2 (p - s) / (n - T - p - 3): for n = 20, T = 1, p =
      // 5 and s = 2 it takes 6/11 off Cp, and nothing when s = p.
      groups[s].push_back({CorrectMallowsCp(n, T + p, s + T + 1, stats(i, kMallowsCp)), i});
    } else {
      groups[0].push_back({stats(i, c), i});
    }
  }
  for (auto& [groupSize, entries] : groups)
    std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
      return (FLargerIsBetter ? CompareDescending(a.Value, b.Value) : CompareAscending(a.Value, b.Value)) < 0;
    });

  const std::vector<TEntry>& first = groups[0];
  if (first.empty()) return 1;
  if (c != kMallowsCp) return first.front().Model;

  TEntry best = first.front();
  for (auto it = std::next(groups.begin()); it != groups.end(); ++it) {
    bool improved = false;
    // From a best Cp of 20 an entry must lie below 18 to replace it; the next size is then
    // measured against the new value, and the first size without such a gain stops the climb.
    for (const TEntry& entry : it->second)
      if (HasAcceptableTerms(entry.Model) && best.Value - entry.Value > std::fabs(0.1 * best.Value)) {
        best = entry;
        improved = true;
        break;
      }
    if (!improved) break;
  }
  return best.Model;
}
