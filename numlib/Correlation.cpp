// CORRELATION: correlations of the yield, the included indicators and two trend variables over
// the fitting years, or partial correlations of the yield and the indicators given the trend.
#include <cmath>

#include "NumKit.h"
#include "Quenlib.h"
#include "StandHelpers.h"

// Validates the call, lays out yield, indicators and two trend columns side by side, standardises
// them, and turns their Pearson matrix into either the full result or partial correlations. The
// last observation is validated but takes no part in the correlations, which run over the first n
// - 1 rows. Positive status codes mean rejected input and leave the matrix untouched, while
// negative ones are set after it has been filled with the missing code.
static_assert(std::is_same_v<decltype(&CORRELATION), quenlib::TCorrelationProc>);

namespace quenlib {
namespace {


int Check(int n, const double* y, const double* years, const double* x, int maxYears,
          int numInd, int orthPol, double miss, int correct, int q, const std::int32_t* included,
          int matrixSize, int ld) {
  // Widened to long because q has not been range-checked yet, so adding 3 to a huge value cannot
  // overflow.
  const long v = static_cast<long>(q) + 3;
  if (numInd < 0 || numInd > kMaxIndicators || n < 0 || n > kMaxObs || maxYears < n ||
      maxYears > kMaxObs || matrixSize < v || ld < v || matrixSize > kMaxCoef || ld > kMaxCoef)
    return 1;
  // The yield is tested over m rows only, since the last year's yield is never read; years and
  // indicators are tested over all n.
  const int m = n - 1;
  // A value that is no finite number is as unusable as a missing one.
  if (kit::AnyUnusable(m, y, miss) || kit::AnyUnusable(n, years, miss)) return 2;
  if (!kit::YearsIncrease(n, years)) return 3;
  if (correct < 0 || correct > 2 || orthPol < 0 || orthPol > 1) return 4;
  if (q < 0 || q > numInd) return 5;
  if (!kit::ValidIndicatorList(q, included, numInd)) return 6;
  // Must follow the list check, because each entry is used here as a 1-based column number.
  for (int j = 0; j < q; ++j)
    if (kit::AnyUnusable(n, x + static_cast<long>(included[j] - 1) * maxYears, miss)) return 2;
  return 0;
}

}  // namespace
}  // namespace quenlib

QUENLIB_EXPORT void CORRELATION(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const std::int32_t* aMaxYears,
    const std::int32_t* aNumIndicators, const std::int32_t* aUseOrthPol, const double* aYearOffset,
    const double* aMissingValCode, const std::int32_t* aCorrectForTrend,
    const std::int32_t* aNumIncluded, const std::int32_t* aIncluded, double* aCorrMatrix,
    const std::int32_t* aMatrixSize, const std::int32_t* aLeadingDim, std::int32_t* aErrNum) {
  using namespace quenlib;
  const double miss = *aMissingValCode;
  const int n = *aNumObs, q = *aNumIncluded, correct = *aCorrectForTrend, ld = *aLeadingDim;
  *aErrNum = 0;
  const int status = Check(n, aYieldArray, aCropYears, aIndicatorData, *aMaxYears,
                           *aNumIndicators, *aUseOrthPol, miss, correct, q, aIncluded,
                           *aMatrixSize, ld);
  if (status != 0) {
    *aErrNum = status;
    return;
  }
  const int m = n - 1, k = q + 1, v = q + 3;
  auto at = [&](int i, int j) -> double& { return aCorrMatrix[i + static_cast<long>(j) * ld]; };
  // With trend correction only the leading k by k block is written later, so the last two rows and
  // columns keep this code.
  for (int j = 0; j < v; ++j)
    for (int i = 0; i < v; ++i) at(i, j) = miss;
  // Each trend term corrected for needs one more year: 2 fitting years suffice without correction,
  // 4 are needed for correct = 2.
  if (m < correct + 2) {
    *aErrNum = -1;
    return;
  }
  if (q == 0 && correct >= 1) {
    *aErrNum = -2;
    return;
  }

  // The v variables over the fitting years, each standardised.
  double data[kMaxObs * kMaxCoef];
  double r[kMaxCoef * kMaxCoef];
  double partial[kMaxCoef * kMaxCoef];
  double sd[kMaxCoef], mean = 0.0;
  auto column = [&](int j) { return data + j * kMaxObs; };
  std::copy(aYieldArray, aYieldArray + m, column(0));
  for (int j = 0; j < q; ++j) {
    // With *aMaxYears = 40, indicator 3 starts at element 80.
    const double* source = aIndicatorData + static_cast<long>(aIncluded[j] - 1) * *aMaxYears;
    std::copy(source, source + m, column(1 + j));
  }
  if (*aUseOrthPol == 1) {
    kit::OrthogonalPolynomials(m, m, aCropYears, column(k), column(k + 1));
  } else {
    // For example, year 1990 with offset 1980 gives the terms 10 and 100.
    for (int i = 0; i < m; ++i) {
      const double t = aCropYears[i] - *aYearOffset;
      column(k)[i] = t;
      column(k + 1)[i] = t * t;
    }
  }
  for (int j = 0; j < v; ++j) STANDCOL(m, column(j), mean, sd[j], column(j));
  kit::PearsonCorrelations(m, v, data, kMaxObs, r, kMaxCoef);

  int warning = 0;
  if (correct == 0) {
    for (int i = 0; i < v; ++i) {
      for (int j = 0; j < v; ++j) at(i, j) = kit::OrMissing(r[i + j * kMaxCoef], miss);
      if (sd[i] == 0.0) {
        warning = -3;
        at(i, i) = miss;
      }
    }
  } else {
    // The trend columns stand last, so the first k variables are the ones correlated and the next
    // one or two are held constant.
    kit::PartialCorrelations(k, correct, r, kMaxCoef, partial, kMaxCoef);
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j < k; ++j) {
        double p = partial[i + j * kMaxCoef];
        if (!std::isfinite(p)) {
          p = miss;
        } else if (p < -1.0 - kMachineEpsilon || p > 1.0 + kMachineEpsilon) {
          // An excess within machine epsilon passes unchanged; a larger one is clamped to the
          // nearer bound and reported as -4.
          p = p < 0.0 ? -1.0 : 1.0;
          warning = -4;
        }
        at(i, j) = p;
      }
      // A constant variable has no correlation even with itself, so its diagonal entry becomes
      // missing.
      if (sd[i] == 0.0) {
        warning = -3;
        at(i, i) = miss;
      }
    }
  }
  *aErrNum = warning;
}
