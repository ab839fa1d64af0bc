// SINGLE through the loader: the rows against FITMODEL, the forced order, t-codes, ordering, the
// warnings and every status.
#include <gtest/gtest.h>

#include <cstdint>

#include <boost/math/distributions/students_t.hpp>

#include <cmath>
#include <functional>
#include <limits>

#include "SearchCalls.h"

namespace {

using namespace search_test;

// Two-sided critical value at level 0.10 (no t-test at 0.5 degrees of freedom or fewer).
double Critical10(double df) {
  // Written as a negation so that a NaN df also lands here. Against minus infinity the test
  // fabs(t) <= crit fails for every t, so such a row is never expected to carry code 2.
  if (!(df > 0.5)) return -std::numeric_limits<double>::infinity();
  // Two-sided 0.10 leaves 0.05 in each tail, hence the 0.95 quantile.
  return boost::math::quantile(boost::math::students_t_distribution<double>(df), 0.95);
}

// Two free indicators and one forced, linear trend: three rows, each FITMODEL's fit.
TEST(Single, RowsAreTheFitsOfTheForcedModelAndEachFreeIndicator) {
  Call c = MakeCall(1, 20);
  c.trend = 1;
  c.rms = 0.3;
  c.Forced({4});
  c.Free({1, 2});
  ASSERT_EQ(c.Single(), 0);
  // The forced indicator comes first and the free one last, which fixes the coefficient numbers
  // used below: with a linear trend, 2 is the trend, 3 the forced indicator and 4 the free one.
  const std::vector<std::vector<int32_t>> models = {{4}, {4, 1}, {4, 2}};
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    const Fit f = FitModel(c, models[r - 1], 0.3);
    EXPECT_EQ(c.S(r, 1), f.err);
    EXPECT_EQ(c.S(r, 2), r == 1 ? 0 : c.free[r - 2]);
    // Statistics columns 3 to 12 correspond to FITMODEL's entries 11 to 20, hence the shift of 8.
    for (int col = 3; col <= 12; ++col) EXPECT_EQ(c.S(r, col), f.Stat(col + 8)) << col;
    // Column 1 of the t-values belongs to the row's free indicator, so row 1, the forced model
    // alone, has a missing value there.
    EXPECT_EQ(c.T(r, 1), r == 1 ? kMiss : f.TValue(4));
    EXPECT_EQ(c.T(r, 2), f.TValue(2)) << "linear trend";
    EXPECT_EQ(c.T(r, 3), f.TValue(3)) << "forced indicator";
    for (int col = 4; col <= kCols; ++col) EXPECT_EQ(c.T(r, col), kMiss);
    for (int col = 13; col <= 15; ++col) EXPECT_EQ(c.S(r, col), kSentinel);
  }
  // Rows beyond the models: t-values cleared, statistics and codes untouched.
  EXPECT_EQ(c.T(4, 1), kMiss);
  EXPECT_EQ(c.T(kRows, kCols), kMiss);
  EXPECT_EQ(c.S(4, 1), kSentinel);
  EXPECT_EQ(c.C(4, 1), kIntSentinel);
  // Mallows Cp is given, so entry 5 is set; entries without a criterion are 0.
  EXPECT_NE(c.best[4], 0);
  EXPECT_EQ(c.best[0], 0);
  EXPECT_EQ(c.best[5], 0);
}

// Forced 7 and 3 with order values 5 and 2 are fitted as 3, 7 and come back as 7, 3.
TEST(Single, ForcedIndicatorsFitInRankingOrderAndReportInCallerOrder) {
  Call c = MakeCall(2, 25);
  // The order values are indexed by indicator number minus 1: order[6] is indicator 7 and order[2]
  // is indicator 3. The smaller value is fitted first, so 3 (value 2) precedes 7 (value 5).
  c.order[6] = 5;
  c.order[2] = 2;
  c.order[1] = 20;
  c.Forced({7, 3});
  c.Free({1});
  ASSERT_EQ(c.Single(), 0);
  const Fit forcedOnly = FitModel(c, {3, 7}, kMiss);
  // No trend is set here, so the forced columns start at 2 and follow the caller's list 7, 3,
  // while the fit holds 3 as coefficient 2 and 7 as coefficient 3. The numbers therefore cross
  // over: column 2 is compared with coefficient 3, and column 3 with coefficient 2.
  EXPECT_EQ(c.T(1, 2), forcedOnly.TValue(3)) << "indicator 7";
  EXPECT_EQ(c.T(1, 3), forcedOnly.TValue(2)) << "indicator 3";
  const Fit withFree = FitModel(c, {3, 7, 1}, kMiss);
  EXPECT_EQ(c.T(2, 1), withFree.TValue(4));
  EXPECT_EQ(c.T(2, 2), withFree.TValue(3));
  EXPECT_EQ(c.T(2, 3), withFree.TValue(2));
  EXPECT_EQ(c.S(2, 3), withFree.Stat(11));
}

// The codes follow the t-values: desired signs per indicator, significance per row.
TEST(Single, TCodesFollowTheTValues) {
  Call c = MakeCall(3, 16);
  c.trend = 1;
  c.Forced({9});
  c.FreeRange(1, 8);
  // The desired signs cycle through -1, 0, 1: indicator 1 gets -1, indicator 2 gets 0, indicator 3
  // gets 1, and the forced indicator 9 gets 8 % 3 - 1 = 1.
  for (int j = 0; j < 30; ++j) c.signs[j] = j % 3 - 1;
  c.options[1] = 1;
  c.options[2] = 1;
  c.options[3] = 0.10;
  ASSERT_EQ(c.Single(), 0);
  int wrong = 0, insignificant = 0;
  for (int r = 1; r <= 9; ++r) {
    // The critical value is taken per row from statistics column 7, the residual degrees of
    // freedom, because row 1 has one predictor fewer than the other rows.
    const double crit = Critical10(c.S(r, 7));
    for (int col = 1; col <= 3; ++col) {
      const double t = c.T(r, col);
      // Column 1 changes its indicator from row to row, so its sign is looked up through c.free;
      // row 1 has none. Column 2 is the trend, which has no desired sign, so 0 keeps the
      // wrong-sign part out of its code.
      const int sign = col == 1 ? (r == 1 ? 0 : c.signs[c.free[r - 2] - 1])
                       : col == 2 ? 0 : c.signs[8];
      // The code adds 1 for a wrong sign and 2 for a t-value that is not significant. With sign 1,
      // t = -0.5 and a critical value of 1.8 it is 1 + 2 = 3. A t-value equal to the critical
      // value counts as not significant, and a missing one gives 0.
      const int expected = t == kMiss ? 0 : (sign * t < 0 ? 1 : 0) + (std::fabs(t) <= crit ? 2 : 0);
      EXPECT_EQ(c.C(r, col), expected) << "row " << r << " column " << col;
      wrong += expected & 1;
      insignificant += (expected & 2) != 0;
    }
    for (int col = 4; col <= kCols; ++col) EXPECT_EQ(c.C(r, col), 0);
  }
  // Both kinds of code must occur in the data, otherwise the comparisons above would hold without
  // exercising them.
  EXPECT_GT(wrong, 0);
  EXPECT_GT(insignificant, 0);
  // Both options off: every code 0.
  c.options[1] = c.options[2] = 0;
  // The same call runs again with its old codes still in place, so zeros here show that they were
  // overwritten.
  ASSERT_EQ(c.Single(), 0);
  for (int r = 1; r <= 9; ++r)
    for (int col = 1; col <= 3; ++col) EXPECT_EQ(c.C(r, col), 0);
}

// One ordering request: the value for options[0], the statistics column it sorts by, and the
// direction. The sign of the option does not change the column: -4 sorts by column 4 and -8 by
// column 8.
struct OrderingCase {
  const char* why;
  double option;
  int column;
  bool fromLargest;
};

// One unordered run serves as the reference; each case repeats it with an ordering and is compared
// with it row by row.
TEST(Single, OrderingPutsTheBestModelFirst) {
  const OrderingCase cases[] = {
      {"R-squared", 3, 3, true},       {"adjusted R-squared", -4, 4, true},
      {"Mallows Cp", 5, 5, false},     {"prediction error", 8, 8, false},
      {"prediction error, truncated", -8, 8, false},
      {"largest inflation factor", 12, 12, false},
  };
  Call base = MakeCall(4, 22);
  base.trend = 2;
  base.rms = 0.25;
  base.Forced({6});
  base.FreeRange(1, 5);
  ASSERT_EQ(base.Single(), 0);
  for (const OrderingCase& k : cases) {
    SCOPED_TRACE(k.why);
    Call c = base;
    c.options[0] = k.option;
    ASSERT_EQ(c.Single(), 0);
    // Row 1 is compared too, so the forced model takes part in the ordering and is not pinned to
    // the top. Equal neighbours are accepted.
    for (int r = 2; r <= 6; ++r) {
      const double a = c.S(r - 1, k.column), b = c.S(r, k.column);
      EXPECT_TRUE(k.fromLargest ? a >= b : a <= b) << "row " << r;
    }
    // Rows move whole: each row is one of the unordered rows, with its t-values.
    for (int r = 1; r <= 6; ++r) {
      // Column 2, the free indicator's number or 0 for the forced model, is different in each row
      // and so identifies where a moved row came from. A result of 0 means that no reference row
      // matches.
      int from = 0;
      for (int s = 1; s <= 6; ++s)
        if (base.S(s, 2) == c.S(r, 2)) from = s;
      ASSERT_NE(from, 0);
      for (int col = 1; col <= 15; ++col)
        if (col < 13) {
          EXPECT_EQ(c.S(r, col), base.S(from, col));
        }
      for (int col = 1; col <= 4; ++col) EXPECT_EQ(c.T(r, col), base.T(from, col));
    }
    // The best rows point at the same models after the move.
    for (int e : {3, 4, 5, 8, 10, 11})
      EXPECT_EQ(c.S(c.best[e - 1], 2), base.S(base.best[e - 1], 2)) << "entry " << e;
    // Once sorted, the best row for the sorting criterion must be row 1. Column 12 is left out
    // because the inflation factor has no entry among the best rows.
    if (k.column != 12) {
      EXPECT_EQ(c.best[k.column - 1], 1);
    }
  }
}

// Without a residual mean square every Cp is missing, so there is nothing to sort by. The rows
// stay as forced model, then free indicators 1 to 4, which is why column 2 equals r - 1.
TEST(Single, OrderingByCpWithoutResidualMeanSquareKeepsTheRows) {
  Call c = MakeCall(5, 20);
  c.FreeRange(1, 4);
  c.options[0] = 5;
  ASSERT_EQ(c.Single(), 0);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(c.S(r, 2), r - 1);
    EXPECT_EQ(c.S(r, 5), kMiss);
  }
  EXPECT_EQ(c.best[4], 0);
}

TEST(Single, Warnings) {
  {
    SCOPED_TRACE("a forced model without residual degrees of freedom");
    Call c = MakeCall(6, 4);
    c.trend = 1;
    c.Forced({1});
    c.Free({2, 3});
    // The last year is the target, so three years remain for the fit. Constant, trend and one
    // indicator use them all up, leaving 0 residual degrees of freedom. The result is a warning,
    // not a refusal: the rows are still labelled with their free indicators.
    EXPECT_EQ(c.Single(), -1);
    EXPECT_EQ(c.S(1, 1), 14);
    EXPECT_EQ(c.S(2, 2), 2);
    EXPECT_EQ(c.S(3, 2), 3);
  }
  {
    SCOPED_TRACE("near collinearity of the forced indicators");
    Call c = MakeCall(7, 20);
    // Indicator 2 differs from indicator 1 by at most 0.001, which is nearly but not exactly
    // collinear.
    for (int i = 1; i <= 20; ++i) c.X(i, 2) = c.X(i, 1) + 0.001 * std::sin(i);
    c.Forced({1, 2});
    c.Free({3});
    EXPECT_EQ(c.Single(), -2);
    EXPECT_EQ(c.S(2, 2), 3);
  }
}

// With neither forced nor free indicators the result is the single row of the constant, with or
// without the trend; ordering is requested although there is nothing to reorder.
TEST(Single, NoIndicatorsAtAll) {
  for (int trend : {0, 1}) {
    SCOPED_TRACE(trend);
    Call c = MakeCall(8, 15);
    c.trend = trend;
    c.options[0] = 3;
    c.options[2] = 1;
    c.options[3] = 0.0;  // nothing is significant: the trend column gets code 2
    ASSERT_EQ(c.Single(), 0);
    EXPECT_EQ(c.S(1, 1), 0);
    EXPECT_EQ(c.S(1, 2), 0);
    // A model of the constant alone explains nothing, so its R-squared is 0; with the trend it
    // must equal the trend-only fit.
    EXPECT_NEAR(c.S(1, 3), trend == 0 ? 0.0 : FitModel(c, {}, kMiss).Stat(11), 1e-12);
    EXPECT_EQ(c.T(1, 1), kMiss);
    EXPECT_EQ(c.C(1, 1), 0);
    if (trend == 1) {
      EXPECT_EQ(c.C(1, 2), 2);
    }
    // Only row 1 exists, so an entry is either 1 or, where there is no criterion, 0.
    const int32_t expected[15] = {0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0};
    for (int e = 0; e < 15; ++e) EXPECT_EQ(c.best[e], expected[e]) << e + 1;
    EXPECT_EQ(c.S(2, 1), kSentinel);
  }
}

// Index 17 is the last of the 18 years, the target. Its yield is not needed for the fit, whereas a
// missing earlier yield gives status 14.
TEST(Single, TargetYieldMayBeMissing) {
  Call c = MakeCall(9, 18);
  c.Free({1, 2});
  c.y[17] = kMiss;
  EXPECT_EQ(c.Single(), 0);
  EXPECT_NE(c.S(2, 9), kMiss) << "the prediction for the target year";
}

// One change to an otherwise valid call and the status it must give; 0 marks an edge that is still
// accepted.
struct StatusCase {
  const char* why;
  std::function<void(Call&)> change;
  int32_t expected;
};

// Every status, in the order of the checks; an invalid call writes nothing but the status.
TEST(Single, Statuses) {
  // The limits follow from the base call below. Three free indicators need 1 + 3 = 4 statistics
  // rows, so 3 fails and 4 passes; free, trend and forced need 3 t-value columns, so 2 fails.
  // Where a change breaks several rules the earlier check decides: a trend of INT32_MAX gives 5,
  // the column check, before 6.
  const StatusCase cases[] = {
      {"31 indicator columns", [](Call& c) { c.numInd = 31; }, 1},
      {"46 observations", [](Call& c) { c.n = 46; }, 1},
      {"more observations than the leading dimension", [](Call& c) { c.ldObs = 19; }, 1},
      {"leading dimension above 45", [](Call& c) { c.ldObs = 46; }, 1},
      {"two observations", [](Call& c) { c.n = 2; }, 2},
      {"negative number forced", [](Call& c) { c.numForced = -1; }, 3},
      {"more listed than indicators", [](Call& c) { c.numInd = 3; }, 3},
      {"statistics rows equal to the number of free", [](Call& c) { c.ldStats = 3; }, 4},
      {"too few t-value columns", [](Call& c) { c.numCols = 2; }, 5},
      // Capacities of the callers' matrices, and counts near the integer limit.
      {"statistics rows above 1201", [](Call& c) { c.ldStats = 1202; }, 1},
      {"t-value columns above 33", [](Call& c) { c.numCols = 34; }, 1},
      {"forced count at the limit", [](Call& c) { c.numForced = INT32_MAX; }, 3},
      {"free count at the limit", [](Call& c) { c.numFree = INT32_MAX; }, 3},
      {"counts whose sum overflows", [](Call& c) { c.numForced = INT32_MAX; c.numFree = 2; }, 3},
      {"statistics rows negative", [](Call& c) { c.ldStats = INT32_MIN; }, 4},
      {"trend at the limit", [](Call& c) { c.trend = INT32_MAX; }, 5},
      {"orthogonal flag 2", [](Call& c) { c.orth = 2; }, 6},
      {"trend 3", [](Call& c) { c.trend = 3; }, 6},
      {"residual mean square 0", [](Call& c) { c.rms = 0.0; }, 7},
      {"ordering 13", [](Call& c) { c.options[0] = 13; }, 8},
      {"ordering -12.6 rounds to -13", [](Call& c) { c.options[0] = -12.6; }, 8},
      {"wrong-sign option 2", [](Call& c) { c.options[1] = 2; }, 8},
      {"significance option -1", [](Call& c) { c.options[2] = -1; }, 8},
      {"significance 1.5", [](Call& c) { c.options[3] = 1.5; }, 8},
      {"significance not a number", [](Call& c) { c.options[3] = std::nan(""); }, 8},
      {"negative order value of an unlisted indicator", [](Call& c) { c.order[20] = -1; }, 9},
      {"equal order values among indicators 1..4", [](Call& c) { c.order[3] = c.order[0]; }, 9},
      {"desired sign 2", [](Call& c) { c.signs[29] = 2; }, 10},
      {"forced indicator 31", [](Call& c) { c.forced[0] = 31; }, 11},
      {"forced indicator given twice", [](Call& c) { c.Forced({4, 4}); c.Free({1, 2}); }, 11},
      {"free indicator 0", [](Call& c) { c.free[1] = 0; }, 12},
      {"free indicator given twice", [](Call& c) { c.free[2] = c.free[0]; }, 12},
      {"free indicator also forced", [](Call& c) { c.free[2] = 4; }, 13},
      {"an earlier yield missing", [](Call& c) { c.y[3] = kMiss; }, 14},
      {"an earlier year missing", [](Call& c) { c.years[2] = kMiss; }, 14},
      {"the target year missing", [](Call& c) { c.years[19] = kMiss; }, 14},
      {"a value of an unused indicator missing", [](Call& c) { c.X(20, 30) = kMiss; }, 15},
      {"years 2001, 2002, 2002", [](Call& c) { c.years[5] = c.years[4]; }, 16},
      // Accepted edges.
      {"statistics rows one more than the free", [](Call& c) { c.ldStats = 4; }, 0},
      {"ordering -12.4 rounds to -12", [](Call& c) { c.options[0] = -12.4; }, 0},
      {"target yield missing", [](Call& c) { c.y[19] = kMiss; }, 0},
  };
  for (const StatusCase& k : cases) {
    SCOPED_TRACE(k.why);
    // A fresh call per case keeps one change from leaking into the next.
    Call c = MakeCall(10, 20);
    c.trend = 1;
    c.Forced({4});
    c.Free({1, 2, 3});
    k.change(c);
    EXPECT_EQ(c.Single(), k.expected);
    // Only positive statuses refuse the call; accepted edges do write their results.
    if (k.expected > 0) {
      EXPECT_TRUE(c.Untouched());
    }
  }
}

}  // namespace
