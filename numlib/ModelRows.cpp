// What SINGLE and BESTSUBSET share (see ModelRows.h).
#include "ModelRows.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "FitModel0.h"
#include "NumKit.h"
#include "Quenlib.h"

namespace quenlib::rows {
namespace {

constexpr double kTruncationScale = 100000000.0;

// The nearest integer of x when it lies in lo..hi.
bool RoundedIn(double x, int lo, int hi, int& out) {
  if (!std::isfinite(x)) return false;
  const double r = std::round(x);
  if (r < lo || r > hi) return false;
  out = static_cast<int>(r);
  return true;
}

// Numbers in 1..maxNumber, none twice.
bool ValidList(int count, const std::int32_t* list, int maxNumber) {
  for (int i = 0; i < count; ++i) {
    if (list[i] < 1 || list[i] > maxNumber) return false;
    for (int j = 0; j < i; ++j)
      if (list[j] == list[i]) return false;
  }
  return true;
}

int CheckOptions(const Call& c, bool bestSubset, Options& opt) {
  const double* o = c.options;
  int wrongSign = 0, nonSignif = 0, limit = 0;
  if (!RoundedIn(o[0], -12, 12, opt.ordering) || !RoundedIn(o[1], 0, 1, wrongSign) ||
      !RoundedIn(o[2], 0, 1, nonSignif) || !(o[3] >= 0.0 && o[3] <= 1.0))
    return 8;
  opt.wrongSign = wrongSign == 1;
  opt.nonSignif = nonSignif == 1;
  opt.significance = o[3];
  if (!bestSubset) return 0;
  if (!RoundedIn(o[4], 0, 1, limit) || o[5] == c.miss || !(o[5] >= 1.0) ||
      !RoundedIn(o[6], 0, 30, opt.maxNumFree) || !RoundedIn(o[7], 0, 40, opt.numModels))
    return 8;
  opt.limitByVif = limit == 1;
  opt.maxVif = o[5];
  return 0;
}

}  // namespace

int Check(const Call& c, bool bestSubset, Options& opt) {
  const double miss = c.miss;
  // Capacities first, as FITMODEL checks its own: the result matrices hold at most kMaxModelRows
  // rows and kMaxCoef t-value columns, and a call that claims more writes nothing.
  if (c.numInd < 0 || c.numInd > kMaxIndicators || c.n < 0 || c.n > kMaxObs || c.n > c.ldObs ||
      c.ldObs > kMaxObs || c.ldStats > kMaxModelRows || c.numCols > kMaxCoef)
    return 1;
  if (c.n < 3) return 2;
  // Counts are compared without sums that could overflow near the integer limit.
  if (c.numForced < 0 || c.numFree < 0 || c.numForced > c.numInd || c.numFree > c.numInd - c.numForced)
    return 3;
  const long long trend = c.trend;  // not checked before status 6
  if (bestSubset) {
    // Option 8 is checked with status 8; an unusable value cannot pass this test either way.
    const double b = std::round(c.options[7]);
    if (!(c.ldStats >= c.numFree * b + 1.0) && std::isfinite(b)) return 4;
    if (c.numCols < c.numFree + trend + c.numForced) return 5;
  } else {
    if (c.ldStats < c.numFree + 1) return 4;
    if (c.numCols < 1 + trend + c.numForced) return 5;
  }
  if (c.orthPol < 0 || c.orthPol > 1 || c.trend < 0 || c.trend > 2) return 6;
  if (c.rms <= 0.0 && c.rms != miss) return 7;
  if (const int s = CheckOptions(c, bestSubset, opt); s != 0) return s;
  const int listed = c.numForced + c.numFree;
  if (listed > 0) {
    for (int j = 0; j < c.numInd; ++j)
      if (c.order[j] < 0) return 9;
    for (int j = 0; j < listed; ++j)
      for (int k = 0; k < j; ++k)
        if (c.order[j] == c.order[k]) return 9;
  }
  for (int j = 0; j < c.numInd; ++j)
    if (c.signs[j] < -1 || c.signs[j] > 1) return 10;
  if (!ValidList(c.numForced, c.forced, c.numInd)) return 11;
  if (!ValidList(c.numFree, c.free, c.numInd)) return 12;
  for (int j = 0; j < c.numFree; ++j)
    for (int k = 0; k < c.numForced; ++k)
      if (c.free[j] == c.forced[k]) return 13;
  const int m = c.n - 1;
  if (kit::AnyMissing(m, c.y, miss) || kit::AnyMissing(m, c.years, miss) || c.years[m] == miss)
    return 14;
  if (c.ldObs == c.n) {  // the indicators' columns follow each other: one run of values
    if (kit::AnyMissing(c.n * c.numInd, c.x, miss)) return 15;
  } else {
    for (int j = 0; j < c.numInd; ++j)
      if (kit::AnyMissing(c.n, c.x + static_cast<long>(j) * c.ldObs, miss)) return 15;
  }
  if (!kit::YearsIncrease(c.n, c.years)) return 16;
  return 0;
}

void Prepare(const Call& c, Prepared& p) {
  std::int32_t listed[kMaxIndicators];
  const int count = c.numForced + c.numFree;
  std::copy(c.forced, c.forced + c.numForced, listed);
  std::copy(c.free, c.free + c.numFree, listed + c.numForced);
  std::fill(std::begin(p.columnOf), std::end(p.columnOf), -1);
  ++p.stamp;
  for (int j = 0; j < count; ++j) p.columnOf[listed[j]] = c.trend + j;
  fitmodel::BuildDesign(c.n, c.y, c.years, c.x, c.ldObs, c.trend, c.orthPol, c.offset, count,
                        listed, p.all);
}

namespace {

// FITMODEL itself, for the model without any regressor (the mean-only fit).
void FitThroughFitModel(const Call& c, int numIncluded, const std::int32_t* included, double rms,
                        FitWork& w) {
  double coef[kMaxCoef * kNumCoefColumns], varcov[kMaxCoef * kMaxCoef];
  double cases[kMaxObs * kNumCaseColumns], limits[kNumLimits];
  const std::int32_t numEstimates = 1 + c.trend + numIncluded, ld = kMaxCoef;
  const std::int32_t n = c.n, ldObs = c.ldObs, numInd = c.numInd, trend = c.trend,
                     orthPol = c.orthPol, q = numIncluded;
  FITMODEL(&n, c.y, c.years, c.x, &ldObs, &numInd, &trend, &rms, &orthPol, &c.offset, &c.miss,
           &q, included, &numEstimates, &ld, &ld, w.stats, coef, varcov, cases, limits,
           &w.status);
  for (int j = 0; j < numEstimates; ++j) w.tvalues[j] = coef[j + 2 * kMaxCoef];
}

}  // namespace

void Fit(const Call& c, const Prepared& p, int numIncluded, const std::int32_t* included,
         double rms, FitWork& w) {
  const double miss = c.miss;
  std::fill(std::begin(w.stats), std::end(w.stats), miss);
  std::fill(std::begin(w.tvalues), std::end(w.tvalues), miss);
  const int k = c.trend + numIncluded;
  if (k == 0) {
    FitThroughFitModel(c, numIncluded, included, rms, w);
    return;
  }
  // The checks of FITMODEL hold: Check made them for the whole call, and every list is drawn
  // from the listed indicators without repeats.
  int columns[kMaxCoef];
  for (int j = 0; j < c.trend; ++j) columns[j] = j;
  for (int j = 0; j < numIncluded; ++j) columns[c.trend + j] = p.columnOf[included[j]];
  fitmodel::Design& d = w.design;
  fitmodel::Core& core = w.core;
  fitmodel::SelectColumns(p.all, k, columns, d);
  const int solved = fitmodel::Solve(d, core, false);
  if (solved != 0) {
    w.status = solved;
    if (solved != kStatusNoVarCovMatrix) fitmodel::WriteFailedFitStats(d, core, solved, miss, w.stats);
    return;
  }
  w.status = fitmodel::WriteSummaryStats(d, core, c.trend, rms, miss, w.stats);
  for (int j = 0; j <= k; ++j) {
    const fitmodel::CoefficientRow row = fitmodel::Coefficient(d, core, j);
    if (!row.missing) w.tvalues[j] = kit::OrMissing(row.estimate / row.se, miss);
  }
}

namespace {

// Σ v[i]² over i < count, in four interleaved partial sums (the rows vectorise).
inline double SumOfSquares(int count, const double* v) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  int i = 0;
  for (; i + 4 <= count; i += 4)
    for (int l = 0; l < 4; ++l) s[l] += v[i + l] * v[i + l];
  for (; i < count; ++i) s[0] += v[i] * v[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

}  // namespace

// The loops over the observations take four values a step where the processor has AVX2; the
// arithmetic is the same, so are the results.
__attribute__((target_clones("avx2", "default")))
bool FitRow(const Call& c, const Prepared& p, int numIncluded, const std::int32_t* included,
            double rms, FitWork& w) {
  const fitmodel::Design& all = p.all;
  const double miss = c.miss;
  const int k = c.trend + numIncluded, n = all.n, m = n - 1, dfE = m - 1 - k;
  if (k == 0 || k >= kMaxCoef || dfE < 1) return false;
  int col[kMaxCoef + 1];
  for (int j = 0; j < c.trend; ++j) col[j] = j;
  for (int j = 0; j < numIncluded; ++j) col[c.trend + j] = p.columnOf[included[j]];
  col[k] = all.k;  // the response
  const double* sscp = all.sscp;
  auto S = [&](int i, int j) { return sscp[col[i] + col[j] * kMaxCoef]; };

  // Cholesky factor of the block, the response last (its column: Qᵀy, its pivot: the residual
  // sum of squares), a column at a time: every entry takes its terms in the order of the
  // sequential sweep. A column that the sweep's test would not keep leaves the fit to Fit. With
  // each column of the factor come the same column of R⁻¹ (back substitution from its diagonal
  // up) and of Zc·R⁻¹, whose squares sum to the leverages. Columns that this model shares, in
  // order, with the one before are taken as they were.
  FitWork::LeadingColumns& h = w.leading;
  if (h.design != &p || h.stamp != p.stamp) {
    h.design = &p;
    h.stamp = p.stamp;
    h.count = 0;
  }
  int shared = 0;
  while (shared < h.count && shared < k && h.col[shared] == col[shared]) ++shared;
  h.count = shared;
  auto R = [&](int i, int j) { return h.r[i + j * kMaxCoef]; };
  auto X = [&](int i) { return h.x + i * kMaxCoef; };  // row i of R⁻¹
  for (int l = shared; l < k; ++l) {
    double* rl = h.r + l * kMaxCoef;
    for (int i = 0; i < l; ++i) {
      double v = S(i, l);
      const double* ri = h.r + i * kMaxCoef;
      for (int j = 0; j < i; ++j) v -= ri[j] * rl[j];
      rl[i] = v * h.rdiag[i];
    }
    double d = S(l, l);
    for (int j = 0; j < l; ++j) d -= rl[j] * rl[j];
    const double own = S(l, l);
    if (!std::isfinite(d) || !(own > 0.0) || !(d > kFitTolerance * own)) return false;
    rl[l] = std::sqrt(d);
    h.rdiag[l] = 1.0 / rl[l];
    h.col[l] = col[l];
    for (int i = 0; i < l; ++i) X(i)[l] = 0.0;
    X(l)[l] = 1.0;
    for (int t = l; t >= 0; --t) {
      X(t)[l] *= h.rdiag[t];
      const double xt = X(t)[l];
      for (int i = 0; i < t; ++i) X(i)[l] -= R(i, t) * xt;
    }
    double wl[kMaxObs];
    const double* zc0 = all.zc + static_cast<long>(col[0]) * kMaxObs;
    const double r0 = X(0)[l];
    for (int i = 0; i < n; ++i) wl[i] = zc0[i] * r0;
    for (int a = 1; a <= l; ++a) {
      const double* zc = all.zc + static_cast<long>(col[a]) * kMaxObs;
      const double ra = X(a)[l];
      for (int i = 0; i < n; ++i) wl[i] += zc[i] * ra;
    }
    const double* before = l > 0 ? h.lev[l - 1] : nullptr;
    double* lev = h.lev[l];
    for (int i = 0; i < n; ++i) lev[i] = (l > 0 ? before[i] : 1.0 / m) + wl[i] * wl[i];
    // The response's entry of this row of the factor.
    double v = S(l, k);
    for (int j = 0; j < l; ++j) v -= rl[j] * h.ry[j];
    h.ry[l] = v * h.rdiag[l];
    h.count = l + 1;
  }
  {
    const double own = S(k, k);
    double d = own;
    for (int j = 0; j < k; ++j) d -= h.ry[j] * h.ry[j];
    if (!std::isfinite(d) || !(own > 0.0) || !(d > kFitTolerance * own)) return false;
  }
  // Coefficients by back substitution; the variances' diagonal factor is the row sums of squares
  // of R⁻¹.
  double beta[kMaxCoef], csDiag[kMaxCoef];
  for (int j = k - 1; j >= 0; --j) {
    double v = h.ry[j];
    for (int l = j + 1; l < k; ++l) v -= R(j, l) * beta[l];
    beta[j] = v * h.rdiag[j];
  }
  for (int i = 0; i < k; ++i) {
    const double* row = X(i);
    double v = 0.0;
    for (int j = i; j < k; ++j) v += row[j] * row[j];
    csDiag[i] = v;
  }
  // A variance inflation near the collinearity limit leaves the warning to Fit's own figures.
  double largestVif = -std::numeric_limits<double>::infinity();
  for (int j = 0; j < k; ++j) {
    const double vif = std::max(S(j, j) * csDiag[j], 1.0);
    if (!(vif < 0.99 * kCollinearityLimit)) return false;
    if (j >= c.trend) largestVif = std::max(largestVif, vif);
  }

  // Fitted values (the target year's too) and residuals.
  const double* response = all.z + static_cast<long>(all.k) * kMaxObs;
  double fitted[kMaxObs], e[kMaxObs];
  for (int i = 0; i < n; ++i) fitted[i] = all.zmean[all.k];
  for (int a = 0; a < k; ++a) {
    const double* zc = all.zc + static_cast<long>(col[a]) * kMaxObs;
    const double b = beta[a];
    for (int i = 0; i < n; ++i) fitted[i] += b * zc[i];
  }
  for (int i = 0; i < m; ++i) e[i] = response[i] - fitted[i];
  const double sse = SumOfSquares(m, e), sst = S(k, k);
  if (!(sse > 1e-8 * sst)) return false;  // near a perfect fit: Fit's refined residuals decide
  const double* lev = h.lev[k - 1];
  for (int i = 0; i < m; ++i) e[i] /= 1.0 - std::min(lev[i], 1.0);
  const double press = SumOfSquares(m, e);

  // The statistics as WriteSummaryStats gives them, in the units of the data.
  std::fill(std::begin(w.stats), std::end(w.stats), miss);
  std::fill(std::begin(w.tvalues), std::end(w.tvalues), miss);
  auto stat = [&](int slot, double v) { w.stats[slot - 1] = kit::OrMissing(v, miss); };
  const double sy = all.sy, sy2 = sy * sy, s2 = sse / dfE, dfR = k, ssr = sst - sse;
  stat(1, dfR);
  stat(2, dfE);
  stat(3, m - 1);
  stat(4, ssr * sy2);
  stat(5, sse * sy2);
  stat(6, sst * sy2);
  stat(7, ssr / dfR * sy2);
  stat(8, s2 * sy2);
  stat(9, (ssr / dfR) / s2);
  stat(11, 100.0 * ssr / sst);
  const double ratio = s2 / (sst / (m - 1));
  stat(12, ratio > 1.0 ? 0.0 : 100.0 * (1.0 - ratio));
  stat(13, kit::IsMissing(rms, miss) ? miss : sse * sy2 / rms - (m - 2.0 * (dfR + 1)));
  stat(14, sy * std::sqrt(s2));
  stat(15, dfE);
  stat(16, sy * std::sqrt(press / m));
  stat(17, sy * fitted[m] + all.ybar);
  const double s14 = w.stats[13], hn = lev[m];
  const bool haveSe = !kit::IsMissing(s14, miss) && std::isfinite(hn);
  stat(18, haveSe ? std::sqrt(hn) * s14 : miss);
  stat(19, haveSe ? std::sqrt(1.0 + hn) * s14 : miss);
  stat(20, largestVif > -std::numeric_limits<double>::infinity() ? largestVif : miss);
  for (int j = 0; j < k; ++j) {
    const int a = col[j];
    const double bd = all.orth[a] ? sy : sy / all.sd[a];
    const double estimate = bd * beta[j];
    const double se = std::sqrt(bd * (s2 * csDiag[j]) * bd);
    const bool estNone = estimate == 0.0 || !std::isfinite(estimate);
    const bool seNone = se == 0.0 || !std::isfinite(se);
    if ((estNone && seNone) || !std::isfinite(se)) continue;
    w.tvalues[j + 1] = kit::OrMissing(estimate / se, miss);
  }
  w.status = 0;
  return true;
}

void FitMeanOnly(const Call& c, FitWork& w) {
  double coef[kMaxCoef * kNumCoefColumns], varcov[kMaxCoef * kMaxCoef];
  double cases[kMaxObs * kNumCaseColumns], limits[kNumLimits];
  std::fill(std::begin(w.stats), std::end(w.stats), c.miss);
  std::fill(std::begin(coef), std::end(coef), c.miss);
  std::fill(std::begin(varcov), std::end(varcov), c.miss);
  std::fill(std::begin(cases), std::end(cases), c.miss);
  std::fill(std::begin(limits), std::end(limits), c.miss);
  FITMODEL0(c.n, c.y, 1, c.rms, w.stats, coef, kMaxCoef, varcov, kMaxCoef, cases, c.ldObs,
            limits, c.miss);
  std::fill(std::begin(w.tvalues), std::end(w.tvalues), c.miss);
  w.tvalues[0] = coef[2 * kMaxCoef];
  w.status = 0;
}

void ClearTValues(const Matrices& m, double miss) {
  for (int col = 1; col <= m.numCols; ++col)
    for (int r = 1; r <= m.ld; ++r) m.T(r, col) = miss;
}

void WriteStats(const Matrices& m, int r, double second, const FitWork& w) {
  m.S(r, 1) = w.status;
  m.S(r, 2) = second;
  for (int col = modelrow::kRSquared; col <= modelrow::kMaxVif; ++col)
    m.S(r, col) = w.stats[modelrow::SummarySlot(col) - 1];
}

double CriticalValue(double significance, double df) {
  if (!(significance > 0.0)) return std::numeric_limits<double>::infinity();
  return kit::StudentTInverse(1.0 - significance / 2.0, df);
}

int BestRow(const Matrices& m, int first, int last, int col, bool largestWins, double miss) {
  const double missingAs = largestWins ? -1.0 : std::numeric_limits<double>::max();
  int best = first;
  double bestValue = 0.0;
  for (int r = first; r <= last; ++r) {
    double v = m.S(r, col);
    if (v == miss || !std::isfinite(v)) v = missingAs;
    if (r == first || (largestWins ? v > bestValue : v < bestValue)) {
      best = r;
      bestValue = v;
    }
  }
  return best;
}

void BestModels(const Matrices& m, int numRows, bool withCp, double miss, std::int32_t* best) {
  std::fill(best, best + kNumStatsColumns, 0);
  for (int col : {3, 4}) best[col - 1] = BestRow(m, 1, numRows, col, true, miss);
  for (int col : {8, 10, 11}) best[col - 1] = BestRow(m, 1, numRows, col, false, miss);
  if (withCp) best[4] = BestRow(m, 1, numRows, 5, false, miss);
}

void OrderRows(const Matrices& m, int first, int last, int ordering, int numTCols, double miss,
               std::int32_t* perm) {
  double keys[kMaxModelRows];
  const int count = last - first + 1;
  const int col = std::abs(ordering);
  const bool fromLargest = col == 3 || col == 4;
  auto value = [&](int r, bool& missing) {
    double v = m.S(r, col);
    missing = v == miss || !std::isfinite(v);
    if (missing && col == 12) {
      v = 1.0;  // no indicator: no inflation
      missing = false;
    }
    return v;
  };
  double largest = -std::numeric_limits<double>::infinity();
  for (int r = first; r <= last; ++r) {
    bool missing;
    const double v = value(r, missing);
    if (!missing) largest = std::max(largest, v);
  }
  for (int i = 0; i < count; ++i) {
    bool missing;
    const double v = value(first + i, missing);
    double key = missing ? i + 1.0 : (fromLargest ? -v : v - largest);
    if (ordering < 0) key = std::trunc(key * kTruncationScale);
    keys[i] = key;
  }
  kit::SortDoublesWithPermutation(count, keys, perm);
  for (int i = 0; i < count; ++i) perm[i] += first - 1;
  PermuteRows(m, first, last, numTCols, perm);
}

void PermuteRows(const Matrices& m, int first, int last, int numTCols, const std::int32_t* perm) {
  double dtmp[kMaxModelRows];
  std::int32_t itmp[kMaxModelRows];
  const int count = last - first + 1;
  for (int col = 1; col <= kNumStatsColumns; ++col) {
    for (int i = 0; i < count; ++i) dtmp[i] = m.S(perm[i], col);
    for (int i = 0; i < count; ++i) m.S(first + i, col) = dtmp[i];
  }
  for (int col = 1; col <= numTCols; ++col) {
    for (int i = 0; i < count; ++i) dtmp[i] = m.T(perm[i], col);
    for (int i = 0; i < count; ++i) m.T(first + i, col) = dtmp[i];
    for (int i = 0; i < count; ++i) itmp[i] = m.C(perm[i], col);
    for (int i = 0; i < count; ++i) m.C(first + i, col) = itmp[i];
  }
}

}  // namespace quenlib::rows
