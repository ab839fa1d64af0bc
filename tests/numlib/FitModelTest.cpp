// FITMODEL: checks and statuses, the fit against R's lm, dependent regressors and the summary.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ReferenceCalls.h"

namespace numlib_test {
namespace {

namespace ref = reference;

// Every entry the outputs' leading dimensions cover, within the arrays' capacities, is missing.
bool AllOutputsMissing(const FitCall& c) {
  // Walks a column-major array the way the routine addresses it and skips every index at or past
  // the capacity. With ldCoef = 34, column 4 (from 0) and row 28 is index 164, the last one read.
  // Row 29 would be 165 and is left alone.
  auto covered = [](const double* a, int capacity, int ld, int rows, int cols) {
    for (int col = 0; col < cols; ++col)
      for (int row = 0; row < rows; ++row) {
        // Widened to long before the multiplication, so that a large leading dimension does not
        // overflow int.
        const long index = static_cast<long>(col) * ld + row;
        // The capacity test has to come first: it guards the read to its right.
        if (index < capacity && a[index] != kMiss) return false;
      }
    return true;
  };
  // A p of 0 or more is an explicit number of estimates. A negative one means it follows from the
  // terms, 1 + trend + q, which is 4 for the reference call.
  const int p = c.p >= 0 ? c.p : 1 + c.trend + c.q;
  for (double v : c.stats) if (v != kMiss) return false;
  for (double v : c.limits) if (v != kMiss) return false;
  // Row counts are cut to the capacity and covariance columns to 33, so absurd dimensions in a
  // refused call still give a bounded loop.
  return covered(c.coef, 165, c.ldCoef, std::min(c.ldCoef, 165), 5) &&
         covered(c.varcov, 1089, c.ldVarCov, std::min(c.ldVarCov, 1089), std::min(p, 33)) &&
         covered(c.cases, 450, c.ldObs, std::min(c.ldObs, 450), 10);
}

TEST(FitModel, InvalidInputGivesItsStatusWithEveryOutputMissing) {
  // Each change spoils one thing in an otherwise valid reference call, so the expected status can
  // be traced to that one condition.
  struct Case { const char* why; int status; std::function<void(FitCall&)> change; };
  const Case cases[] = {
      {"31 indicator columns", 1, [](FitCall& c) { c.numInd = 31; }},
      {"46 observations", 1, [](FitCall& c) { c.n = 46; }},
      {"leading dimension below n", 1, [](FitCall& c) { c.ldObs = 13; }},
      {"leading dimension above the 45 rows", 1, [](FitCall& c) { c.ldObs = 46; }},
      {"coefficient rows above the 33 of the caller", 1, [](FitCall& c) { c.ldCoef = 34; }},
      {"covariance rows above the 33 of the caller", 1, [](FitCall& c) { c.ldVarCov = 34; }},
      {"two observations", 2, [](FitCall& c) { c.n = 2; }},
      {"orthogonal-polynomial flag 2", 3, [](FitCall& c) { c.orth = 2; }},
      {"three trend terms", 3, [](FitCall& c) { c.trend = 3; }},
      {"residual mean square 0", 4, [](FitCall& c) { c.rms = 0; }},
      {"negative residual mean square", 4, [](FitCall& c) { c.rms = -1; }},
      {"more included than indicators", 5, [](FitCall& c) { c.Include({1, 2, 3, 3}); }},
      {"included number given twice", 6, [](FitCall& c) { c.Include({3, 3}); }},
      {"included number 0", 6, [](FitCall& c) { c.Include({0, 1}); }},
      {"included number above the columns", 6, [](FitCall& c) { c.Include({4}); }},
      {"estimates not 1 + trend + included", 7, [](FitCall& c) { c.p = 5; }},
      {"coefficient rows below the estimates", 8, [](FitCall& c) { c.ldCoef = 3; }},
      {"covariance rows below the estimates", 9, [](FitCall& c) { c.ldVarCov = 3; }},
      {"missing yield of a fitting year", 10, [](FitCall& c) { c.y[4] = kMiss; }},
      {"missing year of a fitting year", 10, [](FitCall& c) { c.years[2] = kMiss; }},
      {"missing year of the target year", 10, [](FitCall& c) { c.years[13] = kMiss; }},
      {"missing value of an indicator not included", 11, [](FitCall& c) { c.X(14, 2) = kMiss; }},
      {"years 2001, 2002, 2002", 12, [](FitCall& c) { c.years[5] = c.years[4]; }},
      {"an infinite indicator value: cross products undefined", 13,
       [](FitCall& c) { c.X(3, 1) = INFINITY; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    // A fresh call for every case, because changes left over from an earlier case could trigger a
    // different status.
    FitCall c = ReferenceFit();
    k.change(c);
    EXPECT_EQ(c.Run(), k.status);
    // Must follow Run. The check uses the dimensions as changed by the case, so it covers what the
    // caller would have read.
    EXPECT_TRUE(AllOutputsMissing(c));
  }
}

// Calls the bound routine directly instead of through Run, because the outputs must be arrays with
// a guard zone behind them.
TEST(FitModel, LeadingDimensionsAboveCapacityNeverWritePastTheCallersArrays) {
  FitCall c = ReferenceFit();
  // Arrays exactly as large as the callers', followed by a guard zone.
  constexpr int kGuard = 64;
  // The sizes are 30 statistics, 33 x 5 coefficients, 33 x 33 covariances, 45 x 10 case values and
  // 10 limits.
  std::vector<double> stats(30 + kGuard, kSentinel), coef(165 + kGuard, kSentinel),
      varcov(1089 + kGuard, kSentinel), cases(450 + kGuard, kSentinel), limits(10 + kGuard, kSentinel);
  // p = 4 is the right number of estimates for the reference call (constant, trend, two
  // indicators), so only the dimensions of 1000 are out of range.
  const int32_t ldObs = 1000, ldBig = 1000, p = 4;
  int32_t err = 0;
  const auto fitmodel = Library().Bind<quenlib::TFitModelProc>("FITMODEL");
  fitmodel(&c.n, c.y, c.years, c.x, &ldObs, &c.numInd, &c.trend, &c.rms, &c.orth, &c.offset,
           &c.miss, &c.q, c.included, &p, &ldBig, &ldBig, stats.data(), coef.data(),
           varcov.data(), cases.data(), limits.data(), &err);
  EXPECT_EQ(err, 1);
  // Starts at the first element behind the caller's part. ASSERT stops at the first overwritten
  // one instead of reporting every element of the zone.
  for (auto* v : {&stats, &coef, &varcov, &cases, &limits})
    for (size_t i = v->size() - kGuard; i < v->size(); ++i) ASSERT_EQ((*v)[i], kSentinel);
  // The refusal must still reach the outputs: the first coefficient is marked missing even though
  // the dimensions are unusable.
  EXPECT_EQ(coef[0], kMiss);
}

TEST(FitModel, AgreesWithRsLinearModel) {
  FitCall c = ReferenceFit();
  ASSERT_EQ(c.Run(), 0);
  const int p = 4;
  for (int j = 1; j <= p; ++j) {
    // The reference table is column-major with p rows, so row 2 of column 3 is element 1 + 2 * 4 =
    // 9.
    for (int col = 1; col <= 3; ++col)
      EXPECT_TRUE(Close(c.Coef(j, col), ref::kFitCoefficients[(j - 1) + (col - 1) * p]))
          << "row " << j << " col " << col;
    EXPECT_TRUE(Relative(c.Coef(j, 4), ref::kFitCoefficients[(j - 1) + 3 * p], 1e-8)) << j;
  }
  EXPECT_EQ(c.Coef(1, 5), kMiss);  // the constant has no variance inflation factor
  // The factors start at row 2, hence j - 2: rows 2, 3 and 4 read elements 0, 1 and 2.
  for (int j = 2; j <= p; ++j) EXPECT_TRUE(Close(c.Coef(j, 5), ref::kFitVif[j - 2])) << j;
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j)
      EXPECT_TRUE(Close(c.VarCov(i, j), ref::kFitVarCov[(i - 1) + (j - 1) * p])) << i << "," << j;
  for (int s = 1; s <= 20; ++s) EXPECT_TRUE(Close(c.Stat(s), ref::kFitSummary[s - 1])) << "slot " << s;
  // Slot 10 was already compared in the loop. It is checked again relative to its own size, since
  // an absolute tolerance says little about a value near 3e-6.
  EXPECT_TRUE(Relative(c.Stat(10), ref::kFitSummary[9], 1e-8));  // p-value of F, about 3e-6
  for (int s = 21; s <= 30; ++s) EXPECT_EQ(c.Stat(s), kMiss) << "slot " << s;
}

TEST(FitModel, AMissingFullModelMeanSquareLeavesOnlyMallowsCpMissing) {
  FitCall with = ReferenceFit(), without = ReferenceFit();
  // Missing is accepted here, while 0 and negative values are refused with status 4.
  without.rms = kMiss;
  ASSERT_EQ(with.Run(), 0);
  ASSERT_EQ(without.Run(), 0);
  EXPECT_EQ(without.Stat(13), kMiss);
  for (int s = 1; s <= 20; ++s) {
    if (s == 13) continue;
    // Exact equality, not Close: the mean square given by the caller may not enter the arithmetic
    // of any other slot.
    EXPECT_EQ(without.Stat(s), with.Stat(s)) << s;
  }
}

TEST(FitModel, ADependentIndicatorLosesItsRowAndADegreeOfFreedom) {
  FitCall c = ReferenceFit();
  for (int i = 1; i <= kRefObs; ++i) c.X(i, 2) = c.X(i, 1);  // indicator 2 equals indicator 1
  // Rows follow the list: 1 constant, 2 trend, 3 indicator 3, 4 indicator 1, 5 indicator 2. The
  // copy comes after its original, so row 5 is the one that drops out.
  c.Include({3, 1, 2});
  ASSERT_EQ(c.Run(), 0);
  FitCall base = ReferenceFit();
  ASSERT_EQ(base.Run(), 0);
  EXPECT_EQ(c.Stat(1), 3);  // one regressor fewer than the four terms
  for (int col = 1; col <= 5; ++col) EXPECT_EQ(c.Coef(5, col), kMiss) << col;
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(c.VarCov(5, j), kMiss);
    EXPECT_EQ(c.VarCov(j, 5), kMiss);
  }
  // The rows that remain must match the fit without the copy, whose list is 3, 1 and therefore
  // uses the same row numbers.
  for (int j = 1; j <= 4; ++j) EXPECT_TRUE(Close(c.Coef(j, 1), base.Coef(j, 1), 1e-10)) << j;
  EXPECT_TRUE(Close(c.Stat(17), base.Stat(17), 1e-10));
}

TEST(FitModel, AConstantIndicatorLeavesTheConstantUndefinedButNotTheFit) {
  FitCall c = ReferenceFit();
  // Over the 13 fitting years the column is 4.2 times the constant's column. Any amount can be
  // moved between the two coefficients without changing the fit, so neither has a defined value.
  for (int i = 1; i <= kRefObs - 1; ++i) c.X(i, 2) = 4.2;
  c.X(kRefObs, 2) = 6.0;  // the target year differs: still no influence on the prediction
  c.Include({3, 1, 2});
  ASSERT_EQ(c.Run(), 0);
  FitCall base = ReferenceFit();
  ASSERT_EQ(base.Run(), 0);
  for (int col = 1; col <= 4; ++col) {
    EXPECT_EQ(c.Coef(1, col), kMiss) << col;
    EXPECT_EQ(c.Coef(5, col), kMiss) << col;
  }
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(c.VarCov(1, j), kMiss);
    EXPECT_EQ(c.VarCov(5, j), kMiss);
  }
  // The slopes of the other terms do not depend on that split, so indicator 3 in row 3 and its
  // covariance with the trend stay as in the base fit.
  EXPECT_TRUE(Close(c.Coef(3, 1), base.Coef(3, 1), 1e-10));
  EXPECT_TRUE(Close(c.VarCov(2, 3), base.VarCov(2, 3), 1e-10));
  // Runs up to kRefObs, so the target year's row is compared too, although its indicator value is
  // 6.0 and not 4.2.
  for (int i = 1; i <= kRefObs; ++i)
    for (int col : {1, 3, 4, 5, 6})
      EXPECT_TRUE(Close(c.Case(i, col), base.Case(i, col), 1e-9)) << i << "," << col;
}

// Two fitting-year patterns: u centred, e orthogonal to u and to the constant. The indicators u
// and u + c·e have variance inflation factors 1 + |u|² / (c²·|e|²).
FitCall CollinearPair(double vif) {
  const double u[] = {-2.5, -1.5, -0.5, 0.5, 1.5, 2.5}, e[] = {1, -1, 0, 0, -1, 1};
  // Solves the formula above for c, with |u|² = 17.5 and |e|² = 4. A factor of 100 gives c =
  // sqrt(17.5 / 396), about 0.21. The factor asked for must be above 1.
  const double c = std::sqrt(17.5 / (4.0 * (vif - 1.0)));
  const double y[] = {3.1, 2.2, 4.5, 3.9, 5.8, 5.1};
  FitCall f;
  // Six fitting years and a target year, which gets a missing yield and zeros for its indicators.
  f.n = 7;
  f.numInd = 2;
  for (int i = 0; i < 7; ++i) {
    f.years[i] = 2000 + i;
    f.y[i] = i < 6 ? y[i] : kMiss;
    f.X(i + 1, 1) = i < 6 ? u[i] : 0.0;
    f.X(i + 1, 2) = i < 6 ? u[i] + c * e[i] : 0.0;
  }
  f.Include({1, 2});
  return f;
}

TEST(FitModel, AVarianceInflationOf100IsTheCollinearityWarning) {
  struct Case { double vif; int status; };
  // The first two cases lie just above and just below 100, at 100.0000001 and 99.9999999, so they
  // fix the threshold. Exactly 100 is left out, since rounding in the pair would decide it.
  for (const Case k : {Case{100.0 * (1 + 1e-9), -3}, Case{100.0 * (1 - 1e-9), 0}, Case{250.0, -3}}) {
    FitCall f = CollinearPair(k.vif);
    EXPECT_EQ(f.Run(), k.status) << k.vif;
    EXPECT_TRUE(Close(f.Coef(2, 5), k.vif, 1e-8));
    // Two regressors share the same inflation factor, so slot 20 must show the value found in row
    // 2.
    EXPECT_TRUE(Close(f.Stat(20), k.vif, 1e-8));
    EXPECT_NE(f.Coef(2, 1), kMiss);  // a warning: everything is computed
  }
}

TEST(FitModel, NoResidualDegreesOfFreedomOrAPerfectFitSetOnlyTheSumsOfSquares) {
  // n = 3: two fitting years, the line through them leaves no residual degree of freedom.
  FitCall noDf;
  // The last of the three years is the target, so two years are fitted. Yields 2 and 5 around
  // their mean 3.5 give a sum of squares of 2 * 1.5² = 4.5.
  noDf.n = 3;
  noDf.years[0] = 2001, noDf.years[1] = 2002, noDf.years[2] = 2003;
  noDf.y[0] = 2, noDf.y[1] = 5, noDf.y[2] = kMiss;
  noDf.trend = 2;  // t² depends on t over two years: rank 2
  EXPECT_EQ(noDf.Run(), 14);
  // Four fitting years on a line: SSE taken as 0.
  FitCall exact;
  exact.n = 5;
  // The fifth year is the target. Its yield is present but not fitted: slot 3 expects 3, which is
  // four fitting years less one.
  for (int i = 0; i < 5; ++i) exact.years[i] = 2001 + i, exact.y[i] = 1.5 + 0.7 * i;
  exact.trend = 1;
  exact.offset = 2000;
  EXPECT_EQ(exact.Run(), 15);
  // Holds a reference, so both calls must already have run and must outlive the table. set and
  // value run in parallel: value[k] belongs to slot set[k].
  struct Slots { const FitCall& c; std::vector<int> set; std::vector<double> value; };
  // Yields on a slope of 0.7 over four years deviate by 0.7 times -1.5, -0.5, 0.5 and 1.5, which
  // gives 0.49 * 5 = 2.45.
  const double ss2 = 4.5, ssExact = 3 * (0.7 * 0.7 * 5 / 3);  // (m - 1)·s_y²
  const Slots expected[] = {
      {noDf, {1, 2, 3, 4, 5, 6, 15}, {1, 0, 1, ss2, 0, ss2, 0}},
      {exact, {1, 2, 3, 4, 5, 6, 14, 15}, {1, 2, 3, ssExact, 0, ssExact, 0, 2}},
  };
  for (const Slots& s : expected) {
    for (int slot = 1; slot <= 30; ++slot) {
      const auto at = std::find(s.set.begin(), s.set.end(), slot);
      // A slot that is not listed must be missing, so a value written by mistake fails as surely
      // as a wrong one.
      if (at == s.set.end())
        EXPECT_EQ(s.c.Stat(slot), kMiss) << slot;
      else
        EXPECT_TRUE(Close(s.c.Stat(slot), s.value[at - s.set.begin()], 1e-12)) << slot;
    }
    for (double v : s.c.coef) EXPECT_EQ(v, kMiss);
    EXPECT_EQ(s.c.Case(1, 1), kMiss);
    EXPECT_EQ(s.c.Limit(2), kMiss);
  }
}

TEST(FitModel, NoOutputIsEverNonFinite) {
  struct Case { const char* why; std::function<void(FitCall&)> change; };
  const Case cases[] = {
      {"a constant included indicator", [](FitCall& c) {
         for (int i = 1; i <= kRefObs; ++i) c.X(i, 2) = 3.0;
         c.Include({3, 1, 2});
       }},
      {"a dummy of one fitting year (leverage 1)", [](FitCall& c) {
         // A dummy for one year fits that year exactly. Its residual and 1 - leverage are both 0,
         // so statistics that divide by 1 - leverage would become 0/0.
         for (int i = 1; i <= kRefObs; ++i) c.X(i, 2) = i == 5 ? 1.0 : 0.0;
         c.Include({3, 1, 2});
       }},
      {"equal fitting yields, mean only", [](FitCall& c) {
         // With equal yields the total sum of squares is 0, and R² would be 0/0.
         for (int i = 0; i < kRefObs; ++i) c.y[i] = 4.2;
         c.trend = 0;
         c.q = 0;
       }},
      {"yields on the trend line", [](FitCall& c) {
         for (int i = 0; i < kRefObs; ++i) c.y[i] = 3 + 0.25 * i;
         c.q = 0;
       }},
      {"an infinite target-year indicator value", [](FitCall& c) { c.X(kRefObs, 1) = INFINITY; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    FitCall c = ReferenceFit();
    k.change(c);
    // The status is not checked, since these cases need not end alike. What counts is that no
    // infinity or NaN reaches the caller. The missing code is itself finite and passes.
    c.Run();
    for (double v : c.stats) EXPECT_TRUE(std::isfinite(v));
    for (double v : c.limits) EXPECT_TRUE(std::isfinite(v));
    for (double v : c.coef) EXPECT_TRUE(std::isfinite(v));
    for (double v : c.varcov) EXPECT_TRUE(std::isfinite(v));
    for (double v : c.cases) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(FitModel, AdjustedRSquaredIsZeroNotNegative) {
  // An indicator orthogonal to the yields: R² 0, adjusted R² would be negative.
  FitCall f;
  f.n = 6;
  f.numInd = 1;
  // x sums to 0 and x·y = 1 - 4 + 0 + 8 - 5 = 0, so the slope is 0. Five years and one regressor
  // would give an adjusted R² of 1 - 4/3 = -1/3.
  const double y[] = {1, 2, 3, 4, 5}, x[] = {1, -2, 0, 2, -1};
  for (int i = 0; i < 6; ++i) {
    f.years[i] = 2001 + i;
    f.y[i] = i < 5 ? y[i] : kMiss;
    f.X(i + 1, 1) = i < 5 ? x[i] : 0;
  }
  f.Include({1});
  ASSERT_EQ(f.Run(), 0);
  EXPECT_NEAR(f.Stat(11), 0.0, 1e-12);
  // Compared exactly because the value is set to 0, whereas R² above is computed and may carry
  // rounding.
  EXPECT_EQ(f.Stat(12), 0.0);
}

TEST(FitModel, OrthogonalTrendIsReportedPerStandardDeviationOfThePolynomial) {
  FitCall f = ReferenceFit();
  f.orth = 1;
  ASSERT_EQ(f.Run(), 0);
  // Standardised slope from R: coefficient of t times sd(t) / sd(y).
  double meanY = 0, sdY = 0, sdT = 0, meanT = 0;
  // Only the 13 fitting years enter the means. Including the target year would shift the expected
  // values.
  for (int i = 0; i < kRefObs - 1; ++i) meanY += ref::kYield[i] / 13, meanT += (ref::kYears[i] - 1990) / 13;
  for (int i = 0; i < kRefObs - 1; ++i) {
    sdY += (ref::kYield[i] - meanY) * (ref::kYield[i] - meanY) / 12;
    sdT += (ref::kYears[i] - 1990 - meanT) * (ref::kYears[i] - 1990 - meanT) / 12;
  }
  sdY = std::sqrt(sdY), sdT = std::sqrt(sdT);
  // The plain slope is per year; multiplied by sd(t) it becomes the change per standard deviation.
  EXPECT_TRUE(Close(f.Coef(2, 1), ref::kFitCoefficients[1] * sdT, 1e-10));
  // The constant: mean yield minus the indicators' parts at their means.
  double meanX3 = 0, meanX1 = 0;
  for (int i = 0; i < kRefObs - 1; ++i)
    meanX3 += ref::kIndicators[i + 2 * kRefObs] / 13, meanX1 += ref::kIndicators[i] / 13;
  // The orthogonal trend term has mean 0 and adds nothing here. Rows 3 and 4 belong to indicators
  // 3 and 1, in the order of the reference list.
  EXPECT_TRUE(Close(f.Coef(1, 1), meanY - f.Coef(3, 1) * meanX3 - f.Coef(4, 1) * meanX1, 1e-10));
  EXPECT_TRUE(Close(f.Coef(2, 3), ref::kFitCoefficients[1 + 2 * 4], 1e-9));  // same t-value
}

}  // namespace
}  // namespace numlib_test
