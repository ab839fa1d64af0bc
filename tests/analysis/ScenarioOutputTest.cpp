// The scenario and moving-average page computations: on a copy of the demo database they give
// what the batch items save for the same settings, and they refuse what cannot be computed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/UMovingAverageOutput.h"
#include "analysis/UScenarioOutput.h"
#include "batch/UBatchLogFile.h"
#include "batch/UBatchMovingAvgItem.h"
#include "batch/UBatchRunner.h"
#include "batch/UBatchScenarioItem.h"
#include "batch/UYearStatistics.h"
#include "models/UResultsManager.h"
#include "framework/UArrayManager.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UFixedFormat.h"
#include "framework/UTextUtilities.h"
#include "AnalysisTestSupport.h"

namespace {

// Keeps the runner's log lines in memory, in the order shown. It is declared before the runner
// that is given a reference to it, so it is destroyed after it.
class TSink : public IBatchLogSink {
 public:
  void ShowLine(const std::string& aText) override { Lines.push_back(aText); }
  std::vector<std::string> Lines;
};

// Region 8, crop 1, dekad 15 of the demo database: yields 1990-2019, target 2020.
template <class TS>
void CommonSettings(TS& s) {
  // The body needs only these setter names, so the scenario and the moving-average settings share
  // it and both tests work on one selection.
  s.SetNUTS_CODE(8);
  s.SetSTAT_CROP_NO(1);
  s.SetDECADE(15);
  s.SetTARGET_YEAR(2020);
  // The target year is set twice, as a number and as text, through two different setters. Change
  // both together, along with the year handed to the page computation.
  s.SetTargetYear("2020");
  s.SetStartYear("1990");
  s.SetEndYear("2019");
  s.SetExcludedYears("");
  s.SetTrendModelType("Linear");
  s.SetTimetrendSignificanceLevel("0.05");
  s.SetTransformType("None");
  s.SetYearOffset("1980");
  s.SetOrderOfTimetrend("1");
  // 1990 up to and including 2019 gives these 30 years. An exclusion or another start year would
  // need another count.
  s.SetNumInclYears("30");
}

// Any result other than exactly one row leaves NaN. NaN is neither equal nor near to anything, so
// a missing or doubled row fails the comparison instead of passing as 0.
double Number(const std::string& aSql) {
  const std::vector<std::string> rows = analysistest::Query(aSql);
  double value = std::nan("");
  if (rows.size() == 1) TryStrToFloatFixed(rows[0], value);
  return value;
}

// The window's input from what the batch item left in the array and settings managers.
TScenarioInput InputFromManagers(int aTrendOrder, const std::vector<int>& aIndicators) {
  // The managers hold the data of the latest run, so this must be called after the batch item has
  // run and before the singletons are freed.
  TArrayManager& arrays = TArrayManager::Instance();
  TScenarioInput in;
  in.Years = arrays.GetCropYears();
  in.Yields = arrays.GetYields();
  in.Trend = TSettingsManager::Instance().GetFittedTrend();
  in.NumObs = arrays.NumObservations();
  in.TrendOrder = aTrendOrder;
  in.IndicatorData = arrays.GetIndicatorData();
  // The indicator slots count from 1, so the first element of the vector goes to slot 1.
  // NumSelected then equals the last slot filled.
  for (std::size_t j = 0; j < aIndicators.size(); ++j) in.Indicators[static_cast<int>(j) + 1] = aIndicators[j];
  in.NumSelected = static_cast<int>(aIndicators.size());
  return in;
}

// Each test starts on a fresh database copy and frees the singletons afterwards, so arrays, trend
// and settings left by one test cannot reach the next.
class ScenarioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { analysistest::FreshDemo("ForceMovingAvgModel=Y"); }
  void TearDown() override { analysistest::FreeSingletons(); }
};

// Runs the batch item first and gives its data to the page computation, then compares the two,
// once with a fixed cut-off and once with the optimised one.
TEST_F(ScenarioOutputTest, ScenarioOutputEqualsTheBatchItem) {
  TSink sink;
  TBatchRunner runner(sink);
  runner.FormCreate();
  TResultsManager::Instance().InitDatabaseBroker();  // as a batch run opens it
  TScenarioSettings settings;
  CommonSettings(settings);
  settings.SetIncludedIndicators("RAIN,TAVG,RAD,CWB,NDVI");
  settings.SetMinPCompCount("2");
  settings.SetMinExplVariance("0.8");
  settings.SetCutOffD1("2.5");
  settings.SetMinSimYears("3");
  settings.SetMinObs("10");
  const int runId = TBatchScenarioItem(runner, settings).Run();
  // A positive run number is needed before going on, as every query below selects by it.
  ASSERT_GT(runId, 0);
  const std::string where = " WHERE RUN_ID = " + std::to_string(runId);
  // The trend order is read from the saved row and not taken from the setting, so both
  // computations start from the order the batch item really kept.
  const int order = static_cast<int>(Number("SELECT ORDER_OF_TIMETREND FROM MODEL_SCEN_INDICATIFS" + where));

  // The batch item's indicator numbers: the two digits that begin each indicator's name.
  std::vector<int> numbers;
  const TStringList& codes = settings.IncludedIndicatorList();
  // A name that begins with "01" gives 1, because stoi skips no digit but drops the leading zero's
  // effect. A name without leading digits would make stoi throw and end the test.
  for (int i = 0; i < codes.Count(); ++i)
    numbers.push_back(std::stoi(TArrayManager::CodeToName(codes[i]).substr(0, 2)));
  TScenarioInput in = InputFromManagers(order, numbers);
  TScenarioOptions opt;
  // These numbers repeat the text settings given to the batch item above. A change to one side
  // only would compare two different models.
  opt.MinPCompCount = 2;
  opt.MinExplVariance = 0.8;
  opt.CutoffD1 = 2.5;
  opt.MinSimYears = 3;
  opt.MinObs = 10;
  opt.MaxWeight = TSettingsManager::Instance().GetMaxWeight();
  const TScenarioResult r = ComputeScenarioOutput(in, opt);

  EXPECT_EQ(r.NumCompsUsed, Number("SELECT PCOMP_COUNT FROM MODEL_SCEN_INDICATIFS" + where));
  // The saved CUTOFFD is the larger of the two distances the output reports, not the 2.5 that was
  // set.
  EXPECT_NEAR(std::max(r.MaxDistTarget, r.MaxDistOthers), Number("SELECT CUTOFFD FROM MODEL_SCEN_INDICATIFS" + where),
              1e-9);
  std::vector<std::string> saved = analysistest::Query("SELECT SIMILAR_YEAR FROM MODEL_SCEN_SIM_YEARS" + where +
                                                       " ORDER BY SIMILAR_YEAR");
  std::vector<std::string> shown;
  for (int year : r.SimilarYears) shown.push_back(std::to_string(year));
  // The query orders by year and the output need not, so the texts are sorted before comparing.
  // For four-digit years text order equals number order.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, saved);
  ASSERT_TRUE(r.Plain.Available);
  EXPECT_EQ(r.Chosen, smPlain) << "the batch item keeps the plain residuals for these settings";
  EXPECT_NEAR(r.Plain.Forecast, Number("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION" + where), 1e-9);
  EXPECT_NEAR(r.Plain.Rmse, Number("SELECT RMSQ_ERR_PRED FROM MODEL_SCEN_INDICATIFS" + where), 1e-9);
  EXPECT_FALSE(std::isnan(r.Weighted.Forecast));
  EXPECT_EQ(r.OptimalIndex, 0) << "no optimisation asked for";

  // The residual mean square the output hands to the report and the save: over the past years,
  // the squared errors of the chosen model (the square of the error the batch item saves for it)
  // and the squared trend residuals of the years that are not similar, divided by their number.
  const double rmsq = Number("SELECT RMSQ_ERR_PRED FROM MODEL_SCEN_INDICATIFS" + where);
  ASSERT_FALSE(r.OtherResiduals.empty());
  double otherSS = 0;
  for (double e : r.OtherResiduals) otherSS += e * e;
  // The saved error is already the root of a mean, so its square enters undivided. Only the other
  // years' sum is divided, by NumObs - 1, because NumObs counts the target year too.
  EXPECT_NEAR(r.ResidualMeanSquareFull, rmsq * rmsq + otherSS / (in.NumObs - 1), 1e-9);

  // With the optimisation: each trial's result is what a run with that cut-off alone gives, and
  // the chosen trial is the rule's pick over them.
  opt.CutoffOpt = true;
  const TScenarioResult o = ComputeScenarioOutput(in, opt);
  ASSERT_GT(o.OptimalIndex, 0) << "a trial cut-off of the demo selection finds enough similar years";
  // Starts at zero, and a trial without an available plain result keeps that 0, which is also what
  // the output must hold for it.
  TResultArray trials{};
  // Index i stands for the cut-off 0.1 * i, so the fifty trials run from 0.1 to 5.0 and index 25
  // is 2.5. Index 0 is no trial and means that no optimum was found.
  for (int i = 1; i <= 50; ++i) {
    // A copy of the options, so a trial differs from the optimised run only in its fixed cut-off.
    TScenarioOptions single = opt;
    single.CutoffOpt = false;
    single.CutoffD1 = 0.1 * i;
    const TScenarioResult t = ComputeScenarioOutput(in, single);
    // A trial counts with the smaller error of its two residual models.
    if (t.Plain.Available) trials[i] = std::min(t.Plain.Rmse, t.Weighted.Rmse);
    EXPECT_NEAR(o.OptimisationResults[i], trials[i], 1e-12) << "trial " << i;
  }
  EXPECT_EQ(o.OptimalIndex, GetOptimalCutoffIndex(trials));
  EXPECT_NEAR(o.OptimalCutoff, 0.1 * o.OptimalIndex, 1e-12);
  EXPECT_NEAR(o.CutoffUsed, o.OptimalCutoff, 1e-12);
  EXPECT_LT(o.MaxDistTarget, o.OptimalCutoff);

  // The settings the page stores after that run carry the optimal cut-off; the batch item run on
  // them uses the same cut-off and saves the same similar years and forecast.
  settings.SetCutOffD1(FormatGeneral6(o.OptimalCutoff));
  // The same settings object is used again, so this run differs from the first in the cut-off
  // alone, and it gets its own run number.
  const int optimisedRun = TBatchScenarioItem(runner, settings).Run();
  ASSERT_GT(optimisedRun, 0);
  const std::string at = " WHERE RUN_ID = " + std::to_string(optimisedRun);
  // The value is taken from the text column, and from the numeric one when the text is empty or
  // null.
  EXPECT_NEAR(Number("SELECT COALESCE(NULLIF(STRVALUE, ''), NUMVALUE) FROM MODEL_SETTINGS" + at +
                     " AND DESCRIPTION = 'CutOffD1'"),
              o.OptimalCutoff, 1e-12);
  std::vector<std::string> optimisedYears;
  for (int year : o.SimilarYears) optimisedYears.push_back(std::to_string(year));
  std::sort(optimisedYears.begin(), optimisedYears.end());
  EXPECT_EQ(analysistest::Query("SELECT SIMILAR_YEAR FROM MODEL_SCEN_SIM_YEARS" + at + " ORDER BY SIMILAR_YEAR"),
            optimisedYears);
  EXPECT_EQ(analysistest::Query("SELECT SCEN_MODEL_TYPE FROM MODEL_SCEN_INDICATIFS" + at),
            (std::vector<std::string>{TScenarioModelHelper::ModelTypeToStr(o.Chosen)}));
  // Anything but the plain or weighted model, smNone included, means that the trend's forecast is
  // the one saved.
  const TScenarioForecast& best = o.Chosen == smPlain ? o.Plain : o.Chosen == smWeighed ? o.Weighted : o.Trend;
  EXPECT_NEAR(best.Forecast, Number("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION" + at), 1e-9);
  EXPECT_NEAR(std::max(o.MaxDistTarget, o.MaxDistOthers), Number("SELECT CUTOFFD FROM MODEL_SCEN_INDICATIFS" + at),
              1e-9);
}

// Both sides get a window of 5, at least 3 years with data and at least 5 windows, once as text
// settings and once as the option numbers.
TEST_F(ScenarioOutputTest, MovingAverageOutputEqualsTheBatchItem) {
  TSink sink;
  TBatchRunner runner(sink);
  runner.FormCreate();
  TResultsManager::Instance().InitDatabaseBroker();  // as a batch run opens it
  TMovingAvgSettings settings;
  CommonSettings(settings);
  settings.SetWindowSize("5");
  settings.SetMinNumYearsWithData("3");
  settings.SetMinNumWindows("5");
  const int runId = TBatchMovingAvgItem(runner, settings).Run();
  ASSERT_GT(runId, 0);
  const std::string where = " WHERE RUN_ID = " + std::to_string(runId);

  TMovingAverageOptions opt{5, 3, 5, 2020};
  const TMovingAverageResult r = ComputeMovingAverageOutput(opt, 0, 1e9);
  ASSERT_TRUE(r.Computed) << r.Message;
  EXPECT_NEAR(r.Forecast, Number("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION" + where), 1e-9);
  EXPECT_NEAR(r.Rmse, Number("SELECT RMSQ_ERR_PRED FROM MODEL_MAVG_INDICATIFS" + where), 1e-9);
  EXPECT_NEAR(r.StdErrPredNew, Number("SELECT STD_ERR_PRED_NEW FROM MODEL_MAVG_INDICATIFS" + where), 1e-9);
  EXPECT_EQ(r.MinWindowSizeUsed, Number("SELECT MIN_NUM_YRS_WITH_DATA FROM MODEL_MAVG_INDICATIFS" + where))
      << "the model's window size used, as the page shows it";
  EXPECT_EQ(r.Preselected, 2);

  // Too few windows: not computed, a message, the trend preselected and no number shown.
  const TMovingAverageResult few = ComputeMovingAverageOutput({5, 3, 40, 2020}, 1, 2);
  EXPECT_FALSE(few.Computed);
  EXPECT_EQ(few.Message, "Not able to use enough windows!");
  EXPECT_EQ(few.Preselected, 1);
}

// A small selection of eight observations (seven past years and the target) with two indicators.
TScenarioInput SmallInput() {
  TScenarioInput in;
  // The last yield is 0 because the eighth observation is the target year, whose yield is not
  // known.
  const double yields[] = {5.0, 5.4, 4.6, 5.9, 5.2, 6.1, 5.5, 0};
  const double a[] = {1, 2, 3, 2.5, 1.2, 3.1, 2.2, 1.1};
  const double b[] = {10, 14, 9, 15, 11, 16, 13, 10.5};
  in.NumObs = 8;
  for (int i = 1; i <= 8; ++i) {
    in.Years[i] = 2010 + i;
    in.Yields[i] = yields[i - 1];
    // The trend rises by 0.1 a year, from 4.7 for the first observation to 5 + 0.1 * 4 = 5.4 for
    // the target year, the trend forecast a later test expects.
    in.Trend[i] = 5 + 0.1 * (i - 4);
    // The input arrays count from 1 and the literals from 0, hence i - 1 on the right.
    in.IndicatorData(i, 1) = a[i - 1];
    in.IndicatorData(i, 2) = b[i - 1];
  }
  in.Indicators[1] = 1;
  in.Indicators[2] = 2;
  in.NumSelected = 2;
  in.TrendOrder = 1;
  in.PredMeanFactor = 0.5;
  return in;
}

TEST_F(ScenarioOutputTest, RefusalsWithThePagesMessages) {
  // Two cases rest on the count of past years. Eight observations leave 7, below the minimum of 8.
  // Three leave 2, and a trend of order 1 has two coefficients, so 2 - 2 = 0 degrees of freedom
  // remain.
  struct TCase {
    const char* why;
    int numObs, trendOrder, numSelected, minObs;
    const char* message;
  } cases[] = {
      {"no indicator selected", 8, 1, 0, 0, "Scenario analysis is not possible because no indicators were selected!"},
      {"n below 2", 1, 0, 2, 0, "Scenario analysis is not possible with less than 2 observations!"},
      {"m below the minimum", 8, 1, 2, 8, "Less than the minimum required number of observations found"},
      {"no degree of freedom for the trend's spread", 3, 1, 2, 0,
       "Too few years for the residual standard deviation of the trend (2 years before the target year, trend order 1)"},
  };
  for (const TCase& c : cases) {
    TScenarioInput in = SmallInput();
    in.NumObs = c.numObs;
    in.TrendOrder = c.trendOrder;
    in.NumSelected = c.numSelected;
    // The slots are emptied as well, so that they agree with a selection count of zero.
    if (c.numSelected == 0) in.Indicators.Fill(0);
    TScenarioOptions opt;
    opt.MinObs = c.minObs;
    try {
      ComputeScenarioOutput(in, opt);
      // Reached only when the call above did not throw, so an accepted input counts as a failure.
      ADD_FAILURE() << c.why << ": no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.why;
    }
  }
}

TEST_F(ScenarioOutputTest, TooFewSimilarYearsAndZeroWeightsShowNoNumber) {
  // A minimum of 8 similar years cannot be met by seven past years. With the weight capped at 0
  // the weights have no sum to divide by, but the plain model uses none and stays available.
  struct TCase {
    const char* why;
    double cutoff, maxWeight;
    int minSimYears;
    bool plain, weighted;
  } cases[] = {
      {"no similar year within a tiny cut-off", 0.001, 2.5, 1, false, false},
      {"fewer similar years than asked for", 5, 2.5, 8, false, false},
      {"weights capped at 0 sum to 0", 5, 0, 1, true, false},
      {"enough similar years", 5, 2.5, 2, true, true},
  };
  for (const TCase& c : cases) {
    TScenarioOptions opt;
    opt.MinPCompCount = 1;
    opt.MinExplVariance = 0.5;
    opt.CutoffD1 = c.cutoff;
    opt.MaxWeight = c.maxWeight;
    opt.MinSimYears = c.minSimYears;
    const TScenarioResult r = ComputeScenarioOutput(SmallInput(), opt);
    EXPECT_EQ(r.Plain.Available, c.plain) << c.why;
    EXPECT_EQ(r.Weighted.Available, c.weighted) << c.why;
    // Holds for unavailable models too: what cannot be computed must come out as a finite number,
    // never as NaN or infinity.
    for (double v : {r.Plain.Forecast, r.Weighted.Forecast, r.Plain.StdErr, r.Trend.StdErr, r.SimSd, r.TrendSd})
      EXPECT_TRUE(std::isfinite(v)) << c.why;
    if (!c.plain) {
      EXPECT_EQ(r.Chosen, smNone) << c.why;
    }
    if (c.plain && !c.weighted) {
      EXPECT_NE(r.Chosen, smWeighed) << c.why;
    }
    // Whenever at least one of the two models is unavailable, the result must carry a note.
    if (!(c.plain && c.weighted)) {
      EXPECT_FALSE(r.Notes.empty()) << c.why;
    }
    // The trend forecast depends on neither cut-off nor weights, so it is the same 5.4 in every
    // case.
    EXPECT_NEAR(r.Trend.Forecast, 5.4, 1e-12) << c.why;
  }
}

TEST(ScenarioOutputChoiceTest, ChosenRowAndPreselection) {
  // Without enough similar years the errors do not count: both models' 1 would beat the trend's 9,
  // yet no model is chosen.
  EXPECT_EQ(ChooseScenarioOutputRow(false, 9, 1, 1), smNone);
  EXPECT_EQ(ChooseScenarioOutputRow(true, 1, 2, 3), smNone);
  EXPECT_EQ(ChooseScenarioOutputRow(true, 2, 2, 3), smPlain) << "equal to the trend's error counts";
  EXPECT_EQ(ChooseScenarioOutputRow(true, 3, 1, 1), smWeighed) << "a tie goes to the weighted row";
  EXPECT_EQ(PreselectMovingAverageRow(true, 1.5, 1.5), 1) << "equal errors preselect the trend";
  EXPECT_EQ(PreselectMovingAverageRow(true, 1.6, 1.5), 2);
  // Taken as it stands, the error of 0 would beat the trend's 5. Counted as 1000000 it loses, and
  // the trend is preselected.
  EXPECT_EQ(PreselectMovingAverageRow(false, 5, 0), 1) << "a missing error counts as 1000000";
}

}  // namespace
