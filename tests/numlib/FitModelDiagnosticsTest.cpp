// FITMODEL's case statistics, PRESS and limits, and the mean-only model.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ReferenceCalls.h"

namespace numlib_test {
namespace {

namespace ref = reference;
// n includes the target year, which is the last row; m counts the fitting years alone.
constexpr int n = kRefObs, m = kRefObs - 1;

// Takes 1-based row and column like Case does, and reads a table stored column by column with n
// rows: (1, 2) is index n.
double RCase(int row, int col) { return ref::kFitCases[(row - 1) + (col - 1) * n]; }

// Rows 1 to m are compared in nine columns. Row n, the target year, has no yield to form a
// residual from, so only its prediction and its leverage, which needs the regressors alone, are
// defined.
TEST(FitDiagnostics, CaseStatisticsAgreeWithRsInfluenceMeasures) {
  FitCall c = ReferenceFit();
  ASSERT_EQ(c.Run(), 0);
  // Columns: fitted, residual, leverage, rstandard, rstudent, change of the prediction without
  // the year (R refits), normal score, deleted residual mean square, sorted rstandard.
  for (int col = 1; col <= 9; ++col)
    for (int i = 1; i <= m; ++i)
      EXPECT_TRUE(Close(c.Case(i, col), RCase(i, col))) << "row " << i << " col " << col;
  EXPECT_TRUE(Close(c.Case(n, 1), RCase(n, 1)));  // the prediction
  EXPECT_TRUE(Close(c.Case(n, 3), RCase(n, 3)));  // the target year's leverage, unbounded
  for (int col : {2, 4, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(c.Case(n, col), kMiss) << col;
  for (int i = 1; i <= n; ++i) EXPECT_EQ(c.Case(i, 10), kMiss);
  EXPECT_EQ(c.Limit(1), kMiss);
  for (int e = 2; e <= 6; ++e) EXPECT_TRUE(Close(c.Limit(e), ref::kFitLimits[e - 1])) << e;
  for (int e = 7; e <= 10; ++e) EXPECT_EQ(c.Limit(e), kMiss);
}

// A trend model over `fitting` years with yields that are not on a line.
FitCall TrendModel(int fitting, int trend) {
  // The last of the n years is the target and gets no yield.
  FitCall f;
  f.n = fitting + 1;
  for (int i = 0; i < f.n; ++i) {
    f.years[i] = 1990 + i;
    // The last term repeats every five years as 0, 1.2, 0.8, 0.8, 1.2, which keeps the residuals
    // away from zero: i = 1 gives 5 + 0.3 + 1.2 = 6.5.
    f.y[i] = i < fitting ? 5 + 0.3 * i + ((i * i * 3) % 5) * 0.4 : kMiss;
  }
  f.trend = trend;
  f.offset = 1990;
  return f;
}

TEST(FitDiagnostics, NormalScoresUseThePlottingPositionsOfRank) {
  FitCall f = TrendModel(10, 1);
  ASSERT_EQ(f.Run(), 0);
  // Rank 1 of 10 has the plotting position (1 - 3/8) / (10 + 1/4) = 0.061, whose normal quantile
  // is -1.5466.
  EXPECT_NEAR(f.Case(1, 7), -1.5466, 1e-4);
  EXPECT_NEAR(f.Case(10, 7), 1.5466, 1e-4);
  // The scores rise with the row number, so row i of column 7 belongs to rank i, not to year i,
  // and pairs with row i of the sorted column 9.
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(f.Case(i, 7), -f.Case(11 - i, 7), 1e-14);
  EXPECT_EQ(f.Case(11, 7), kMiss);
  std::vector<double> standardised;
  for (int i = 1; i <= 10; ++i) standardised.push_back(f.Case(i, 4));
  std::sort(standardised.begin(), standardised.end());
  // Equality is exact because sorting moves the values of column 4 without recomputing them.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(f.Case(i, 9), standardised[i - 1]);
}

// Leaving out one of three years leaves 2 - 2 = 0 degrees of freedom, so the deleted mean square
// and the rstudent that divides by it do not exist. Limit 5 rests on dfE - 1 and goes with them;
// limit 4 rests on dfE and stays.
TEST(FitDiagnostics, OneResidualDegreeOfFreedomLeavesTheDeletedStatisticsMissing) {
  FitCall f = TrendModel(3, 1);  // rank 2, dfE 1
  ASSERT_EQ(f.Run(), 0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(f.Case(i, 5), kMiss);
    EXPECT_EQ(f.Case(i, 8), kMiss);
    EXPECT_NE(f.Case(i, 4), kMiss);
  }
  EXPECT_EQ(f.Limit(5), kMiss);
  EXPECT_NE(f.Limit(4), kMiss);
}

// The dummy gives year 6 a parameter of its own, so its residual is 0 and 1 - leverage is 0. Its
// standardised and deleted values would be 0 / 0, and PRESS, which sums over all fitting years, is
// lost with that single term.
TEST(FitDiagnostics, AYearWithLeverageOneHasNoDeletedStatisticsAndPressIsMissing) {
  FitCall f = TrendModel(6, 0);
  f.numInd = 1;
  for (int i = 1; i <= 7; ++i) f.X(i, 1) = i == 6 ? 1.0 : 0.0;  // a dummy of the last fitting year
  f.Include({1});
  ASSERT_EQ(f.Run(), 0);
  EXPECT_DOUBLE_EQ(f.Case(6, 3), 1.0);
  for (int col : {4, 5, 6, 8}) EXPECT_EQ(f.Case(6, col), kMiss) << col;
  // The other years keep their statistics; one such year must not blank the whole column.
  EXPECT_NE(f.Case(5, 4), kMiss);
  EXPECT_EQ(f.Stat(16), kMiss);
}

TEST(MeanOnlyModel, AgreesWithRsInterceptOnlyModel) {
  FitCall c = ReferenceFit();
  c.trend = 0;
  c.q = 0;
  ASSERT_EQ(c.Run(), 0);
  for (int col = 1; col <= 4; ++col)
    EXPECT_TRUE(Close(c.Coef(1, col), ref::kMeanOnlyCoefficient[col - 1])) << col;
  EXPECT_EQ(c.Coef(1, 5), kMiss);
  // Column k of the reference table belongs to case column rCol[k]; that table has m rows, without
  // the target year.
  const int rCol[] = {1, 2, 3, 4, 5, 8};  // R's columns, in this order
  for (int k = 0; k < 6; ++k)
    for (int i = 1; i <= m; ++i)
      EXPECT_TRUE(Close(c.Case(i, rCol[k]), ref::kMeanOnlyCases[(i - 1) + k * m]))
          << "row " << i << " col " << rCol[k];
  EXPECT_TRUE(Close(c.Stat(16), ref::kMeanOnlyRmsep));
  // Mallows' Cp, SSE / s² - (m - 2p), with s² from the reference model and p = 1 for the constant.
  EXPECT_TRUE(Close(c.Stat(13), c.Stat(5) / ref::kResidualMeanSquare - (m - 2)));
}

// Small enough to check by hand: the mean is 4, the residuals -2, 0, 2, SSE = 8 on 2 degrees of
// freedom, so the mean square is 4 and the variance of the mean 4 / 3.
TEST(MeanOnlyModel, YieldsTwoFourSix) {
  FitCall f;
  f.n = 4;
  f.years[0] = 2001, f.years[1] = 2002, f.years[2] = 2003, f.years[3] = 2004;
  f.y[0] = 2, f.y[1] = 4, f.y[2] = 6, f.y[3] = kMiss;
  ASSERT_EQ(f.Run(), 0);
  EXPECT_DOUBLE_EQ(f.Coef(1, 1), 4);
  EXPECT_DOUBLE_EQ(f.Coef(1, 2), 2 / std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(f.VarCov(1, 1), 4.0 / 3);
  const double residuals[] = {-2, 0, 2};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_DOUBLE_EQ(f.Case(i, 2), residuals[i - 1]);
    EXPECT_DOUBLE_EQ(f.Case(i, 3), 1.0 / 3);
  }
  // Each residual over 1 - 1/3 gives the deleted residuals -3, 0, 3; their mean square is 18 / 3 =
  // 6.
  EXPECT_DOUBLE_EQ(f.Stat(16), std::sqrt(6.0));
  // Slot 19 is the standard error of predicting a new year, 2 · √(1 + 1/3), against 2 / √3 for the
  // mean itself in slot 18.
  const std::vector<std::pair<int, double>> slots = {
      {1, 0}, {2, 2}, {3, 2}, {4, 0}, {5, 8}, {6, 8}, {8, 4}, {11, 0}, {12, 0}, {14, 2},
      {15, 2}, {17, 4}, {18, 2 / std::sqrt(3.0)}, {19, 2 * std::sqrt(4.0 / 3)}};
  for (auto [slot, value] : slots) EXPECT_NEAR(f.Stat(slot), value, 1e-14) << slot;
  for (int slot : {7, 9, 10, 13, 20}) EXPECT_EQ(f.Stat(slot), kMiss) << slot;
}

// One degree of freedom remains, and leaving out a year uses it up. Limit 4 still exists, at the
// very wide t quantile for one degree.
TEST(MeanOnlyModel, TwoFittingYearsHaveNoDeletedStatistics) {
  FitCall f;
  f.n = 3;
  f.years[0] = 2001, f.years[1] = 2002, f.years[2] = 2003;
  f.y[0] = 2, f.y[1] = 5, f.y[2] = kMiss;
  ASSERT_EQ(f.Run(), 0);
  for (int i = 1; i <= 2; ++i)
    for (int col : {5, 6, 8}) EXPECT_EQ(f.Case(i, col), kMiss) << i << "," << col;
  EXPECT_NEAR(f.Limit(4), 12.706204736174707, 1e-10);  // t(1) at 0.975
  EXPECT_EQ(f.Limit(5), kMiss);
}

// The residual mean square is zero, so ratios to it must come out as kMiss instead of NaN or
// infinity. Status 15 reports the perfect fit, yet the coefficient is still delivered.
TEST(MeanOnlyModel, EqualFittingYieldsAreAPerfectFitWithoutUndefinedValues) {
  FitCall f;
  f.n = 4;
  for (int i = 0; i < 4; ++i) f.years[i] = 2001 + i, f.y[i] = 4.2;
  EXPECT_EQ(f.Run(), 15);
  EXPECT_DOUBLE_EQ(f.Coef(1, 1), 4.2);
  EXPECT_EQ(f.Coef(1, 3), kMiss);  // t = mean / 0
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(f.Case(i, 4), kMiss);
  for (double v : f.stats) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace numlib_test
