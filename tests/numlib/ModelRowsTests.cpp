// The row helpers of SINGLE and BESTSUBSET: t-codes, best rows and the ordering of rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ModelRows.h"

namespace {

using quenlib::rows::Matrices;
using quenlib::rows::Options;
// Checks the helpers by calling them directly on small matrices held in memory. Rows owns the
// storage and M() hands out a view with 1-based (row, column) access, which a test fills, passes
// to a helper and reads back. Cells outside the range given to a helper are seeded with marker
// values, so a test can tell what is cleared, moved or left alone. A statistic is named by its
// column number, and an ordering is that same number, negated when the keys are to be truncated.
constexpr double kMiss = -99999999999.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The view from M() points into these vectors, so a Rows object must outlive it and its vectors
// must not be resized meanwhile. The leading dimension equals the row count, and three t-value
// columns leave room for one that a helper is not told to use.
struct Rows {
  int ld;
  std::vector<double> stats, tvalues;
  std::vector<std::int32_t> tcodes;
  explicit Rows(int rows) : ld(rows), stats(rows * 15, 0.0), tvalues(rows * 3, kMiss), tcodes(rows * 3, 0) {}
  Matrices M() { return Matrices{stats.data(), tvalues.data(), tcodes.data(), ld, 3}; }
};

TEST(ModelRows, CriticalValueOfTheTwoSidedTest) {
  // The level is split over both tails: 0.05 with 10 degrees of freedom is the 0.975 quantile of
  // Student's t. At level 0 the quantile is that of probability 1, which is infinite.
  EXPECT_NEAR(quenlib::rows::CriticalValue(0.05, 10), 2.228139, 1e-6);
  EXPECT_NEAR(quenlib::rows::CriticalValue(0.10, 30), 1.697261, 1e-6);
  EXPECT_TRUE(std::isinf(quenlib::rows::CriticalValue(0.0, 10)));
}

// The expected code is a sum of bits: 1 for a sign against the preferred one, 2 for a t-value that
// is not significant. With t = -2.0, preferred sign 1 and 10 degrees of freedom, both apply and
// give 3.
struct CodeCase {
  const char* why;
  double t;
  int sign;
  double df;
  bool wrongSign, nonSignif;
  double significance;
  std::int32_t expected;
};

TEST(ModelRows, TCodes) {
  // Computed rather than typed in, because the boundary cases need the exact double. The rounded
  // 2.228139 lies slightly above the true 2.2281388..., so it would count as significant and give
  // 0 instead of 2.
  const double crit = quenlib::rows::CriticalValue(0.05, 10);
  const CodeCase cases[] = {
      {"wrong sign only", -2.5, 1, 10, true, false, 0.05, 1},
      {"wrong sign, significant", -2.5, 1, 10, true, true, 0.05, 1},
      {"not significant below 2.228", 2.0, 0, 10, true, true, 0.05, 2},
      {"both", -2.0, 1, 10, true, true, 0.05, 3},
      {"exactly the critical value is not significant", crit, 1, 10, true, true, 0.05, 2},
      {"just above the critical value", crit + 1e-9, 1, 10, true, true, 0.05, 0},
      {"negative t at the critical value", -crit, -1, 10, true, true, 0.05, 2},
      {"no bit 2 at 0.5 degrees of freedom", 0.1, 0, 0.5, true, true, 0.05, 0},
      {"missing degrees of freedom", 0.1, 0, kMiss, true, true, 0.05, 0},
      {"a missing t-value has no code", kMiss, 1, 10, true, true, 0.05, 0},
      {"level 0: nothing is significant", 50.0, 1, 10, true, true, 0.0, 2},
      {"wrong-sign bit off", -3.0, 1, 10, false, true, 0.05, 0},
      {"no preference of sign", -3.0, 0, 10, true, false, 0.05, 0},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.why);
    Rows rows(2);
    Matrices m = rows.M();
    // Column 7 holds the degrees of freedom of the row's model, from which its critical value
    // follows.
    m.S(1, 7) = c.df;
    m.T(1, 1) = c.t;
    m.C(1, 3) = 99;  // beyond the t-value columns: cleared
    m.C(2, 1) = 55;  // not a model row: kept
    Options opt;
    opt.wrongSign = c.wrongSign;
    opt.nonSignif = c.nonSignif;
    opt.significance = c.significance;
    // The range is one model row with one t-value, which makes column 3 and row 2 the cells
    // outside it. The callback supplies the preferred sign, where 0 means none.
    quenlib::rows::SetTCodes(m, 1, 1, opt, kMiss, [&](int, int) { return c.sign; });
    EXPECT_EQ(m.C(1, 1), c.expected);
    EXPECT_EQ(m.C(1, 3), 0);
    EXPECT_EQ(m.C(2, 1), 55);
  }
}

// The expected numbers count from 1 within the ordered range, not within the matrix. For 50, 70,
// missing, 70, 60 the two 70s come first in their old order, then 60, 50 and the missing value: 2,
// 4, 5, 1, 3.
struct OrderCase {
  const char* why;
  int ordering;
  std::vector<double> values;
  std::vector<int> expected;  // previous row of each new row
};

TEST(ModelRows, OrderingByStatistic) {
  const OrderCase cases[] = {
      {"R-squared from the largest, ties and missing last in their order", 3,
       {50, 70, kMiss, 70, 60}, {2, 4, 5, 1, 3}},
      {"adjusted R-squared: a non-finite value counts as missing", 4, {kNaN, 10, 20}, {3, 2, 1}},
      {"other statistics from the smallest", 8, {3.0, kNaN, 1.0, 2.0, kMiss}, {3, 4, 1, 2, 5}},
      {"without truncation close values keep apart", 8, {1.000000004, 1.000000001, 0.5},
       {3, 2, 1}},
      {"truncated to 8 decimals they are equal", -8, {1.000000004, 1.000000001, 0.5},
       {3, 1, 2}},
      {"truncated keys beyond 32-bit integers", -8, {200.0, 0.0, 100.0, kMiss}, {2, 3, 1, 4}},
      {"truncated R-squared", -3, {80.000000001, 80.000000002, 90.0}, {3, 1, 2}},
      {"a missing variance inflation factor counts as 1", 12, {kMiss, 2.0, 0.5}, {3, 1, 2}},
      {"Mallows Cp all missing: unchanged", 5, {kMiss, kMiss, kMiss}, {1, 2, 3}},
      {"Cp from the smallest", -5, {4.0, -1.0, 2.5}, {2, 3, 1}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.why);
    const int n = static_cast<int>(c.values.size());
    Rows rows(n + 1);
    Matrices m = rows.M();
    // Row 1 stays out of the range; each row carries its number in column 1, a t-value and a
    // t-code, which move with it.
    for (int r = 2; r <= n + 1; ++r) {
      // The sign of the ordering only selects truncation, so its absolute value gives the column.
      // The row number written to column 1 next would overwrite the keys of ordering 1, which is
      // why no case uses it.
      m.S(r, std::abs(c.ordering)) = c.values[r - 2];
      m.S(r, 1) = r - 1;
      m.T(r, 2) = 10.0 * (r - 1);
      m.C(r, 2) = r - 1;
      m.T(r, 3) = -1.0;  // beyond the columns that move
    }
    // Differs from the -1 in the other rows of column 3, so moving that column along with a row
    // would show.
    m.T(3, 3) = 5.0;
    std::vector<std::int32_t> perm(n);
    // Rows 2 to n + 1 are ordered and only the first two t-value and t-code columns move with
    // them.
    quenlib::rows::OrderRows(m, 2, n + 1, c.ordering, 2, kMiss, perm.data());
    for (int i = 0; i < n; ++i) {
      // The permutation holds matrix row numbers, and the range starts at row 2, hence the 1 added
      // to the expected position.
      EXPECT_EQ(perm[i], c.expected[i] + 1) << "position " << i + 1;
      EXPECT_EQ(m.S(i + 2, 1), c.expected[i]);
      EXPECT_EQ(m.T(i + 2, 2), 10.0 * c.expected[i]);
      EXPECT_EQ(m.C(i + 2, 2), c.expected[i]);
    }
    EXPECT_EQ(m.T(3, 3), 5.0);
  }
}

TEST(ModelRows, BestRows) {
  Rows rows(3);
  Matrices m = rows.M();
  // Columns 3 and 4 are best at their largest value, columns 5, 8, 10 and 11 at their smallest.
  // Ties go to the earliest row, as with the two 70s in column 3, and missing or NaN values are
  // passed over, so column 11 picks row 3 with 4.
  const double col3[] = {50, 70, 70}, col4[] = {kMiss, kMiss, kMiss}, col8[] = {kMiss, 3, 2},
               col10[] = {1, 1, 2}, col11[] = {kNaN, 5, 4}, col5[] = {2, 1, 1};
  for (int r = 1; r <= 3; ++r) {
    m.S(r, 3) = col3[r - 1];
    m.S(r, 4) = col4[r - 1];
    m.S(r, 8) = col8[r - 1];
    m.S(r, 10) = col10[r - 1];
    m.S(r, 11) = col11[r - 1];
    m.S(r, 5) = col5[r - 1];
  }
  std::int32_t best[15];
  quenlib::rows::BestModels(m, 3, true, kMiss, best);
  // Column 4 is missing throughout and still names row 1. The columns left at 0.0 are tied in all
  // rows, yet their entries are 0 and not 1: a 0 marks a statistic for which no best row is
  // chosen.
  const std::int32_t expected[15] = {0, 0, 2, 1, 2, 0, 0, 3, 0, 1, 3, 0, 0, 0, 0};
  for (int e = 0; e < 15; ++e) EXPECT_EQ(best[e], expected[e]) << "entry " << e + 1;
  quenlib::rows::BestModels(m, 3, false, kMiss, best);
  EXPECT_EQ(best[4], 0) << "no Cp without a residual mean square";
}

}  // namespace
