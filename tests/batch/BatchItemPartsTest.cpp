// The pieces of the batch runner and its regression item that need no database: command-line
// paths, the progress prefix, the trend status texts, the coefficient signs, the value pairs of
// the saved indicators and the excluded years saved with a model.
#include <gtest/gtest.h>

#include "batch/UBatchRegressionItem.h"
#include "batch/UBatchRunner.h"

namespace {

TEST(BatchRunnerPaths, CommandLineArgumentsResolveAgainstTheStartupFolder) {
  struct Case { const char* start; const char* argument; const char* expected; };
  const Case cases[] = {
      {"/a/b/c", "../../s.csv", "/a/s.csv"},
      {"/a/b/c", "..\\..\\s.csv", "/a/s.csv"},       // the Windows prefixes count as well
      {"/a/b/c", "./s.csv", "/a/b/c/s.csv"},
      {"/a/b/c", ".\\..\\s.csv", "/a/b/c/../s.csv"},  // only the leading "./" goes
      {"/a/b/c", "sub\\s.csv", "/a/b/c/sub/s.csv"},
      {"/a/b/c", "/d/s.csv", "/d/s.csv"},            // absolute: unchanged
      {"/a/b/c/", "../s.csv", "/a/b/s.csv"},
      {"/", "s.csv", "/s.csv"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TBatchRunner::ResolveCommandLinePath(c.start, c.argument), c.expected) << c.argument;
  EXPECT_TRUE(TBatchRunner::IsRelativePath("C:\\x.csv"));  // no drives here
  EXPECT_FALSE(TBatchRunner::IsRelativePath("\\\\server\\x.csv"));
  std::string base = "/a/b", path = "x.csv";
  EXPECT_FALSE(TBatchRunner::PathCleanupSpec(base, path));
}

TEST(BatchRunnerLog, ProgressPrefixIsFivePointTwo) {
  EXPECT_EQ(TBatchRunner::ProgressPrefix(100.0 / 3), "- [33.33%] ");
  EXPECT_EQ(TBatchRunner::ProgressPrefix(200.0 / 3), "- [66.67%] ");
  EXPECT_EQ(TBatchRunner::ProgressPrefix(100), "- [100.00%] ");
  EXPECT_EQ(TBatchRunner::ProgressPrefix(5), "- [ 5.00%] ");
}

TEST(BatchRegressionItem, TrendErrorTexts) {
  EXPECT_EQ(TBatchRegressionItem::TrendErrorText(3, 2), "Error in window 2: year is not increasing, nothing returned|");
  EXPECT_EQ(TBatchRegressionItem::TrendErrorText(-1, 1),
            "Error in window 1: response is constant; plin and pquad are missing, fit1=constant, fit2=constant|");
  EXPECT_EQ(TBatchRegressionItem::TrendErrorText(7, 1), "Error in window 1: unknown error|");
}

TEST(BatchRegressionItem, EachIndicatorGetsItsOwnSign) {
  struct Case { const char* signs; int number; int sign; };
  const Case cases[] = {
      {"S+-0", 1, 1},   // the character after the "S"
      {"S+-0", 2, -1},
      {"S+-0", 3, 0},
      {"S+-0", 4, 0},   // beyond the text
      {"-+", 1, -1},    // a text without the "S"
      {"", 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TBatchRegressionItem::CoefficientSign(c.signs, c.number), c.sign) << c.signs << " " << c.number;
}

TEST(BatchRegressionItem, BruteForceSignsFollowTheirColumnsIndicator) {
  TIndicatorPropArray byNumber{};
  byNumber[1] = -1;
  byNumber[2] = -1;
  byNumber[4] = 1;
  byNumber[8] = 1;
  // Columns 1 and 2 hold indicators 4 and 8: their own signs, not those of indicators 1 and 2.
  const TIndicatorPropArray byColumn = TBatchRegressionItem::ColumnSigns({4, 8}, byNumber);
  EXPECT_EQ(byColumn[1], 1);
  EXPECT_EQ(byColumn[2], 1);
  EXPECT_EQ(byColumn[3], 0);
}

TEST(BatchRegressionItem, IndicatorValuePairsReadTheRowsAfterTheTrendTerms) {
  TCoefficientsMatrix coefficients;
  coefficients(3, 1) = 0.5;      // trend order 1: the first indicator is row 3
  coefficients(4, 1) = -1.25e-7;
  coefficients(3, 4) = 0.0123456789;
  TStringList codes;
  codes.SetCommaText("RAIN,CWB");
  EXPECT_EQ(TBatchRegressionItem::IndicatorValuePairs(codes, 1, 1, coefficients), "RAIN=0.5,CWB=-1.25e-07");
  EXPECT_EQ(TBatchRegressionItem::IndicatorValuePairs(codes, 1, 4, coefficients), "RAIN=0.0123457,CWB=0");
}

TEST(BatchRegressionItem, ExcludedYearsOfTheSavedModel) {
  TYearArray years;
  const int fitting[] = {2000, 2001, 2003, 2004, 2005};
  for (int i = 0; i < 5; ++i) years[i + 1] = fitting[i];
  years[6] = 2006;  // the target year
  // The period 2000-2005 is longer than the 5 fitting years: the missing 2002 and the settings' 2004.
  EXPECT_EQ(TBatchRegressionItem::ModelExcludedYears(2000, 2005, years, 6, false, "2004"), "2002,2004");
  // A period no longer than the fitting years keeps the settings' list.
  EXPECT_EQ(TBatchRegressionItem::ModelExcludedYears(2001, 2005, years, 6, false, "2004"), "2004");
  // The logarithmic transform compares the untransformed years.
  EXPECT_EQ(TBatchRegressionItem::ModelExcludedYears(2001, 2005, years, 6, true, ""), "2002");
}

}  // namespace
