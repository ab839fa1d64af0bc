// The numerical kit: the Cholesky sweep and least-squares core, list checks, sorts, orthogonal
// polynomials, partial correlations and distribution functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NumKit.h"

namespace quenlib::kit {
namespace {

constexpr int ld = kMaxCoef;

// Corrected cross products of the given columns (each of `rows` values), leading dimension ld.
std::vector<double> Sscp(const std::vector<std::vector<double>>& cols) {
  const int rows = static_cast<int>(cols[0].size()), k = static_cast<int>(cols.size());
  std::vector<double> x(rows * k), means(k), s(ld * ld, 0.0);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < rows; ++i) x[i + j * rows] = cols[j][i];
  CrossProducts(rows, k, x.data(), rows, means.data(), s.data(), ld);
  return s;
}

TEST(CholeskySweep, MarksLaterDependentColumnsAndKeepsEarlierOnes) {
  // c3 = c1 + 2·c2 depends on the columns before it; c4 is independent again.
  const std::vector<double> c1{1, 2, 3, 4, 5, 7}, c2{2, 1, 0, 3, 1, 1}, c4{0, 1, 0, 0, 2, 5};
  std::vector<double> c3(6);
  for (int i = 0; i < 6; ++i) c3[i] = c1[i] + 2 * c2[i];
  const auto s = Sscp({c1, c2, c3, c4});
  double R[ld * ld];
  bool kept[4];
  ASSERT_EQ(CholeskySweep(4, s.data(), ld, kFitTolerance, R, ld, kept), SweepStatus::Ok);
  EXPECT_TRUE(kept[0]);
  EXPECT_TRUE(kept[1]);
  EXPECT_FALSE(kept[2]);
  EXPECT_TRUE(kept[3]);
  EXPECT_EQ(R[2 + 3 * ld], 0.0);  // the dependent column's row of R is 0
}

TEST(CholeskySweep, ReportsAnIndefiniteOrUndefinedMatrix) {
  double R[ld * ld];
  bool kept[2];
  double indefinite[ld * ld] = {};
  indefinite[0] = 1;
  indefinite[1] = indefinite[ld] = 2;  // correlation 2: not a cross-products matrix
  indefinite[1 + ld] = 1;
  EXPECT_EQ(CholeskySweep(2, indefinite, ld, kFitTolerance, R, ld, kept),
            SweepStatus::NotPositiveSemiDefinite);
  double undefined[ld * ld] = {};
  undefined[0] = NAN;
  undefined[1 + ld] = 1;
  EXPECT_EQ(CholeskySweep(2, undefined, ld, kFitTolerance, R, ld, kept),
            SweepStatus::NotPositiveSemiDefinite);
}

TEST(LeastSquaresCore, SolvesAndInvertsOverTheKeptRegressors) {
  // y = 1 + 2·a - b exactly plus a small disturbance; b2 = 3·a is dependent.
  const std::vector<double> a{1, 2, 3, 4, 5, 6}, b{1, 0, 2, 1, 3, 1}, e{0.1, -0.1, 0, 0.1, -0.1, 0};
  std::vector<double> b2(6), y(6);
  for (int i = 0; i < 6; ++i) {
    b2[i] = 3 * a[i];
    y[i] = 1 + 2 * a[i] - b[i] + e[i];
  }
  const auto s = Sscp({a, b2, b, y});
  static LeastSquaresFit fit;
  ASSERT_EQ(FitFromCrossProducts(3, s.data(), ld, kFitTolerance, fit), SweepStatus::Ok);
  EXPECT_EQ(fit.numKept, 2);
  EXPECT_FALSE(fit.kept[1]);
  EXPECT_EQ(fit.beta[1], 0.0);
  // Normal equations of the kept pair: Cs · (Sxy) = beta and Cs is the inverse of Sxx.
  const double saa = s[0], sab = s[2 * ld], sbb = s[2 + 2 * ld];
  const double say = s[3 * ld], sby = s[2 + 3 * ld];
  const double det = saa * sbb - sab * sab;
  EXPECT_NEAR(fit.beta[0], (sbb * say - sab * sby) / det, 1e-12);
  EXPECT_NEAR(fit.beta[2], (saa * sby - sab * say) / det, 1e-12);
  EXPECT_NEAR(fit.Cs[0], sbb / det, 1e-12);
  EXPECT_NEAR(fit.Cs[2 * ld], -sab / det, 1e-12);
  EXPECT_EQ(fit.Cs[1 + 1 * ld], 0.0);
  // The residual sum of squares about the fitted plane through the means.
  const double ma = 3.5, mb = 8.0 / 6, my = 1 + 2 * ma - mb;  // the disturbances sum to 0
  double sse = 0;
  for (int i = 0; i < 6; ++i) {
    const double r = (y[i] - my) - fit.beta[0] * (a[i] - ma) - fit.beta[2] * (b[i] - mb);
    sse += r * r;
  }
  EXPECT_NEAR(fit.residualSS, sse, 1e-12);
}

TEST(LeastSquaresCore, AResponseWithinToleranceOfAnExactFitHasZeroResidual) {
  const std::vector<double> a{1, 2, 3, 4, 5}, y{3, 5, 7, 9, 11};
  const auto s = Sscp({a, y});
  static LeastSquaresFit fit;
  ASSERT_EQ(FitFromCrossProducts(1, s.data(), ld, kFitTolerance, fit), SweepStatus::Ok);
  EXPECT_EQ(fit.residualSS, 0.0);
  EXPECT_NEAR(fit.beta[0], 2.0, 1e-14);
}

// The check takes the values eight at a time and the rest one by one: a missing code is found
// at every position of either part, and NaN or a near value is no missing code.
TEST(NumKit, AnyMissingFindsTheCodeAtEveryPosition) {
  constexpr double code = -99999999999.0;
  for (int count : {0, 1, 7, 8, 9, 21}) {
    std::vector<double> v(count, 1.0);
    if (count > 0) v[count - 1] = std::nan("");
    if (count > 1) v[0] = std::nextafter(code, 0.0);
    EXPECT_FALSE(AnyMissing(count, v.data(), code)) << count;
    for (int at = 0; at < count; ++at) {
      std::vector<double> w = v;
      w[at] = code;
      EXPECT_TRUE(AnyMissing(count, w.data(), code)) << count << " at " << at;
    }
  }
}

TEST(NumKit, IndicatorListsAreCheckedOnASortedCopy) {
  struct Case { const char* why; std::vector<std::int32_t> list; bool valid; };
  const Case cases[] = {
      {"distinct numbers in range in any order", {3, 1, 2}, true},
      {"a number given twice, not adjacent", {3, 7, 3}, false},
      {"zero is no indicator", {0, 2}, false},
      {"above the number of indicators", {1, 8}, false},
      {"the empty list", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ValidIndicatorList(static_cast<int>(c.list.size()), c.list.data(), 7), c.valid);
  }
}

TEST(NumKit, SortWithPermutationIsStable) {
  double v[] = {3, 1, 3, 2, 1};
  std::int32_t perm[5];
  SortDoublesWithPermutation(5, v, perm);
  EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{1, 1, 2, 3, 3}));
  EXPECT_EQ(std::vector<std::int32_t>(perm, perm + 5), (std::vector<std::int32_t>{2, 5, 4, 1, 3}));
  double back[5];
  const double original[] = {3, 1, 3, 2, 1};
  PermuteDoubles(5, original, perm, back);
  EXPECT_EQ(std::vector<double>(back, back + 5), std::vector<double>(v, v + 5));
}

TEST(NumKit, OrthogonalPolynomialsAreMonicAndOrthogonalOverTheWeightedPoints) {
  const double t[] = {2001, 2002, 2004, 2007, 2008, 2015};  // last point: weight 0
  double p1[6], p2[6];
  OrthogonalPolynomials(6, 5, t, p1, p2);
  double s0 = 0, s1 = 0, s01 = 0;
  for (int i = 0; i < 5; ++i) {
    s0 += p1[i];
    s1 += p2[i];
    s01 += p1[i] * p2[i];
  }
  EXPECT_NEAR(s0, 0, 1e-12);
  EXPECT_NEAR(s1, 0, 1e-10);
  EXPECT_NEAR(s01, 0, 1e-9);
  EXPECT_DOUBLE_EQ(p1[5], 2015 - 2004.4);  // evaluated at the target too, monic
  // Monic: P2 - (t - mean)² is linear in t.
  const double d0 = p2[0] - p1[0] * p1[0], d1 = p2[1] - p1[1] * p1[1], d2 = p2[2] - p1[2] * p1[2];
  EXPECT_NEAR((d1 - d0) / (t[1] - t[0]), (d2 - d1) / (t[2] - t[1]), 1e-9);
}

TEST(NumKit, PartialCorrelationWithOneControlFollowsTheTextbookFormula) {
  const double r12 = 0.5, r1c = 0.3, r2c = -0.4;
  double r[ld * ld] = {};
  auto set = [&](int i, int j, double v) { r[i + j * ld] = r[j + i * ld] = v; };
  set(0, 0, 1); set(1, 1, 1); set(2, 2, 1);
  set(0, 1, r12); set(0, 2, r1c); set(1, 2, r2c);
  double p[ld * ld];
  PartialCorrelations(2, 1, r, ld, p, ld);
  EXPECT_NEAR(p[ld], (r12 - r1c * r2c) / std::sqrt((1 - r1c * r1c) * (1 - r2c * r2c)), 1e-15);
  EXPECT_EQ(p[0], 1.0);
}

TEST(NumKit, DistributionFunctionsAgreeWithTablesAndNeverThrow) {
  EXPECT_NEAR(StudentTInverse(0.975, 10), 2.228138851986274, 1e-12);
  EXPECT_NEAR(NormalInverse(0.975), 1.959963984540054, 1e-12);
  EXPECT_NEAR(FUpperTail(4.964602743730711, 1, 10), 0.05, 1e-12);
  EXPECT_NEAR(StudentTUpperTail(2.228138851986274, 10), 0.025, 1e-12);
  EXPECT_NEAR(StudentTCdf(0, 3), 0.5, 1e-15);
  EXPECT_TRUE(std::isnan(StudentTInverse(0.975, 0)));
  EXPECT_TRUE(std::isnan(StudentTInverse(1.5, 4)));
  EXPECT_TRUE(std::isnan(NormalInverse(0)));
  EXPECT_TRUE(std::isnan(FUpperTail(1, -1, 3)));
  EXPECT_TRUE(std::isnan(StudentTUpperTail(NAN, 3)));
}

}  // namespace
}  // namespace quenlib::kit
