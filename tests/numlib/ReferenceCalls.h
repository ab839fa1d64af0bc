// Argument sets built from the reference data of ReferenceValues.h.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "QuenlibCalls.h"
#include "ReferenceValues.h"

namespace numlib_test {

inline constexpr int kRefObs = 14;  // 13 fitting years and the target year

// The reference regression: constant, t = year - 1990, indicators 3 and 1, target yield missing.
inline FitCall ReferenceFit() {
  FitCall c;
  c.n = kRefObs;
  c.numInd = 3;
  for (int i = 0; i < kRefObs; ++i) {
    c.years[i] = reference::kYears[i];
    c.y[i] = i < kRefObs - 1 ? reference::kYield[i] : kMiss;
    for (int j = 1; j <= 3; ++j) c.X(i + 1, j) = reference::kIndicators[i + (j - 1) * kRefObs];
  }
  c.trend = 1;
  c.offset = 1990;
  c.rms = reference::kResidualMeanSquare;
  c.Include({3, 1});
  return c;
}

inline CorrCall ReferenceCorrelation() {
  CorrCall c;
  c.n = kRefObs;
  c.numInd = 3;
  for (int i = 0; i < kRefObs; ++i) {
    c.years[i] = reference::kYears[i];
    c.y[i] = i < kRefObs - 1 ? reference::kYield[i] : kMiss;
    for (int j = 1; j <= 3; ++j) c.X(i + 1, j) = reference::kIndicators[i + (j - 1) * kRefObs];
  }
  c.offset = 1990;
  c.Include({3, 1});
  return c;
}

inline constexpr int kTrendObs = 12;

inline TrendCall ReferenceTrend() {
  TrendCall c;
  c.n = kTrendObs;
  for (int i = 0; i < kTrendObs; ++i) {
    c.years[i] = reference::kTrendYears[i];
    c.y[i] = i < kTrendObs - 1 ? reference::kTrendYield[i] : kMiss;
  }
  return c;
}

// |actual - expected| within rel · max(1, |expected|).
inline ::testing::AssertionResult Close(double actual, double expected, double rel = 1e-9) {
  if (std::fabs(actual - expected) <= rel * std::max(1.0, std::fabs(expected)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

// |actual - expected| within rel · |expected|: for small values such as p-values.
inline ::testing::AssertionResult Relative(double actual, double expected, double rel) {
  if (std::fabs(actual - expected) <= rel * std::fabs(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from " << expected << " by more than "
                                       << rel << " of it";
}

}  // namespace numlib_test
