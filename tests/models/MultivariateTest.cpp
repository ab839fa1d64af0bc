// Principal components against R's prcomp and Eigen, the covariance modes, and the cluster
// analysis against R's hclust and cluster::agnes, with its own merge numbering and leaf order on
// small fixtures.
#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "MatrixPrinting.h"
#include "StatsReference.h"
#include "models/UMultivariate.h"

namespace {

namespace ref = stats_reference;


// The reference arrays hold one row after another from index 0, while TMatrix takes the column
// first and counts from 1. With 3 columns, column 2 of row 3 is read from index 2 * 3 + 1 = 7.
TMatrix FromRowMajor(const double* aValues, int aColumns, int aRows) {
  TMatrix m(aColumns, aRows);
  for (int r = 1; r <= aRows; ++r)
    for (int c = 1; c <= aColumns; ++c) m.SetVal(c, r, aValues[(r - 1) * aColumns + (c - 1)]);
  return m;
}

// Element 0 of component k is its share of the variance. The values come from the stored results
// of the latest analysis, so read them before another PrincipalComponents or FreeEigenResults
// call.
std::vector<double> StoredShares(int p) {
  std::vector<double> shares;
  for (int k = 1; k <= p; ++k) shares.push_back(GetEigenResult(k, 0));
  return shares;
}

// Eigenvector k equals `expected` up to its sign.
void ExpectSameVectorUpToSign(int k, const std::vector<double>& expected, double tol) {
  // An eigenvector times -1 is an equally valid one, so the sign of the dot product decides which
  // way round to compare. For an expected (0.6, 0.8) and a stored (-0.6, -0.8) the product is -1,
  // and the expected values are negated before the element checks.
  const int p = static_cast<int>(expected.size());
  double dot = 0.0;
  for (int j = 1; j <= p; ++j) dot += GetEigenResult(k, j) * expected[j - 1];
  const double sign = dot < 0.0 ? -1.0 : 1.0;
  for (int j = 1; j <= p; ++j)
    EXPECT_NEAR(GetEigenResult(k, j), sign * expected[j - 1], tol) << "vector " << k << " element " << j;
}

// GetEigenResult reads results kept outside the test object, so they outlive a test unless freed.
// The teardown clears them even after a failed assertion, and no test starts with the components
// of another.
class PrincipalComponentsTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeEigenResults(); }
};

TEST_F(PrincipalComponentsTest, MatchesPrcompOfTheScaledData) {
  const TMatrix data = FromRowMajor(ref::kPcaData, ref::kPcaColumns, ref::kPcaRows);
  // Four zeros as bounds take the whole matrix.
  ASSERT_TRUE(PrincipalComponents(data, 0, 0, 0, 0));
  const int p = ref::kPcaColumns;
  for (int k = 1; k <= p; ++k) {
    EXPECT_NEAR(GetEigenResult(k, 0), ref::kPcaShares[k - 1], 1e-12) << k;
    // The reference rotation stores whole vectors one behind the other, p values each, so vector k
    // runs from (k - 1) * p up to but not including k * p.
    ExpectSameVectorUpToSign(
        k, std::vector<double>(ref::kPcaRotation + (k - 1) * p, ref::kPcaRotation + k * p), 1e-9);
  }
  // Explicit bounds select the same data.
  ASSERT_TRUE(PrincipalComponents(data, 1, p, 1, ref::kPcaRows));
  EXPECT_NEAR(GetEigenResult(1, 0), ref::kPcaShares[0], 1e-12);
}

TEST_F(PrincipalComponentsTest, ThirtyIndicatorsOverFortyFiveYearsMatchEigen) {
  // The largest input the scenario analysis hands over, with correlated columns.
  std::mt19937 rng(7);
  std::normal_distribution<double> noise;
  const int years = 45, p = 30;
  TMatrix data(p, years);
  for (int r = 1; r <= years; ++r) {
    const double common = noise(rng);
    // Each third column carries the year's common value with weight 2, which correlates those
    // columns with each other. The own noise grows with the column number, up to a factor of 30,
    // so the columns differ widely in scale and only an analysis of the scaled data agrees with
    // the correlation matrix below.
    for (int c = 1; c <= p; ++c) data.SetVal(c, r, (c % 3 == 0 ? 2.0 * common : 0.0) + noise(rng) * c);
  }
  TMatrix corr(p, p);
  // Mode 2 yields correlations. Solving that matrix with Eigen gives an independent answer for
  // what PrincipalComponents derives from the raw data.
  ASSERT_TRUE(CalcCovarMatrix(data, corr, 0, 0, 0, 0, 2));
  Eigen::MatrixXd c(p, p);
  // Eigen indexes from 0 with the row first, TMatrix from 1 with the column first.
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j) c(i, j) = corr.GetVal(j + 1, i + 1);
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(c);

  ASSERT_TRUE(PrincipalComponents(data, 1, p, 1, years));
  const std::vector<double> shares = StoredShares(p);
  // The components together explain all of the variance, so the shares must add up to 1.
  EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1.0, 1e-12);
  for (int k = 1; k <= p; ++k) {
    // For p = 30, component 1 is compared with Eigen's index 29, the largest eigenvalue, and
    // component 30 with index 0.
    const int e = p - k;  // Eigen sorts ascending
    // The eigenvalues of a correlation matrix add up to its trace, which is p because the diagonal
    // is all ones. Dividing by p therefore turns an eigenvalue into a share.
    EXPECT_NEAR(shares[k - 1], solver.eigenvalues()(e) / p, 1e-10) << k;
    if (k > 1) {
      EXPECT_GE(shares[k - 2], shares[k - 1]);
    }
    const Eigen::VectorXd v = solver.eigenvectors().col(e);
    // Vectors react more strongly to rounding than eigenvalues when two eigenvalues lie close
    // together, hence the wider tolerance.
    ExpectSameVectorUpToSign(k, std::vector<double>(v.data(), v.data() + p), 1e-7);
  }
}

TEST_F(PrincipalComponentsTest, DegenerateColumns) {
  // Two perfectly correlated columns: everything on the first component.
  ASSERT_TRUE(PrincipalComponents(FromRows({{1, 2}, {2, 4}, {4, 8}, {5, 10}}), 0, 0, 0, 0));
  EXPECT_NEAR(GetEigenResult(1, 0), 1.0, 1e-12);
  EXPECT_NEAR(GetEigenResult(2, 0), 0.0, 1e-12);
  // Both scaled columns are identical, so they weigh equally in a vector of length 1: each element
  // is the root of one half, with either sign.
  EXPECT_NEAR(std::fabs(GetEigenResult(1, 1)), std::sqrt(0.5), 1e-12);

  // A constant column of 0.1 over three rows: its one-pass variance rounds below 0 and its
  // deviations from the mean are 1e-17, not 0. It must still correlate 0 with the others.
  const TMatrix constant = FromRows({{0.1, 1.0, 3.3}, {0.1, 2.5, 0.7}, {0.1, 7.0, 1.1}});
  TMatrix corr(3, 3);
  ASSERT_TRUE(CalcCovarMatrix(constant, corr, 0, 0, 0, 0, 2));
  // The comparison is exact: a quotient of two rounding residues could come out as any
  // correlation, so a tolerance would not express the rule.
  for (int j : {2, 3}) {
    EXPECT_EQ(corr.GetVal(1, j), 0.0);
    EXPECT_EQ(corr.GetVal(j, 1), 0.0);
  }
  // The diagonal stays 1 even for a column without variance, which keeps the trace at 3.
  EXPECT_EQ(corr.GetVal(1, 1), 1.0);
  ASSERT_TRUE(PrincipalComponents(constant, 0, 0, 0, 0));
  const std::vector<double> shares = StoredShares(3);
  EXPECT_NEAR(shares[0] + shares[1] + shares[2], 1.0, 1e-12);
  // The constant column is a component of its own with a third of the variance.
  int own = 0;
  // The other two columns have eigenvalues 1 + r and 1 - r, so the constant column's 1 falls
  // between them. The search by its element of size 1 avoids relying on that position.
  for (int k = 1; k <= 3; ++k)
    if (std::fabs(std::fabs(GetEigenResult(k, 1)) - 1.0) < 1e-12) own = k;
  ASSERT_NE(own, 0);
  // Its eigenvalue is 1 out of a trace of 3.
  EXPECT_NEAR(GetEigenResult(own, 0), 1.0 / 3.0, 1e-12);
}

TEST_F(PrincipalComponentsTest, FailuresAndStoredResults) {
  const TMatrix data = FromRows({{1, 2}, {2, 1}, {4, 5}});
  ASSERT_TRUE(PrincipalComponents(data, 0, 0, 0, 0));
  struct Case {
    const char* why;
    int k, j;
  };
  // Numbers outside the stored analysis answer 0 instead of failing, and the check after the loop
  // shows that such reads leave the stored values alone.
  for (const Case c : {Case{"eigenvalue 0", 0, 0}, Case{"eigenvalue 3 of 2", 3, 0},
                       Case{"element 3 of 2", 1, 3}, Case{"element -1", 1, -1}})
    EXPECT_EQ(GetEigenResult(c.k, c.j), 0.0) << c.why;
  EXPECT_NE(GetEigenResult(1, 0), 0.0);
  FreeEigenResults();
  EXPECT_EQ(GetEigenResult(1, 0), 0.0);
  EXPECT_EQ(GetEigenResult(1, 1), 0.0);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Failure {
    const char* why;
    TMatrix input;
    int loC, hiC, loR, hiR;
  };
  // Each entry breaks one condition only. The oversized matrix, for instance, has two rows, so the
  // row count cannot be what refuses it.
  const Failure failures[] = {
      {"columns beyond the matrix", data, 1, 3, 0, 0},
      {"reversed rows", data, 0, 0, 3, 1},
      {"a single row", data, 0, 0, 2, 2},
      {"more than 10000 variables", TMatrix(kMaxEigenVariables + 1, 2), 0, 0, 0, 0},
      {"a value that is not a number (once \"converged\" to NaN shares)",
       FromRows({{1, 2}, {2, nan}, {3, 1}}), 0, 0, 0, 0},
  };
  for (const Failure& f : failures) {
    // A valid analysis comes first each time, so every failure happens with earlier results in
    // store.
    ASSERT_TRUE(PrincipalComponents(data, 0, 0, 0, 0));
    EXPECT_FALSE(PrincipalComponents(f.input, f.loC, f.hiC, f.loR, f.hiR)) << f.why;
  }
  // Rejected bounds leave nothing of the earlier analysis behind.
  EXPECT_FALSE(PrincipalComponents(data, 1, 3, 0, 0));
  EXPECT_EQ(GetEigenResult(1, 0), 0.0);
}

TEST(CalcCovarMatrix, ModesOverTheChosenBlock) {
  // Columns 2 and 3 over rows 2 to 4 are the block analysed; the border must not leak in.
  const TMatrix in = FromRows({{99, 99, 99, 99}, {99, 1, 2, 99}, {99, 2, 6, 99}, {99, 3, 7, 99}});
  struct Case {
    int mode;
    double c11, c21, c22;  // elements (1,1), (2,1) = (1,2), (2,2)
  };
  // x = 1, 2, 3 and y = 2, 6, 7 over n - 1 = 2: means 2 and 5, sxx 2, syy 14, sxy 5.
  const double r = 5.0 / std::sqrt(2.0 * 14.0);
  // Mode 0 sums raw products without centring: 1 + 4 + 9 = 14, 2 + 12 + 21 = 35 and 4 + 36 + 49 =
  // 89, each over 2. Mode 1 is the covariance, mode 2 the correlation and mode 3 its square. Mode
  // 4 takes squared differences between the columns, 1 + 16 + 16 = 33 over 2, with a zero
  // diagonal. Mode 7 gives zeros and still succeeds.
  for (const Case c : {Case{0, 14.0 / 2, 35.0 / 2, 89.0 / 2}, Case{1, 1.0, 2.5, 7.0},
                       Case{2, 1.0, r, 1.0}, Case{3, 1.0, r * r, 1.0}, Case{4, 0.0, 33.0 / 2, 0.0},
                       Case{7, 0.0, 0.0, 0.0}}) {
    TMatrix out(3, 3);
    // None of the expected values is -1, so an element that was never written shows up.
    out.Fill(-1.0);
    ASSERT_TRUE(CalcCovarMatrix(in, out, 2, 3, 2, 4, c.mode)) << c.mode;
    EXPECT_NEAR(out.GetVal(1, 1), c.c11, 1e-12) << c.mode;
    EXPECT_NEAR(out.GetVal(2, 1), c.c21, 1e-12) << c.mode;
    EXPECT_NEAR(out.GetVal(1, 2), c.c21, 1e-12) << c.mode;
    EXPECT_NEAR(out.GetVal(2, 2), c.c22, 1e-12) << c.mode;
    EXPECT_EQ(out.GetVal(3, 3), -1.0) << "outside the q x q block";
  }
  // One column cannot hold the 2 x 2 result. The call must refuse it and leave its contents
  // untouched.
  TMatrix small(1, 2);
  small.Fill(-1.0);
  EXPECT_FALSE(CalcCovarMatrix(in, small, 2, 3, 2, 4, 1));
  EXPECT_EQ(small.GetVal(1, 1), -1.0);
}

// ---- Cluster analysis ----

struct ClusterResult {
  // 0 after a complete analysis, -1 after an abort.
  int status;
  // One row per merge: the two joined members, then the number of the new cluster.
  TIntMatrix merges;
  // Heights has one entry per merge; positions has one per node, the data rows first and then the
  // clusters in order of creation.
  TVector heights, positions;
};

ClusterResult Cluster(const TMatrix& data, int rule, double alpha = 0.0,
                      TDistMode mode = dmEuclid) {
  // Outputs start with stale contents of the wrong size, as a caller's reused objects would.
  ClusterResult r{0, TIntMatrix(5, 5), TVector(7), TVector(1)};
  r.merges.Fill(42);
  r.heights.Fill(42.0);
  r.status = ClusterAnalysis(1, data, mode, rule, alpha, r.merges, r.heights, r.positions);
  return r;
}

// One variable per row makes the distance of two rows the plain difference of their values, so
// expected heights can be worked out by hand.
TMatrix Points(std::initializer_list<double> aXs) {
  TMatrix m(1, static_cast<int>(aXs.size()));
  int r = 1;
  for (double x : aXs) m.SetVal(1, r++, x);
  return m;
}

TIntMatrix MergeRows(std::initializer_list<std::array<int, 3>> aRows) {
  TIntMatrix m(3, static_cast<int>(aRows.size()));
  int r = 1;
  for (const auto& row : aRows) {
    for (int c = 1; c <= 3; ++c) m.SetVal(c, r, row[c - 1]);
    ++r;
  }
  return m;
}

TVector Values(std::initializer_list<double> aValues) {
  TVector v(static_cast<int>(aValues.size()));
  int i = 1;
  for (double x : aValues) v.SetVal(i++, x);
  return v;
}

TEST(ClusterAnalysis, HeightsMatchHclustAndAgnes) {
  const TMatrix data = FromRowMajor(ref::kClusterData, ref::kClusterColumns, ref::kClusterRows);
  struct Case {
    const char* method;
    int rule;
    double alpha;
    const double* heights;
  };
  const Case cases[] = {
      {"single", lrSingle, 0.0, ref::kHclust_single},
      {"complete", lrComplete, 0.0, ref::kHclust_complete},
      {"ward.D, the scenario report's rule, with its Alpha 0", lrWard, 0.0, ref::kHclust_wardD},
      {"mcquitty", lrWeightedAverage, 0.0, ref::kHclust_mcquitty},
      {"average", lrGroupAverage, 0.0, ref::kHclust_average},
      {"flexible 0.625", lrFlexible, 0.625, ref::kAgnesFlexible_625},
      {"flexible 0.8", lrFlexible, 0.8, ref::kAgnesFlexible_800},
      {"flexible below 0.5 is 0.5, the weighted average", lrFlexible, 0.1, ref::kHclust_mcquitty},
  };
  const int n = ref::kClusterRows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const ClusterResult r = Cluster(data, c.rule, c.alpha);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.heights.NrOfElem(), n - 1);
    EXPECT_EQ(r.merges.NrOfColumns(), 3);
    EXPECT_EQ(r.merges.NrOfRows(), n - 1);
    EXPECT_EQ(r.positions.NrOfElem(), 2 * n - 1);
    // Data rows are numbered 1 to n and the cluster made in step s gets n + s; with 4 rows the
    // first merge creates 5.
    for (int s = 1; s < n; ++s) {
      EXPECT_NEAR(r.heights.GetVal(s), c.heights[s - 1], 1e-12) << s;
      EXPECT_EQ(r.merges.GetVal(3, s), n + s);
    }
  }
  // Above 1 the flexible rule works with 1.
  EXPECT_EQ(Cluster(data, lrFlexible, 3.0).heights, Cluster(data, lrFlexible, 1.0).heights);
}

TEST(ClusterAnalysis, MergeNumberingAndLeafOrder) {
  struct Case {
    const char* why;
    TMatrix data;
    int rule;
    TIntMatrix merges;
    TVector heights, positions;
  };
  // Positions are indexed by node number. The last merge keeps its members in order, while
  // clusters below it unfold second member first. In the tie case 7 gives 6 then 4, 6 gives 3 then
  // 5, and 5 gives 2 then 1, so the leaves read 3, 2, 1, 4. A cluster sits midway between its
  // members: 5 at (3 + 2) / 2 = 2.5, 6 at (2.5 + 1) / 2 = 1.75, 7 at (1.75 + 4) / 2 = 2.875.
  const Case cases[] = {
      {"two rows: one merge, leaves first then second, the node midway", Points({0, 4}), lrWard,
       MergeRows({{1, 2, 3}}), Values({4}), Values({1, 2, 1.5})},
      {"0, 1, 10: the pair first, the third at distance 9; a cluster unfolds second member first",
       Points({0, 1, 10}), lrSingle, MergeRows({{1, 2, 4}, {4, 3, 5}}), Values({1, 9}),
       Values({2, 1, 3, 1.5, 2.25})},
      {"ties at 1 everywhere: the first pair in scan order wins each step", Points({0, 1, 2, 3}),
       lrSingle, MergeRows({{1, 2, 5}, {5, 3, 6}, {6, 4, 7}}), Values({1, 1, 1}),
       Values({3, 2, 1, 4, 2.5, 1.75, 2.875})},
      {"complete linkage keeps the larger distance, so the far pair merges before the chain",
       Points({0, 1, 5, 7}), lrComplete, MergeRows({{1, 2, 5}, {3, 4, 6}, {5, 6, 7}}),
       Values({1, 2, 7}), Values({2, 1, 4, 3, 1.5, 3.5, 2.5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const ClusterResult r = Cluster(c.data, c.rule);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.merges, c.merges);
    EXPECT_EQ(r.heights, c.heights);
    EXPECT_EQ(r.positions, c.positions);
  }
  // A single row has nothing to merge: the analysis succeeds, with no merges or heights and the
  // row itself at position 1.
  const ClusterResult one = Cluster(Points({3}), lrWard);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.merges.NrOfRows(), 0);
  EXPECT_EQ(one.heights.NrOfElem(), 0);
  EXPECT_EQ(one.positions, Values({1}));
}

TEST(ClusterAnalysis, AbortFlagAndRefusedArguments) {
  const TMatrix data = Points({0, 1, 10});
  // The flag is global, so it is reset before any check; otherwise it would stop the later
  // analyses too.
  SetMatrixAbortFlag(true);
  const ClusterResult aborted = Cluster(data, lrWard);
  SetMatrixAbortFlag(false);
  // An aborted analysis empties its outputs, so neither the stale contents nor half a tree can be
  // taken for a result.
  EXPECT_EQ(aborted.status, -1);
  EXPECT_EQ(aborted.merges.NrOfRows(), 0);
  EXPECT_EQ(aborted.merges.NrOfColumns(), 0);
  EXPECT_EQ(aborted.heights.NrOfElem(), 0);
  EXPECT_EQ(aborted.positions.NrOfElem(), 0);
  EXPECT_EQ(Cluster(data, lrWard).status, 0);

  // An unknown rule, or a distance mode the rule does not accept, raises an exception and does not
  // come back as a status.
  EXPECT_THROW(Cluster(data, 6), std::invalid_argument);
  EXPECT_THROW(Cluster(data, -1), std::invalid_argument);
  EXPECT_THROW(Cluster(data, lrWard, 0.0, dmManhattan), std::invalid_argument);
  // Squared distances give squared single-linkage heights.
  EXPECT_EQ(Cluster(data, lrSingle, 0.0, dmEuclidSqr).heights, Values({1, 81}));
}

}  // namespace
