// TIMETREND: linear and quadratic trends of a yield series, their F-tests over windows of years
// that drop years from the start, the fitted trends and the automatic choice of a trend.
#include <algorithm>
#include <cmath>

#include "NumKit.h"
#include "Quenlib.h"
#include "StandHelpers.h"

static_assert(std::is_same_v<decltype(&TIMETREND), quenlib::TTimeTrendProc>);

namespace quenlib {
namespace {


int Check(int n, const double* y, const double* years, int minWindow, int userTrend,
          double alpha, double miss) {
  if (n < 1 || n > kMaxObs) return 1;
  const int m = n - 1;
  // A yield or year that is no finite number is as unusable as a missing one.
  if (kit::AnyUnusable(m, y, miss) || kit::AnyUnusable(n, years, miss)) return 2;
  if (!kit::YearsIncrease(n, years)) return 3;
  if (n < 2) return 4;
  if (minWindow < 4) return 5;
  if (userTrend < 0 || userTrend > 4 || !(alpha > 0.0 && alpha < 1.0)) return 6;
  return 0;
}

bool AllEqual(int count, const double* v) {
  for (int i = 1; i < count; ++i)
    if (v[i] != v[0]) return false;
  return true;
}

double SumOfSquaresAboutMean(int count, const double* v) {
  double mean = 0.0;
  for (int i = 0; i < count; ++i) mean += v[i];
  mean /= count;
  double ss = 0.0;
  for (int i = 0; i < count; ++i) ss += (v[i] - mean) * (v[i] - mean);
  return ss;
}

// The two fits of one window: observations first..m-1 (0-based) of the standardised series.
struct WindowFit {
  int status = 0;  // 0, -1 constant yields, -2 perfect line, -3 perfect parabola
  double pLinear = 0.0, pQuadratic = 0.0;
  double linear[2] = {}, quadratic[3] = {};
  bool linearDone = false, quadraticDone = false;
};

WindowFit FitWindow(int first, int m, const double* y, const double* s, const double* z) {
  WindowFit f;
  const int count = m - first;
  if (AllEqual(count, y + first)) {
    f.status = -1;
    return f;
  }
  const double sse1 = kit::PolynomialFit(count, s + first, z + first, 1, f.linear);
  f.linearDone = true;
  const int df1 = count - 2;
  if (df1 <= 0 || sse1 < kPerfectFitTolerance) {
    f.status = -2;
    return f;
  }
  const double ss1 = SumOfSquaresAboutMean(count, z + first) - sse1;
  f.pLinear = kit::FUpperTail(ss1 / (sse1 / df1), 1.0, df1);
  const double sse2 = kit::PolynomialFit(count, s + first, z + first, 2, f.quadratic);
  f.quadraticDone = true;
  const int df2 = count - 3;
  if (df2 <= 0 || sse2 < kPerfectFitTolerance) {
    f.status = -3;
    return f;
  }
  f.pQuadratic = kit::FUpperTail((sse1 - sse2) / (sse2 / df2), 1.0, df2);
  return f;
}

}  // namespace
}  // namespace quenlib

QUENLIB_EXPORT void TIMETREND(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const std::int32_t* aMinWindowSize, std::int32_t* aNumWindows,
    double* aStartYears, double* aEndYears, double* aPValLinear, double* aPValQuadratic,
    double* aFittedLinear, double* aFittedQuadratic, const std::int32_t* aUserTrend,
    const double* aUserSignificance, std::int32_t* aTestTrend, const double* aMissingValCode,
    std::int32_t* aErrNums) {
  using namespace quenlib;
  const double miss = *aMissingValCode;
  const int n = *aNumObs, userTrend = *aUserTrend;
  const double alpha = *aUserSignificance;
  const int status = Check(n, aYieldArray, aCropYears, *aMinWindowSize, userTrend, alpha, miss);
  if (status != 0) {
    aErrNums[0] = status;
    return;
  }
  auto out = [&](double v) { return kit::OrMissing(v, miss); };

  // With n = 2 the single fitting year is a constant series: status -1, both fitted curves at
  // that year's yield, both p-values missing and no trend chosen.
  const int m = n - 1;
  if (userTrend <= 2) *aTestTrend = userTrend;
  const int numWindows = std::max(1, m - *aMinWindowSize + 1);
  *aNumWindows = numWindows;
  for (int w = 0; w < numWindows; ++w) {
    aErrNums[w] = 0;
    aPValLinear[w] = miss;
    aPValQuadratic[w] = miss;
  }

  // One standardisation over all fitting years serves every window.
  double s[kMaxObs], z[kMaxObs];
  double tbar = 0.0, st = 0.0, ybar = 0.0, sy = 0.0;
  STANDCOL(m, aCropYears, tbar, st, s);
  STANDOBS(aCropYears[m], tbar, st, s[m]);
  STANDCOL(m, aYieldArray, ybar, sy, z);

  const WindowFit whole = FitWindow(0, m, aYieldArray, s, z);
  aStartYears[0] = aCropYears[0];
  aEndYears[0] = aCropYears[m - 1];
  aErrNums[0] = whole.status;
  if (whole.linearDone && whole.status != -2) aPValLinear[0] = out(whole.pLinear);
  if (whole.status == 0) aPValQuadratic[0] = out(whole.pQuadratic);

  // Fitted trends of the whole series at every observation; a constant series gives the mean,
  // a perfect line gives the line for both.
  for (int i = 0; i < n; ++i) {
    const double lin = whole.linearDone ? whole.linear[0] + whole.linear[1] * s[i] : 0.0;
    const double quad = whole.quadraticDone
        ? whole.quadratic[0] + whole.quadratic[1] * s[i] + whole.quadratic[2] * s[i] * s[i]
        : lin;
    aFittedLinear[i] = out(lin * sy + ybar);
    aFittedQuadratic[i] = out(quad * sy + ybar);
  }

  if (whole.status != 0) {
    // A degenerate whole series ends the call with one window. A perfect parabola reports the
    // quadratic trend for both automatic choices; callers that asked for "up to linear" cap it.
    *aNumWindows = 1;
    if (userTrend >= 3) *aTestTrend = whole.status == -1 ? 0 : whole.status == -2 ? 1 : 2;
    return;
  }

  for (int w = 1; w < numWindows; ++w) {
    const WindowFit f = FitWindow(w, m, aYieldArray, s, z);
    aStartYears[w] = aCropYears[w];
    aEndYears[w] = aCropYears[m - 1];
    aErrNums[w] = f.status;
    if (f.linearDone && f.status != -2) aPValLinear[w] = out(f.pLinear);
    if (f.status == 0) aPValQuadratic[w] = out(f.pQuadratic);
  }

  // Automatic choice; a p-value equal to the significance level is not significant.
  const bool linearSignificant = whole.pLinear < alpha;
  if (userTrend == 3) *aTestTrend = linearSignificant ? 1 : 0;
  if (userTrend == 4) *aTestTrend = whole.pQuadratic < alpha ? 2 : linearSignificant ? 1 : 0;
}
