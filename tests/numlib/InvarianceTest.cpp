// Invariances of FITMODEL: year offset, orthogonal versus plain trend terms, order of indicators.
#include <gtest/gtest.h>

#include "ReferenceCalls.h"

namespace numlib_test {
namespace {

constexpr int n = kRefObs, m = kRefObs - 1;

// Compares what should not depend on how the model is written, including the target year's row.
// Slot 20 is left out because it follows the variance inflation factors, and those change between
// plain and orthogonal trend terms.
void ExpectSameFit(const FitCall& a, const FitCall& b, double rel) {
  for (int slot : {1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19})
    EXPECT_TRUE(Close(a.Stat(slot), b.Stat(slot), rel)) << "slot " << slot;
  for (int i = 1; i <= n; ++i)
    for (int col = 1; col <= 9; ++col)
      EXPECT_TRUE(Close(a.Case(i, col), b.Case(i, col), rel)) << "row " << i << " col " << col;
}

TEST(Invariance, AShiftOfTheYearOffsetChangesOnlyTheConstant) {
  struct Case { const char* why; int trend, orth; };
  // Quadratic plain is not a case: moving the origin of t also changes the linear coefficient when
  // t² is present, so rows from 2 on would not stay equal.
  for (const Case k : {Case{"linear, plain", 1, 0}, Case{"quadratic, orthogonal", 2, 1}}) {
    SCOPED_TRACE(k.why);
    FitCall a = ReferenceFit(), b = ReferenceFit();
    a.trend = b.trend = k.trend;
    a.orth = b.orth = k.orth;
    // The reference offset is 1990, so t grows by 32.5. A slope of 0.1 would lower the plain
    // constant by 3.25. Orthogonal terms are centred, so the offset drops out.
    b.offset = 1957.5;
    ASSERT_EQ(a.Run(), 0);
    ASSERT_EQ(b.Run(), 0);
    ExpectSameFit(a, b, 1e-10);
    const int p = 1 + k.trend + 2;
    for (int j = 2; j <= p; ++j)
      for (int col = 1; col <= 5; ++col) EXPECT_TRUE(Close(a.Coef(j, col), b.Coef(j, col), 1e-9));
    if (k.orth == 0)  // constant moves by the slope times the shift
      EXPECT_TRUE(Close(b.Coef(1, 1), a.Coef(1, 1) - a.Coef(2, 1) * (1990 - 1957.5), 1e-10));
    else
      EXPECT_TRUE(Close(b.Coef(1, 1), a.Coef(1, 1), 1e-10));
  }
}

TEST(Invariance, OrthogonalAndPlainTrendTermsGiveTheSameFit) {
  for (int trend : {1, 2}) {
    SCOPED_TRACE(trend);
    FitCall plain = ReferenceFit(), orth = ReferenceFit();
    plain.trend = orth.trend = trend;
    orth.orth = 1;
    ASSERT_EQ(plain.Run(), 0);
    ASSERT_EQ(orth.Run(), 0);
    // Both forms of the trend span the same space, so fitted values agree. The constant and the
    // trend rows themselves are not compared, since their coefficients do differ.
    ExpectSameFit(plain, orth, 1e-9);
    // The indicators' coefficients do not depend on how the trend is written.
    for (int j = trend + 2; j <= trend + 3; ++j)
      for (int col = 1; col <= 5; ++col)
        EXPECT_TRUE(Close(plain.Coef(j, col), orth.Coef(j, col), 1e-9)) << j << "," << col;
  }
}

TEST(Invariance, PermutingTheIncludedIndicatorsPermutesTheCoefficientRows) {
  FitCall a = ReferenceFit(), b = ReferenceFit();
  a.Include({1, 2, 3});
  b.Include({3, 1, 2});
  ASSERT_EQ(a.Run(), 0);
  ASSERT_EQ(b.Run(), 0);
  ExpectSameFit(a, b, 1e-10);
  // Row of indicator k: T + 1 + its position in the list.
  const int rowInA[] = {0, 3, 4, 5}, rowInB[] = {0, 4, 5, 3};
  // Rows 1 and 2, constant and trend, stay in place. Row j from 3 on stands for indicator j - 2: j
  // = 5 is indicator 3, which is row 5 in a and row 3 in b.
  auto row = [](const int* map, int j) { return j <= 2 ? j : map[j - 2]; };
  for (int j = 1; j <= 5; ++j) {
    const int ra = j <= 2 ? j : rowInA[j - 2], rb = row(rowInB, j);
    for (int col = 1; col <= 5; ++col)
      EXPECT_TRUE(Close(a.Coef(ra, col), b.Coef(rb, col), 1e-10)) << j << "," << col;
    // Both indices need mapping: the covariance of indicators 1 and 3 is (3, 5) in a and (4, 3) in
    // b.
    for (int l = 1; l <= 5; ++l) {
      const int la = l <= 2 ? l : rowInA[l - 2], lb = row(rowInB, l);
      EXPECT_TRUE(Close(a.VarCov(ra, la), b.VarCov(rb, lb), 1e-10));
    }
  }
}

}  // namespace
}  // namespace numlib_test
