#pragma once
// Plain statistics over the 45-slot year arrays (elements counted from 1): sums, means, extremes,
// sums of squares and products, the factor of the standard error of a trend's prediction of the
// mean, and the spread of the detrended yields of a list of years. No state.
//
// A call that would divide by zero (a mean of no element, a spread of one observation, a
// prediction factor without any year) raises EYearStatisticsError instead of giving NaN, so that
// no undefined number reaches a saved model.

#include <stdexcept>

#include "framework/UModelHelpers.h"

class EYearStatisticsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// a[1] + ... + a[n]; 0 for n <= 0.
double CalcSum(const TYieldArray& a, int n);
// CalcSum(a, n) / n; n >= 1.
double CalcMean(const TYieldArray& a, int n);
// The mean of a[1 .. n] without a[k]; n >= 2, 1 <= k <= n.
double CalcMeanLeaveOneOut(const TYieldArray& a, int n, int k);
// The smallest of a[1 .. n]; the largest double for n <= 0.
double CalcMin(const TYieldArray& a, int n);
// The largest of a[1 .. n]; the most negative double for n <= 0.
double CalcMax(const TYieldArray& a, int n);
// Sum of a[i]^2 over 1 .. n.
double CalcSumOfSquares(const TYieldArray& a, int n);
// Sum of a[i] * b[i] over 1 .. n; 0 for n <= 0.
double CalcDotProduct(const TYieldArray& a, const TYieldArray& b, int n);

// Factor of the standard error of the trend's prediction of the mean for aYear, over the crop
// years aCropYears taken from slot 1 up to the first year after aEndYr, counting those
// >= aStartYr (x = year - aOffset): sqrt(1/m + (aYear - aOffset - mean x)^2 / Sxx) with a trend,
// sqrt(1/m) without.
double CalcPredMeanFactor(const TYearArray& aCropYears, int aYear, int aStartYr, int aEndYr,
                          int aOffset, int aTrendOrder);
// The same over the array manager's crop years of the current selection.
double CalcPredMeanFactor(int aYear, int aStartYr, int aEndYr, int aOffset, int aTrendOrder);

// Sample standard deviation of yield - fitted trend over the observations listed in aIndexList
// (observation numbers from 1, ended by the first entry that is not above 0); 0 for an empty list.
double CalcResidualStdDev(const TIndexArray& aIndexList, const TYieldArray& aYields,
                          const TYieldArray& aFittedTrend);
// The same with the array manager's yields and the settings manager's fitted trend.
double CalcResidualStdDev(const TIndexArray& aIndexList);
