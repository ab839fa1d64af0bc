// TIMETREND: windows, F-tests against R, fitted trends, degenerate series and the choice.
#include <gtest/gtest.h>

#include <cmath>

#include <functional>

#include "ReferenceCalls.h"

namespace numlib_test {
namespace {

namespace ref = reference;

TrendCall Series(std::initializer_list<double> fittingYields) {
  TrendCall c;
  c.n = static_cast<int32_t>(fittingYields.size()) + 1;
  int i = 0;
  for (double v : fittingYields) c.y[i++] = v;
  c.y[i] = kMiss;
  for (int k = 0; k < c.n; ++k) c.years[k] = 2001 + k;
  return c;
}

TEST(TimeTrend, WindowsDropYearsFromTheStartAndAgreeWithRsFTests) {
  TrendCall c = ReferenceTrend();
  ASSERT_EQ(c.Run(), 0);
  const int m = kTrendObs - 1;
  ASSERT_EQ(c.numWindows, m - 4 + 1);
  for (int w = 0; w < c.numWindows; ++w) {
    SCOPED_TRACE(w + 1);
    EXPECT_EQ(c.start[w], ref::kTrendYears[w]);
    EXPECT_EQ(c.end[w], ref::kTrendYears[m - 1]);
    EXPECT_TRUE(Relative(c.pLin[w], ref::kTrendPLinear[w], 1e-9));
    EXPECT_TRUE(Relative(c.pQuad[w], ref::kTrendPQuadratic[w], 1e-9));
    EXPECT_EQ(c.errs[w], 0);
  }
  EXPECT_EQ(c.start[c.numWindows], kSentinel);  // nothing beyond the last window
  for (int i = 0; i < kTrendObs; ++i) {
    EXPECT_TRUE(Close(c.fitLin[i], ref::kTrendFittedLinear[i], 1e-11)) << i;
    EXPECT_TRUE(Close(c.fitQuad[i], ref::kTrendFittedQuadratic[i], 1e-11)) << i;
  }
  EXPECT_EQ(c.testTrend, 2);  // quadratic p 0.0055 below 0.05
}

TEST(TimeTrend, WindowCountFollowsTheSmallestWindow) {
  TrendCall ten = Series({1, 3, 2, 5, 4, 6, 8, 7, 9});
  ASSERT_EQ(ten.Run(), 0);
  EXPECT_EQ(ten.numWindows, 6);
  for (int w = 0; w < 6; ++w) EXPECT_EQ(ten.start[w], 2001 + w);
  TrendCall five = Series({1, 3, 2, 5});
  five.minWindow = 6;
  ASSERT_EQ(five.Run(), 0);
  EXPECT_EQ(five.numWindows, 1);
}

TEST(TimeTrend, InvalidInputWritesOnlyTheFirstStatus) {
  struct Case { const char* why; int status; std::function<void(TrendCall&)> change; };
  const Case cases[] = {
      {"no observation", 1, [](TrendCall& c) { c.n = 0; }},
      {"46 observations", 1, [](TrendCall& c) { c.n = 46; }},
      {"missing yield of a fitting year", 2, [](TrendCall& c) { c.y[3] = kMiss; }},
      {"missing year of the target year", 2, [](TrendCall& c) { c.years[11] = kMiss; }},
      // Values that are no finite number are as unusable as missing ones.
      {"NaN yield of a fitting year", 2, [](TrendCall& c) { c.y[3] = std::nan(""); }},
      {"infinite yield of a fitting year", 2, [](TrendCall& c) { c.y[0] = -INFINITY; }},
      {"NaN year of a fitting year", 2, [](TrendCall& c) { c.years[4] = std::nan(""); }},
      {"infinite year of the target year", 2, [](TrendCall& c) { c.years[11] = INFINITY; }},
      {"years 2001, 2002, 2002", 3, [](TrendCall& c) { c.years[2] = c.years[1]; }},
      {"one observation", 4, [](TrendCall& c) { c.n = 1; }},
      {"smallest window 3", 5, [](TrendCall& c) { c.minWindow = 3; }},
      {"trend 5", 6, [](TrendCall& c) { c.userTrend = 5; }},
      {"significance 0", 6, [](TrendCall& c) { c.alpha = 0; }},
      {"significance 1", 6, [](TrendCall& c) { c.alpha = 1; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    TrendCall c = ReferenceTrend();
    k.change(c);
    EXPECT_EQ(c.Run(), k.status);
    EXPECT_EQ(c.errs[1], -77);
    EXPECT_EQ(c.numWindows, -7);
    EXPECT_EQ(c.testTrend, -7);
    for (const double* a : {c.start, c.end, c.pLin, c.pQuad, c.fitLin, c.fitQuad})
      EXPECT_EQ(a[0], kSentinel);
  }
}

TEST(TimeTrend, DegenerateSeriesEndWithOneWindow) {
  struct Case {
    const char* why;
    TrendCall call;
    int status;
    bool pLinearComputed;
    int chosenUpToLinear, chosenUpToQuadratic;
  };
  Case cases[] = {
      // Two fitting years: the line through them is exact.
      {"n = 3, line exact", Series({2, 5}), -2, false, 1, 1},
      // Three fitting years not on a line: the parabola is exact, and reported as quadratic for
      // both automatic choices (the callers asking up to linear cap it).
      {"n = 4, parabola exact", Series({2, 5, 3}), -3, true, 2, 2},
      {"constant yields", Series({4.2, 4.2, 4.2, 4.2, 4.2, 4.2}), -1, false, 0, 0},
      // A single fitting year is a constant series.
      {"n = 2, one fitting year", Series({3.5}), -1, false, 0, 0},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.why);
    for (int userTrend : {3, 4}) {
      TrendCall c = k.call;
      c.userTrend = userTrend;
      EXPECT_EQ(c.Run(), k.status);
      EXPECT_EQ(c.numWindows, 1);
      EXPECT_EQ(c.testTrend, userTrend == 3 ? k.chosenUpToLinear : k.chosenUpToQuadratic);
      EXPECT_EQ(c.pLin[0] != kMiss, k.pLinearComputed);
      EXPECT_EQ(c.pQuad[0], kMiss);
      EXPECT_EQ(c.start[0], 2001);
      EXPECT_EQ(c.end[0], 2001 + c.n - 2);
    }
  }
}

TEST(TimeTrend, DegenerateFittedCurves) {
  TrendCall constant = Series({4.2, 4.2, 4.2, 4.2, 4.2, 4.2});
  constant.userTrend = 1;
  ASSERT_EQ(constant.Run(), -1);
  EXPECT_EQ(constant.testTrend, 1);  // a fixed trend stays as asked
  for (int i = 0; i < 7; ++i) {
    EXPECT_DOUBLE_EQ(constant.fitLin[i], 4.2);
    EXPECT_DOUBLE_EQ(constant.fitQuad[i], 4.2);
  }
  TrendCall line = Series({2, 5});
  ASSERT_EQ(line.Run(), -2);
  const double expected[] = {2, 5, 8};  // the line and its value at the target year
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(line.fitLin[i], expected[i], 1e-13);
    EXPECT_NEAR(line.fitQuad[i], expected[i], 1e-13);
  }
  TrendCall parabola = Series({2, 5, 3});
  ASSERT_EQ(parabola.Run(), -3);
  const double quad[] = {2, 5, 3, -4};  // 2 + 5.5·k - 2.5·k²
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(parabola.fitQuad[i], quad[i], 1e-12);
  EXPECT_NEAR(parabola.fitLin[3], 10.0 / 3 + 0.5 * 2, 1e-12);  // least-squares line: 10/3 + 0.5·(k - 1)
}

TEST(TimeTrend, ALaterDegenerateWindowOnlyLosesItsOwnPValues) {
  // The last four fitting years lie on a line; the whole series does not.
  TrendCall c = Series({7, 1, 4, 2, 3, 4, 5});
  ASSERT_EQ(c.Run(), 0);
  ASSERT_EQ(c.numWindows, 4);
  EXPECT_EQ(c.errs[3], -2);
  EXPECT_EQ(c.pLin[3], kMiss);
  EXPECT_EQ(c.pQuad[3], kMiss);
  EXPECT_NE(c.pLin[2], kMiss);
  TrendCall flat = Series({7, 1, 4, 3, 3, 3, 3});
  ASSERT_EQ(flat.Run(), 0);
  EXPECT_EQ(flat.errs[3], -1);
}

// Yields whose linear and quadratic p-values are known: the choice compares them with alpha.
TEST(TimeTrend, AutomaticChoiceTreatsAPValueEqualToAlphaAsNotSignificant) {
  TrendCall c = ReferenceTrend();
  ASSERT_EQ(c.Run(), 0);
  const double pLin = c.pLin[0], pQuad = c.pQuad[0];
  ASSERT_LT(pLin, pQuad);
  struct Case { int userTrend; double alpha; int chosen; };
  const Case cases[] = {
      {4, pQuad * 1.01, 2}, {4, pQuad, 1}, {4, pLin, 0}, {3, pQuad * 1.01, 1}, {3, pLin, 0},
      {0, 0.5, 0}, {1, 0.5, 1}, {2, 0.5, 2},
  };
  for (const Case k : cases) {
    TrendCall t = ReferenceTrend();
    t.userTrend = k.userTrend;
    t.alpha = k.alpha;
    ASSERT_EQ(t.Run(), 0);
    EXPECT_EQ(t.testTrend, k.chosen) << k.userTrend << " at " << k.alpha;
  }
}

}  // namespace
}  // namespace numlib_test
