// CORRELATION: plain and partial correlations against R, statuses and undefined entries.
#include <gtest/gtest.h>

#include <cmath>

#include <functional>

#include "ReferenceCalls.h"

namespace numlib_test {
namespace {

namespace ref = reference;

// Matrix positions are the yield first, then the included indicators in list order, then the two
// trend variables, so two indicators give v = 5. A partial matrix holds values in its leading 3 ×
// 3 block alone, since the trend variables are what it is corrected for.
TEST(Correlation, AgreesWithRsCorAndPartialCorrelations) {
  // size is the order of the block with defined values and also the leading dimension of expected.
  struct Case { const char* why; int orth, correct, size; const double* expected; };
  const Case cases[] = {
      {"yield, indicators 3 and 1, t and t²", 0, 0, 5, ref::kCorrPlain},
      {"orthogonal polynomials of the year", 1, 0, 5, ref::kCorrOrth},
      {"partial, given the linear trend", 0, 1, 3, ref::kCorrPartial1},
      {"partial, given both trend variables", 0, 2, 3, ref::kCorrPartial2},
      {"partial given the orthogonal pair: the same span", 1, 2, 3, ref::kCorrPartial2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    CorrCall c = ReferenceCorrelation();
    c.orth = k.orth;
    c.correct = k.correct;
    ASSERT_EQ(c.Run(), 0);
    // The expected matrices are stored column by column with size rows: for size 3, entry (2, 3)
    // sits at index 1 + 2 · 3 = 7.
    for (int i = 1; i <= k.size; ++i)
      for (int j = 1; j <= k.size; ++j)
        EXPECT_TRUE(Close(c.R(i, j), k.expected[(i - 1) + (j - 1) * k.size], 1e-11)) << i << "," << j;
    // With size 5 the inner loop does not run. With size 3 it visits columns 4 and 5, and the
    // mirrored check covers rows 4 and 5.
    for (int i = 1; i <= 5; ++i)
      for (int j = k.size + 1; j <= 5; ++j) {
        EXPECT_EQ(c.R(i, j), kMiss);  // trend rows and columns of a partial matrix
        EXPECT_EQ(c.R(j, i), kMiss);
      }
    EXPECT_EQ(c.R(6, 1), kSentinel);  // outside the v × v block: untouched
    EXPECT_EQ(c.R(1, 6), kSentinel);
  }
}

// A positive status means the input was refused before anything was written, so the sentinels must
// survive. Where a row breaks two rules it also fixes the order of the checks: four included
// columns with 1 listed twice expect 5, not 6, so the count is judged before the entries.
TEST(Correlation, InvalidInputLeavesTheMatrixUntouched) {
  struct Case { const char* why; int status; std::function<void(CorrCall&)> change; };
  const Case cases[] = {
      {"31 indicator columns", 1, [](CorrCall& c) { c.numInd = 31; }},
      {"46 observations", 1, [](CorrCall& c) { c.n = 46; }},
      {"leading dimension of the data below n", 1, [](CorrCall& c) { c.maxYears = 13; }},
      {"matrix columns below included + 3", 1, [](CorrCall& c) { c.matrixSize = 4; }},
      {"matrix rows below included + 3", 1, [](CorrCall& c) { c.ld = 4; }},
      {"matrix rows above the 33 of the caller", 1, [](CorrCall& c) { c.ld = 34; }},
      {"missing yield of a fitting year", 2, [](CorrCall& c) { c.y[0] = kMiss; }},
      {"missing year of the target year", 2, [](CorrCall& c) { c.years[13] = kMiss; }},
      // Values that are no finite number are as unusable as missing ones.
      {"NaN yield of a fitting year", 2, [](CorrCall& c) { c.y[2] = std::nan(""); }},
      {"infinite year of a fitting year", 2, [](CorrCall& c) { c.years[1] = INFINITY; }},
      {"NaN year of the target year", 2, [](CorrCall& c) { c.years[13] = std::nan(""); }},
      {"years 2001, 2002, 2002", 3, [](CorrCall& c) { c.years[6] = c.years[5]; }},
      {"trend correction 3", 4, [](CorrCall& c) { c.correct = 3; }},
      {"orthogonal flag 2", 4, [](CorrCall& c) { c.orth = 2; }},
      {"more included than indicators", 5, [](CorrCall& c) { c.Include({1, 2, 3, 1}); }},
      {"(3, 7, 3): out of range and twice", 6, [](CorrCall& c) { c.Include({3, 7, 3}); }},
      {"(3, 1, 3)", 6, [](CorrCall& c) { c.Include({3, 1, 3}); }},
      {"(0, 2)", 6, [](CorrCall& c) { c.Include({0, 2}); }},
      // Tested last: a missing target-year value of an included indicator.
      {"missing target value of an included indicator", 2, [](CorrCall& c) { c.X(14, 3) = kMiss; }},
      {"NaN value of an included indicator", 2, [](CorrCall& c) { c.X(5, 3) = std::nan(""); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    // A fresh call for each row keeps one row's change from reaching the next.
    CorrCall c = ReferenceCorrelation();
    k.change(c);
    EXPECT_EQ(c.Run(), k.status);
    // ASSERT leaves the whole test at the first overwritten entry, so later rows are not run after
    // such a failure.
    for (double v : c.r) ASSERT_EQ(v, kSentinel);
  }
  // The counterpart of the missing target value above: the same gap in a column outside the
  // include list must not matter.
  CorrCall notIncluded = ReferenceCorrelation();
  notIncluded.X(14, 2) = kMiss;  // indicator 2 is not included
  EXPECT_EQ(notIncluded.Run(), 0);
}

// Negative statuses, unlike the positive ones, do write the matrix: its v × v block is filled with
// kMiss, and entries beyond it keep their sentinel.
TEST(Correlation, TooFewYearsOrNoIndicatorsGiveAnAllMissingMatrix) {
  // n counts the target year too, so n = 3 means two fitting years and n = 2 means one.
  struct Case { const char* why; int n, correct, status; bool indicators; };
  const Case cases[] = {
      {"two fitting years, one control", 3, 1, -1, true},
      {"one fitting year, plain", 2, 0, -1, true},
      {"partial correlations without an indicator", 14, 2, -2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    CorrCall c = ReferenceCorrelation();
    c.n = k.n;
    c.correct = k.correct;
    if (!k.indicators) c.q = 0;
    EXPECT_EQ(c.Run(), k.status);
    // One row for the yield, q for the indicators and two for the trend: q = 0 gives v = 3, so the
    // sentinel is then looked for in row 4.
    const int v = c.q + 3;
    for (int i = 1; i <= v; ++i)
      for (int j = 1; j <= v; ++j) EXPECT_EQ(c.R(i, j), kMiss);
    EXPECT_EQ(c.R(v + 1, 1), kSentinel);
  }
}

// Making rows 1 to 13 equal is enough, because row 14 is the target year and does not enter the
// correlations. The variance is then zero and each correlation with the indicator would be 0 / 0.
TEST(Correlation, AConstantVariableHasItsRowAndColumnMissing) {
  CorrCall c = ReferenceCorrelation();
  for (int i = 1; i <= 13; ++i) c.X(i, 3) = 4.2;  // indicator 3, matrix position 2
  // Both runs use the same call object, so the second one meets the first one's results in the
  // matrix.
  for (int correct : {0, 1}) {
    c.correct = correct;
    EXPECT_EQ(c.Run(), -3);
    // Stops at 3 because rows and columns 4 and 5 are missing in a partial matrix anyway. j = 2
    // includes the diagonal, which is missing as well, while R(1, 1) stays 1.
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(c.R(2, j), kMiss);
      EXPECT_EQ(c.R(j, 2), kMiss);
    }
    EXPECT_NE(c.R(1, 3), kMiss);
    EXPECT_EQ(c.R(1, 1), 1.0);
  }
}

// On two points a polynomial orthogonal to both the constant and the linear one can only be zero,
// so position 5 has no variance. Position 4, the linear one, still varies and keeps its
// correlations.
TEST(Correlation, TwoFittingYearsMakeTheSecondOrthogonalPolynomialConstant) {
  CorrCall c = ReferenceCorrelation();
  c.n = 3;
  c.orth = 1;
  EXPECT_EQ(c.Run(), -3);
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(c.R(5, j), kMiss);
  EXPECT_NE(c.R(4, 1), kMiss);
  c.orth = 0;  // t² is not constant over two years
  EXPECT_EQ(c.Run(), 0);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_NE(c.R(i, j), kMiss);
}

TEST(Correlation, APartialCorrelationBeyondTheBoundsIsClampedWithAWarning) {
  // Three fitting years and one control leave one degree of freedom: every partial correlation
  // is ±1, and for these data rounding lands beyond the bound.
  CorrCall c = ReferenceCorrelation();
  c.n = 4;
  c.correct = 1;
  // A warning, not a refusal: the matrix is filled all the same.
  EXPECT_EQ(c.Run(), -4);
  // Exact comparison works because a clamped entry is set to the bound itself. The diagonal is
  // covered too.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(std::fabs(c.R(i, j)), 1.0) << i << "," << j;
}

}  // namespace
}  // namespace numlib_test
