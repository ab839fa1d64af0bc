// The regression options without widgets: the statistics list and its limits, the criteria, the
// coefficient grid with its settings texts of signs and ranks, and the spin arithmetic.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/URegrOptionsModel.h"
#include "framework/UEntities.h"

namespace {

namespace lbl = regrlabels;

// The order matters, as tests use positions: 0 R-squared, 1 adjusted, 2 Mallows Cp, 3 and 4 the
// residual pair, 5 RMSEP, 6 prediction, 7 and 8 its standard errors, 9 maximum VIF. The text
// before "=" is the key used in settings.
TStringList StatisticLines() {
  TStringList lines;
  for (const char* line : {"RSQ=R-squared", "RSQ_ADJ=Adjusted R-squared", "MALLOWS_CP=Corrected Mallows Cp",
                           "RES_STD_DEV=Residual standard deviation", "RES_DF=Residual degrees of freedom",
                           "RMSQ_ERR_PRED=Root mean squared error for prediction", "PRED=Prediction for target year",
                           "STD_ERR_PRED_MEAN=Standard error of prediction for mean",
                           "STD_ERR_PRED_NEW=Standard error of prediction", "MAX_VAR_INFL_FACT=Maximum VIF of indicators"})
    lines.Add(line);
  return lines;
}

// Eight indicators as the demo database has them, given out of order.
std::vector<std::pair<std::string, std::string>> Indicators() {
  // Pairs of code and name. The number that opens the name is the indicator's number, so NDVI is 5
  // although it stands first here; rows and settings texts go by that number.
  return {{"NDVI", "05 Vegetation index"},  {"RAIN", "01 Cumulated rainfall"},    {"TAVG", "02 Average temperature"},
          {"RAD", "03 Global radiation"},   {"CWB", "04 Climatic water balance"}, {"PBIOM", "06 Potential biomass"},
          {"WBIOM", "07 Water-limited biomass"}, {"SMI", "08 Soil moisture index"}};
}

// The labels come out in list order, whatever order they were selected in, so expected vectors
// have to be written in list order too.
std::vector<std::string> SelectedLabels(const TRegrOptionsModel& aModel) {
  std::vector<std::string> labels;
  for (const TStatisticItem& item : aModel.Statistics())
    if (item.Selected) labels.push_back(item.Label);
  return labels;
}

// The codes from the top row down, which makes the effect of ranks and moved rows visible.
std::vector<std::string> RowCodes(const TRegrOptionsModel& aModel) {
  std::vector<std::string> codes;
  for (const TCoefficientRow& row : aModel.Rows()) codes.push_back(row.Code);
  return codes;
}

// compare returns the difference of the leading numbers: 12 against 3 gives 9, and the reverse -9.
// A name without a number counts as 31, hence 31 - 12 = 19. An object that is no indicator raises
// an exception instead of being compared.
TEST(ComparisonByName, OrdersByTheNumberAtTheStartOfTheName) {
  TIndicator a, b, c;
  a.SetIndicatorName("12 Twelve");
  b.SetIndicatorName("03 Three");
  c.SetIndicatorName("Rain without number");
  const TComparisonByName comparison;
  EXPECT_GT(comparison.compare(&a, &b), 0);
  EXPECT_LT(comparison.compare(&b, &a), 0);
  EXPECT_EQ(comparison.compare(&c, &a), 31 - 12) << "an unnumbered name sorts after every numbered one";
  TStringList notAnIndicator;
  EXPECT_THROW(comparison.compare(&a, &notAnIndicator), std::exception);
}

TEST(RegrOptionsModel, StatsToDisplayFlagsSkipTheMallowsPlaceWhenItIsNotListed) {
  TRegrOptionsModel model(StatisticLines());
  // The removal comes before the flags because the presence of Mallows Cp decides which label a
  // flag belongs to. The defaults are selected before them too, since labels past the last flag
  // keep what they had.
  model.RemoveMallowsStatistic();
  model.SelectDefaultStatistics();
  model.ApplyStatsToDisplayFlags("YYNYY");
  // The third flag is skipped: the fourth and fifth apply to the third and fourth labels; the
  // defaults of later labels stay; as only four came from the flags, the second is selected too.
  EXPECT_EQ(SelectedLabels(model),
            (std::vector<std::string>{lbl::kRSquared, lbl::kAdjustedRSquared, lbl::kResidualStdDev,
                                      "Residual degrees of freedom", lbl::kRmsep, lbl::kSePred}));
  // Six statistics are selected here: applying flags does not cut the list to five, which is the
  // work of LimitSelection.
  EXPECT_EQ(model.GetStatsToDisplay(), "RSQ,RSQ_ADJ,RES_STD_DEV,RES_DF,RMSQ_ERR_PRED,STD_ERR_PRED_NEW");

  TRegrOptionsModel withMallows(StatisticLines());
  // With Mallows Cp listed, the third flag is its own. Only one label comes from the flags, so the
  // second label is selected as well, although its flag is "N".
  withMallows.ApplyStatsToDisplayFlags("NNYNN");
  EXPECT_EQ(SelectedLabels(withMallows), (std::vector<std::string>{lbl::kAdjustedRSquared, lbl::kMallowsCp}));
}

TEST(RegrOptionsModel, StatsToDisplayTravelsAsKeys) {
  TRegrOptionsModel model(StatisticLines());
  // The keys are given with RMSQ_ERR_PRED first, and the text read back starts with RSQ, because
  // it is built by going through the list.
  model.SetStatsToDisplay("RMSQ_ERR_PRED,RSQ,NO_SUCH_KEY");
  EXPECT_EQ(model.GetStatsToDisplay(), "RSQ,RMSQ_ERR_PRED") << "list order, unknown keys dropped";
}

TEST(RegrOptionsModel, CalibrationModeTakesThePredictionStatisticsAndCriteriaAway) {
  TRegrOptionsModel model(StatisticLines());
  // Criterion 10 is chosen first because calibration mode removes it. The selection then has to
  // fall to 0, not stay on a number that is no longer offered.
  model.SetBestModelSelection(10);
  model.AdaptCriteriaForIndicators(true);
  model.AdaptPredictionStatisticsForIndicators(true);
  for (const TCriterion& c : model.Criteria()) EXPECT_TRUE(c.Number != 10 && c.Number != 11);
  EXPECT_EQ(model.GetBestModelSelection(), 0) << "the chosen criterion went with its item";
  for (const char* label : {lbl::kPrediction, lbl::kSePred, lbl::kSePredMean}) EXPECT_LT(model.IndexOfLabel(label), 0);

  // Back outside calibration mode they return at the positions given.
  model.AdaptCriteriaForIndicators(false);
  model.AdaptPredictionStatisticsForIndicators(false);
  // The size is asserted, not just expected, because the next lines index the fourth and fifth
  // entries.
  ASSERT_GE(model.Criteria().size(), 5u);
  EXPECT_EQ(model.Criteria()[3].Number, 11);
  EXPECT_EQ(model.Criteria()[4].Number, 10);
  // The three come back at 3, 4 and 5, not at their old places 6, 7 and 8. Residual standard
  // deviation, which was at 3, therefore moves behind them to 6.
  EXPECT_EQ(model.IndexOfLabel(lbl::kPrediction), 3);
  EXPECT_EQ(model.IndexOfLabel(lbl::kSePredMean), 4);
  EXPECT_EQ(model.IndexOfLabel(lbl::kSePred), 5);
}

TEST(RegrOptionsModel, MethodSwitchAddsAndRemovesMallowsCp) {
  TRegrOptionsModel model(StatisticLines());
  // Mallows Cp and the maximum VIF are taken out first, so that finding them after the switch
  // proves that SwitchMethod(true) put them in: Mallows Cp at its place 2, the VIF at the end.
  model.RemoveMallowsStatistic();
  model.RemoveLabel(lbl::kMaxVif);
  model.SwitchMethod(true);
  EXPECT_EQ(model.Criteria().back().Number, 5);
  EXPECT_EQ(model.GetBestModelSelection(), 8) << "criterion 8 when none was chosen";
  EXPECT_EQ(model.IndexOfLabel(lbl::kMallowsCp), 2);
  EXPECT_EQ(model.Statistics().back().Label, lbl::kMaxVif);

  // Criterion 5 is chosen so that the switch back removes the criterion in use; the choice must
  // then land on one that is still offered.
  model.SetBestModelSelection(5);
  model.SwitchMethod(false);
  EXPECT_LT(model.IndexOfLabel(lbl::kMallowsCp), 0);
  EXPECT_LT(model.IndexOfLabel(lbl::kMaxVif), 0);
  EXPECT_EQ(model.GetBestModelSelection(), 8) << "Mallows Cp went, so criterion 8 is chosen";
}

// The criterion's statistic takes the place of another selected one, so the count stays. Criterion
// 8 brings RMSEP in for the standard error of prediction. Criterion 10 brings the standard error
// for the mean in for RMSEP and leaves the standard error of prediction. Where the statistic is
// shown already, as in the last case, nothing changes.
TEST(RegrOptionsModel, ChoosingACriterionShowsItsStatisticAndKeepsTheCount) {
  struct TCase {
    int criterion;
    std::vector<std::string> before, after;
  } cases[] = {
      {3, {lbl::kAdjustedRSquared, lbl::kRmsep}, {lbl::kRSquared, lbl::kRmsep}},
      {4, {lbl::kRSquared, lbl::kRmsep}, {lbl::kAdjustedRSquared, lbl::kRmsep}},
      {8, {lbl::kRSquared, lbl::kSePred}, {lbl::kRSquared, lbl::kRmsep}},
      {10, {lbl::kRSquared, lbl::kRmsep, lbl::kSePred}, {lbl::kRSquared, lbl::kSePredMean, lbl::kSePred}},
      {6, {lbl::kRSquared, lbl::kRmsep}, {lbl::kRSquared, lbl::kResidualStdDev}},
      {6, {lbl::kResidualStdDev}, {lbl::kResidualStdDev}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.criterion);
    TRegrOptionsModel model(StatisticLines());
    for (const std::string& label : c.before) model.Select(label, true);
    model.SetBestModelSelection(c.criterion);
    // Setting the criterion does not adapt the statistics by itself in this test; CriterionChanged
    // is called after it and works from the criterion then in force.
    model.CriterionChanged();
    // The expected labels are put into list order here, so a case can name them in whatever order
    // reads best.
    std::vector<std::string> expected;
    for (const TStatisticItem& item : model.Statistics())
      for (const std::string& label : c.after)
        if (item.Label == label) expected.push_back(label);
    EXPECT_EQ(SelectedLabels(model), expected);
  }
}

// LimitSelection deselects from the cursor towards the start of the list, then from the cursor
// towards the end, until five are left. With all ten selected and the cursor at 2, items 2, 1 and
// 0 go first, then 3 and 4, which leaves 5 to 9.
TEST(RegrOptionsModel, AtMostFiveStatisticsAreShown) {
  // Items selected (of the ten), the item at the cursor, the items left selected.
  struct TCase {
    const char* why;
    std::vector<int> selected;
    int cursor;
    std::vector<int> after;
  };
  const std::vector<TCase> cases = {
      {"a sixth added alone is taken back alone", {0, 1, 2, 3, 4, 5}, 5, {0, 1, 2, 3, 4}},
      {"the item at the cursor goes first, wherever it is", {0, 1, 2, 3, 4, 6}, 1, {0, 2, 3, 4, 6}},
      {"a range ending at the cursor is cut back towards its start", {0, 1, 2, 3, 4, 5, 6, 7}, 7, {0, 1, 2, 3, 4}},
      {"a range starting at the cursor is cut towards its end", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, {5, 6, 7, 8, 9}},
      {"a side used up, the other side follows", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, {5, 6, 7, 8, 9}},
      {"no item at the cursor: from the start", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, -1, {5, 6, 7, 8, 9}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    TRegrOptionsModel model(StatisticLines());
    for (const int i : c.selected) model.SetSelected(i, true);
    // True means that something had to be deselected, which is the caller's sign to tell the
    // analyst.
    EXPECT_TRUE(model.LimitSelection(c.cursor));
    std::vector<int> after;
    for (int i = 0; i < static_cast<int>(model.Statistics().size()); ++i)
      if (model.Statistics()[static_cast<std::size_t>(i)].Selected) after.push_back(i);
    EXPECT_EQ(after, c.after);
  }
  // At exactly five the answer is false and nothing is touched, even with a selected item at the
  // cursor.
  TRegrOptionsModel five(StatisticLines());
  for (int i = 0; i < 5; ++i) five.SetSelected(i, true);
  EXPECT_FALSE(five.LimitSelection(4)) << "five are allowed";
  EXPECT_EQ(five.SelectedCount(), 5);
}

TEST(RegrOptionsModel, SignsAndRanksAreIndexedByIndicatorNumber) {
  TRegrOptionsModel model(StatisticLines());
  model.SetIndicators(Indicators());
  // The arguments are the region, the forced list and the free list. The rows follow the indicator
  // numbers 1, 4 and 5, so forced CWB stands between the two free ones.
  model.ShowIndicators(8, "CWB", "RAIN,NDVI");
  ASSERT_EQ(RowCodes(model), (std::vector<std::string>{"RAIN", "CWB", "NDVI"}));
  EXPECT_EQ(model.Rows()[0].Role, "Free");
  EXPECT_EQ(model.Rows()[1].Role, "Forced");
  model.SetRowSign(0, TSignChoice::Positive);
  model.SetRowSign(1, TSignChoice::Negative);
  // The arguments are the row and the step, here one up. The sign travels with its row: CWB was
  // given "-" in row 1 and still has it in row 2.
  model.MoveRow(2, -1);  // NDVI before CWB
  ASSERT_EQ(RowCodes(model), (std::vector<std::string>{"RAIN", "NDVI", "CWB"}));
  // Position k is indicator k: RAIN 1 "+", CWB 4 "-", the others "0"; ranks: RAIN row 0, NDVI
  // row 1, CWB row 2, the indicators not in the grid 3, 4, 5, 6, 7 in number order.
  EXPECT_EQ(model.GetSigns(), "S+00-0000");
  EXPECT_EQ(model.GetRanks(), "#03421567");

  // Read back into a fresh grid of the same indicators.
  TRegrOptionsModel back(StatisticLines());
  // Indicators and rows have to be in place before the texts are read, because a text holds only
  // positions and no codes. The free list is given as before, so the moved NDVI can come only from
  // the ranks text.
  back.SetIndicators(Indicators());
  back.ShowIndicators(8, "CWB", "RAIN,NDVI");
  back.SetSigns(model.GetSigns());
  back.SetRanks(model.GetRanks());
  EXPECT_EQ(RowCodes(back), RowCodes(model));
  EXPECT_EQ(back.GetSigns(), model.GetSigns());
  EXPECT_EQ(back.GetRanks(), model.GetRanks());
}

TEST(RegrOptionsModel, ShortOrForeignSettingsTextsLeaveRowsAlone) {
  TRegrOptionsModel model(StatisticLines());
  model.SetIndicators(Indicators());
  model.ShowIndicators(8, "", "");
  ASSERT_EQ(model.Rows().size(), 8u) << "empty lists: every indicator";
  // Two signs for eight indicators: they go to numbers 1 and 2, which are rows 0 and 1 here. Row 4
  // is indicator 5, past the end of the text.
  model.SetSigns("S+-");
  EXPECT_EQ(model.Rows()[0].Sign, TSignChoice::Positive);
  EXPECT_EQ(model.Rows()[1].Sign, TSignChoice::Negative);
  EXPECT_EQ(model.Rows()[4].Sign, TSignChoice::None) << "a text shorter than the number leaves no choice";
  const std::vector<std::string> before = RowCodes(model);
  model.SetRanks("#ZZ");
  EXPECT_EQ(RowCodes(model), before) << "no character stands for any row";
  // Region 0 also clears the rows that were there from the call with region 8.
  model.ShowIndicators(0, "", "");
  EXPECT_TRUE(model.Rows().empty()) << "no region: no rows";
}

TEST(RegrOptionsModel, VifSpinWalk) {
  // Up from 1 (taken as 1.1) and on; down again.
  double vif = 1, edit = 1;
  std::vector<double> up;
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(TRegrOptionsModel::VifUp(vif, edit));
    up.push_back(edit);
  }
  const std::vector<double> expectedUp = {1.5, 2, 6, 11, 51, 101};
  // The steps include decimal fractions that a double does not hold exactly, so the values are
  // compared with a tolerance.
  for (std::size_t i = 0; i < up.size(); ++i) EXPECT_NEAR(up[i], expectedUp[i], 1e-6) << i;
  // The walk down ends when VifDown returns false, so the lower end is part of what is tested.
  // From 101 there are six steps, and the seventh call, at 1.1, is refused.
  std::vector<double> down;
  while (TRegrOptionsModel::VifDown(vif, edit)) down.push_back(edit);
  const std::vector<double> expectedDown = {51, 11, 6, 2, 1.5, 1.1};
  // Asserted because the loop below indexes the expected values by the length of the other list.
  ASSERT_EQ(down.size(), expectedDown.size());
  for (std::size_t i = 0; i < down.size(); ++i) EXPECT_NEAR(down[i], expectedDown[i], 1e-6) << i;
  EXPECT_NEAR(vif, 1.1, 1e-6) << "down from 1.1 beeps";
}

TEST(RegrOptionsModel, BestSubsetSpinsAndSignificanceSteps) {
  int value = 4;
  // The arguments are the value, the step and the two limits. 4 + 1 would pass 4, so the step is
  // refused and the value stays, which the next step down to 3 confirms.
  EXPECT_FALSE(TRegrOptionsModel::StepWithin(value, 1, 1, 4));
  EXPECT_TRUE(TRegrOptionsModel::StepWithin(value, -1, 1, 4));
  EXPECT_EQ(value, 3);
  value = 1;
  EXPECT_FALSE(TRegrOptionsModel::StepWithin(value, -1, 1, 10));
  // A typed number outside the limits is moved to the nearer one, while a spin step outside them
  // is refused.
  EXPECT_EQ(TRegrOptionsModel::ClampTyped(7, 1, 4), 4);
  EXPECT_EQ(TRegrOptionsModel::ClampTyped(0, 1, 10), 1);

  EXPECT_DOUBLE_EQ(TRegrOptionsModel::SignificanceStep(0.05, true), 0.1);
  EXPECT_DOUBLE_EQ(TRegrOptionsModel::SignificanceStep(0.05, false), 0.025);
  // A value between two levels goes to the next level in the direction asked: 0.03 down gives
  // 0.025, the same as 0.05 down.
  EXPECT_DOUBLE_EQ(TRegrOptionsModel::SignificanceStep(0.03, false), 0.025);
  // The two messages part two cases: 0.1 and 0.001 are the last usual levels, from which a step
  // outwards is ignored, while 0.2 and 0.0005 are outside the range before the step.
  struct TRefused {
    double value;
    bool up;
    const char* message;
  } refused[] = {
      {0.1, true, "Request for unusual significance level - ignored"},
      {0.001, false, "Request for unusual significance level - ignored"},
      {0.2, true, "Significance level not within usual range"},
      {0.0005, false, "Significance level not within usual range"},
  };
  for (const TRefused& r : refused) {
    try {
      TRegrOptionsModel::SignificanceStep(r.value, r.up);
      // This failure does not end the test, so the remaining values are still tried.
      ADD_FAILURE() << r.value;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), r.message) << r.value;
    }
  }
}

}  // namespace
