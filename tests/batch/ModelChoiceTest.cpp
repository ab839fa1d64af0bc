// The batch model choice: direction of the criterion, the subset, VIF and term filters, and the
// Mallows Cp correction with its 10 % rule. Rows are written as the searches leave them.
#include <gtest/gtest.h>

#include <vector>

#include "batch/UBatchModelChoice.h"
#include "models/URegrStatusTexts.h"

namespace {

struct Row {
  int size;        // statistic 2
  double rsqAdj;   // 4
  double cp;       // 5
  double resStd;   // 6
  double vif;      // 12
  int place;       // 13
  int tcode = 0;   // of every present term
};

class ModelChoice : public ::testing::Test {
 protected:
  void Fill(const std::vector<Row>& aRows) {
    FResults = TSearchResults{};
    FResults.Options[7] = 5;
    FResults.FNumTValues = 3;
    FResults.FNumBestModels = static_cast<int>(aRows.size());
    for (int i = 1; i <= static_cast<int>(aRows.size()); ++i) {
      const Row& r = aRows[static_cast<std::size_t>(i - 1)];
      auto& s = FResults.SummaryStats;
      s(i, 1) = 0;
      s(i, 2) = r.size;
      s(i, 3) = r.rsqAdj + 1;
      s(i, 4) = r.rsqAdj;
      s(i, 5) = r.cp;
      s(i, 6) = r.resStd;
      s(i, 12) = r.vif;
      s(i, 13) = r.place;
      for (int j = 1; j <= 3; ++j) {
        FResults.TValues(i, j) = j <= r.size + 1 ? 2.5 : MissingValue;
        FResults.TCodes(i, j) = j <= r.size + 1 ? r.tcode : 0;
      }
    }
  }
  int Choose(int aCriterion, double aMaxVif = 0, int aModelsPerSize = 40, int n = 20, int T = 1, int p = 5) {
    const bool larger = aCriterion == 3 || aCriterion == 4;
    return TBatchModelChoice(FResults, aCriterion, larger, aMaxVif, aModelsPerSize).SelectBestModel(n, T, p);
  }
  TSearchResults FResults;
};

TEST_F(ModelChoice, CriterionDirectionAndFilters) {
  Fill({{0, 50, 30, 2.0, 1.0, 1},
        {1, 70, 20, 1.5, 3.0, 1},
        {1, 60, 25, 1.2, 1.5, 2},
        {2, 80, 18, 1.4, 9.0, 1},
        {2, 90, 15, 1.1, 2.0, 2, 1}});  // wrong sign: never chosen
  struct Case { int criterion; double maxVif; int perSize; int expected; const char* why; };
  const Case cases[] = {
      {4, 0, 40, 4, "adjusted R-squared: the largest acceptable wins"},
      {6, 0, 40, 3, "residual standard deviation: the smallest wins"},
      {4, 5, 40, 2, "VIF limit 5 drops row 4"},
      {4, 1e-9, 40, 4, "a limit below 1e-8 is no limit"},
      {6, 0, 1, 4, "one model per size drops row 3"},
      {4, 0.5, 40, 1, "no row passes: row 1"},
      {4, 3, 40, 3, "a VIF equal to the limit 3 drops row 2: only one below it passes"},
      // n 20, T 1, p 5: P = 6, and each candidate's Cp less 2 (P - k + 1) / 11 with k = size + 2
      // terms: 29.09, 19.27 (row 2), 24.27 and 17.45 (row 4). 19.27 - 17.45 = 1.82 is under 10 %
      // of 19.27; with the same count for every size the difference would be 2.0, over it.
      {5, 0, 40, 2, "Mallows Cp corrected by each model's own number of terms"},
  };
  for (const Case& c : cases) EXPECT_EQ(Choose(c.criterion, c.maxVif, c.perSize), c.expected) << c.why;
}

TEST_F(ModelChoice, AcceptableTerms) {
  Fill({{0, 50, 30, 2, 1, 1, 2}, {1, 70, 20, 1.5, 1, 1, 0}, {1, 60, 25, 1.2, 1, 2, 3},
        {1, 65, 22, 1.3, 1, 3, 0}});
  for (int j = 1; j <= 3; ++j) FResults.TValues(4, j) = MissingValue;
  const TBatchModelChoice choice(FResults, 4, true, 0, 40);
  EXPECT_TRUE(choice.HasAcceptableTerms(1));   // row 1 always
  EXPECT_TRUE(choice.HasAcceptableTerms(2));
  EXPECT_FALSE(choice.HasAcceptableTerms(3));  // a term with a t-code
  EXPECT_FALSE(choice.HasAcceptableTerms(4));  // no term at all
}

TEST_F(ModelChoice, StopsAtTheFirstZeroCriterion) {
  Fill({{0, 50, 30, 2.0, 1, 1}, {1, 0, 20, 1.5, 1, 1}, {1, 90, 25, 1.2, 1, 2}});
  EXPECT_EQ(Choose(4), 1);
}

TEST_F(ModelChoice, MallowsCpTenPercentRule) {
  // n = 20, T = 1, p = 5: P = 6, corrected Cp = Cp - 2 (P - k + 1) / 11 with k = size + 2.
  const auto cp = [](double corrected, int size) { return corrected + 2.0 * (6 - (size + 2) + 1) / 11; };
  Fill({{0, 50, cp(10, 0), 2, 1, 1}, {1, 60, cp(8.5, 1), 2, 1, 1}, {2, 70, cp(7.0, 2), 2, 1, 1},
        {3, 80, cp(1.0, 3), 2, 1, 1}});
  EXPECT_EQ(Choose(5), 4);  // 10 -> 8.5 (15 %) -> 7.0 (17.6 %) -> 1.0 (85 %)
  FResults.SummaryStats(3, 5) = cp(8.0, 2);  // 8.5 -> 8.0 is under 10 %: the search stops
  EXPECT_EQ(Choose(5), 2);
  FResults.SummaryStats(2, 5) = cp(9.5, 1);  // 5 % against 10: sizes 2 and 3 are not examined
  EXPECT_EQ(Choose(5), 1);
  // At the border of the rule a term more or less in the count moves every corrected value by
  // 2/11, the 10 % of the best by 0.018, and so the choice.
  FResults.SummaryStats(3, 5) = cp(9.5, 2);
  FResults.SummaryStats(2, 5) = cp(8.991, 1);  // 10 - 8.991 = 1.009, over 1.0
  EXPECT_EQ(Choose(5), 2);
  FResults.SummaryStats(2, 5) = cp(9.009, 1);  // 0.991, under 1.0
  EXPECT_EQ(Choose(5), 1);
}

TEST_F(ModelChoice, SingleFreeRowsAreModelsOfOneIndicator) {
  // Statistic 2 holds the number of the row's free indicator; option 7 stays 0 for this search.
  Fill({{0, 50, 10, 2, 1, 0}, {7, 70, 8.5, 1.5, 1, 0}, {12, 60, 8.0, 1.2, 1, 0}});
  FResults.Options[7] = 0;
  const auto choose = [&](int c, bool single) {
    return TBatchModelChoice(FResults, c, c == 4, 0, 5, single).SelectBestModel(20, 1, 3);
  };
  EXPECT_EQ(choose(4, true), 2);
  EXPECT_EQ(choose(6, true), 3);
  EXPECT_EQ(choose(5, true), 3);   // both in the group of size 1: the smaller corrected Cp
  EXPECT_EQ(choose(4, false), 1);  // read as subset sizes 7 and 12, option 7 would admit none
}

TEST_F(ModelChoice, MallowsCpCorrection) {
  EXPECT_DOUBLE_EQ(TBatchModelChoice::CorrectMallowsCp(20, 6, 3, 10), 10 - 2.0 * 4 / 11);
  // n - P <= 3 would divide by zero or by a negative count: Cp stays as it is.
  EXPECT_EQ(TBatchModelChoice::CorrectMallowsCp(9, 6, 3, 10), 10);  // n - P = 3
  EXPECT_EQ(TBatchModelChoice::CorrectMallowsCp(8, 6, 3, 10), 10);  // n - P = 2
  EXPECT_EQ(TBatchModelChoice::CorrectMallowsCp(5, 6, 3, 10), 10);  // n - P = -1
}

TEST_F(ModelChoice, SinglePrecisionComparison) {
  EXPECT_EQ(TBatchModelChoice::CompareAscending(1.0, 1.0 + 1e-12), 0);
  EXPECT_EQ(TBatchModelChoice::CompareAscending(1.0, 2.0), -1);
  EXPECT_EQ(TBatchModelChoice::CompareDescending(1.0, 2.0), 1);
  EXPECT_TRUE(TBatchModelChoice::IsLargerBetter("Adjusted R-squared"));
  EXPECT_FALSE(TBatchModelChoice::IsLargerBetter("Mallows Cp"));
}

TEST(RegrStatusTexts, EveryCodeAndNoOther) {
  EXPECT_EQ(TRegrStatusTexts::GetErrorMessage(0), "No errors");
  EXPECT_EQ(TRegrStatusTexts::GetErrorMessage(16), "Year is not increasing");
  EXPECT_EQ(TRegrStatusTexts::GetErrorMessage(-5),
            "Near collinearity between forced predictors. The maximum VIF is exceeded for the forced "
            "model. Only results for the forced model are returned.");
  for (int code = -5; code <= 16; ++code) EXPECT_FALSE(TRegrStatusTexts::GetErrorMessage(code).empty()) << code;
  EXPECT_EQ(TRegrStatusTexts::GetErrorMessage(17), "");
  EXPECT_EQ(TRegrStatusTexts::GetErrorMessage(-6), "");
}

}  // namespace
