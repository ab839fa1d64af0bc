/*
 * Derives quartile fences and a value range for one indicator column of the matrix, passing over
 * missing values. Sample gathers the values, Of turns them into fences, and DataRange widens the
 * outer fences to the data.
 */
#include "app/UIndicatorCheckFences.h"

#include <algorithm>
#include <cmath>

#include "framework/UPersistentObject.h"

// The tolerance of 1 also catches a missing marker that was slightly rounded; NaN and infinity
// count as missing too.
bool TIndicatorCheckFences::IsMissing(double aValue) {
  return std::fabs(aValue - MissingValue) < 1 || !std::isfinite(aValue);
}

// Needs at least one value, which Of ensures. For 10, 20, 30, 40 and p = 0.25, h is 1.25, so the
// result is 10 + 0.25 * 10 = 12.5.
double TIndicatorCheckFences::Quantile(std::vector<double> aValues, double p) {
  std::sort(aValues.begin(), aValues.end());
  const int N = static_cast<int>(aValues.size());
  const double h = (N + 1) * p;
  const int j = static_cast<int>(std::floor(h));
  const double f = h - j;
  auto x = [&](int i) { return aValues[static_cast<std::size_t>(i - 1)]; };
  if (N == 1 || j == 0) return x(1);
  if (j >= N) return x(N - 1);
  return x(j) + f * (x(j + 1) - x(j));
}

TQuartileFences TIndicatorCheckFences::Of(const std::vector<double>& aValues) {
  TQuartileFences q;
  q.N = static_cast<int>(aValues.size());
  if (q.N < 1) return q;
  q.Computed = true;
  q.Q1 = Quantile(aValues, 0.25);
  q.Median = Quantile(aValues, 0.5);
  q.Q3 = Quantile(aValues, 0.75);
  q.IQR = q.Q3 - q.Q1;
  q.InnerLow = q.Q1 - 1.5 * q.IQR;
  q.InnerHigh = q.Q3 + 1.5 * q.IQR;
  q.OuterLow = q.Q1 - 3.0 * q.IQR;
  q.OuterHigh = q.Q3 + 3.0 * q.IQR;
  return q;
}

// Reading ends at the first missing row from n on, while gaps before n are just skipped. With n =
// 5 and row 7 the first gap, rows 1 to 6 are used.
std::vector<double> TIndicatorCheckFences::Sample(const TIndicatorMatrix& aMatrix, int k, int n) {
  int r = kMaxYears + 1;
  for (int row = std::max(n, 1); row <= kMaxYears; ++row)
    if (IsMissing(aMatrix(row, k))) {
      r = row;
      break;
    }
  std::vector<double> values;
  for (int row = 1; row < r; ++row)
    if (!IsMissing(aMatrix(row, k))) values.push_back(aMatrix(row, k));
  return values;
}

void TIndicatorCheckFences::DataRange(const TQuartileFences& aFences, const TIndicatorMatrix& aMatrix,
                                      int k, int n, double& aMin, double& aMax) {
  // These starting values hold only without computed fences; with no values either, aMin stays
  // above aMax.
  aMax = 0;
  aMin = 500;
  if (aFences.Computed) {
    aMax = aFences.OuterHigh;
    aMin = aFences.OuterLow;
  }
  for (int row = 1; row <= std::min(n, kMaxYears); ++row) {
    const double v = aMatrix(row, k);
    if (IsMissing(v)) continue;
    aMax = std::max(aMax, v);
    aMin = std::min(aMin, v);
  }
}

std::string TIndicatorCheckFences::LabelValue(double aValue) {
  // 123.4 becomes 123 and 12.346 becomes 12.35.
  if (aValue >= 100) return FloatToStrGeneral(std::round(aValue));
  return FloatToStrGeneral(std::round(aValue * 100) / 100);
}
