// BESTSUBSET through the loader: the subsets against the brute-force reference, the row layout,
// the dependence check, the limit on variance inflation, the cuts, the warnings and every status.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "SearchCalls.h"
#include "SearchOracle.h"

namespace {

using namespace search_test;

// The free indicators of row r, from its t-value columns.
std::vector<int> FreeOf(const Call& c, int r) {
  std::vector<int> out;
  for (int j = 1; j <= c.numTValues - c.trend - c.numForced; ++j)
    if (c.T(r, j) != kMiss) out.push_back(c.includedInd[j - 1]);
  return out;
}

// The design of the fitting years as the reference sees it: free indicators, trend terms
// (orthogonal polynomials of the year), forced indicators.
Eigen::MatrixXd Design(const Call& c) {
  const int m = c.n - 1, T = c.trend;
  Eigen::MatrixXd x(m, c.numFree + T + c.numForced);
  Eigen::VectorXd t(m);
  for (int i = 0; i < m; ++i) t(i) = c.years[i] - c.offset;
  const Eigen::VectorXd p1 = t.array() - t.mean();
  Eigen::MatrixXd basis(m, 2);
  basis << Eigen::VectorXd::Ones(m), p1;
  const Eigen::VectorXd sq = t.array().square();
  const Eigen::VectorXd p2 = sq - basis * basis.colPivHouseholderQr().solve(sq);
  for (int j = 0; j < c.numFree; ++j)
    for (int i = 0; i < m; ++i) x(i, j) = c.x[i + (c.free[j] - 1) * c.ldObs];
  if (T >= 1) x.col(c.numFree) = p1;
  if (T == 2) x.col(c.numFree + 1) = p2;
  for (int j = 0; j < c.numForced; ++j)
    for (int i = 0; i < m; ++i) x(i, c.numFree + T + j) = c.x[i + (c.forced[j] - 1) * c.ldObs];
  return x;
}

// Whether a and b agree to 1e-12 of the larger (exactly for the missing code and zero).
::testing::AssertionResult Agree(double a, double b) {
  if (a == b) return ::testing::AssertionSuccess();
  if (a != kMiss && b != kMiss && std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << a - b;
}

// Each row is FITMODEL's fit of its model (trend, its free indicators, the forced ones, with
// the call's residual mean square): the same status and degrees of freedom, the statistics and
// t-values to rounding.
void ExpectRowsAreFitModelsFits(const Call& c) {
  const int N = c.numTValues - c.trend - c.numForced;
  for (int r = 1; r <= c.numModels; ++r) {
    SCOPED_TRACE(::testing::Message() << "row " << r);
    std::vector<int32_t> included = FreeOf(c, r);
    const int numFreeIn = static_cast<int>(included.size());
    for (int j = 0; j < c.numForced; ++j) included.push_back(c.includedInd[N + c.trend + j]);
    const Fit f = FitModel(c, included, c.rms);
    EXPECT_EQ(c.S(r, 1), f.err);
    EXPECT_EQ(c.S(r, 7), f.Stat(15)) << "residual degrees of freedom";
    for (int col = 3; col <= 12; ++col) EXPECT_TRUE(Agree(c.S(r, col), f.Stat(col + 8))) << col;
    int k = 0;
    for (int j = 1; j <= N; ++j) {
      if (c.T(r, j) == kMiss) continue;
      EXPECT_TRUE(Agree(c.T(r, j), f.TValue(2 + c.trend + k++))) << j;
    }
    for (int t = 1; t <= c.trend; ++t) EXPECT_TRUE(Agree(c.T(r, N + t), f.TValue(1 + t)));
    for (int j = 1; j <= c.numForced; ++j)
      EXPECT_TRUE(Agree(c.T(r, N + c.trend + j), f.TValue(1 + c.trend + numFreeIn + j)));
  }
}

struct OracleCase {
  unsigned seed;
  int n, numFree, numForced, trend, best;
  double maxVif;  // 0: no limit
};

class BestSubsetAgainstOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(BestSubsetAgainstOracle, SameSubsetsInTheSameOrder) {
  const OracleCase& k = GetParam();
  Call c = MakeCall(k.seed, k.n);
  c.trend = k.trend;
  c.orth = k.seed % 2;
  c.offset = k.seed % 2 ? 0.0 : 1990.0;
  for (int j = 0; j < k.numForced; ++j) c.forced[j] = 30 - j;
  c.numForced = k.numForced;
  c.FreeRange(1, k.numFree);
  c.options[7] = k.best;
  c.options[4] = k.maxVif > 0 ? 1 : 0;
  c.options[5] = k.maxVif > 0 ? k.maxVif : 10;
  ASSERT_EQ(c.BestSubset(), 0);
  ASSERT_EQ(c.numTValues, k.numFree + k.trend + k.numForced) << "nothing dropped";

  const Eigen::MatrixXd x = Design(c);
  Eigen::VectorXd y(c.n - 1);
  for (int i = 0; i < c.n - 1; ++i) y(i) = c.y[i];
  std::vector<int> forcedCols, freeCols;
  for (int j = 0; j < k.numFree; ++j) freeCols.push_back(j);
  for (int j = k.numFree; j < x.cols(); ++j) forcedCols.push_back(j);
  const double p = static_cast<double>(x.cols());
  const double floor = p * p * std::ldexp(1.0, -26);
  const double limit = k.maxVif > 1.0 ? std::max(1.0 / k.maxVif, floor) : floor;
  const auto expected = oracle::BestSubsets(x, y, forcedCols, freeCols, k.best, limit);
  ASSERT_EQ(c.numModels, static_cast<int>(expected.size()) + 1);
  if (k.maxVif > 0) {
    // The limit must matter for the case to test it.
    const auto unlimited = oracle::BestSubsets(x, y, forcedCols, freeCols, k.best, floor);
    bool differs = unlimited.size() != expected.size();
    for (std::size_t r = 0; !differs && r < expected.size(); ++r)
      differs = unlimited[r].columns != expected[r].columns;
    EXPECT_TRUE(differs);
  }
  const double sst = (y.array() - y.mean()).square().sum();
  for (int r = 2; r <= c.numModels; ++r) {
    const auto& model = expected[r - 2];
    std::vector<int> free;
    for (int col : model.columns)
      if (col < k.numFree) free.push_back(c.free[col]);
    ASSERT_EQ(FreeOf(c, r), free) << "row " << r;
    EXPECT_EQ(c.S(r, 2), static_cast<double>(free.size()));
    EXPECT_NEAR(c.S(r, 3), 100.0 * (1.0 - model.rss / sst), 1e-8) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BestSubsetAgainstOracle,
    ::testing::Values(
        // seed, n, free, forced, trend, B, MaxVif
        OracleCase{1, 30, 8, 0, 0, 40, 0}, OracleCase{2, 30, 8, 1, 1, 3, 0},
        OracleCase{3, 30, 9, 2, 2, 5, 0}, OracleCase{4, 45, 14, 0, 2, 40, 0},
        OracleCase{5, 45, 14, 2, 1, 10, 0}, OracleCase{6, 45, 13, 1, 0, 1, 0},
        OracleCase{7, 25, 10, 0, 1, 4, 1.6}, OracleCase{8, 40, 12, 2, 2, 6, 1.8},
        OracleCase{9, 45, 14, 1, 2, 40, 2.0}, OracleCase{10, 18, 12, 1, 1, 2, 0},
        OracleCase{11, 35, 11, 0, 0, 3, 1.5}));

// Every row against FITMODEL: plain and collinear indicators (variance inflations above the
// collinearity warning), forced ones, both trend orders, a given residual mean square, few years.
TEST(BestSubset, EveryRowIsFitModelsFitOfItsModel) {
  struct RowCase { unsigned seed; int n, numFree, numForced, trend; double rms; bool collinear; };
  const RowCase cases[] = {
      {31, 45, 12, 0, 1, kMiss, false}, {32, 30, 9, 2, 2, 0.3, false},
      {33, 20, 8, 1, 0, kMiss, false},  {34, 40, 10, 1, 1, kMiss, true},
      {35, 12, 6, 0, 2, 0.5, false},
  };
  for (const RowCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "seed " << k.seed);
    Call c = MakeCall(k.seed, k.n);
    if (k.collinear)  // indicator 2 nearly a mix of 4 and 5: inflations in the hundreds
      for (int i = 1; i <= k.n; ++i) c.X(i, 2) = 0.5 * c.X(i, 4) + 0.5 * c.X(i, 5) + 0.02 * c.X(i, 7);
    c.trend = k.trend;
    c.orth = k.seed % 2;
    c.rms = k.rms;
    for (int j = 0; j < k.numForced; ++j) c.forced[j] = 30 - j;
    c.numForced = k.numForced;
    c.FreeRange(1, k.numFree);
    c.options[7] = 6;
    const int status = c.BestSubset();
    ASSERT_TRUE(status == 0 || status == -3) << status;
    if (k.collinear) {
      bool warned = false;
      for (int r = 1; r <= c.numModels; ++r) warned = warned || c.S(r, 1) == -3;
      EXPECT_TRUE(warned) << "the case must reach the collinearity warning";
    }
    ExpectRowsAreFitModelsFits(c);
  }
}

// Three free indicators, B = 40: every subset, grouped by size, placed within each size.
TEST(BestSubset, RowsBySizeAndPlace) {
  Call c = MakeCall(21, 20);
  c.trend = 1;
  c.Forced({9});
  c.Free({1, 2, 3});
  c.rms = 0.4;
  ASSERT_EQ(c.BestSubset(), 0);
  ASSERT_EQ(c.numModels, 8);
  ASSERT_EQ(c.numTValues, 5);
  const int32_t layout[] = {1, 2, 3, -1, 9};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(c.includedInd[j], layout[j]);
  EXPECT_EQ(c.includedInd[5], 0);
  const double sizes[] = {0, 1, 1, 1, 2, 2, 2, 3}, places[] = {1, 1, 2, 3, 1, 2, 3, 1};
  for (int r = 1; r <= 8; ++r) {
    EXPECT_EQ(c.S(r, 2), sizes[r - 1]);
    EXPECT_EQ(c.S(r, 13), places[r - 1]);
    EXPECT_EQ(c.S(r, 14), kSentinel);
    if (r > 1 && sizes[r - 1] == sizes[r - 2]) {
      EXPECT_GE(c.S(r - 1, 3), c.S(r, 3)) << "search order: smallest residual sum first";
    }
  }
  ExpectRowsAreFitModelsFits(c);
  EXPECT_EQ(c.T(1, 1), kMiss);
  EXPECT_EQ(c.T(9, 4), kMiss);
  EXPECT_EQ(c.S(9, 1), kSentinel);
  EXPECT_EQ(c.best[2], 8) << "the full model has the largest R-squared";
  EXPECT_EQ(c.rms, 0.4) << "a given residual mean square comes back unchanged";
}

TEST(BestSubset, OneAndNoFreeIndicator) {
  Call c = MakeCall(22, 15);
  c.trend = 2;
  c.Forced({5, 6});
  c.Free({1});
  ASSERT_EQ(c.BestSubset(), 0);
  ASSERT_EQ(c.numModels, 2);
  EXPECT_EQ(c.S(1, 2), 0);
  EXPECT_EQ(c.S(2, 2), 1);
  EXPECT_EQ(c.S(1, 13), 1);
  EXPECT_EQ(c.S(2, 13), 1);
  c.Free({});
  ASSERT_EQ(c.BestSubset(), 0);
  EXPECT_EQ(c.numModels, 1);
  EXPECT_EQ(c.numTValues, 4);
  EXPECT_EQ(c.excludedInd[0], 0);
}

// Within each size the chosen statistic orders the rows; option 7 cuts the larger sizes, but
// only when the rows are ordered.
TEST(BestSubset, OrderingAndCut) {
  Call c = MakeCall(23, 25);
  c.FreeRange(1, 4);
  c.options[6] = 2;
  ASSERT_EQ(c.BestSubset(), 0);
  EXPECT_EQ(c.numModels, 16) << "no ordering: no cut";
  const Call unordered = c;
  c.options[0] = 8;
  ASSERT_EQ(c.BestSubset(), 0);
  ASSERT_EQ(c.numModels, 11) << "1 + 4 + 6 rows";
  for (int r = 3; r <= 11; ++r)
    if (c.S(r, 2) == c.S(r - 1, 2)) {
      EXPECT_LE(c.S(r - 1, 8), c.S(r, 8)) << r;
    }
  std::multiset<double> before, after;
  for (int r = 2; r <= 11; ++r) {
    before.insert(unordered.S(r, 3));
    after.insert(c.S(r, 3));
  }
  EXPECT_EQ(before, after) << "the same models, reordered within their sizes";
  // Entry 3: the row of the largest R-squared, wherever the ordering put it.
  int largest = 1;
  for (int r = 2; r <= 11; ++r)
    if (c.S(r, 3) > c.S(largest, 3)) largest = r;
  EXPECT_EQ(c.best[2], largest);
  c.options[6] = 0;
  ASSERT_EQ(c.BestSubset(), 0);
  EXPECT_EQ(c.numModels, 5) << "the first size is always kept";
}

TEST(BestSubset, DependenceCheck) {
  {
    SCOPED_TRACE("an indicator equal to another times 2: the lower-ranked goes");
    Call c = MakeCall(24, 20);
    for (int i = 1; i <= 20; ++i) c.X(i, 4) = 2.0 * c.X(i, 2);
    c.Free({4, 1, 2, 3});
    ASSERT_EQ(c.BestSubset(), 0);
    EXPECT_EQ(c.excludedInd[0], 4);
    EXPECT_EQ(c.excludedInd[1], 0);
    EXPECT_EQ(c.numTValues, 3);
    const int32_t layout[] = {1, 2, 3};
    for (int j = 0; j < 3; ++j) EXPECT_EQ(c.includedInd[j], layout[j]);
    EXPECT_EQ(c.numModels, 8);
  }
  {
    SCOPED_TRACE("forced indicators rank before free ones whatever their order values");
    Call c = MakeCall(33, 20);
    for (int i = 1; i <= 20; ++i) c.X(i, 6) = 2.0 * c.X(i, 5);
    c.order[4] = 200000;
    c.order[5] = 2147483000;
    c.order[0] = 40;
    c.Forced({5});
    c.Free({6, 1});
    ASSERT_EQ(c.BestSubset(), 0);
    EXPECT_EQ(c.excludedInd[0], 6);
    EXPECT_EQ(c.numTValues, 2);
  }
  {
    SCOPED_TRACE("an indicator completing a perfect fit: it and every later one go");
    Call c = MakeCall(25, 20);
    for (int i = 1; i <= 19; ++i) c.y[i - 1] = 3.0 + c.X(i, 1) - 0.5 * c.X(i, 2);
    c.Free({1, 2, 3, 4});
    ASSERT_EQ(c.BestSubset(), -4);
    EXPECT_EQ(c.excludedInd[0], 2);
    EXPECT_EQ(c.excludedInd[1], 3);
    EXPECT_EQ(c.excludedInd[2], 4);
    EXPECT_EQ(c.excludedInd[3], 0);
    EXPECT_EQ(c.numTValues, 1);
    EXPECT_EQ(c.numModels, 2);
  }
  {
    SCOPED_TRACE("20 years and 18 indicators: the 18th leaves no degrees of freedom");
    Call c = MakeCall(26, 20);
    c.FreeRange(1, 18);
    c.options[7] = 2;
    ASSERT_EQ(c.BestSubset(), -4);
    EXPECT_EQ(c.excludedInd[0], 18);
    EXPECT_EQ(c.excludedInd[1], 0);
    EXPECT_EQ(c.numTValues, 17);
    EXPECT_EQ(c.numModels, 1 + 2 * 16 + 1);
  }
}

// Two orthonormal columns, centred over the first aRows fitting years, made from indicators 5 and 6
// of aCall: the pieces from which a test builds a pair of indicators with a chosen correlation.
Eigen::MatrixXd CenteredOrthonormalPair(Call& aCall, int aRows) {
  Eigen::MatrixXd uv(aRows, 2);
  for (int i = 0; i < aRows; ++i) {
    uv(i, 0) = aCall.X(i + 1, 5);
    uv(i, 1) = aCall.X(i + 1, 6);
  }
  uv = uv.rowwise() - uv.colwise().mean();
  return uv.householderQr().householderQ() * Eigen::MatrixXd::Identity(aRows, 2);
}

// Two free indicators correlated 0.96 (inflation factor 12.76) over the fitting years.
TEST(BestSubset, LimitOnVarianceInflation) {
  Call c = MakeCall(27, 21);
  const int m = 20;
  const Eigen::MatrixXd q = CenteredOrthonormalPair(c, m);
  for (int i = 0; i < m; ++i) {
    c.X(i + 1, 1) = 5.0 + q(i, 0);
    c.X(i + 1, 2) = 5.0 + 0.96 * q(i, 0) + 0.28 * q(i, 1);
  }
  c.Free({1, 2});
  auto hasBoth = [&] {
    for (int r = 2; r <= c.numModels; ++r)
      if (c.S(r, 2) == 2) return true;
    return false;
  };
  struct Limit {
    double on, maxVif;
    bool both;
  };
  for (const Limit& l : {Limit{1, 10, false}, Limit{1, 20, true}, Limit{1, 1.0, true},
                         Limit{0, 10, true}}) {
    SCOPED_TRACE(l.maxVif);
    c.options[4] = l.on;
    c.options[5] = l.maxVif;
    ASSERT_EQ(c.BestSubset(), 0);
    EXPECT_EQ(hasBoth(), l.both);
    EXPECT_EQ(c.numModels, l.both ? 4 : 3);
  }
  // Forced indicators that break the limit themselves: only the forced model.
  c.Forced({1, 2});
  c.Free({3, 4});
  c.options[4] = 1;
  c.options[5] = 10;
  EXPECT_EQ(c.BestSubset(), -5);
  EXPECT_EQ(c.numModels, 1);
  EXPECT_EQ(c.S(1, 2), 0);
  EXPECT_EQ(c.T(2, 1), kMiss);
}

// The limit compares each indicator's tolerance itself with 1/MaxVif. Its remaining sum of squares
// (the tolerance times n - 2 in the standardised design) would let in, with MaxVif 10 and 19
// fitting degrees, a pair whose inflation factor is 150: above the limit, and a model FITMODEL
// refuses (a factor of 100 or more).
TEST(BestSubset, LimitOnVarianceInflationComparesTheTolerance) {
  Call c = MakeCall(27, 21);
  const int m = 20;
  const Eigen::MatrixXd q = CenteredOrthonormalPair(c, m);
  const double r = std::sqrt(1.0 - 1.0 / 150.0);
  for (int i = 0; i < m; ++i) {
    c.X(i + 1, 1) = 5.0 + q(i, 0);
    c.X(i + 1, 2) = 5.0 + r * q(i, 0) + std::sqrt(1.0 - r * r) * q(i, 1);
  }
  const Fit pair = FitModel(c, {1, 2}, kMiss);
  EXPECT_EQ(pair.err, -3);
  EXPECT_NEAR(pair.Stat(20), 150, 1e-6);
  EXPECT_GE((1.0 / 150.0) * (c.n - 2), 1.0 / 10) << "the remaining sum of squares passes the limit";
  c.Free({1, 2});
  c.options[4] = 1;
  c.options[5] = 10;
  ASSERT_EQ(c.BestSubset(), 0);
  ASSERT_EQ(c.numModels, 3);
  for (int row = 2; row <= c.numModels; ++row) EXPECT_EQ(c.S(row, 2), 1) << "row " << row;
}

TEST(BestSubset, ResidualMeanSquareOfTheFullModel) {
  Call c = MakeCall(28, 22);
  c.trend = 1;
  c.Forced({7});
  c.Free({1, 2, 3});
  ASSERT_EQ(c.BestSubset(), 0);
  const Fit full = FitModel(c, {7, 1, 2, 3}, kMiss);
  EXPECT_DOUBLE_EQ(c.rms, full.Stat(8));
  EXPECT_NE(c.S(2, 5), kMiss) << "Mallows Cp is available";
  // Constant yields without a trend: nothing fits, and the residual mean square comes back
  // missing rather than 0, which no later fit would accept.
  Call flat = MakeCall(29, 15);
  for (int i = 0; i < 15; ++i) flat.y[i] = 7.0;
  flat.Free({1, 2});
  const int32_t status = flat.BestSubset();
  EXPECT_EQ(status, -4);
  EXPECT_EQ(flat.rms, kMiss);
  EXPECT_EQ(flat.numModels, 1);
  EXPECT_EQ(flat.S(1, 1), 15) << "the mean-only fit of constant yields";
  EXPECT_EQ(FitModel(flat, {}, flat.rms).err, 15) << "not 4: the value written back is usable";
}

// A fit too close to perfect for the search to rank its models, yet not perfect for FITMODEL:
// the search fails, only the forced model comes back.
TEST(BestSubset, SearchFailsOnANearlyPerfectFit) {
  Call c = MakeCall(32, 20);
  for (int i = 1; i <= 19; ++i) c.y[i - 1] = 3.0 + c.X(i, 1) + 1e-5 * std::cos(7.0 * i);
  c.Free({1, 2, 3});
  EXPECT_EQ(c.BestSubset(), -17);
  EXPECT_EQ(c.numTValues, 3) << "nothing dropped";
  EXPECT_EQ(c.numModels, 1);
  EXPECT_EQ(c.T(2, 1), kMiss);
}

// Values that are not finite (not the missing code) neither crash nor come back as such.
TEST(BestSubset, NonFiniteValues) {
  for (const double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    for (const bool inYield : {false, true}) {
      SCOPED_TRACE(inYield ? "yield" : "indicator");
      Call c = MakeCall(34, 20);
      (inYield ? c.y[5] : c.X(6, 2)) = bad;
      c.trend = 1;
      c.Free({1, 2, 3});
      c.BestSubset();
      ASSERT_GE(c.numModels, 1);
      for (int r = 1; r <= c.numModels; ++r)
        for (int col = 1; col <= 13; ++col) EXPECT_TRUE(std::isfinite(c.S(r, col))) << r << "," << col;
      c.Single();
      for (int r = 1; r <= 4; ++r)
        for (int col = 1; col <= 12; ++col) EXPECT_TRUE(std::isfinite(c.S(r, col))) << r << "," << col;
    }
  }
}

TEST(BestSubset, NoModelsPerSize) {
  Call c = MakeCall(30, 20);
  c.Free({1, 2, 3});
  c.options[7] = 0;
  EXPECT_EQ(c.BestSubset(), -14);
  EXPECT_EQ(c.numModels, 1);
  EXPECT_EQ(c.best[2], 1);
}

struct StatusCase {
  const char* why;
  std::function<void(Call&)> change;
  int32_t expected;
};

// The checks that differ from SINGLE's, and the mended duplicate checks; an invalid call writes
// nothing but the status.
TEST(BestSubset, Statuses) {
  const StatusCase cases[] = {
      {"46 observations", [](Call& c) { c.n = 46; }, 1},
      {"two observations", [](Call& c) { c.n = 2; }, 2},
      {"more listed than indicators", [](Call& c) { c.numInd = 3; }, 3},
      {"rows below free x B + 1", [](Call& c) { c.ldStats = 3 * 40; }, 4},
      {"columns below free + trend + forced", [](Call& c) { c.numCols = 4; }, 5},
      {"statistics rows above 1201", [](Call& c) { c.ldStats = 1202; }, 1},
      {"t-value columns above 33", [](Call& c) { c.numCols = 34; }, 1},
      {"counts whose sum overflows", [](Call& c) { c.numForced = 1; c.numFree = INT32_MAX; }, 3},
      {"trend at the limit", [](Call& c) { c.trend = INT32_MAX; }, 5},
      {"trend 3", [](Call& c) { c.trend = 3; }, 6},
      {"residual mean square negative", [](Call& c) { c.rms = -1.0; }, 7},
      {"ordering 13", [](Call& c) { c.options[0] = 13; }, 8},
      {"limit option 2", [](Call& c) { c.options[4] = 2; }, 8},
      {"MaxVif below 1", [](Call& c) { c.options[5] = 0.5; }, 8},
      {"MaxVif the missing code", [](Call& c) { c.options[5] = kMiss; }, 8},
      {"MaxNumFree 31", [](Call& c) { c.options[6] = 31; }, 8},
      {"B 41", [](Call& c) { c.options[7] = 41; }, 8},
      {"B not a number", [](Call& c) { c.options[7] = std::nan(""); }, 8},
      {"equal order values", [](Call& c) { c.order[1] = c.order[0]; }, 9},
      {"desired sign -2", [](Call& c) { c.signs[0] = -2; }, 10},
      {"forced indicator given twice", [](Call& c) { c.Forced({4, 4}); c.Free({1, 2}); }, 11},
      {"free indicator given twice", [](Call& c) { c.free[1] = c.free[0]; }, 12},
      {"free indicator also forced", [](Call& c) { c.free[0] = 4; }, 13},
      {"an earlier yield missing", [](Call& c) { c.y[0] = kMiss; }, 14},
      {"an indicator value missing", [](Call& c) { c.X(1, 29) = kMiss; }, 15},
      {"years not increasing", [](Call& c) { c.years[10] = 1900; }, 16},
      {"rows exactly free x B + 1", [](Call& c) { c.ldStats = 3 * 40 + 1; }, 0},
      {"B 0 needs one row", [](Call& c) { c.options[7] = 0; c.ldStats = 1; }, -14},
  };
  for (const StatusCase& k : cases) {
    SCOPED_TRACE(k.why);
    Call c = MakeCall(31, 20);
    c.trend = 1;
    c.Forced({4});
    c.Free({1, 2, 3});
    c.rms = 0.5;
    k.change(c);
    const double passed = c.rms;
    EXPECT_EQ(c.BestSubset(), k.expected);
    if (k.expected > 0) {
      EXPECT_TRUE(c.Untouched());
      EXPECT_EQ(c.numModels, kIntSentinel);
      EXPECT_EQ(c.numTValues, kIntSentinel);
      EXPECT_EQ(c.excludedInd[0], kIntSentinel);
      EXPECT_EQ(c.rms, passed);
    }
  }
}

// Result matrices exactly as large as the callers', followed by a guard zone: sizes beyond the
// capacities are refused without a single write, by both routines.
TEST(BestSubset, SizesBeyondCapacityNeverWritePastTheCallersArrays) {
  constexpr int kGuard = 4096;
  const struct { const char* why; int32_t ldStats, numCols; } cases[] = {
      {"rows far above 1201", 5000, kCols},
      {"columns far above 33", kRows, 100},
      {"rows at the integer limit", INT32_MAX, kCols},
      {"both at the integer limit", INT32_MAX, INT32_MAX},
  };
  for (const auto& k : cases) {
    for (const bool best : {false, true}) {
      SCOPED_TRACE(std::string(k.why) + (best ? ", BESTSUBSET" : ", SINGLE"));
      Call c = MakeCall(31, 20);
      c.trend = 1;
      c.Forced({4});
      c.Free({1, 2, 3});
      c.stats.resize(c.stats.size() + kGuard);
      c.tvalues.resize(c.tvalues.size() + kGuard);
      c.tcodes.resize(c.tcodes.size() + kGuard);
      c.ldStats = k.ldStats;
      c.numCols = k.numCols;
      EXPECT_EQ(best ? c.BestSubset() : c.Single(), 1);
      EXPECT_TRUE(c.Untouched());  // the guard zones included
    }
  }
}

}  // namespace
