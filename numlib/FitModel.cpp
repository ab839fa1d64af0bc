// FITMODEL: one regression fit of the yield on a constant, the trend terms and the included
// indicators, with its coefficient table, covariance matrix, summary and case statistics and the
// limits for judging them. All fits are done on standardised variables and reported in the units
// of the data.
#include <algorithm>
#include <cmath>
#include <limits>

#include "FitModel0.h"
#include "NumKit.h"
#include "Quenlib.h"
#include "StandHelpers.h"

static_assert(std::is_same_v<decltype(&FITMODEL), quenlib::TFitModelProc>);

namespace quenlib {
namespace {

using kit::IsMissing;
using kit::OrMissing;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kLimitQuantile = 0.975;
constexpr double kLeverageFactor = 2.0;
constexpr int kCoefCapacity = kMaxCoef * kNumCoefColumns;
constexpr int kVarCovCapacity = kMaxCoef * kMaxCoef;
constexpr int kCaseCapacity = kMaxObs * kNumCaseColumns;

// Work storage of one call (overwritten by every call).
struct Work {
  double z[kMaxObs * (kMaxCoef + 1)];  // standardised regressors, then the response; ld kMaxObs
  double trend[2][kMaxObs];            // trend terms before standardisation
  double mean[kMaxCoef];               // of each regressor over the fitting years
  double sd[kMaxCoef];
  bool orth[kMaxCoef];                 // regressor is an orthogonal-polynomial term
  double zmean[kMaxCoef + 1];          // of the standardised columns (0 up to rounding)
  double sscp[kMaxCoef * kMaxCoef];
  kit::LeastSquaresFit fit;
  double beta[kMaxCoef];               // standardised estimates, constant first
  double V[kMaxCoef * kMaxCoef];       // covariance of the standardised estimates
  double vif[kMaxCoef];
  double estimate[kMaxCoef];           // reported units
  double cov[kMaxCoef * kMaxCoef];     // reported units
  double csz[kMaxCoef];                // Cs · zmean
  double zc[kMaxObs * kMaxCoef];       // centred regressors, ld kMaxObs
  double W[kMaxObs * kMaxCoef];        // zc · R⁻¹, ld kMaxObs
};
Work w;

double& Z(int row, int col) { return w.z[row + col * kMaxObs]; }
double& Cov(int i, int j) { return w.cov[i + j * kMaxCoef]; }

// Sets every output to the missing code, never writing past the callers' capacities.
void FillMissing(double miss, int p, int ldCoef, int ldVarCov, int ldObs, double* stats,
                 double* coef, double* varcov, double* cases, double* limits) {
  std::fill(stats, stats + kNumSummaryStats, miss);
  std::fill(limits, limits + kNumLimits, miss);
  for (int c = 0; c < kNumCoefColumns; ++c)
    for (int r = 0; r < std::min(ldCoef, kCoefCapacity); ++r)
      kit::PutCapped(coef, kCoefCapacity, ldCoef, r, c, miss);
  for (int c = 0; c < std::min(p, kMaxCoef * kMaxCoef); ++c)
    for (int r = 0; r < std::min(ldVarCov, kVarCovCapacity); ++r)
      kit::PutCapped(varcov, kVarCovCapacity, ldVarCov, r, c, miss);
  for (int c = 0; c < kNumCaseColumns; ++c)
    for (int r = 0; r < std::min(ldObs, kCaseCapacity); ++r)
      kit::PutCapped(cases, kCaseCapacity, ldObs, r, c, miss);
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
  for (int j = 0; j < numInd; ++j)
    if (kit::AnyMissing(n, x + static_cast<long>(j) * ldObs, miss)) return 11;
  if (!kit::YearsIncrease(n, years)) return 12;
  return 0;
}

// Design: trend terms, then the included indicators, then the response, all standardised over
// the fitting years; observation n with the fitting years' means and standard deviations.
void BuildDesign(int n, const double* y, const double* years, const double* x, int ldObs,
                 int trend, int orthPol, double offset, int q, const std::int32_t* included,
                 double& ybar, double& sy) {
  const int m = n - 1;
  for (int i = 0; i < n; ++i) w.trend[0][i] = years[i] - offset;
  if (orthPol == 1) {
    double t[kMaxObs];
    std::copy(w.trend[0], w.trend[0] + n, t);
    kit::OrthogonalPolynomials(n, m, t, w.trend[0], trend == 2 ? w.trend[1] : nullptr);
  } else if (trend == 2) {
    for (int i = 0; i < n; ++i) w.trend[1][i] = w.trend[0][i] * w.trend[0][i];
  }
  const int k = trend + q;
  for (int j = 0; j < k; ++j) {
    const double* source =
        j < trend ? w.trend[j] : x + static_cast<long>(included[j - trend] - 1) * ldObs;
    double* column = &Z(0, j);
    std::copy(source, source + n, column);
    STANDCOL(m, column, w.mean[j], w.sd[j], column);
    STANDOBS(column[m], w.mean[j], w.sd[j], column[m]);
    w.orth[j] = j < trend && orthPol == 1;
  }
  double* response = &Z(0, k);
  std::copy(y, y + m, response);
  STANDCOL(m, response, ybar, sy, response);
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
  double ybar = 0.0, sy = 0.0;
  BuildDesign(n, aYieldArray, aCropYears, aIndicatorData, ldObs, T, *aUseOrthPol, *aYearOffset,
              q, aIncluded, ybar, sy);
  kit::CrossProducts(m, k + 1, w.z, kMaxObs, w.zmean, w.sscp, kMaxCoef);
  kit::LeastSquaresFit& fit = w.fit;
  if (kit::FitFromCrossProducts(k, w.sscp, kMaxCoef, kFitTolerance, fit) != kit::SweepStatus::Ok) {
    *aErrNum = 13;
    return;
  }
  kit::RefineWithData(m, w.z, kMaxObs, w.zmean, fit);

  const int rank = 1 + fit.numKept;
  const int dfE = m - rank;
  const double sy2 = sy * sy;
  const double sse = fit.residualSS;
  if (dfE < 1 || !(sse > 0.0)) {
    // No residual degrees of freedom (14) or a perfect fit (15): only the sums of squares.
    const bool noDf = dfE < 1;
    *aErrNum = noDf ? 14 : 15;
    stat(1, noDf ? m - 1 : (m - 1) - dfE);
    stat(2, noDf ? 0 : dfE);
    stat(3, m - 1);
    stat(4, (m - 1) * sy2);
    stat(5, 0.0);
    stat(6, (m - 1) * sy2);
    stat(15, noDf ? 0 : dfE);
    if (!noDf) stat(14, 0.0);
    return;
  }

  // Statistics of the standardised model.
  const double sst = w.sscp[k + k * kMaxCoef];
  const double ssr = sst - sse;
  const double s2 = sse / dfE;
  const double dfR = rank - 1;
  auto cs_ = [&](int i, int j) { return fit.Cs[i + j * kMaxCoef]; };
  double beta0 = w.zmean[k];
  for (int j = 0; j < k; ++j) beta0 -= fit.beta[j] * w.zmean[j];
  w.beta[0] = beta0;
  for (int j = 0; j < k; ++j) w.beta[j + 1] = fit.beta[j];
  // V = s²·(XᵀX)⁻¹ with the constant first; the regressors enter through their centred block Cs.
  {
    double c00 = 1.0 / m;
    for (int i = 0; i < k; ++i) {
      double v = 0.0;
      for (int j = 0; j < k; ++j) v += cs_(i, j) * w.zmean[j];
      w.csz[i] = v;
      c00 += w.zmean[i] * v;
    }
    auto V = [&](int i, int j) -> double& { return w.V[i + j * kMaxCoef]; };
    V(0, 0) = s2 * c00;
    for (int i = 0; i < k; ++i) {
      V(i + 1, 0) = V(0, i + 1) = -s2 * w.csz[i];
      for (int j = 0; j < k; ++j) V(i + 1, j + 1) = s2 * cs_(i, j);
    }
  }
  for (int j = 0; j < k; ++j)
    w.vif[j + 1] = fit.kept[j] ? w.sscp[j + j * kMaxCoef] * cs_(j, j) : kInf;

  // Case statistics, PRESS and the leverage of the target year. With W = Zc·R⁻¹ (Zc the
  // centred regressors) the leverage zcᵀ·Cs·zc is |row of W|² and the cross-leverage with the
  // target year the product of the two rows; all rows are formed together.
  double* W = w.W;
  std::fill(W, W + kMaxObs * kMaxCoef, 0.0);
  double fittedZ[kMaxObs], lev[kMaxObs], crossLev[kMaxObs];
  for (int i = 0; i < n; ++i) fittedZ[i] = w.zmean[k], lev[i] = crossLev[i] = 1.0 / m;
  for (int a = 0; a < k; ++a) {
    if (!fit.kept[a]) continue;
    double* zc = w.zc + a * kMaxObs;
    for (int i = 0; i < n; ++i) zc[i] = Z(i, a) - w.zmean[a];
    const double b = fit.beta[a];
    for (int i = 0; i < n; ++i) fittedZ[i] += b * zc[i];
    for (int l = a; l < k; ++l) {
      const double ri = fit.Rinv[a + l * kMaxCoef];
      double* col = W + l * kMaxObs;
      for (int i = 0; i < n; ++i) col[i] += zc[i] * ri;
    }
  }
  for (int l = 0; l < k; ++l) {
    const double* col = W + l * kMaxObs;
    for (int i = 0; i < n; ++i) {
      lev[i] += col[i] * col[i];
      crossLev[i] += col[i] * col[m];
    }
  }
  double press = 0.0;
  double hn = 0.0;
  double sortedStd[kMaxObs];
  for (int i = 0; i < n; ++i) {
    const double fitted = fittedZ[i], hin = crossLev[i];
    double h = lev[i];
    cs(i + 1, 1, sy * fitted + ybar);
    if (i == m) {
      hn = h;
      cs(i + 1, 3, h);
      break;
    }
    h = std::min(h, 1.0);
    cs(i + 1, 3, h);
    const double e = Z(i, k) - fitted;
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
    cs(i + 1, 7, kit::NormalInverse((i + 1 - 0.375) / (m + 0.25)));
    press += (e / (1.0 - h)) * (e / (1.0 - h));
    sortedStd[i] = aCaseStats[i + 3 * ldObs];
  }
  kit::SortDoubles(m, sortedStd, sortedStd);
  for (int i = 0; i < m; ++i) cs(i + 1, 9, sortedStd[i]);

  // Back-transformation to the units of the data: estimates B·β (+ ȳ), covariance B·V·Bᵀ with
  // B(1,1) = s_y, B(j,j) = s_y / s_j and B(1,j) = -s_y·x̄_j / s_j (s_y and 0 for orthogonal terms).
  // B is a diagonal plus a first row, so both products are formed directly; a constant indicator
  // (s_j = 0) makes its own and the constant's entries undefined, as they are.
  double bd[kMaxCoef], b1[kMaxCoef];
  bd[0] = sy;
  b1[0] = sy;
  for (int j = 1; j <= k; ++j) {
    const bool orth = w.orth[j - 1];
    bd[j] = orth ? sy : sy / w.sd[j - 1];
    b1[j] = orth ? 0.0 : -sy * w.mean[j - 1] / w.sd[j - 1];
  }
  auto V = [&](int i, int j) { return w.V[i + j * kMaxCoef]; };
  double bv1[kMaxCoef];  // row 1 of B·V
  for (int b = 0; b <= k; ++b) {
    double v = 0.0;
    for (int a = 0; a <= k; ++a) v += b1[a] * V(a, b);
    bv1[b] = v;
  }
  w.estimate[0] = ybar;
  for (int a = 0; a <= k; ++a) w.estimate[0] += b1[a] * w.beta[a];
  for (int j = 1; j <= k; ++j) w.estimate[j] = bd[j] * w.beta[j];
  for (int i = 0; i <= k; ++i)
    for (int l = 0; l <= k; ++l) {
      double v;
      if (i == 0 && l == 0) {
        v = 0.0;
        for (int b = 0; b <= k; ++b) v += bv1[b] * b1[b];
      } else if (i == 0) {
        v = bv1[l] * bd[l];
      } else if (l == 0) {
        v = 0.0;
        for (int b = 0; b <= k; ++b) v += bd[i] * V(i, b) * b1[b];
      } else {
        v = bd[i] * V(i, l) * bd[l];
      }
      Cov(i, l) = v;
    }

  // Coefficient rows.
  int status = 0;
  bool rowMissing[kMaxCoef] = {};
  for (int j = 0; j <= k; ++j) {
    double vif = w.vif[j];
    if (j > 0) {
      if (vif < 1.0) vif = 1.0;
      if (std::isfinite(vif) && vif >= kCollinearityLimit) status = -3;
    }
    coef(j + 1, 5, j == 0 ? miss : vif);
    const double est = w.estimate[j];
    const double se = std::sqrt(Cov(j, j));
    const bool estNone = est == 0.0 || !std::isfinite(est);
    const bool seNone = se == 0.0 || !std::isfinite(se);
    if (estNone && seNone) {
      rowMissing[j] = true;
    } else if (!std::isfinite(se)) {
      coef(j + 1, 1, est);
      rowMissing[j] = true;
    } else {
      const double t = est / se;
      coef(j + 1, 1, est);
      coef(j + 1, 2, se);
      coef(j + 1, 3, t);
      coef(j + 1, 4, 2.0 * kit::StudentTUpperTail(std::fabs(t), dfE));
    }
  }
  for (int i = 0; i <= k; ++i)
    for (int l = 0; l <= k; ++l)
      aVarCovMatrix[i + l * ldVarCov] =
          rowMissing[i] || rowMissing[l] ? miss : OrMissing(Cov(i, l), miss);
  double largestVif = -kInf;
  for (int j = T + 1; j <= k; ++j) {
    const double v = aCoefficients[j + 4 * ldCoef];
    if (!IsMissing(v, miss)) largestVif = std::max(largestVif, v);
  }

  // Summary statistics in the units of the data.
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
  stat(10, kit::FUpperTail(f, dfR, dfE));
  stat(11, 100.0 * ssr / sst);
  const double ratio = s2 / (sst / (m - 1));
  stat(12, ratio > 1.0 ? 0.0 : 100.0 * (1.0 - ratio));
  stat(13, IsMissing(rms, miss) ? miss : sse * sy2 / rms - (m - 2.0 * (dfR + 1)));
  stat(14, sy * std::sqrt(s2));
  stat(15, dfE);
  stat(16, sy * std::sqrt(press / m));
  stat(17, aCaseStats[m]);
  const double s14 = slot(14);
  const bool haveSe = !IsMissing(s14, miss) && std::isfinite(hn);
  stat(18, haveSe ? std::sqrt(hn) * s14 : miss);
  stat(19, haveSe ? std::sqrt(1.0 + hn) * s14 : miss);
  stat(20, largestVif > -kInf ? largestVif : miss);

  // Limits for the case statistics.
  const double tq = kit::StudentTInverse(kLimitQuantile, dfE);
  const double s8 = slot(8);
  limit(2, tq * std::sqrt(s8));
  limit(3, kLeverageFactor * rank / m);
  limit(4, tq);
  if (dfE > 1) limit(5, kit::StudentTInverse(kLimitQuantile, dfE - 1));
  limit(6, IsMissing(s8, miss) ? 0.0
                               : kLeverageFactor * std::sqrt(static_cast<double>(rank) / m) *
                                     std::sqrt(hn * s8));
  *aErrNum = status;
}
