#pragma once
// The indicator check's quartiles and Tukey fences (1.5 and 3.0 interquartile ranges beyond the
// quartiles), free of widgets. The quartiles follow the chart kit's rule: with the N values sorted
// as x1..xN and h = (N + 1) p, j = floor(h), f = h - j, the quantile is x1 when N = 1 or j = 0,
// x_j + f (x_(j+1) - x_j) for 1 <= j <= N - 1, and x_(N-1) when j >= N.

#include <string>
#include <vector>

#include "framework/UModelHelpers.h"

struct TQuartileFences {
  bool Computed = false;  // false without any value: every figure stays 0
  int N = 0;
  double Q1 = 0, Median = 0, Q3 = 0, IQR = 0;
  double InnerLow = 0, InnerHigh = 0, OuterLow = 0, OuterHigh = 0;
};

class TIndicatorCheckFences {
 public:
  // The quantile p of the values by the rule above (values need not be sorted; N >= 1).
  static double Quantile(std::vector<double> aValues, double p);
  static TQuartileFences Of(const std::vector<double>& aValues);
  // The sample of indicator column k of the matrix (1-based): the values that are not missing in
  // the rows before the first missing row found from row n on (all 45 rows when there is none).
  static std::vector<double> Sample(const TIndicatorMatrix& aMatrix, int k, int n);
  // The data range of the chart: from 500 and 0, set to the outer fences when computed, then
  // widened by every value of rows 1 to n that is not missing.
  static void DataRange(const TQuartileFences& aFences, const TIndicatorMatrix& aMatrix, int k,
                        int n, double& aMin, double& aMax);
  // A figure of the chart's labels: 100 or more as a whole number, else with two decimals at
  // most, "." as decimal separator.
  static std::string LabelValue(double aValue);
  // Whether a value stands for the missing value (within 1 of it).
  static bool IsMissing(double aValue);
};
