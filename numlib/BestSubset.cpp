// BESTSUBSET: the trend terms and the forced indicators in every model; indicators linearly
// dependent on those ranked before them are dropped; the subset search engine finds the best
// subsets of the free indicators of every size (up to the cap of free indicators when the rows
// are ordered, since larger ones would be cut); the forced model and every subset found are
// refitted, one row of statistics, t-values and t-codes each, by size and within a size ordered
// by a chosen statistic.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "ModelRows.h"
#include "NumKit.h"
#include "Quenlib.h"
#include "StandHelpers.h"
#include "SubsetSearch.h"

static_assert(std::is_same_v<decltype(&BESTSUBSET), quenlib::TBestSubsetProc>);

namespace quenlib {
namespace {

using rows::Matrices;

constexpr int kMaxListed = kMaxIndicators;

struct Work {
  rows::Prepared prepared;
  rows::FitWork fit;
  std::int32_t ranked[kMaxListed];   // forced, then free indicators, in ranking order
  std::int32_t keys[kMaxListed];
  std::int32_t perm[kMaxModelRows];
  std::int32_t included[kMaxCoef];
  bool dropped[kMaxIndicators + 1];  // per indicator number
  std::int32_t keptForced[kMaxIndicators], keptFree[kMaxIndicators];
  double design[kMaxObs * (kMaxCoef + 1)];  // leading dimension kMaxObs
  double trend[2][kMaxObs];
  double points[kMaxObs];
  double means[kMaxCoef + 1];
  double store[kSearchLd * 3 * kSearchLd];
  double dwork[kSearchDoubleWork];
  std::int32_t iwork[kSearchIntWork];
  double keysByRow[kMaxModelRows];
  std::uint32_t members[kMaxModelRows];  // per row, a bit per kept free indicator
  std::int32_t refitOrder[kMaxModelRows];
  SearchWork search;
};

double* Column(Work& w, int j) { return w.design + static_cast<long>(j) * kMaxObs; }

// Drops the indicators that depend linearly on those ranked before them; on a fit that leaves
// nothing to estimate, that indicator and every later one. Returns -4 in that case, else 0.
// The dropped ones go to `excluded` in the order of dropping.
int DependenceCheck(Work& w, const rows::Call& c, std::int32_t* excluded, int& numExcluded) {
  // Ranking order: the forced indicators by ascending order value, then the free ones (each
  // group sorted on its own, so that no order value can move a free indicator before a forced
  // one or overflow a combined key).
  const int listed = c.numForced + c.numFree;
  auto rank = [&](int first, int count, const std::int32_t* list) {
    for (int j = 0; j < count; ++j) {
      w.keys[j] = c.order[list[j] - 1];
      w.perm[j] = j + 1;
    }
    kit::SortIntegersWithPermutation(count, w.keys, w.perm);
    for (int j = 0; j < count; ++j) w.ranked[first + j] = list[w.perm[j] - 1];
  };
  rank(0, c.numForced, c.forced);
  rank(c.numForced, c.numFree, c.free);
  std::fill(std::begin(w.dropped), std::end(w.dropped), false);

  numExcluded = 0;
  auto drop = [&](std::int32_t indicator) {
    w.dropped[indicator] = true;
    excluded[numExcluded++] = indicator;
  };
  for (int mm = 1; mm <= listed; ++mm) {
    if (!rows::FitRow(c, w.prepared, mm, w.ranked, c.rms, w.fit))
      rows::Fit(c, w.prepared, mm, w.ranked, c.rms, w.fit);
    const int s = w.fit.status;
    if (s == 13 || s == 14 || s == 15) {
      for (int j = mm - 1; j < listed; ++j) drop(w.ranked[j]);
      return -4;
    }
    if (std::trunc(w.fit.stats[0]) < c.trend + mm - numExcluded) drop(w.ranked[mm - 1]);
  }
  return 0;
}

// The design of the search in the layout of the t-value columns (kept free indicators, trend
// terms, kept forced indicators), then the yields, each standardised over the fitting years,
// and its cross products in the engine's store.
void BuildCrossProducts(Work& w, const rows::Call& c, int F, int N) {
  const int n = c.n, m = n - 1, T = c.trend;
  if (T > 0) {
    for (int i = 0; i < n; ++i) w.points[i] = c.years[i] - c.offset;
    kit::OrthogonalPolynomials(n, m, w.points, w.trend[0], T == 2 ? w.trend[1] : nullptr);
  }
  const int p = N + T + F;
  for (int j = 0; j < p; ++j) {
    const double* source;
    if (j < N) source = c.x + static_cast<long>(w.keptFree[j] - 1) * c.ldObs;
    else if (j < N + T) source = w.trend[j - N];
    else source = c.x + static_cast<long>(w.keptForced[j - N - T] - 1) * c.ldObs;
    double* column = Column(w, j);
    std::copy(source, source + n, column);
    double mean = 0.0, sd = 0.0;
    STANDCOL(m, column, mean, sd, column);
    STANDOBS(column[m], mean, sd, column[m]);
  }
  double* yields = Column(w, p);
  std::copy(c.y, c.y + m, yields);
  double mean = 0.0, sd = 0.0;
  STANDCOL(m, yields, mean, sd, yields);
  kit::CrossProducts(m, p + 1, w.design, kMaxObs, w.means, w.store, kSearchLd);
}

// Fits the model of row r (the kept free indicators whose t-value column is set, none in row 1)
// and writes its statistics and t-values.
void Refit(Work& w, const rows::Call& c, const Matrices& m, int r, int F, int N, double rms) {
  const int T = c.trend;
  int numFreeIn = 0;
  int freeColumn[kMaxIndicators];
  for (int j = 1; j <= N && r > 1; ++j)
    if (m.T(r, j) != c.miss) {
      freeColumn[numFreeIn] = j;
      w.included[numFreeIn++] = w.keptFree[j - 1];
    }
  std::copy(w.keptForced, w.keptForced + F, w.included + numFreeIn);
  if (!rows::FitRow(c, w.prepared, numFreeIn + F, w.included, rms, w.fit))
    rows::Fit(c, w.prepared, numFreeIn + F, w.included, rms, w.fit);
  rows::WriteStats(m, r, numFreeIn, w.fit);
  for (int k = 0; k < numFreeIn; ++k) m.T(r, freeColumn[k]) = w.fit.TValue(2 + T + k);
  for (int t = 1; t <= T; ++t) m.T(r, N + t) = w.fit.TValue(1 + t);
  for (int j = 1; j <= F; ++j) m.T(r, N + T + j) = w.fit.TValue(1 + T + numFreeIn + j);
}

// Refits rows 1..count, those whose models begin with the same free indicators one after the
// other, so that each fit takes the columns it shares with the one before from it.
void RefitAll(Work& w, const rows::Call& c, const Matrices& m, int count, int F, int N, double rms) {
  for (int r = 1; r <= count; ++r) {
    std::uint32_t bits = 0;  // the first free indicator the highest bit
    for (int j = 1; j <= N && r > 1; ++j)
      if (m.T(r, j) != c.miss) bits |= 1u << (N - j);
    w.members[r - 1] = bits;
    w.refitOrder[r - 1] = r;
  }
  std::sort(w.refitOrder, w.refitOrder + count,
            [&](std::int32_t a, std::int32_t b) { return w.members[a - 1] < w.members[b - 1]; });
  for (int i = 0; i < count; ++i) Refit(w, c, m, w.refitOrder[i], F, N, rms);
}

bool SizesAscend(const Matrices& m, int count) {
  for (int r = 2; r <= count; ++r)
    if (m.S(r, 2) < m.S(r - 1, 2)) return false;
  return true;
}

}  // namespace
}  // namespace quenlib

QUENLIB_EXPORT void BESTSUBSET(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const std::int32_t* aLeadingDimObs,
    const std::int32_t* aNumIndicators, const std::int32_t* aTimeTrend,
    double* aResidualMeanSquare, const std::int32_t* aUseOrthPol, const double* aYearOffset,
    const double* aMissingValCode, const double* aOptions, const std::int32_t* aIndicatorOrder,
    const std::int32_t* aCoeffSigns, const std::int32_t* aNumForced, const std::int32_t* aNumFree,
    const std::int32_t* aForcedIndicators, const std::int32_t* aFreeIndicators,
    const std::int32_t* aLeadingDimStats, const std::int32_t* aNumColumnsStats,
    double* aSummaryStats, double* aTValues, std::int32_t* aTCodes, std::int32_t* aErrNum,
    std::int32_t* aNumBestModels, std::int32_t* aNumTValues, std::int32_t* aIncludedIndicators,
    std::int32_t* aExcludedIndicators, std::int32_t* aBestModel) {
  using namespace quenlib;
  const rows::Call c{*aNumObs, *aLeadingDimObs, *aNumIndicators, *aTimeTrend, *aUseOrthPol,
                     *aNumForced, *aNumFree, *aLeadingDimStats, *aNumColumnsStats, aYieldArray,
                     aCropYears, aIndicatorData, aOptions, *aResidualMeanSquare, *aYearOffset,
                     *aMissingValCode, aIndicatorOrder, aCoeffSigns, aForcedIndicators,
                     aFreeIndicators};
  rows::Options opt;
  *aErrNum = rows::Check(c, true, opt);
  if (*aErrNum != 0) return;
  Work& w = kit::ThreadWork<Work>();

  const double miss = c.miss;
  const int T = c.trend;
  const Matrices m{aSummaryStats, aTValues, aTCodes, c.ldStats, c.numCols};
  rows::ClearTValues(m, miss);
  rows::Prepare(c, w.prepared);

  // Dependence check and the kept indicators, each list in the caller's order.
  int numExcluded = 0;
  *aErrNum = DependenceCheck(w, c, aExcludedIndicators, numExcluded);
  std::fill(aExcludedIndicators + numExcluded, aExcludedIndicators + kMaxCoef, 0);
  int F = 0, N = 0;
  for (int j = 0; j < c.numForced; ++j)
    if (!w.dropped[c.forced[j]]) w.keptForced[F++] = c.forced[j];
  for (int j = 0; j < c.numFree; ++j)
    if (!w.dropped[c.free[j]]) w.keptFree[N++] = c.free[j];
  const int numTValues = T + F + N;
  *aNumTValues = numTValues;
  for (int j = 0; j < N; ++j) aIncludedIndicators[j] = w.keptFree[j];
  for (int t = 1; t <= T; ++t) aIncludedIndicators[N + t - 1] = -t;
  for (int j = 0; j < F; ++j) aIncludedIndicators[N + T + j] = w.keptForced[j];
  std::fill(aIncludedIndicators + numTValues, aIncludedIndicators + kMaxCoef, 0);

  // Residual mean square of the full model. Only a positive value is usable by later fits (a
  // zero one, from constant yields, would make each of them fail); otherwise the missing code.
  double rms = c.rms;
  if (rms == miss) {
    std::copy(w.keptForced, w.keptForced + F, w.included);
    std::copy(w.keptFree, w.keptFree + N, w.included + F);
    if (!rows::FitRow(c, w.prepared, F + N, w.included, miss, w.fit))
      rows::Fit(c, w.prepared, F + N, w.included, miss, w.fit);
    rms = w.fit.stats[summary::kResidualMS - 1];
  }
  if (!(rms > 0.0 && std::isfinite(rms)) || rms == miss) rms = miss;
  *aResidualMeanSquare = rms;

  // The search writes rows 2 onwards.
  std::int32_t count = 1;
  if (N >= 1) {
    BuildCrossProducts(w, c, F, N);
    const int p = N + T + F;
    int k = 0;
    for (int t = 1; t <= T; ++t) w.iwork[k++] = N + t;
    for (int j = 1; j <= F; ++j) w.iwork[k++] = N + T + j;
    for (int j = 1; j <= N; ++j) w.iwork[k++] = j;
    w.iwork[k] = p + 1;
    const double tol = opt.limitByVif && opt.maxVif > 1.0 ? 1.0 / opt.maxVif : 0.0;
    const int numVars = p + 1, intercept = 1, forced = T + F, obs = c.n - 1, criterion = 1;
    const int ld = kSearchLd, intWork = kSearchIntWork, doubleWork = kSearchDoubleWork;
    std::int32_t status = 0;
    SCREEN(numVars, w.store, intercept, p, forced, obs, criterion, opt.numModels, w.iwork, ld,
           intWork, w.dwork, doubleWork, tol, count, aTValues, c.ldStats, status,
           opt.ordering != 0 ? opt.maxNumFree : -1, true, w.search);
    if (status == kSearchForcedVif) *aErrNum = -5;
    else if (status != 0) *aErrNum = -10 - status;
  }

  RefitAll(w, c, m, count, F, N, rms);
  rows::SetTCodes(m, count, numTValues, opt, miss, [&](int, int col) -> int {
    if (col <= N) return c.signs[w.keptFree[col - 1] - 1];
    if (col <= N + T) return 0;
    return c.signs[w.keptForced[col - N - T - 1] - 1];
  });

  // By size, then within each size by the chosen statistic; sizes above the limit of free
  // indicators are cut once the rows are ordered (the search leaves them out unless it had to
  // search every size).
  if (!SizesAscend(m, count)) {
    for (int r = 1; r <= count; ++r) w.keysByRow[r - 1] = m.S(r, 2);
    kit::SortDoublesWithPermutation(count, w.keysByRow, w.perm);
    rows::PermuteRows(m, 1, count, numTValues, w.perm);
  }
  if (opt.ordering != 0) {
    for (int first = 2; first <= count;) {
      const double size = std::round(m.S(first, 2));
      int last = first;
      while (last < count && std::round(m.S(last + 1, 2)) == size) ++last;
      rows::OrderRows(m, first, last, opt.ordering, numTValues, miss, w.perm);
      if (last < count && std::round(m.S(last + 1, 2)) > opt.maxNumFree) {
        count = last;
        break;
      }
      first = last + 1;
    }
  }

  // Place within size.
  m.S(1, 13) = 1.0;
  for (int r = 2; r <= count; ++r)
    m.S(r, 13) = m.S(r, 2) != m.S(r - 1, 2) ? 1.0 : m.S(r - 1, 13) + 1.0;

  rows::BestModels(m, count, true, miss, aBestModel);
  *aNumBestModels = count;
}
