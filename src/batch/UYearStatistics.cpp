/*
 * Computes sums, means and extremes of year arrays, and from them the two figures that describe a
 * trend's uncertainty. Conditions on the input go through Require, which throws before the
 * division they protect. The two short overloads at the end fetch their arrays from the manager
 * singletons at each call, so their results follow whatever those hold at that moment.
 */
#include "batch/UYearStatistics.h"

#include <cmath>
#include <limits>
#include <string>

#include "framework/UArrayManager.h"
#include "framework/USettingsManager.h"

namespace {

void Require(bool aCondition, const char* aMessage) {
  if (!aCondition) throw EYearStatisticsError(aMessage);
}

}  // namespace

double CalcSum(const TYieldArray& a, int n) {
  double sum = 0;
  for (int i = 1; i <= n; ++i) sum += a[i];
  return sum;
}

double CalcMean(const TYieldArray& a, int n) {
  Require(n >= 1, "A mean needs at least one value");
  return CalcSum(a, n) / n;
}

double CalcMeanLeaveOneOut(const TYieldArray& a, int n, int k) {
  Require(n >= 2, "A leave-one-out mean needs at least two values");
  Require(k >= 1 && k <= n, "The value left out lies outside the array");
  // For 2, 4, 9 with k = 3 this is (15 - 9) / 2 = 3.
  return (CalcSum(a, n) - a[k]) / (n - 1);
}

double CalcMin(const TYieldArray& a, int n) {
  double result = std::numeric_limits<double>::max();
  for (int i = 1; i <= n; ++i)
    if (a[i] <= result) result = a[i];
  return result;
}

double CalcMax(const TYieldArray& a, int n) {
  // lowest() is needed here, since min() of a double is the smallest positive value and would win
  // over negative elements.
  double result = std::numeric_limits<double>::lowest();
  for (int i = 1; i <= n; ++i)
    if (a[i] >= result) result = a[i];
  return result;
}

double CalcSumOfSquares(const TYieldArray& a, int n) { return CalcDotProduct(a, a, n); }

double CalcDotProduct(const TYieldArray& a, const TYieldArray& b, int n) {
  double sum = 0;
  for (int i = 1; i <= n; ++i) sum += a[i] * b[i];
  return sum;
}

double CalcPredMeanFactor(const TYearArray& aCropYears, int aYear, int aStartYr, int aEndYr,
                          int aOffset, int aTrendOrder) {
  double xs[kMaxYears];
  int m = 0;
  // The scan ends at the first year after aEndYr, so the years must ascend; a matching year behind
  // a later one is not counted.
  for (int i = 1; i <= kMaxYears && aCropYears[i] <= aEndYr; ++i)
    if (aCropYears[i] >= aStartYr) xs[m++] = std::round(aCropYears[i]) - aOffset;
  Require(m >= 1, "No crop year lies in the period of the trend");
  // Without a trend only the number of years matters: four years give 0.5.
  if (aTrendOrder <= 0) return std::sqrt(1.0 / m);
  double mean = 0;
  for (int i = 0; i < m; ++i) mean += xs[i];
  mean /= m;
  double sxx = 0;
  for (int i = 0; i < m; ++i) sxx += (xs[i] - mean) * (xs[i] - mean);
  // Sxx is 0 when all counted years are the same, and the division below would fail.
  Require(sxx > 0, "The trend's prediction factor needs at least two different years");
  // The offset is taken from aYear as it was from xs, so it cancels out. For the years 2001 to
  // 2003 and aYear 2004, dx is 2 and Sxx is 2, which gives sqrt(1/3 + 4/2), about 1.53.
  const double dx = aYear - aOffset - mean;
  return std::sqrt(1.0 / m + dx * dx / sxx);
}

double CalcResidualStdDev(const TIndexArray& aIndexList, const TYieldArray& aYields,
                          const TYieldArray& aFittedTrend) {
  double residuals[kMaxYears];
  int count = 0;
  for (int i = 1; i <= kMaxYears && aIndexList[i] > 0; ++i)
    residuals[count++] = aYields[aIndexList[i]] - aFittedTrend[aIndexList[i]];
  // An empty list returns 0 before the check below, so only a list of exactly one year throws.
  if (count == 0) return 0;
  Require(count >= 2, "A residual standard deviation needs at least two years");
  double mean = 0;
  for (int i = 0; i < count; ++i) mean += residuals[i];
  mean /= count;
  double ss = 0;
  // The residuals' own mean is removed, so a constant distance between yields and trend adds
  // nothing. Residuals 1, 2, 3 give ss = 2 and a deviation of 1.
  for (int i = 0; i < count; ++i) ss += (residuals[i] - mean) * (residuals[i] - mean);
  return std::sqrt(ss / (count - 1));
}

double CalcPredMeanFactor(int aYear, int aStartYr, int aEndYr, int aOffset, int aTrendOrder) {
  return CalcPredMeanFactor(TArrayManager::Instance().GetCropYears(), aYear, aStartYr, aEndYr, aOffset,
                            aTrendOrder);
}

double CalcResidualStdDev(const TIndexArray& aIndexList) {
  return CalcResidualStdDev(aIndexList, TArrayManager::Instance().GetYields(),
                            TSettingsManager::Instance().GetFittedTrend());
}
