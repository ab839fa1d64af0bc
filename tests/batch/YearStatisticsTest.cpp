// Statistics over year arrays: sums, means, extremes, the trend's prediction factor and the
// residual spread, with the divisions by zero refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "batch/UYearStatistics.h"

namespace {

// Observation 1 goes to index 1, the base the statistics functions count from.
TYieldArray Values(std::initializer_list<double> aValues) {
  TYieldArray a;
  int i = 1;
  for (const double v : aValues) a[i++] = v;
  return a;
}

TEST(YearStatistics, SumsMeansAndExtremes) {
  const TYieldArray a = Values({1, 2, 3, -4});
  EXPECT_EQ(CalcSum(a, 0), 0);
  EXPECT_EQ(CalcSum(a, 3), 6);
  EXPECT_EQ(CalcMean(a, 3), 2);
  // (1 + 2 + 3 - 2) / 2 = 2; on the next line, (2 - (-4)) / 3 = 2.
  EXPECT_EQ(CalcMeanLeaveOneOut(a, 3, 2), 2);
  EXPECT_EQ(CalcMeanLeaveOneOut(a, 4, 4), 2);
  EXPECT_EQ(CalcMin(a, 4), -4);
  EXPECT_EQ(CalcMax(a, 4), 3);
  // Over no values the extremes are the starting points of a search, which any ordinary value
  // would replace.
  EXPECT_EQ(CalcMin(a, 0), std::numeric_limits<double>::max());
  EXPECT_EQ(CalcMax(a, 0), std::numeric_limits<double>::lowest());
  EXPECT_EQ(CalcSumOfSquares(a, 4), 30);
  EXPECT_EQ(CalcDotProduct(a, Values({2, 2, 2, 2}), 4), 4);
  EXPECT_EQ(CalcDotProduct(a, a, 0), 0);
}

TEST(YearStatistics, DivisionsByZeroAreRefused) {
  const TYieldArray a = Values({5});
  EXPECT_THROW(CalcMean(a, 0), EYearStatisticsError);
  // Leaving out the single value leaves none to divide by; in the next call observation 3 lies
  // outside the two given.
  EXPECT_THROW(CalcMeanLeaveOneOut(a, 1, 1), EYearStatisticsError);
  EXPECT_THROW(CalcMeanLeaveOneOut(Values({1, 2}), 2, 3), EYearStatisticsError);
  TIndexArray one;
  one[1] = 1;
  // One listed residual leaves 1 - 1 = 0 degrees of freedom.
  EXPECT_THROW(CalcResidualStdDev(one, a, a), EYearStatisticsError);
  TYearArray years;
  years[1] = 2001;
  // The year 2001 lies before the start year 2005, so no year counts. In the next call it does
  // count, but a single year has no spread to divide the trend term by.
  EXPECT_THROW(CalcPredMeanFactor(years, 2011, 2005, 2010, 2000, 0), EYearStatisticsError);
  EXPECT_THROW(CalcPredMeanFactor(years, 2011, 2000, 2010, 2000, 1), EYearStatisticsError);
}

TEST(YearStatistics, PredictionFactorOfTheMean) {
  TYearArray years;
  for (int i = 1; i <= 10; ++i) years[i] = 2000 + i;
  years[11] = 2011;  // after the end year: stops the count
  // The years 2001 to 2010 have the mean 2005.5 and the sum of squared deviations 82.5; 2011 lies
  // 5.5 from the mean, and 5.5 squared is 30.25. With a last argument of 0 that term drops out and
  // 1/10 remains.
  EXPECT_NEAR(CalcPredMeanFactor(years, 2011, 2001, 2010, 2000, 1), std::sqrt(0.1 + 30.25 / 82.5), 1e-12);
  EXPECT_NEAR(CalcPredMeanFactor(years, 2011, 2001, 2010, 2000, 0), std::sqrt(0.1), 1e-12);
  // Years before the start year do not count.
  EXPECT_NEAR(CalcPredMeanFactor(years, 2011, 2006, 2010, 2000, 0), std::sqrt(0.2), 1e-12);
}

TEST(YearStatistics, ResidualStandardDeviation) {
  const TYieldArray yields = Values({11, 23, 7});
  const TYieldArray trend = Values({10, 20, 0});
  TIndexArray list;
  // An empty list gives 0, whereas a list of one is refused.
  EXPECT_EQ(CalcResidualStdDev(list, yields, trend), 0);
  list[1] = 1;
  list[2] = 2;  // residuals 1 and 3; observation 3 is not listed
  // The residuals 1 and 3 have the mean 2, so the squares sum to 1 + 1 = 2, divided by 2 - 1. The
  // third residual, 7, would change the result.
  EXPECT_NEAR(CalcResidualStdDev(list, yields, trend), std::sqrt(2.0), 1e-12);
}

}  // namespace
