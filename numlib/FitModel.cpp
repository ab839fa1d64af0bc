// FITMODEL: one regression fit of the yield on a constant, the trend terms and the included
// indicators, with its coefficient table, covariance matrix, summary and case statistics and the
// limits for judging them. All fits are done on standardised variables and reported in the units
// of the data.
#include "FitModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "FitModel0.h"
#include "NumKit.h"
#include "Quenlib.h"
#include "StandHelpers.h"

static_assert(std::is_same_v<decltype(&FITMODEL), quenlib::TFitModelProc>);

namespace quenlib {
namespace fitmodel {
namespace {

using kit::IsMissing;
using kit::OrMissing;

constexpr double kInf = std::numeric_limits<double>::infinity();

void StandardiseColumn(int n, const double* source, double* column, double& mean, double& sd) {
  const int m = n - 1;
  std::copy(source, source + n, column);
  STANDCOL(m, column, mean, sd, column);
  STANDOBS(column[m], mean, sd, column[m]);
}

}  // namespace

// Design: trend terms, then the included indicators, then the response, all standardised over
// the fitting years; observation n with the fitting years' means and standard deviations.
void BuildDesign(int n, const double* y, const double* years, const double* x, int ldObs,
                 int trend, int orthPol, double offset, int q, const std::int32_t* included,
                 Design& d) {
  const int m = n - 1;
  double trendTerm[2][kMaxObs];
  for (int i = 0; i < n; ++i) trendTerm[0][i] = years[i] - offset;
  if (orthPol == 1) {
    double t[kMaxObs];
    std::copy(trendTerm[0], trendTerm[0] + n, t);
    kit::OrthogonalPolynomials(n, m, t, trendTerm[0], trend == 2 ? trendTerm[1] : nullptr);
  } else if (trend == 2) {
    for (int i = 0; i < n; ++i) trendTerm[1][i] = trendTerm[0][i] * trendTerm[0][i];
  }
  const int k = trend + q;
  d.n = n;
  d.k = k;
  for (int j = 0; j < k; ++j) {
    const double* source =
        j < trend ? trendTerm[j] : x + static_cast<long>(included[j - trend] - 1) * ldObs;
    StandardiseColumn(n, source, d.z + j * kMaxObs, d.mean[j], d.sd[j]);
    d.orth[j] = j < trend && orthPol == 1;
  }
  double* response = d.z + k * kMaxObs;
  std::copy(y, y + m, response);
  STANDCOL(m, response, d.ybar, d.sy, response);
  kit::CrossProducts(m, k + 1, d.z, kMaxObs, d.zmean, d.sscp, kMaxCoef);
  for (int j = 0; j <= k; ++j) {
    const double* column = d.z + j * kMaxObs;
    double* centred = d.zc + j * kMaxObs;
    const int rows = j < k ? n : m;
    for (int i = 0; i < rows; ++i) centred[i] = column[i] - d.zmean[j];
  }
}

void SelectColumns(const Design& all, int k, const int* columns, Design& d) {
  const int n = all.n, m = n - 1;
  d.n = n;
  d.k = k;
  d.ybar = all.ybar;
  d.sy = all.sy;
  int from[kMaxCoef + 1];
  std::copy(columns, columns + k, from);
  from[k] = all.k;
  for (int j = 0; j <= k; ++j) {
    const int a = from[j];
    const double* centred = all.zc + a * kMaxObs;
    std::copy(centred, centred + (j < k ? n : m), d.zc + j * kMaxObs);
    d.zmean[j] = all.zmean[a];
    if (j < k) {
      d.mean[j] = all.mean[a];
      d.sd[j] = all.sd[a];
      d.orth[j] = all.orth[a];
    }
    for (int i = 0; i <= k; ++i) d.sscp[i + j * kMaxCoef] = all.sscp[from[i] + a * kMaxCoef];
  }
  const double* response = all.z + all.k * kMaxObs;
  std::copy(response, response + m, d.z + k * kMaxObs);
}

int Solve(const Design& d, Core& core, bool withCrossLeverage) {
  const int n = d.n, m = n - 1, k = d.k;
  kit::LeastSquaresFit& fit = core.fit;
  if (kit::FitFromCrossProducts(k, d.sscp, kMaxCoef, kFitTolerance, fit) != kit::SweepStatus::Ok)
    return 13;
  kit::RefineFactorWithCentredData(m, d.zc, kMaxObs, fit);
  kit::RefineWithCentredData(m, d.zc, kMaxObs, fit);

  core.rank = 1 + fit.numKept;
  core.dfE = m - core.rank;
  core.sse = fit.residualSS;
  if (core.dfE < 1) return 14;
  if (!(core.sse > 0.0)) return 15;

  // Statistics of the standardised model.
  const int dfE = core.dfE;
  core.sst = d.sscp[k + k * kMaxCoef];
  core.ssr = core.sst - core.sse;
  core.s2 = core.sse / dfE;
  core.dfR = core.rank - 1;
  const double s2 = core.s2;
  auto cs_ = [&](int i, int j) { return fit.Cs[i + j * kMaxCoef]; };
  double beta0 = d.zmean[k];
  for (int j = 0; j < k; ++j) beta0 -= fit.beta[j] * d.zmean[j];
  core.beta[0] = beta0;
  for (int j = 0; j < k; ++j) core.beta[j + 1] = fit.beta[j];
  // V = s²·(XᵀX)⁻¹ with the constant first; the regressors enter through their centred block Cs.
  {
    double c00 = 1.0 / m;
    for (int i = 0; i < k; ++i) {
      double v = 0.0;
      for (int j = 0; j < k; ++j) v += cs_(i, j) * d.zmean[j];
      core.csz[i] = v;
      c00 += d.zmean[i] * v;
    }
    auto V = [&](int i, int j) -> double& { return core.V[i + j * kMaxCoef]; };
    V(0, 0) = s2 * c00;
    for (int i = 0; i < k; ++i) {
      V(i + 1, 0) = V(0, i + 1) = -s2 * core.csz[i];
      for (int j = 0; j < k; ++j) V(i + 1, j + 1) = s2 * cs_(i, j);
    }
  }
  for (int j = 0; j < k; ++j)
    core.vif[j + 1] = fit.kept[j] ? d.sscp[j + j * kMaxCoef] * cs_(j, j) : kInf;

  // Fitted values, leverages and PRESS. With W = Zc·R⁻¹ (Zc the centred regressors) the leverage
  // zcᵀ·Cs·zc is |row of W|² and the cross-leverage with the target year the product of the two
  // rows. W is formed a column at a time, each entry summed over the regressors in order.
  double* fittedZ = core.fittedZ;
  double* lev = core.lev;
  double* crossLev = core.crossLev;
  for (int i = 0; i < n; ++i) fittedZ[i] = d.zmean[k], lev[i] = crossLev[i] = 1.0 / m;
  for (int a = 0; a < k; ++a) {
    if (!fit.kept[a]) continue;
    const double* zc = d.zc + a * kMaxObs;
    const double b = fit.beta[a];
    for (int i = 0; i < n; ++i) fittedZ[i] += b * zc[i];
  }
  for (int l = 0; l < k; ++l) {
    double col[kMaxObs];
    for (int i = 0; i < n; ++i) col[i] = 0.0;
    for (int a = 0; a <= l; ++a) {
      if (!fit.kept[a]) continue;
      const double ri = fit.Rinv[a + l * kMaxCoef];
      const double* zc = d.zc + a * kMaxObs;
      for (int i = 0; i < n; ++i) col[i] += zc[i] * ri;
    }
    for (int i = 0; i < n; ++i) lev[i] += col[i] * col[i];
    if (withCrossLeverage)
      for (int i = 0; i < n; ++i) crossLev[i] += col[i] * col[m];
  }
  const double* response = d.z + k * kMaxObs;
  double press = 0.0;
  for (int i = 0; i < m; ++i) {
    const double h = std::min(lev[i], 1.0);
    const double e = response[i] - fittedZ[i];
    press += (e / (1.0 - h)) * (e / (1.0 - h));
  }
  core.press = press;
  core.hn = lev[m];

  // B·V·Bᵀ: B(1,1) = s_y, B(j,j) = s_y / s_j and B(1,j) = -s_y·x̄_j / s_j (s_y and 0 for
  // orthogonal terms). B is a diagonal plus a first row, so the products are formed directly; a
  // constant indicator (s_j = 0) makes its own and the constant's entries undefined, as they are.
  const double sy = d.sy;
  core.bd[0] = sy;
  core.b1[0] = sy;
  for (int j = 1; j <= k; ++j) {
    const bool orth = d.orth[j - 1];
    core.bd[j] = orth ? sy : sy / d.sd[j - 1];
    core.b1[j] = orth ? 0.0 : -sy * d.mean[j - 1] / d.sd[j - 1];
  }
  // The constant of the data is ȳ - Σ s_y·(zmean_j + u_j)·β_j + s_y·zmean_y with u_j = x̄_j / s_j
  // (0 for orthogonal terms): with g = zmean + u, its variance is s_y²·s²·(1/m + gᵀCs g) and its
  // covariance with β_j is -s_y·s²·(Cs g)_j. gᵀCs g is summed as |R⁻ᵀg|², a sum of squares,
  // instead of from the entries of B·V·Bᵀ, which cancel where the means are large beside the
  // standard deviations.
  {
    double g[kMaxCoef], v[kMaxCoef];
    for (int j = 0; j < k; ++j)
      g[j] = d.zmean[j] + (d.orth[j] ? 0.0 : d.mean[j] / d.sd[j]);
    double quadratic = 0.0;
    for (int l = 0; l < k; ++l) {
      double s = 0.0;
      for (int a = 0; a <= l; ++a) s += fit.Rinv[a + l * kMaxCoef] * g[a];
      v[l] = s;
      quadratic += s * s;
    }
    core.constantFactor = 1.0 / m + quadratic;
    for (int a = 0; a < k; ++a) {
      double s = 0.0;
      for (int l = a; l < k; ++l) s += fit.Rinv[a + l * kMaxCoef] * v[l];
      core.csg[a + 1] = s;
    }
  }
  return 0;
}

void WriteFailedFitStats(const Design& d, const Core& core, int status, double miss,
                         double* stats) {
  // No residual degrees of freedom (14) or a perfect fit (15): only the sums of squares.
  auto stat = [&](int slot, double v) { stats[slot - 1] = OrMissing(v, miss); };
  const int m = d.n - 1, dfE = core.dfE;
  const double sy2 = d.sy * d.sy;
  const bool noDf = status == 14;
  stat(1, noDf ? m - 1 : (m - 1) - dfE);
  stat(2, noDf ? 0 : dfE);
  stat(3, m - 1);
  stat(4, (m - 1) * sy2);
  stat(5, 0.0);
  stat(6, (m - 1) * sy2);
  stat(15, noDf ? 0 : dfE);
  if (!noDf) stat(14, 0.0);
}

double Covariance(const Design& d, const Core& core, int i, int l) {
  const double* bd = core.bd;
  const double sy = d.sy, s2 = core.s2;
  if (i == 0 && l == 0) return sy * sy * s2 * core.constantFactor;
  if (i == 0) return -sy * bd[l] * s2 * core.csg[l];
  if (l == 0) return -sy * bd[i] * s2 * core.csg[i];
  return bd[i] * core.V[i + l * kMaxCoef] * bd[l];
}

CoefficientRow Coefficient(const Design& d, const Core& core, int j) {
  double estimate;
  if (j == 0) {
    estimate = d.ybar;
    for (int a = 0; a <= d.k; ++a) estimate += core.b1[a] * core.beta[a];
  } else {
    estimate = core.bd[j] * core.beta[j];
  }
  const double se = std::sqrt(Covariance(d, core, j, j));
  const bool estNone = estimate == 0.0 || !std::isfinite(estimate);
  const bool seNone = se == 0.0 || !std::isfinite(se);
  CoefficientRow row{estimate, se, false, true};
  if (estNone && seNone) {
    row.missing = true;
    row.hasEstimate = false;
  } else if (!std::isfinite(se)) {
    row.missing = true;
  }
  return row;
}

double ReportedVif(const Core& core, int j, double miss) {
  double vif = core.vif[j];
  if (vif < 1.0) vif = 1.0;
  return OrMissing(vif, miss);
}

int WriteSummaryStats(const Design& d, const Core& core, int trend, double rms, double miss,
                      double* stats) {
  auto stat = [&](int slot, double v) { stats[slot - 1] = OrMissing(v, miss); };
  const int m = d.n - 1, k = d.k, dfE = core.dfE;
  const double sy = d.sy, sy2 = sy * sy;
  const double sst = core.sst, ssr = core.ssr, sse = core.sse, s2 = core.s2, dfR = core.dfR;

  int status = 0;
  double largestVif = -kInf;
  for (int j = 1; j <= k; ++j) {
    double vif = core.vif[j];
    if (vif < 1.0) vif = 1.0;
    if (std::isfinite(vif) && vif >= kCollinearityLimit) status = -3;
    const double reported = OrMissing(vif, miss);
    if (j > trend && !IsMissing(reported, miss)) largestVif = std::max(largestVif, reported);
  }

  stat(1, dfR);
  stat(2, dfE);
  stat(3, m - 1);
  stat(4, ssr * sy2);
  stat(5, sse * sy2);
  stat(6, sst * sy2);
  stat(7, dfR > 0 ? ssr / dfR * sy2 : miss);
  stat(8, s2 * sy2);
  const double f = dfR > 0 ? (ssr / dfR) / s2 : std::nan("");
  stat(9, f);
  stat(11, 100.0 * ssr / sst);
  const double ratio = s2 / (sst / (m - 1));
  stat(12, ratio > 1.0 ? 0.0 : 100.0 * (1.0 - ratio));
  stat(13, IsMissing(rms, miss) ? miss : sse * sy2 / rms - (m - 2.0 * (dfR + 1)));
  stat(14, sy * std::sqrt(s2));
  stat(15, dfE);
  stat(16, sy * std::sqrt(core.press / m));
  stat(17, OrMissing(sy * core.fittedZ[m] + d.ybar, miss));
  const double s14 = stats[13];
  const bool haveSe = !IsMissing(s14, miss) && std::isfinite(core.hn);
  stat(18, haveSe ? std::sqrt(core.hn) * s14 : miss);
  stat(19, haveSe ? std::sqrt(1.0 + core.hn) * s14 : miss);
  stat(20, largestVif > -kInf ? largestVif : miss);
  return status;
}

}  // namespace fitmodel

namespace {

using kit::IsMissing;
using kit::OrMissing;

constexpr double kLimitQuantile = 0.975;
constexpr double kLeverageFactor = 2.0;
constexpr int kCoefCapacity = kMaxCoef * kNumCoefColumns;
constexpr int kVarCovCapacity = kMaxCoef * kMaxCoef;
constexpr int kCaseCapacity = kMaxObs * kNumCaseColumns;

// Work storage of one call, one per calling thread (overwritten by the thread's next call).
struct Work {
  fitmodel::Design design;
  fitmodel::Core core;
  double cov[kMaxCoef * kMaxCoef];  // reported units
};

// The normal scores of ranks 1..m (for the normal plot) per number of fitting years m, and the
// quantile of t for the limits per degrees of freedom: they depend on those counts alone, so each
// is computed once per process.
struct Quantiles {
  double normal[kMaxObs + 1][kMaxObs];
  double t[kMaxObs + 1];
  Quantiles() {
    for (int m = 1; m <= kMaxObs; ++m)
      for (int i = 0; i < m; ++i) normal[m][i] = kit::NormalInverse((i + 1 - 0.375) / (m + 0.25));
    for (int df = 1; df <= kMaxObs; ++df) t[df] = kit::StudentTInverse(kLimitQuantile, df);
  }
};
const Quantiles& TableOfQuantiles() {
  static const Quantiles table;
  return table;
}

// Sets every output to the missing code, never writing past the callers' capacities.
void FillMissing(double miss, int p, int ldCoef, int ldVarCov, int ldObs, double* stats,
                 double* coef, double* varcov, double* cases, double* limits) {
  std::fill(stats, stats + kNumSummaryStats, miss);
  std::fill(limits, limits + kNumLimits, miss);
  // Rows 0..ld-1 of columns 0..columns-1, each column a run of elements, cut at the capacity.
  auto fill = [miss](double* a, int capacity, int ld, int columns) {
    if (ld <= 0) return;
    for (long c = 0; c < columns; ++c) {
      const long first = c * ld, end = std::min<long>(first + ld, capacity);
      if (first >= end) return;
      std::fill(a + first, a + end, miss);
    }
  };
  fill(coef, kCoefCapacity, ldCoef, kNumCoefColumns);
  fill(varcov, kVarCovCapacity, ldVarCov, std::min(p, kMaxCoef * kMaxCoef));
  fill(cases, kCaseCapacity, ldObs, kNumCaseColumns);
}

// Checks in the order of the status numbers; 0 when the call is valid.
int Check(int n, const double* y, const double* years, const double* x, int ldObs, int numInd,
          int trend, double rms, int orthPol, double miss, int q, const std::int32_t* included,
          int p, int ldCoef, int ldVarCov) {
  if (numInd < 0 || numInd > kMaxIndicators || n < 0 || n > kMaxObs || ldObs < n ||
      ldObs > kMaxObs || ldCoef > kMaxCoef || ldVarCov > kMaxCoef)
    return 1;
  if (n < 3) return 2;
  if (orthPol < 0 || orthPol > 1 || trend < 0 || trend > 2) return 3;
  if (rms <= 0.0 && !IsMissing(rms, miss)) return 4;
  if (q < 0 || q > numInd) return 5;
  if (!kit::ValidIndicatorList(q, included, numInd)) return 6;
  if (p != 1 + trend + q) return 7;
  if (ldCoef < p) return 8;
  if (ldVarCov < p) return 9;
  const int m = n - 1;
  if (kit::AnyMissing(m, y, miss) || kit::AnyMissing(m, years, miss) || IsMissing(years[m], miss))
    return 10;
  if (ldObs == n) {  // the indicators' columns follow each other: one run of values
    if (kit::AnyMissing(n * numInd, x, miss)) return 11;
  } else {
    for (int j = 0; j < numInd; ++j)
      if (kit::AnyMissing(n, x + static_cast<long>(j) * ldObs, miss)) return 11;
  }
  if (!kit::YearsIncrease(n, years)) return 12;
  return 0;
}

}  // namespace
}  // namespace quenlib

QUENLIB_EXPORT void FITMODEL(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const std::int32_t* aLeadingDimObs,
    const std::int32_t* aNumIndicators, const std::int32_t* aTimeTrend,
    const double* aResidualMeanSquare, const std::int32_t* aUseOrthPol, const double* aYearOffset,
    const double* aMissingValCode, const std::int32_t* aNumIncluded, const std::int32_t* aIncluded,
    const std::int32_t* aNumEstimates, const std::int32_t* aLeadingDimCoef,
    const std::int32_t* aLeadingDimVarCov, double* aSummaryStats, double* aCoefficients,
    double* aVarCovMatrix, double* aCaseStats, double* aLimits, std::int32_t* aErrNum) {
  using namespace quenlib;
  const double miss = *aMissingValCode;
  const int n = *aNumObs, ldObs = *aLeadingDimObs, T = *aTimeTrend, q = *aNumIncluded;
  const int p = *aNumEstimates, ldCoef = *aLeadingDimCoef, ldVarCov = *aLeadingDimVarCov;
  const double rms = *aResidualMeanSquare;

  FillMissing(miss, p, ldCoef, ldVarCov, ldObs, aSummaryStats, aCoefficients, aVarCovMatrix,
              aCaseStats, aLimits);
  *aErrNum = Check(n, aYieldArray, aCropYears, aIndicatorData, ldObs, *aNumIndicators, T, rms,
                   *aUseOrthPol, miss, q, aIncluded, p, ldCoef, ldVarCov);
  if (*aErrNum != 0) return;

  auto stat = [&](int slot, double v) { aSummaryStats[slot - 1] = OrMissing(v, miss); };
  auto slot = [&](int s) { return aSummaryStats[s - 1]; };
  auto coef = [&](int row, int col, double v) {
    aCoefficients[(row - 1) + (col - 1) * ldCoef] = OrMissing(v, miss);
  };
  auto cs = [&](int row, int col, double v) {
    aCaseStats[(row - 1) + (col - 1) * ldObs] = OrMissing(v, miss);
  };
  auto limit = [&](int entry, double v) { aLimits[entry - 1] = OrMissing(v, miss); };

  if (p == 1) {
    FITMODEL0(n, aYieldArray, p, rms, aSummaryStats, aCoefficients, ldCoef, aVarCovMatrix,
              ldVarCov, aCaseStats, ldObs, aLimits, miss);
    if (!(slot(8) > 0.0)) *aErrNum = 15;
    return;
  }

  const int m = n - 1, k = p - 1;
  Work& w = kit::ThreadWork<Work>();
  auto Cov = [&w](int i, int j) -> double& { return w.cov[i + j * kMaxCoef]; };
  fitmodel::Design& d = w.design;
  fitmodel::Core& core = w.core;
  fitmodel::BuildDesign(n, aYieldArray, aCropYears, aIndicatorData, ldObs, T, *aUseOrthPol,
                        *aYearOffset, q, aIncluded, d);
  const int solved = fitmodel::Solve(d, core, true);
  if (solved != 0) {
    *aErrNum = solved;
    if (solved != kStatusNoVarCovMatrix) fitmodel::WriteFailedFitStats(d, core, solved, miss, aSummaryStats);
    return;
  }

  // Case statistics.
  const Quantiles& quantiles = TableOfQuantiles();
  const double sy = d.sy, sy2 = sy * sy, ybar = d.ybar;
  const double s2 = core.s2, sse = core.sse;
  const int dfE = core.dfE, rank = core.rank;
  const double* response = d.z + k * kMaxObs;
  double sortedStd[kMaxObs];
  for (int i = 0; i < n; ++i) {
    const double fitted = core.fittedZ[i], hin = core.crossLev[i];
    double h = core.lev[i];
    cs(i + 1, 1, sy * fitted + ybar);
    if (i == m) {
      cs(i + 1, 3, h);
      break;
    }
    h = std::min(h, 1.0);
    cs(i + 1, 3, h);
    const double e = response[i] - fitted;
    cs(i + 1, 2, sy * e);
    if (s2 > 0.0 && h < 1.0) {
      cs(i + 1, 4, e / std::sqrt(s2 * (1.0 - h)));
      cs(i + 1, 6, sy * hin * e / (1.0 - h));
      if (dfE >= 2) {
        const double s2i = (sse - e * e / (1.0 - h)) / (dfE - 1);
        cs(i + 1, 8, sy2 * s2i);
        cs(i + 1, 5, e / std::sqrt(s2i * (1.0 - h)));
      }
    }
    cs(i + 1, 7, quantiles.normal[m][i]);
    sortedStd[i] = aCaseStats[i + 3 * ldObs];
  }
  kit::SortDoubles(m, sortedStd, sortedStd);
  for (int i = 0; i < m; ++i) cs(i + 1, 9, sortedStd[i]);

  // Covariance matrix and coefficient rows in the units of the data.
  for (int i = 0; i <= k; ++i)
    for (int l = 0; l <= k; ++l) Cov(i, l) = fitmodel::Covariance(d, core, i, l);
  bool rowMissing[kMaxCoef] = {};
  for (int j = 0; j <= k; ++j) {
    coef(j + 1, 5, j == 0 ? miss : fitmodel::ReportedVif(core, j, miss));
    const fitmodel::CoefficientRow row = fitmodel::Coefficient(d, core, j);
    rowMissing[j] = row.missing;
    if (row.hasEstimate) coef(j + 1, 1, row.estimate);
    if (row.missing) continue;
    const double t = row.estimate / row.se;
    coef(j + 1, 2, row.se);
    coef(j + 1, 3, t);
    coef(j + 1, 4, 2.0 * kit::StudentTUpperTail(std::fabs(t), dfE));
  }
  for (int i = 0; i <= k; ++i)
    for (int l = 0; l <= k; ++l)
      aVarCovMatrix[i + l * ldVarCov] =
          rowMissing[i] || rowMissing[l] ? miss : OrMissing(Cov(i, l), miss);

  // Summary statistics in the units of the data.
  const int status = fitmodel::WriteSummaryStats(d, core, T, rms, miss, aSummaryStats);
  const double f = core.dfR > 0 ? (core.ssr / core.dfR) / s2 : std::nan("");
  stat(10, kit::FUpperTail(f, core.dfR, dfE));

  // Limits for the case statistics.
  const double tq = quantiles.t[dfE];
  const double s8 = slot(8);
  limit(2, tq * std::sqrt(s8));
  limit(3, kLeverageFactor * rank / m);
  limit(4, tq);
  if (dfE > 1) limit(5, quantiles.t[dfE - 1]);
  const double hn = core.hn;
  limit(6, IsMissing(s8, miss) ? 0.0
                               : kLeverageFactor * std::sqrt(static_cast<double>(rank) / m) *
                                     std::sqrt(hn * s8));
  *aErrNum = status;
}
