// SINGLE: the forced model (constant, trend terms, forced indicators) and the forced model plus
// each free indicator in turn, one row of statistics, t-values and t-codes per model, the best
// model per statistic, and the rows ordered by a chosen statistic when asked.
#include <algorithm>
#include <type_traits>

#include "ModelRows.h"
#include "NumKit.h"
#include "Quenlib.h"

static_assert(std::is_same_v<decltype(&SINGLE), quenlib::TSingleProc>);

namespace quenlib {
namespace {

using rows::Matrices;

struct Work {
  rows::Prepared prepared;
  rows::FitWork fit;
  std::int32_t sortedForced[kMaxIndicators];  // forced indicators by ascending order value
  std::int32_t perm[kMaxModelRows];           // sorted forced j came from caller position perm(j)
  std::int32_t keys[kMaxIndicators];
  std::int32_t included[kMaxCoef];
  double moved[kMaxCoef];
};

// The forced t-value columns of row r from fitting order back to the caller's order.
void ForcedColumnsToCallerOrder(Work& w, const Matrices& m, int r, int trend, int numForced) {
  for (int j = 1; j <= numForced; ++j) w.moved[j] = m.T(r, 1 + trend + j);
  for (int j = 1; j <= numForced; ++j) m.T(r, 1 + trend + w.perm[j - 1]) = w.moved[j];
}

}  // namespace
}  // namespace quenlib

QUENLIB_EXPORT void SINGLE(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const std::int32_t* aLeadingDimObs,
    const std::int32_t* aNumIndicators, const std::int32_t* aTimeTrend,
    const double* aResidualMeanSquare, const std::int32_t* aUseOrthPol, const double* aYearOffset,
    const double* aMissingValCode, const double* aOptions, const std::int32_t* aIndicatorOrder,
    const std::int32_t* aCoeffSigns, const std::int32_t* aNumForced, const std::int32_t* aNumFree,
    const std::int32_t* aForcedIndicators, const std::int32_t* aFreeIndicators,
    const std::int32_t* aLeadingDimStats, const std::int32_t* aNumColumnsStats,
    double* aSummaryStats, double* aTValues, std::int32_t* aTCodes, std::int32_t* aErrNum,
    std::int32_t* aBestModel) {
  using namespace quenlib;
  const rows::Call c{*aNumObs, *aLeadingDimObs, *aNumIndicators, *aTimeTrend, *aUseOrthPol,
                     *aNumForced, *aNumFree, *aLeadingDimStats, *aNumColumnsStats, aYieldArray,
                     aCropYears, aIndicatorData, aOptions, *aResidualMeanSquare, *aYearOffset,
                     *aMissingValCode, aIndicatorOrder, aCoeffSigns, aForcedIndicators,
                     aFreeIndicators};
  rows::Options opt;
  *aErrNum = rows::Check(c, false, opt);
  if (*aErrNum != 0) return;
  Work& w = kit::ThreadWork<Work>();

  const double miss = c.miss;
  const int T = c.trend, F = c.numForced, N = c.numFree;
  const int numTCols = 1 + T + F, numRows = N + 1;
  const Matrices m{aSummaryStats, aTValues, aTCodes, c.ldStats, c.numCols};
  rows::ClearTValues(m, miss);
  rows::Prepare(c, w.prepared);

  // Forced indicators in ascending order of their order values.
  for (int j = 0; j < F; ++j) {
    w.keys[j] = c.order[c.forced[j] - 1];
    w.perm[j] = j + 1;
  }
  kit::SortIntegersWithPermutation(F, w.keys, w.perm);
  for (int j = 0; j < F; ++j) w.sortedForced[j] = c.forced[w.perm[j] - 1];

  // The forced model.
  rows::FitWork& fit = w.fit;
  if (T == 0 && F == 0 && N == 0) {
    rows::FitMeanOnly(c, fit);
  } else {
    rows::Fit(c, w.prepared, F, w.sortedForced, c.rms, fit);
    if (fit.status == 14 || fit.status == 15) *aErrNum = -1;
    else if (fit.status == -3) *aErrNum = -2;
  }
  rows::WriteStats(m, 1, 0.0, fit);
  for (int col = 2; col <= numTCols; ++col) m.T(1, col) = fit.TValue(col);

  // The forced model plus each free indicator.
  std::copy(w.sortedForced, w.sortedForced + F, w.included);
  for (int k = 1; k <= N; ++k) {
    const int indicator = c.free[k - 1];
    w.included[F] = indicator;
    rows::Fit(c, w.prepared, F + 1, w.included, c.rms, fit);
    rows::WriteStats(m, 1 + k, indicator, fit);
    m.T(1 + k, 1) = fit.TValue(2 + T + F);
    for (int col = 2; col <= numTCols; ++col) m.T(1 + k, col) = fit.TValue(col);
  }
  for (int r = 1; r <= numRows; ++r) ForcedColumnsToCallerOrder(w, m, r, T, F);

  rows::SetTCodes(m, numRows, numTCols, opt, miss, [&](int r, int col) -> int {
    if (col == 1) return r == 1 ? 0 : c.signs[static_cast<int>(m.S(r, 2)) - 1];
    if (col <= 1 + T) return 0;
    return c.signs[c.forced[col - 2 - T] - 1];
  });

  if (F == 0 && N == 0) {
    // Only the forced model: it is the best by every statistic, and there is nothing to order.
    std::fill(aBestModel, aBestModel + kNumStatsColumns, 0);
    for (int col : {3, 4, 5, 8, 10, 11}) aBestModel[col - 1] = 1;
    return;
  }
  const bool withCp = c.rms != miss;
  rows::BestModels(m, numRows, withCp, miss, aBestModel);
  if (opt.ordering == 0) return;
  rows::OrderRows(m, 1, numRows, opt.ordering, numTCols, miss, w.perm);
  for (int e = 0; e < kNumStatsColumns; ++e) {
    if (aBestModel[e] == 0) continue;
    for (int i = 0; i < numRows; ++i)
      if (w.perm[i] == aBestModel[e]) {
        aBestModel[e] = i + 1;
        break;
      }
  }
}
