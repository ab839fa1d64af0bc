/*
 * Checks the static helpers that turn enum members into names and back, and those that decide
 * which regression rows are shown and which of them scores best. The row helpers read either a
 * plain code array or a statistics matrix, both addressed from 1. Each matrix test allocates its
 * own matrix and fills just the cells its helper reads, so the tests share no state.
 */
#include "framework/UModelHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using G = TGeneralModelHelper;
using R = TRegrModelHelper;

TEST(ModelHelpersTest, NamesRoundTripAndAreCaseSensitive) {
  // The loop casts every integer between the two bounds, so it relies on the members being
  // consecutive. A member added after tmAutoUpToQuadratic stays untested until the upper bound
  // moves.
  for (int m = tmNone; m <= tmAutoUpToQuadratic; ++m) {
    const auto member = static_cast<TTrendModelType>(m);
    EXPECT_EQ(G::StrToTrendModelType(G::TrendModelTypeToStr(member)), member);
    EXPECT_EQ(G::TrendModelTypeToInt(member), m);
  }
  EXPECT_EQ(G::StrToTrendModelType("Linear"), tmLinear);
  EXPECT_EQ(G::TrendModelTypeToStr(tmAutoUpToQuadratic), "AutoUpToQuadratic");
  EXPECT_EQ(G::StrToTransformType("Logarithmic"), tfLogarithmic);
  EXPECT_EQ(G::TransformTypeToStr(tfNone), "None");
  EXPECT_EQ(G::StrToDisplayFilterType("Exclude"), dfExclude);
  EXPECT_EQ(G::DisplayFilterTypeToStr(dfHighlight), "Highlight");
  EXPECT_EQ(R::StrToRegressionMethod("BestSubset"), rmBestSubset);
  EXPECT_EQ(R::RegressionMethodToStr(rmSingleFree), "SingleFree");
}

TEST(ModelHelpersTest, UnknownNamesRaiseTheirTypesMessage) {
  // The lambdas capture nothing and so convert to plain function pointers, which lets one table
  // drive converters with different return types.
  struct Row {
    void (*convert)();
    const char* message;
  };
  // A name has to match exactly: other letter case, the enum identifier itself, an inner blank and
  // empty text all raise. The empty name leaves two adjacent blanks in its message.
  const Row rows[] = {
      {[] { G::StrToTrendModelType("linear"); },
       "StrToTrendModelType: linear is not an element of TTrendModelType."},
      {[] { G::StrToTransformType("tfNone"); },
       "StrToTransformType: tfNone is not an element of TTransformType."},
      {[] { G::StrToDisplayFilterType(""); },
       "StrToDisplayFilterType:  is not an element of TDisplayFilterType."},
      {[] { R::StrToRegressionMethod("Best Subset"); },
       "StrToRegressionMethod: Best Subset is not an element of TRegressionMethod."},
  };
  for (const auto& row : rows) {
    try {
      row.convert();
      ADD_FAILURE() << "no error for " << row.message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), row.message);
    }
  }
}

TEST(ModelHelpersTest, TCodeFilters) {
  struct Row {
    const char* why;
    // -1 switches an option on and 0 switches it off. opt2 hides codes 1 and 3 but passes 2; opt3
    // hides code 2 but passes 1.
    double opt2, opt3;
    TIntArray codes;  // element 0 is never looked at
    int shown;
  };
  const Row rows[] = {
      {"wrong sign only: not significant passes", -1, 0, {3, 0, 2, 0}, 1},
      {"wrong sign only: code 3 hides", -1, 0, {0, 0, 3, 0}, 0},
      {"wrong sign only: code 1 hides", -1, 0, {0, 1, 0, 0}, 0},
      {"non-significance only: wrong sign passes", 0, -1, {2, 1, 0, 1}, 1},
      {"non-significance only: code 2 hides", 0, -1, {0, 0, 0, 2}, 0},
      {"both: any code hides", -1, -1, {0, 0, 1, 0}, 0},
      {"both: clean row shows", -1, -1, {3, 0, 0, 0}, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The count of 3 covers elements 1 to 3 of the four, so a nonzero element 0 must not change
    // the answer.
    EXPECT_EQ(R::IsModelToDisplay(3, row.opt2, row.opt3, row.codes), row.shown);
  }
  EXPECT_EQ(R::IsModelToDisplay(-1, 0, 2), 1);
  EXPECT_EQ(R::IsModelToDisplay(-1, 0, 3), 0);
  EXPECT_EQ(R::IsModelToDisplay(0, -1, 2), 0);
  // An option value of 1 is refused by both overloads, even where the codes are all 0.
  EXPECT_THROW(R::IsModelToDisplay(0, 1, 0), EAssertionFailed);
  EXPECT_THROW(R::IsModelToDisplay(2, 0, 1, TIntArray{0, 0, 0}), EAssertionFailed);
  // A count beyond the row's codes is refused instead of read past the array.
  EXPECT_THROW(R::IsModelToDisplay(5, -1, -1, TIntArray{0, 0}), EAssertionFailed);
}

TEST(ModelHelpersTest, CheckCodesAllOrNone) {
  const TIntArray codes{9, 2, 2};
  // The flag picks the question: true asks whether all counted elements equal the code, false
  // whether none does. Two elements of 2 therefore pass the first and fail the second.
  EXPECT_TRUE(R::CheckCodes(2, 2, true, codes));
  EXPECT_FALSE(R::CheckCodes(2, 2, false, codes));
  EXPECT_TRUE(R::CheckCodes(2, 9, false, codes));  // element 0 is not looked at
  // With a count of zero there is no element to contradict the claim, so the answer is true.
  EXPECT_TRUE(R::CheckCodes(0, 1, true, codes));
  EXPECT_FALSE(R::CheckCodes(2, 1, true, TIntArray{0, 1, 0}));
}

TEST(ModelHelpersTest, StatisticsMatrixIsColumnMajorFromOne) {
  auto stats = std::make_unique<TStatisticsMatrix>();
  (*stats)(7, 13) = 4;
  // A column holds 1201 rows, so cell (7, 13) lies 12 * 1201 = 14412 cells after row 7 of column
  // 1. The single index counts from 1, while data() counts from 0 and needs one less.
  EXPECT_EQ((*stats)[7 + 14412], 4);
  EXPECT_EQ(stats->data()[(13 - 1) * 1201 + 7 - 1], 4);
  // Row and column are checked separately. By the flat formula alone, (1202, 1) would land on
  // position 1202, which is the valid cell (1, 2).
  EXPECT_THROW((*stats)(1202, 1), std::out_of_range);
  EXPECT_THROW((*stats)(1, 0), std::out_of_range);
  TYieldArray yields;
  yields.Fill(MissingValue);
  EXPECT_EQ(yields[45], -99999999999.0);
  EXPECT_THROW(yields[0], std::out_of_range);
}

TEST(ModelHelpersTest, BestSubsetRowFilter) {
  auto stats = std::make_unique<TStatisticsMatrix>();
  (*stats)(3, 13) = 2;  // second model of its size
  (*stats)(3, 2) = 4;   // four free indicators
  // Both conditions must hold: the second argument is matched against column 13 of the row and the
  // third against column 2.
  EXPECT_TRUE(R::IsModelToDisplay(3, 2, 4, *stats));
  EXPECT_FALSE(R::IsModelToDisplay(3, 1, 4, *stats));
  EXPECT_FALSE(R::IsModelToDisplay(3, 2, 3, *stats));
}

TEST(ModelHelpersTest, BestShownModelIsItsPositionInTheList) {
  auto stats = std::make_unique<TStatisticsMatrix>();
  const int column = 5;
  (*stats)(5, column) = 0.9;
  (*stats)(2, column) = 0.4;
  (*stats)(9, column) = 0.9;
  (*stats)(4, column) = MissingValue;
  // The result is the position within the list, counted from 1, not the model number: model 5
  // stands first, so the answer is 1.
  EXPECT_EQ(R::GetModelWithHighestStatistic("5,2,9", column, *stats), 1);  // tie: first wins
  EXPECT_EQ(R::GetModelWithHighestStatistic("2, 9,5", column, *stats), 2);
  EXPECT_EQ(R::GetModelWithLowestStatistic("5,2,9", column, *stats), 2);
  EXPECT_EQ(R::GetModelWithLowestStatistic("5,4,2", column, *stats), 2);  // missing takes part
  // Positions start at 1, which leaves 0 free to mean that the list named no model.
  EXPECT_EQ(R::GetModelWithLowestStatistic("", column, *stats), 0);
  EXPECT_THROW(R::GetModelWithLowestStatistic("5,x", column, *stats), EConvertError);
  EXPECT_THROW(R::GetModelWithLowestStatistic("5,,2", column, *stats), EConvertError);
  // "0" is a valid number, so it passes the conversion and fails at the matrix, whose rows start
  // at 1.
  EXPECT_THROW(R::GetModelWithLowestStatistic("0", column, *stats), std::out_of_range);
}
