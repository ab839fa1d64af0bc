// The subset search engine against the brute-force reference, and its statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "SearchOracle.h"
#include "SubsetSearch.h"

namespace {

using quenlib::kSearchDoubleWork;
using quenlib::kSearchIntWork;
using quenlib::kSearchLd;
using quenlib::SCREEN;

constexpr double kUnset = -99999.0;
constexpr int kRows = 1201;

// Random predictors, some of them built from shared factors so that tolerances vary, and a
// response on a few of them.
struct Data {
  Eigen::MatrixXd x;
  Eigen::VectorXd y;
};
Data MakeData(unsigned seed, int m, int p, double factor = 1.5) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> z(0.0, 1.0);
  Data d{Eigen::MatrixXd(m, p), Eigen::VectorXd(m)};
  Eigen::MatrixXd factors(m, 3);
  for (int i = 0; i < m; ++i)
    for (int k = 0; k < 3; ++k) factors(i, k) = z(rng);
  for (int j = 0; j < p; ++j)
    for (int i = 0; i < m; ++i) d.x(i, j) = z(rng) + (j % 4 == 0 ? 0.0 : factor * factors(i, j % 3));
  for (int i = 0; i < m; ++i)
    d.y(i) = 0.8 * d.x(i, 0) - 0.5 * d.x(i, p / 2) + 0.3 * d.x(i, p - 1) + z(rng);
  return d;
}

// Runs the engine on the centred cross products of the data. Variable numbers: predictor j is
// variable j + 1, the response variable p + 1; `order` lists the forced, then the free
// predictors (0-based).
struct EngineRun {
  int status = -1;
  int models = 0;
  std::vector<double> t;  // kRows x (p + 1)
  double at(int row, int var) const { return t[static_cast<std::size_t>(row + var * kRows)]; }
};
// maxFree >= 0: the search with that cap of free predictors.
EngineRun RunEngine(const Data& d, const std::vector<int>& order, int numForced, int best,
              double tol, int maxFree = -1) {
  const int m = static_cast<int>(d.x.rows()), p = static_cast<int>(d.x.cols());
  std::vector<double> store(kSearchLd * 3 * kSearchLd, 0.0);
  Eigen::MatrixXd all(m, p + 1);
  all << d.x, d.y;
  const Eigen::MatrixXd c = all.rowwise() - all.colwise().mean();
  const Eigen::MatrixXd s = c.transpose() * c;
  for (int j = 0; j <= p; ++j)
    for (int i = 0; i <= j; ++i) store[i + j * kSearchLd] = s(i, j);
  std::vector<std::int32_t> iwork(kSearchIntWork, 0);
  for (std::size_t k = 0; k < order.size(); ++k) iwork[k] = order[k] + 1;
  iwork[order.size()] = p + 1;
  std::vector<double> dwork(kSearchDoubleWork, 0.0);
  EngineRun run;
  run.t.assign(static_cast<std::size_t>(kRows) * (p + 1), kUnset);
  std::int32_t counter = 0, status = -1;
  if (maxFree < 0) {
    SCREEN(p + 1, store.data(), 1, p, numForced, m, 1, best, iwork.data(), kSearchLd,
           kSearchIntWork, dwork.data(), kSearchDoubleWork, tol, counter, run.t.data(), kRows,
           status);
  } else {
    static quenlib::SearchWork work;
    SCREEN(p + 1, store.data(), 1, p, numForced, m, 1, best, iwork.data(), kSearchLd,
           kSearchIntWork, dwork.data(), kSearchDoubleWork, tol, counter, run.t.data(), kRows,
           status, maxFree, false, work);
  }
  run.status = status;
  run.models = counter;
  return run;
}

struct Case {
  unsigned seed;
  int m;         // observations
  int numFree;
  int numForced;
  int best;      // B
  double tol;    // tolerance limit handed to the engine (0: none)
  double factor = 1.5;  // weight of the shared factors: the larger, the more collinear
  int maxFree = -1;     // the cap of free predictors (-1: none)
};

class EngineAgainstOracle : public ::testing::TestWithParam<Case> {};

TEST_P(EngineAgainstOracle, SameSubsetsInTheSameOrder) {
  const Case& c = GetParam();
  const int p = c.numFree + c.numForced;
  const Data d = MakeData(c.seed, c.m, p, c.factor);
  // Forced predictors are the last ones; the free ones are listed in a scrambled order.
  std::vector<int> forced, free;
  for (int j = 0; j < c.numForced; ++j) forced.push_back(p - 1 - j);
  for (int j = 0; j < c.numFree; ++j) free.push_back(j);
  std::shuffle(free.begin(), free.end(), std::mt19937(c.seed));
  std::vector<int> order = forced;
  order.insert(order.end(), free.begin(), free.end());

  const EngineRun run = RunEngine(d, order, c.numForced, c.best, c.tol, c.maxFree);
  ASSERT_EQ(run.status, 0);
  const double floor = p * p * std::ldexp(1.0, -26);
  auto expected = oracle::BestSubsets(d.x, d.y, forced, free, c.best, std::max(c.tol, floor));
  if (c.maxFree >= 0)  // a cap of 0 still searches the models of one free predictor
    std::erase_if(expected, [&](const oracle::Model& model) {
      return model.size > c.numForced + std::max(c.maxFree, 1);
    });
  ASSERT_EQ(run.models, static_cast<int>(expected.size()));
  for (int r = 0; r < run.models; ++r) {
    std::vector<int> cols;
    for (int j = 0; j < p; ++j)
      if (run.at(r, j) != kUnset) cols.push_back(j);
    ASSERT_EQ(cols, expected[r].columns) << "row " << r + 1;
    for (std::size_t k = 0; k < cols.size(); ++k)
      EXPECT_NEAR(run.at(r, cols[k]), expected[r].t[k], 1e-8 * (1.0 + std::fabs(expected[r].t[k])));
    EXPECT_EQ(run.at(r, p), kUnset) << "the response's column is never written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineAgainstOracle,
    ::testing::Values(
        // Every size fills its list; the lists of the smallest and largest sizes are short.
        Case{1, 30, 8, 0, 3, 0.0}, Case{2, 30, 8, 2, 3, 0.0},
        // B above the number of models of most sizes: slots stay empty and give no rows.
        Case{3, 25, 6, 1, 40, 0.0},
        // Large searches, where most branches are bounded away.
        Case{4, 44, 14, 0, 5, 0.0}, Case{5, 44, 12, 2, 10, 0.0}, Case{6, 44, 13, 1, 1, 0.0},
        // A tolerance limit: inadmissible models vanish, their admissible subsets remain.
        Case{7, 40, 10, 0, 4, 0.5}, Case{8, 40, 10, 2, 4, 0.4}, Case{9, 44, 14, 0, 3, 0.6},
        Case{10, 35, 9, 1, 40, 0.7},
        // Strongly collinear groups under a strict limit: deep in the tree whole branches hold
        // no admissible model of the sizes their bound cannot leap.
        Case{1, 44, 14, 0, 10, 0.4, 1.5}, Case{2, 44, 14, 0, 40, 0.2, 3.0},
        Case{3, 44, 14, 0, 10, 0.4, 3.0}, Case{4, 44, 13, 1, 40, 0.2, 3.0},
        // Few observations: p + 2 of them.
        Case{11, 12, 10, 0, 2, 0.0},
        // A cap of free predictors: the sizes up to it, as the full search gives them, without
        // and with forced predictors and a tolerance limit; a cap of 0 keeps size 1.
        Case{21, 44, 14, 0, 5, 0.0, 1.5, 3}, Case{22, 44, 12, 2, 10, 0.0, 1.5, 5},
        Case{23, 40, 10, 1, 40, 0.4, 1.5, 4}, Case{24, 44, 13, 0, 8, 0.2, 3.0, 2},
        Case{25, 30, 8, 0, 3, 0.0, 1.5, 0}));

// Three free variables without forced ones, B = 2: two rows of size 1, two of size 2, one of 3.
TEST(SubsetSearch, SmallListsComeBySize) {
  const Data d = MakeData(21, 20, 3);
  const EngineRun run = RunEngine(d, {0, 1, 2}, 0, 2, 0.0);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.models, 5);
  const int sizes[] = {1, 1, 2, 2, 3};
  for (int r = 0; r < 5; ++r) {
    int size = 0;
    for (int j = 0; j < 3; ++j) size += run.at(r, j) != kUnset;
    EXPECT_EQ(size, sizes[r]) << "row " << r + 1;
  }
}

// Two predictors with the same residual sum of squares (one is the other negated), B = 1: the
// one offered first keeps the slot, and the model of both is singular, so it never shows.
TEST(SubsetSearch, EqualCriteriaKeepOneModel) {
  Data d = MakeData(22, 20, 3);
  d.x.col(1) = -d.x.col(0);
  d.y = 3.0 * d.x.col(0) + 0.5 * d.x.col(2) + Eigen::VectorXd::LinSpaced(20, -1.0, 1.0);
  const EngineRun run = RunEngine(d, {0, 1, 2}, 0, 1, 0.0);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.models, 2);
  for (int r = 0; r < 2; ++r) {
    EXPECT_NE(run.at(r, 0) != kUnset, run.at(r, 1) != kUnset) << "row " << r + 1;
    EXPECT_EQ(run.at(r, 2) != kUnset, r == 1) << "row " << r + 1;
  }
}

TEST(SubsetSearch, Statuses) {
  const Data base = MakeData(31, 20, 4);
  {
    SCOPED_TRACE("forced variables too collinear for the limit");
    Data d = base;
    d.x.col(1) = d.x.col(0) + 0.05 * d.x.col(2);
    EXPECT_EQ(RunEngine(d, {0, 1, 2, 3}, 2, 3, 0.1).status, quenlib::kSearchForcedVif);
  }
  {
    SCOPED_TRACE("a perfect fit in a forward pass");
    Data d = base;
    d.y = 2.0 * d.x.col(0) - d.x.col(3);
    EXPECT_EQ(RunEngine(d, {0, 1, 2, 3}, 0, 3, 0.0).status, quenlib::kSearchPerfectFit);
  }
  {
    SCOPED_TRACE("a constant predictor");
    Data d = base;
    d.x.col(2).setConstant(3.0);
    EXPECT_EQ(RunEngine(d, {0, 1, 2, 3}, 0, 3, 0.0).status, quenlib::kSearchZeroSquares);
  }
  {
    SCOPED_TRACE("a variable listed twice, one outside the matrix");
    EXPECT_EQ(RunEngine(base, {0, 1, 1, 3}, 0, 3, 0.0).status, quenlib::kSearchBadVariable);
    EXPECT_EQ(RunEngine(base, {0, 1, 7, 3}, 0, 3, 0.0).status, quenlib::kSearchBadVariable);
  }
  {
    SCOPED_TRACE("B = 0, every predictor forced, p + 1 observations");
    EXPECT_EQ(RunEngine(base, {0, 1, 2, 3}, 0, 0, 0.0).status, quenlib::kSearchBadArgument);
    EXPECT_EQ(RunEngine(base, {0, 1, 2, 3}, 4, 3, 0.0).status, quenlib::kSearchBadArgument);
    const Data few = MakeData(32, 5, 4);
    EXPECT_EQ(RunEngine(few, {0, 1, 2, 3}, 0, 3, 0.0).status, quenlib::kSearchBadArgument);
    const Data enough = MakeData(32, 6, 4);
    EXPECT_EQ(RunEngine(enough, {0, 1, 2, 3}, 0, 3, 0.0).status, 0);
  }
}

// A failed search writes no row and leaves the model counter as it was.
TEST(SubsetSearch, FailedSearchWritesNothing) {
  Data d = MakeData(41, 20, 4);
  d.y = d.x.col(0) + d.x.col(1);
  const EngineRun run = RunEngine(d, {0, 1, 2, 3}, 0, 3, 0.0);
  EXPECT_EQ(run.status, quenlib::kSearchPerfectFit);
  EXPECT_EQ(run.models, 0);
  for (double v : run.t) ASSERT_EQ(v, kUnset);
}

}  // namespace
