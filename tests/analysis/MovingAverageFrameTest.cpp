// The moving-average frame on a copy of the demo database, offscreen: driven through its sub-pages
// as the main window drives it, its forecast, windows and saved-model record equal what the batch
// moving-average item saves for the same settings; the cases the page refuses say why and show
// no number; the options' spin rules; settings applied to and read from the pages; the print of
// the output page (moving-average-output.pdf in test-artifacts/) and of the report.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "AnalysisTestSupport.h"
#include "ExpectError.h"
#include "FakeDialogs.h"
#include "PdfTestSupport.h"
#include "UiTestApplication.h"
#include "analysis/UGraphHelper.h"
#include "analysis/UIndicatorsFrameMavg.h"
#include "analysis/UModelDetailsFrameMavg.h"
#include "analysis/UMovingAverageChart.h"
#include "analysis/UMovingAverageFrame.h"
#include "analysis/UOptionsFrameMavg.h"
#include "analysis/UOutputFrameMavg.h"
#include "batch/UBatchLogFile.h"
#include "batch/UBatchMovingAvgItem.h"
#include "batch/UBatchRunner.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"
#include "models/UResultsManager.h"

namespace fs = std::filesystem;

namespace {

using analysistest::TMessages;

// The folder is made on demand beside the binary folder. create_directories does nothing when it
// already exists, so callers need no check of their own and repeated runs share the folder.
fs::path Artifacts() {
  const fs::path folder = fs::path(KORVANA_BIN_DIR).parent_path() / "test-artifacts";
  fs::create_directories(folder);
  return folder;
}

using TSink = analysistest::TSilentBatchLog;

// Runs a query that is expected to give a single value. With no row or several rows the result
// stays NaN, and since NaN is neither equal nor near to anything, the comparison in the test fails
// instead of passing on a wrong row.
double Number(const std::string& aSql) {
  const std::vector<std::string> rows = analysistest::Query(aSql);
  double value = std::nan("");
  if (rows.size() == 1) TryStrToFloatFixed(rows[0], value);
  return value;
}

// Region 8, crop 1, dekad 15 of the demo database: yields 1990-2019, target year 2020.
struct TSelection {
  // The defaults give 30 years, both ends counted. "1900" lies outside the span, so it stands for
  // no excluded year at all.
  int StartYear = 1990;
  int EndYear = 2019;
  std::string ExcludedYears = "1900";
  std::string Transform = "None";
  int YearOffset = 1980;
};

// Writes the selection into the settings singleton. The batch item copies its settings from there
// and NewFrame fills it before building the frame, so both sides of a comparison start from the
// same values.
void SetCurrentSettings(const TSelection& aSelection) {
  TSettings& current = TSettingsManager::Instance().Settings();
  current.SetNUTS_CODE(8);
  current.SetSTAT_CROP_NO(1);
  current.SetDECADE(15);
  current.SetTARGET_YEAR(2020);
  current.SetANALYSIS("M");
  current.SetTargetYear("2020");
  current.SetStartYear(std::to_string(aSelection.StartYear));
  current.SetEndYear(std::to_string(aSelection.EndYear));
  current.SetExcludedYears(aSelection.ExcludedYears);
  current.SetTrendModelType("Linear");
  current.SetTimetrendSignificanceLevel("0.05");
  current.SetTransformType(aSelection.Transform);
  current.SetYearOffset(std::to_string(aSelection.YearOffset));
  current.SetOrderOfTimetrend("1");
  // Both end years count: 2019 - 1990 + 1 gives 30 for the default selection.
  current.SetNumInclYears(std::to_string(aSelection.EndYear - aSelection.StartYear + 1));
}

// The same selection in the form that PrepareSubPage takes. Region, crop, dekad and target year
// repeat the constants of SetCurrentSettings and must change together with them, or the frame and
// the batch item would compute different models.
TAnalysisPageContext Context(const TSelection& aSelection) {
  TAnalysisPageContext c;
  c.NutsCode = 8;
  c.StatCropNo = 1;
  c.Decade = 15;
  c.StartYear = aSelection.StartYear;
  c.EndYear = aSelection.EndYear;
  c.TargetYear = 2020;
  c.ExcludedYears = aSelection.ExcludedYears;
  c.TransformType = aSelection.Transform;
  c.YearOffset = aSelection.YearOffset;
  c.SelectedTrend = 1;
  return c;
}

using analysistest::THideCounter;

class MovingAverageFrame : public ::testing::Test {
 protected:
  // The application object has to exist before a test builds its first widget. The INI line is
  // given here because the batch comparison depends on it.
  void SetUp() override {
    uitest::Application();
    analysistest::FreshDemo("ForceMovingAvgModel=Y");
  }
  // The singletons live as long as the process, so they are freed here to keep the settings and
  // database state of one test out of the next.
  void TearDown() override { analysistest::FreeSingletons(); }

  // A frame as the main window holds it: the host prepares each sub-page the analyst moves to.
  std::unique_ptr<TMovingAverageFrame> NewFrame(const TSelection& aSelection = {}) {
    // The settings are in place before the frame is constructed and reset, so nothing the frame
    // takes from them can stem from an earlier selection.
    SetCurrentSettings(aSelection);
    auto frame = std::make_unique<TMovingAverageFrame>();
    frame->resize(1100, 640);
    // The selection is captured by value: the handler stays in the frame after NewFrame has
    // returned, when a reference to the parameter, often a temporary, would dangle.
    frame->SetHostHandler([aSelection](TFrameWithPageControl& aFrame) {
      auto& f = static_cast<TMovingAverageFrame&>(aFrame);
      const int s = f.GetActivePageIndex();
      // A page that was already reached is not prepared again. When an option changes while page 2
      // is reached, the reached page falls back to 1, so the next move to page 2 passes this check
      // and the output is computed anew.
      if (f.PageReachedByUser() >= s) return;
      f.PrepareSubPage(s, Context(aSelection));
      f.PageControlChange();
    });
    // The first page goes through the host handler like the later ones: after the reset, page 0 is
    // made active and the change is announced, which prepares it for the selection.
    frame->Activate();
    frame->Reset();
    frame->SetActivePageIndex(0);
    frame->SubPageChanged();
    // Beeps are counted instead of sounded. The lambdas hold the fixture's this pointer, so a
    // frame must not outlive the test that made it; the tests keep theirs as locals.
    frame->OptionsFrameMavg->SetBeep([this] { ++Beeps; });
    frame->OutputFrameMavg->SetBeep([this] { ++Beeps; });
    return frame;
  }
  // Next, Next: the options and then the output step.
  static void RunToOutput(TMovingAverageFrame& aFrame) {
    aFrame.IndicatorsFrameMavg->BitBtnNext->click();
    aFrame.OptionsFrameMavg->BitBtnNext->click();
    // A fatal assertion leaves only this helper, not the calling test, and it requires a void
    // return type. The caller continues after a failure here.
    ASSERT_EQ(aFrame.GetActivePageIndex(), 2);
  }
  // Sets the three options directly, without the spin buttons or typing, and so without their
  // limits being the subject.
  static void SetOptions(TMovingAverageFrame& aFrame, int aWindow, int aYears, int aWindows) {
    TOptionsFrameMavg* o = aFrame.OptionsFrameMavg;
    o->SetWindowSize(aWindow);
    o->SetMinNumYearsWithData(aYears);
    o->SetMinNumWindows(aWindows);
    // Clearing the flag puts the options in the state that applied settings have, which the Next
    // click on the options page must leave alone. It also lets a later check of Dirty() prove that
    // the tested action set it.
    o->SetDirty(false);
  }
  // The model record and forecast the batch item saves for the same selection and options.
  static int RunBatchItem(const TSelection& aSelection, int aWindow, int aYears, int aWindows) {
    // Runs the real batch item against the current demo database. The returned run number picks
    // the rows it saved; callers require it to be above 0 before they query with it.
    TSink sink;
    TBatchRunner runner(sink);
    runner.FormCreate();
    TResultsManager::Instance().InitDatabaseBroker();
    SetCurrentSettings(aSelection);
    TMovingAvgSettings settings;
    // Assign takes over the general settings first; the three options are set afterwards so that
    // the copy cannot overwrite them.
    settings.Assign(TSettingsManager::Instance().Settings());
    settings.SetWindowSize(std::to_string(aWindow));
    settings.SetMinNumYearsWithData(std::to_string(aYears));
    settings.SetMinNumWindows(std::to_string(aWindows));
    return TBatchMovingAvgItem(runner, settings).Run();
  }

  // Adds up over all frames of a test, so a test that checks it sets it to 0 before each case.
  int Beeps = 0;
};

// Saves the model through the batch item first, then drives the frame with the same selection on
// the same database and compares the frame with the rows of that run. Integers must be equal;
// computed numbers are compared within the precision in which the page holds them.
TEST_F(MovingAverageFrame, ForecastWindowsAndRecordEqualTheBatchItem) {
  // With ForceMovingAvgModel=Y the batch item keeps the moving average whatever the trend's error:
  // the analyst's choice of the moving-average row is the same model.
  struct TCase {
    const char* why;
    TSelection selection;
    // The window size, the least years with data in a window and the least number of windows, in
    // the order that SetOptions and RunBatchItem take them.
    int window, years, windows;
  } cases[] = {
      {"all years", {}, 5, 3, 5},
      {"a wider window with excluded years", {1990, 2019, "2003,2011", "None", 1980}, 7, 4, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    // A new database copy for each case keeps the rows saved for the previous case out of the
    // comparison.
    analysistest::FreshDemo("ForceMovingAvgModel=Y");
    const int runId = RunBatchItem(c.selection, c.window, c.years, c.windows);
    ASSERT_GT(runId, 0);
    const std::string where = " WHERE RUN_ID = " + std::to_string(runId);
    // Created before the frame, so that it also holds what is reported while the frame is being
    // built and run; the last check of the case relies on that.
    TMessages messages;
    auto frame = NewFrame(c.selection);
    SetOptions(*frame, c.window, c.years, c.windows);
    RunToOutput(*frame);
    TOutputFrameMavg* out = frame->OutputFrameMavg;
    ASSERT_TRUE(out->Result().Computed) << out->Result().Message;
    EXPECT_EQ(out->GridModel->ColCount(), 4);
    EXPECT_EQ(out->GridModel->RowCount(), 4) << "a header, the two models and an empty row";
    // Row 0 is the header, row 1 the time trend and row 2 the moving average. IsResultAvailable
    // answers for the selected row, so the moving average has to be chosen first.
    frame->OutputFrameMavg->SelectRow(2);
    double forecast = 0;
    std::string anchor;
    ASSERT_TRUE(frame->IsResultAvailable(forecast, anchor));
    // The part before "&" is the model type, 1 for the simple moving average and 0 for the time
    // trend; the part after it is a link number that changes from run to run.
    EXPECT_EQ(anchor.substr(0, 2), "1&");
    // The page reads its forecast as it shows it: three decimals.
    EXPECT_NEAR(forecast, Number("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION" + where), 5e-4);
    // The result object keeps the unrounded value, so the tolerance can be far tighter than for
    // the forecast read from the page.
    EXPECT_NEAR(out->Result().Rmse, Number("SELECT RMSQ_ERR_PRED FROM MODEL_MAVG_INDICATIFS" + where), 1e-9);
    EXPECT_EQ(out->AdvEdtNumWindowsUsed->text().toInt(), out->Result().NumWindowsUsed);
    EXPECT_GE(out->Result().NumWindowsUsed, c.windows);

    // The record as the save takes it: the details of the selected model, computed once more.
    frame->PrepareModelDetailsFrame(anchor.substr(0, anchor.find('&')));
    frame->GenerateModelDetails(false, frame->GetResidualMeanSquareFull());
    const std::unique_ptr<TModelIndicatifs> record = frame->GetIndicatifs();
    // Ownership stays with record; the cast pointer only gives access to the moving-average
    // columns and is null if the frame built another kind of record.
    auto* mavg = dynamic_cast<TMovingAvgIndicatifs*>(record.get());
    ASSERT_NE(mavg, nullptr);
    EXPECT_EQ(mavg->GetWINDOW_SIZE(), Number("SELECT WINDOW_SIZE FROM MODEL_MAVG_INDICATIFS" + where));
    EXPECT_EQ(mavg->GetMIN_NUM_WINDOWS(), Number("SELECT MIN_NUM_WINDOWS FROM MODEL_MAVG_INDICATIFS" + where));
    // The settings ask for a linear trend, but the moving average has no time trend, so its record
    // must carry order 0.
    EXPECT_EQ(mavg->GetORDER_OF_TIMETREND(), 0);
    // The record's statistics are compared to half a unit of the third decimal, since they come by
    // way of the details, which show three decimals.
    EXPECT_NEAR(mavg->GetRMSQ_ERR_PRED(), Number("SELECT RMSQ_ERR_PRED FROM MODEL_MAVG_INDICATIFS" + where), 5e-4);
    EXPECT_NEAR(mavg->GetSTD_ERR_PRED_NEW(), Number("SELECT STD_ERR_PRED_NEW FROM MODEL_MAVG_INDICATIFS" + where),
                5e-4);
    EXPECT_EQ(mavg->GetModelType(), "Simple moving average");
    EXPECT_FALSE(messages.Holds("Not able to use enough windows!", umtWarning));
  }
}

// Each case leaves the moving average without a result while the page itself must still come up.
// The trend column tells whether row 1, the time trend, can still be filled, and the checks on it
// turn around with that flag.
TEST_F(MovingAverageFrame, WhatCannotBeComputedIsSaidAndShowsNoNumber) {
  struct TCase {
    const char* why;
    TSelection selection;
    int window, years, windows;
    // When null, only the warning about too few windows is looked for and nothing is claimed about
    // further errors. It is set for the excluded years 2014-2019, which cover the whole last
    // window of five years before 2020, that is 2015-2019.
    const char* error;  // the model's own message, besides the warning
    // A linear trend estimates two coefficients, so two observed years leave no degree of freedom
    // for the residual; with three years one is left and the trend can be given.
    bool trend;         // whether the time trend can still be given
  } cases[] = {
      {"more windows asked for than there are years", {}, 5, 3, 40, nullptr, true},
      {"three observed years before the target with three windows asked for", {2017, 2019, "1900", "None", 1980}, 5, 3,
       3, nullptr, true},
      {"the last window empty", {1990, 2019, "2014,2015,2016,2017,2018,2019", "None", 1980}, 5, 3, 3,
       "Not enough data found in last window to calculate the forecast!", true},
      {"two observed years: no trend either", {2018, 2019, "1900", "None", 1980}, 5, 3, 3, nullptr, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    TMessages messages;
    Beeps = 0;
    auto frame = NewFrame(c.selection);
    SetOptions(*frame, c.window, c.years, c.windows);
    RunToOutput(*frame);
    TOutputFrameMavg* out = frame->OutputFrameMavg;
    EXPECT_FALSE(out->Result().Computed);
    EXPECT_TRUE(messages.Holds("Not able to use enough windows!", umtWarning));
    if (c.error) {
      EXPECT_TRUE(messages.Holds(c.error, umtError));
    }
    // The refusal beeps once for the run, even in the case where the time trend fails as well.
    EXPECT_EQ(Beeps, 1);
    const TGridModel& grid = *out->GridModel;
    EXPECT_EQ(grid.Text(1, 2), "Simple moving average");
    // The model keeps its row and name, but without an anchor there is no link to click.
    EXPECT_TRUE(grid.Cell(1, 2).Anchor.isEmpty()) << "no report can be opened for it";
    EXPECT_TRUE(grid.Text(2, 2).isEmpty());
    EXPECT_TRUE(grid.Text(3, 2).isEmpty());
    // Scans the whole grid, header included, because a value that was never computed would show up
    // as the text "nan" in whichever cell prints it.
    for (int col = 0; col < grid.ColCount(); ++col)
      for (int row = 0; row < grid.RowCount(); ++row)
        EXPECT_FALSE(grid.Text(col, row).contains("nan", Qt::CaseInsensitive)) << col << "," << row;
    EXPECT_TRUE(grid.IsChecked(0, 1)) << "the time trend is preselected";
    // Comparing two truth values checks both directions at once: the warning must come when there
    // is no trend and must stay away when there is one. The checks on the cells and the chart
    // below work the same way.
    EXPECT_EQ(messages.Holds("The number of yield observations is insufficient", umtWarning), !c.trend);
    EXPECT_EQ(grid.Text(2, 1).trimmed().isEmpty(), !c.trend);
    EXPECT_EQ(grid.Text(3, 1).trimmed().isEmpty(), !c.trend);
    EXPECT_EQ(out->ChartData().Trend.empty(), !c.trend);
    // The chart must agree with the grid: a moving average without a result draws no line.
    EXPECT_TRUE(out->ChartData().MovingAverage.empty());

    // Choosing the row anyway: nothing to save or export.
    out->SelectRow(2);
    double forecast = 0;
    std::string anchor;
    EXPECT_FALSE(frame->IsResultAvailable(forecast, anchor));
    EXPECT_FALSE(out->CheckValidModel());
    EXPECT_TRUE(messages.Holds("Not able to export settings for an invalid model!", umtWarning));
  }
}

TEST_F(MovingAverageFrame, RefusedSelectionsAndTheRunsLinks) {
  // A logarithmic transform needs an offset before every year of the span.
  {
    TMessages messages;
    // The offset equals the first year: 1990 - 1990 leaves 0, which has no logarithm. An offset of
    // 1989 leaves 1 and is accepted, as the direct calls below show.
    auto frame = NewFrame({1990, 2019, "1900", "Logarithmic", 1990});
    RunToOutput(*frame);
    // The refusal comes before any model is computed, so not even the time trend is in the list.
    EXPECT_EQ(frame->OutputFrameMavg->ForecastList().Count(), 0);
    EXPECT_TRUE(messages.Holds(LogarithmicOffsetProblem(tfLogarithmic, 1990, 1990), umtWarning));
    EXPECT_NE(LogarithmicOffsetProblem(tfLogarithmic, 1990, 1990).find("1990"), std::string::npos);
    EXPECT_TRUE(LogarithmicOffsetProblem(tfLogarithmic, 1989, 1990).empty());
    // Without a transform the offset is not restricted, even when it lies after the first year.
    EXPECT_TRUE(LogarithmicOffsetProblem(tfNone, 2000, 1990).empty());
  }
  // Under the logarithmic transform the "none" row says that its trend is the one on calendar
  // years (the trend the batch item compares); without a transform it needs no note.
  for (const char* transform : {"Logarithmic", "None"}) {
    SCOPED_TRACE(transform);
    TMessages messages;
    // An offset of 1965 lies before every year of the span, so the logarithmic run is accepted
    // here and reaches its hint.
    auto frame = NewFrame({1990, 2019, "1900", transform, 1965});
    RunToOutput(*frame);
    const QString hint = frame->OutputFrameMavg->GridModel->Cell(1, 1).Hint;
    EXPECT_EQ(hint.contains("calendar years"), std::string(transform) == "Logarithmic") << hint.toStdString();
  }
  // No region: the page asks for a selection.
  {
    TMessages messages;
    auto frame = NewFrame();
    // The region is cleared on the output page itself and ShowOutput called directly, because
    // going through the pages would have the host fill in region 8 again.
    frame->OutputFrameMavg->NutsCode = 0;
    frame->OutputFrameMavg->ShowOutput();
    EXPECT_TRUE(messages.Holds("Check selection of area, crop and dekad please.", umtWarning));
  }
  // Each run draws new link numbers; the model part stays.
  auto frame = NewFrame();
  RunToOutput(*frame);
  std::set<QString> anchors;
  // The link numbers may repeat between two runs, so eight runs are made and only more than one
  // distinct anchor is required.
  for (int i = 0; i < 8; ++i) {
    frame->OutputFrameMavg->ShowOutput();
    const QString anchor = frame->OutputFrameMavg->GridModel->Cell(1, 1).Anchor;
    EXPECT_TRUE(anchor.startsWith("0&")) << anchor.toStdString();
    anchors.insert(anchor);
  }
  EXPECT_GT(anchors.size(), 1u);
  // An anchor without "&" names the model whole.
  frame->PrepareModelDetailsFrame("0");
  EXPECT_EQ(frame->ModelDetailsFrameMavg->ModelType(), maNone);
  frame->PrepareModelDetailsFrame("1");
  EXPECT_EQ(frame->ModelDetailsFrameMavg->ModelType(), maSimple);
  // Follows directly on "1", so the type expected to survive is maSimple.
  frame->PrepareModelDetailsFrame("7");
  EXPECT_EQ(frame->ModelDetailsFrameMavg->ModelType(), maSimple) << "another value keeps the model type";
  // The time trend's record: its order and coefficients, no window options.
  frame->PrepareModelDetailsFrame("0");
  frame->GenerateModelDetails(false, -1);
  const auto record = frame->GetIndicatifs();
  auto* mavg = dynamic_cast<TMovingAvgIndicatifs*>(record.get());
  ASSERT_NE(mavg, nullptr);
  // Order 1 comes from the linear trend in the current settings. The window size of 0 in the same
  // record marks that no window took part.
  EXPECT_EQ(mavg->GetORDER_OF_TIMETREND(), 1);
  EXPECT_EQ(mavg->GetWINDOW_SIZE(), 0);
  EXPECT_EQ(mavg->GetModelType(), "None");
  EXPECT_NE(mavg->GetTIMETREND_LIN(), 0);
}

// Calls the step methods directly and checks three things for each: the returned answer, a beep
// exactly when the step is refused, and all three options afterwards, so that a step which changes
// a neighbouring option is noticed too.
TEST_F(MovingAverageFrame, SpinRulesOfTheOptions) {
  auto frame = NewFrame();
  TOptionsFrameMavg* o = frame->OptionsFrameMavg;
  using TStep = bool (TOptionsFrameMavg::*)();
  struct TCase {
    const char* why;
    int window, years, windows;
    // A pointer to the step method lets one loop run all six kinds of step from the table.
    TStep step;
    bool accepted;
    // For a refused step these repeat the starting values, since a refusal must leave everything
    // as it was.
    int windowAfter, yearsAfter, windowsAfter;
  } cases[] = {
      {"window size down to the years with data", 5, 3, 3, &TOptionsFrameMavg::WindowSizeDown, true, 4, 3, 3},
      {"window size not below the years with data", 4, 4, 3, &TOptionsFrameMavg::WindowSizeDown, false, 4, 4, 3},
      {"window size not below 3", 3, 3, 3, &TOptionsFrameMavg::WindowSizeDown, false, 3, 3, 3},
      {"window size up without limit", 5, 3, 3, &TOptionsFrameMavg::WindowSizeUp, true, 6, 3, 3},
      {"years with data not above the window size", 4, 4, 3, &TOptionsFrameMavg::MinNumYearsWithDataUp, false, 4, 4,
       3},
      {"years with data up", 5, 3, 3, &TOptionsFrameMavg::MinNumYearsWithDataUp, true, 5, 4, 3},
      {"years with data not below 3", 5, 3, 3, &TOptionsFrameMavg::MinNumYearsWithDataDown, false, 5, 3, 3},
      {"windows not below 3", 5, 3, 3, &TOptionsFrameMavg::MinNumWindowsDown, false, 5, 3, 3},
      {"windows up", 5, 3, 3, &TOptionsFrameMavg::MinNumWindowsUp, true, 5, 3, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    SetOptions(*frame, c.window, c.years, c.windows);
    Beeps = 0;
    EXPECT_EQ((o->*c.step)(), c.accepted);
    EXPECT_EQ(Beeps, c.accepted ? 0 : 1);
    EXPECT_EQ(o->WindowSize(), c.windowAfter);
    EXPECT_EQ(o->MinNumYearsWithData(), c.yearsAfter);
    EXPECT_EQ(o->MinNumWindows(), c.windowsAfter);
  }
  // A spin button lets the next visit of the Output tab run the output again.
  RunToOutput(*frame);
  ASSERT_EQ(frame->PageReachedByUser(), 2);
  // Clicks the real button instead of calling the step, because lowering the reached page belongs
  // to what is tested here. With 1 instead of 2, the host handler prepares the output page again
  // on the next visit.
  o->SpinMinimumNumWindowsUp->click();
  EXPECT_EQ(frame->PageReachedByUser(), 1);
  EXPECT_TRUE(o->Dirty());
}

// Types into the edits as a user would. A value outside the limits is not rejected but moved to
// the nearest allowed one, with a beep.
TEST_F(MovingAverageFrame, OptionsCanBeTypedWithinTheSpinRules) {
  auto frame = NewFrame();
  TOptionsFrameMavg* o = frame->OptionsFrameMavg;
  // The frame is shown because an edit takes the keyboard focus only in a visible window.
  frame->show();
  // Select and Delete empty the edit explicitly: for the case with empty text no key is typed, and
  // the old value would otherwise remain. Return then ends the edit, which makes the page apply
  // its rules.
  const auto type = [](QLineEdit* aEdit, const char* aText) {
    aEdit->setFocus();
    aEdit->selectAll();
    QTest::keyClick(aEdit, Qt::Key_Delete);
    QTest::keyClicks(aEdit, aText);
    QTest::keyClick(aEdit, Qt::Key_Return);
  };
  struct TCase {
    const char* why;
    // The years with data that the case starts from; the window size always starts at 5 and the
    // number of windows at 3. So "9" years end at 5, and a window of "3" with 4 years ends at 4.
    int years;
    QLineEdit* edit;
    const char* typed;
    int after;
    bool beep;
  } cases[] = {
      {"a window size", 3, o->AdvEditWindowsSize, "8", 8, false},
      {"letters are not taken", 3, o->AdvEditMinimumNumWindows, "4x", 4, false},
      {"below 3 becomes 3", 3, o->AdvEditMinimumNumWindows, "2", 3, true},
      {"an empty edit becomes 3", 3, o->AdvEditMinimumNumWindows, "", 3, true},
      {"years with data not above the window size", 3, o->AdvEditMinNumYearsWithData, "9", 5, true},
      {"window size not below the years with data", 4, o->AdvEditWindowsSize, "3", 4, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    SetOptions(*frame, 5, c.years, 3);
    Beeps = 0;
    type(c.edit, c.typed);
    EXPECT_EQ(c.edit->text(), QString::number(c.after));
    EXPECT_EQ(Beeps, c.beep ? 1 : 0);
    // The options count as changed even when the corrected value equals the old one, as for "2",
    // which becomes 3 again.
    EXPECT_TRUE(o->Dirty());
  }
  // A typed window size runs the output again at the next visit, with that size.
  SetOptions(*frame, 5, 3, 3);
  // RunToOutput clicks Next on the first page and then on the second, so it has to start from page
  // 0.
  frame->SetActivePageIndex(0);
  frame->SubPageChanged();
  RunToOutput(*frame);
  ASSERT_EQ(frame->PageReachedByUser(), 2);
  // Going back does not prepare the options page again, since page 2 is reached; the edit still
  // belongs to the run just shown.
  frame->SetActivePageIndex(1);
  frame->SubPageChanged();
  type(o->AdvEditWindowsSize, "6");
  EXPECT_EQ(frame->PageReachedByUser(), 1);
  o->BitBtnNext->click();
  // The new size arrives on the output page only because the host handler prepared that page once
  // more.
  EXPECT_EQ(frame->OutputFrameMavg->WindowSize, 6);
}

// Follows the options in both directions, from a settings object to the edits and back, then
// through an object without options, a reset and an INI value that cannot be read.
TEST_F(MovingAverageFrame, SettingsAppliedToAndReadFromThePages) {
  auto frame = NewFrame();
  TMovingAvgSettings settings;
  settings.Assign(TSettingsManager::Instance().Settings());
  settings.SetWindowSize("7");
  settings.SetMinNumYearsWithData("4");
  settings.SetMinNumWindows("6");
  frame->AssignSettings(settings);
  EXPECT_EQ(frame->OptionsFrameMavg->WindowSize(), 7);
  EXPECT_EQ(frame->OptionsFrameMavg->MinNumYearsWithData(), 4);
  EXPECT_EQ(frame->OptionsFrameMavg->MinNumWindows(), 6);
  EXPECT_FALSE(frame->OptionsFrameMavg->Dirty()) << "the applied options survive the options step";
  // This is what the clear Dirty flag is for: resetting the panels at the options step must not
  // replace applied options by the defaults 5, 3 and 3.
  frame->OptionsFrameMavg->ResetPanels();
  EXPECT_EQ(frame->OptionsFrameMavg->WindowSize(), 7);

  // Starts as an empty object, so the values read back can only have come from the pages.
  TMovingAvgSettings read;
  frame->RetrieveSettings(read);
  EXPECT_EQ(read.GetWindowSize(), "7");
  EXPECT_EQ(read.GetMinNumYearsWithData(), "4");
  EXPECT_EQ(read.GetMinNumWindows(), "6");

  // A settings object without the options (window size 0) leaves the edits as they are.
  TMovingAvgSettings empty;
  empty.Assign(TSettingsManager::Instance().Settings());
  frame->AssignSettings(empty);
  EXPECT_EQ(frame->OptionsFrameMavg->WindowSize(), 7);

  // After a reset the next visit of the Options tab takes the defaults again.
  frame->Reset();
  frame->SetActivePageIndex(0);
  frame->SubPageChanged();
  frame->IndicatorsFrameMavg->BitBtnNext->click();
  EXPECT_EQ(frame->OptionsFrameMavg->WindowSize(), 5);
  EXPECT_EQ(frame->OptionsFrameMavg->MinNumYearsWithData(), 3);
  EXPECT_EQ(frame->OptionsFrameMavg->MinNumWindows(), 3);

  // Refused: no integer RecentYearsWindowSize in the INI file.
  analysistest::FreshDemo("RecentYearsWindowSize=five");
  SetCurrentSettings({});
  EXPECT_EQ(ErrorOf([&] { frame->AssignSettings(settings); }), "'five' is not a valid integer value");
}

// Builds the chart from plain numbers, without frame, database or fixture. X positions are years
// minus the offset of 1965, so 1968 lies at 3 and the target year 1974 at 9.
TEST(MovingAverageChart, AxesLevelsAndTrend) {
  TMavgChartInput in;
  // The arrays are filled from index 1. The yields run from 5.1 to 5.7, and the last one belongs
  // to the target year, so that the chart has to leave it out.
  for (int i = 1; i <= 7; ++i) {
    in.Years[i] = 1967 + i;  // 1968 .. 1974, the last the target year
    in.Yields[i] = 5 + 0.1 * i;
    in.FittedTrend[i] = 5 + 0.1 * i;
  }
  in.NumObs = 7;
  in.FirstYear = 1968;
  in.TargetYear = 1974;
  in.YearOffset = 1965;
  in.WindowSize = 5;
  in.MovingAverageComputed = true;
  in.MovingAverageForecast = 5.4;
  in.LastObsYear = 1973;
  in.TrendForecast = 5.7;

  struct TCase {
    const char* why;
    TTransformType transform;
    int targetYear;
    bool labelled;
  } cases[] = {
      {"logarithmic, the target within 6 years of the first year", tfLogarithmic, 1974, false},
      {"logarithmic, the target 7 years after the first year", tfLogarithmic, 1975, true},
      {"no transform", tfNone, 1974, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    in.Transform = c.transform;
    in.TargetYear = c.targetYear;
    const TMavgChart chart = BuildMovingAverageChart(in);
    EXPECT_EQ(chart.TickText.empty(), !c.labelled);
    EXPECT_EQ(chart.Logarithmic, c.transform == tfLogarithmic);
    // The axis starts one year before the first year, 1968 - 1 - 1965 = 2, and ends one year after
    // the target: 10 for 1974 and 11 for 1975.
    EXPECT_DOUBLE_EQ(chart.XLower, 2);
    EXPECT_DOUBLE_EQ(chart.XUpper, c.targetYear + 1 - 1965);
  }
  // The loop has changed the shared input; from here on it is the target 1974 with no transform,
  // which the last case left behind.
  in.TargetYear = 1974;
  const TMavgChart chart = BuildMovingAverageChart(in);
  ASSERT_EQ(chart.MovingAverage.size(), 2u);
  // The moving-average line covers the last window of five years, 1969 to 1973, so it runs from 4
  // to 8, and the forecast stands apart from it at 9.
  EXPECT_DOUBLE_EQ(chart.MovingAverage[0].X, 1974 - 5 - 1965);
  EXPECT_DOUBLE_EQ(chart.MovingAverage[1].X, 1973 - 1965);
  EXPECT_DOUBLE_EQ(chart.MovingAverageForecast.X, 9);
  EXPECT_EQ(chart.Observed.size(), 6u) << "the target year has no observation";
  EXPECT_EQ(chart.Trend.size(), 2u) << "a linear trend is one straight line";
  // The yield axis is that of the observed yields (5.1 .. 5.6), wherever the forecasts lie.
  const TValueAxis observed = TGraphHelper::GetValueAxis(5.1, 5.6);
  // Both forecasts are moved far outside the observed yields, one above and one below. If either
  // took part in the scaling, the limits would differ from those computed from 5.1 and 5.6 alone.
  in.TrendForecast = 9.5;
  in.MovingAverageForecast = 0.5;
  const TMavgChart far = BuildMovingAverageChart(in);
  EXPECT_DOUBLE_EQ(far.YLower, observed.Low);
  EXPECT_DOUBLE_EQ(far.YUpper, observed.High);
  EXPECT_DOUBLE_EQ(far.YGridStep, observed.GridStep);
  EXPECT_LT(far.YUpper, 9.5);
  in.TrendOrder = 2;
  // A curve needs a point for each past year, 1968 to 1973, where the straight line needed only
  // its two ends.
  EXPECT_EQ(BuildMovingAverageChart(in).Trend.size(), 6u) << "a quadratic trend runs through every past year";
}

// Printing takes the output page out of its tab for a while, so the same check of tab, visibility
// and reached page follows each attempt, the failing ones included.
TEST_F(MovingAverageFrame, PrintsTheOutputPageOnAFormAndPutsItBack) {
  TMessages messages;
  TFakeDialogs dialogs;
  auto frame = NewFrame();
  frame->show();
  RunToOutput(*frame);
  TOutputFrameMavg* output = frame->OutputFrameMavg;
  int hidden = 0;
  // Counts how often the Save button gets hidden. Its state after the print cannot show this,
  // because the button must be visible again by then.
  THideCounter counter(*output->BitBtnSave, hidden);
  const int reached = frame->PageReachedByUser();
  const auto back = [&](const char* aWhy) {
    SCOPED_TRACE(aWhy);
    EXPECT_EQ(frame->PageControl->widget(2), output);
    EXPECT_EQ(frame->PageControl->tabText(2), "Output");
    EXPECT_EQ(frame->GetActivePageIndex(), 2);
    EXPECT_TRUE(output->isVisible());
    EXPECT_TRUE(output->BitBtnSave->isVisible());
    EXPECT_EQ(frame->PageReachedByUser(), reached);
  };

  // No printer has been answered yet, so the print must stop with this message and not go to a
  // real printer.
  EXPECT_EQ(ErrorOf([&] { frame->PrintResults(); }), "There is no default printer.");
  back("no printer");
  // The folder in this path does not exist, so the output file cannot be opened and the print
  // fails after a printer was chosen.
  dialogs.AnswerDefaultPrinter(QString::fromStdString((analysistest::Root() / "no-folder" / "out.pdf").string()));
  EXPECT_EQ(ErrorOf([&] { frame->PrintResults(); }), "The printer could not be opened.");
  back("a print that fails");

  const fs::path pdf = Artifacts() / "moving-average-output.pdf";
  // A PDF left by an earlier run would satisfy the page checks even if nothing were printed now.
  fs::remove(pdf);
  dialogs.AnswerDefaultPrinter(QString::fromStdString(pdf.string()));
  // Set back to 0 so that only the successful print counts and not the failed attempts before it.
  hidden = 0;
  frame->PrintResults();
  back("printed");
  EXPECT_EQ(hidden, 1) << "the Save button is not printed";
  ASSERT_EQ(pdftest::Pages(pdf).size(), 1u);
  const QImage page = pdftest::PageImage(pdf, 1, 60, Artifacts() / "moving-average-output-print.png");
  EXPECT_GT(pdftest::InkedPixels(page), 5000) << "the page's picture";

  // Remembers how often the default printer was asked for, so that the loop can show that printing
  // from the other tabs asks for none. Tab 3 holds no report yet and stays silent too.
  const int printers = dialogs.DefaultPrinters;
  for (int tab : {0, 1, 3, 4}) {
    frame->SetActivePageIndex(tab);
    frame->PrintResults();
  }
  EXPECT_EQ(dialogs.DefaultPrinters, printers);
  EXPECT_EQ(dialogs.PrintDialogs, 0);

  // The report of a model prints with the print dialog.
  frame->SetActivePageIndex(2);
  // Opens the time trend, model type 0, as a click on its link would; the frame then moves to the
  // details page, from which the report is printed.
  frame->OpenModel("0&1");
  ASSERT_EQ(frame->GetActivePageIndex(), 3);
  ASSERT_TRUE(frame->ModelDetailsFrameMavg->ShowsReport());
  const fs::path report = analysistest::Root() / "moving-average-report.pdf";
  dialogs.AnswerPrint(QString::fromStdString(report.string()));
  const int asked = dialogs.PrintDialogs;
  frame->PrintResults();
  EXPECT_EQ(dialogs.PrintDialogs, asked + 1);
  EXPECT_EQ(dialogs.DefaultPrinters, printers);
  EXPECT_FALSE(pdftest::Pages(report).empty());
  // The copy goes to the artifacts folder, and overwriting lets a repeated run replace its own
  // file.
  fs::copy_file(report, Artifacts() / "moving-average-report-print.pdf", fs::copy_options::overwrite_existing);
  // Every year and number of the report's tables, and every word of their headers, printed whole;
  // no heading left at the foot of a page.
  EXPECT_EQ(analysistest::PrintedReportFaults(frame->ModelDetailsFrameMavg->GetURL().toLocalFile().toStdString(), pdftest::Text(report)),
            std::vector<std::string>{});
}

}  // namespace
