// Distribution functions against Boost.Math and the values quoted for them.
#include <gtest/gtest.h>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <chrono>
#include <cmath>
#include <limits>

#include "models/UDistributions.h"

namespace {

namespace bm = boost::math;

// The quantiles stop once the probability is within 1e-8 (absolute for t, relative for z); the
// distribution functions themselves are good to a few 1e-10, measured against Boost.
constexpr double kQuantileTol = 1e-8;
constexpr double kCdfTol = 5e-10;

constexpr double kProbabilities[] = {0.5,   0.55,  0.6,   0.7,    0.75,  0.8,    0.9,
                                     0.95,  0.975, 0.99,  0.995,  0.999, 0.9995, 0.9999};

TEST(StudentTQuantile, QuotedValues) {
  EXPECT_NEAR(StudentTQuantile(10, 0.975), 2.228, 5e-4);
  EXPECT_NEAR(StudentTQuantile(1, 0.975), 12.706, 5e-4);
  EXPECT_NEAR(NormalQuantile(0.975), 1.95996, 5e-6);
}

TEST(StudentTQuantile, MatchesBoostOverTheCallersRange) {
  for (int df = 1; df <= 44; ++df) {
    const bm::students_t reference(df);
    for (double p : kProbabilities) {
      SCOPED_TRACE(::testing::Message() << "df " << df << " p " << p);
      const double t = StudentTQuantile(df, p);
      // Judged by probability: in the tails of df 1 a t error of 0.3 is still within 1e-8.
      EXPECT_NEAR(bm::cdf(reference, t), p, kQuantileTol + kCdfTol);
      // The lower quantile mirrors the upper one.
      EXPECT_NEAR(bm::cdf(reference, StudentTQuantile(df, 1.0 - p)), 1.0 - p,
                  kQuantileTol + kCdfTol);
      const double tRef = bm::quantile(reference, p);
      EXPECT_NEAR(StudentTCdf(df, tRef), p, kCdfTol);
      EXPECT_NEAR(StudentTCdf(df, -tRef), 1.0 - p, kCdfTol);
    }
  }
}

TEST(NormalQuantile, MatchesBoostIncludingTheFarTails) {
  const bm::normal reference;
  for (double p : kProbabilities) {
    for (double q : {p, 1.0 - p}) {
      SCOPED_TRACE(q);
      EXPECT_NEAR(bm::cdf(reference, NormalQuantile(q)), q, kQuantileTol * q + kCdfTol);
    }
  }
  // Below 1e-8 the search used never to end; now it ends, and at the right place.
  for (double p : {1e-8, 1e-9, 1e-12, 1e-20, 1e-100, 1e-300}) {
    SCOPED_TRACE(p);
    const auto start = std::chrono::steady_clock::now();
    const double z = NormalQuantile(p);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NEAR(z, bm::quantile(reference, p), 1e-6 * std::fabs(z));
  }
}

TEST(NormalCdf, MatchesBoostOverBothTails) {
  const bm::normal reference;
  for (double x = -38.0; x <= 8.0; x += 0.25) {
    SCOPED_TRACE(x);
    const double expected = bm::cdf(reference, x);
    // Relative in the lower tail, where the values are far below any absolute tolerance.
    EXPECT_NEAR(NormalCdf(x), expected, std::max(kCdfTol, 1e-8 * expected));
  }
}

TEST(SpecialFunctions, MatchBoost) {
  for (double a : {0.5, 1.0, 1.5, 2.0, 3.5, 7.0, 10.0, 22.0})
    for (double x : {0.01, 0.1, 0.5, 1.0, 2.0, 3.0, 5.0, 10.0, 20.0, 40.0})
      EXPECT_NEAR(IncompleteGamma(a, x), bm::gamma_p(a, x), 1e-8) << a << " " << x;
  for (double a : {0.5, 1.0, 2.5, 5.0, 10.0, 22.0})
    for (double b : {0.5, 1.0, 3.0, 8.0})
      for (double x : {0.001, 0.05, 0.2, 0.5, 0.7, 0.95, 0.999})
        EXPECT_NEAR(IncompleteBeta(a, b, x), bm::ibeta(a, b, x), 1e-8) << a << " " << b << " " << x;
  for (double x = 0.05; x <= 50.0; x += 0.37) EXPECT_NEAR(LnGamma(x), bm::lgamma(x), 1e-9) << x;
}

TEST(DistributionFunctions, FixedValuesOutsideTheirRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    double got, expected;
  };
  const Case cases[] = {
      {"no degrees of freedom", StudentTQuantile(0, 0.975), 0.0},
      {"negative degrees of freedom", StudentTQuantile(-3, 0.975), 0.0},
      {"p = 0", StudentTQuantile(5, 0.0), 0.0},
      {"p = 1", StudentTQuantile(5, 1.0), 0.0},
      {"p not a number (used to bisect forever)", StudentTQuantile(5, nan), 0.0},
      {"start without degrees of freedom", StudentTQuantileStart(0, 0.9), 0.0},
      {"start at p = 1", StudentTQuantileStart(4, 1.0), 0.0},
      {"normal p = 0", NormalQuantile(0.0), 0.0},
      {"normal p above 1", NormalQuantile(1.5), 0.0},
      {"normal p not a number", NormalQuantile(nan), 0.0},
      {"normal start p = 1", NormalQuantileStart(1.0), 0.0},
      {"gamma a = 0", IncompleteGamma(0.0, 1.0), 0.0},
      {"gamma x = 0", IncompleteGamma(2.0, 0.0), 0.0},
      {"beta x below 0", IncompleteBeta(2.0, 3.0, -0.1), 0.0},
      {"beta x = 0", IncompleteBeta(2.0, 3.0, 0.0), 0.0},
      {"beta x = 1", IncompleteBeta(2.0, 3.0, 1.0), 1.0},
      {"beta x above 1", IncompleteBeta(2.0, 3.0, 1.1), 1.0},
      {"ln gamma of 0", LnGamma(0.0), 0.0},
      {"ln gamma of a negative", LnGamma(-2.5), 0.0},
      {"normal cdf at 0", NormalCdf(0.0), 0.5},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.why;
  EXPECT_NEAR(LnGamma(1.0), 0.0, 1e-9);
  EXPECT_NEAR(LnGamma(2.0), 0.0, 1e-9);
  EXPECT_NEAR(StudentTQuantile(7, 0.5), 0.0, 1e-7);
}

TEST(DistributionFunctions, ExtremeArgumentsEndWithAFiniteAnswer) {
  // Quantiles far beyond any interval the program draws: each call must end, finitely.
  struct Case {
    int df;
    double p;
  };
  for (const Case c : {Case{1, 1e-300}, Case{2, 5e-324}, Case{1, 1.0 - 1e-16}, Case{44, 1e-15},
                       Case{std::numeric_limits<int>::max(), 0.975}}) {
    SCOPED_TRACE(::testing::Message() << c.df << " " << c.p);
    const double t = StudentTQuantile(c.df, c.p);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_EQ(t > 0.0, c.p > 0.5);
  }
  EXPECT_NEAR(StudentTQuantile(std::numeric_limits<int>::max(), 0.975), 1.959964, 1e-5);
}

}  // namespace
