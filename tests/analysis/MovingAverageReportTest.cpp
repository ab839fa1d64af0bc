// The moving-average model-details report on a copy of the demo database: its key=value list
// holds the statistics the batch moving-average item saves for the same settings and model, the
// record it builds equals the batch's, and its page shows the values with its tables and graphs;
// the edge cases of the report (few years, excluded years, gaps, the logarithmic transform) and a
// model that cannot be computed.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>

#include "AnalysisTestSupport.h"
#include "ExpectError.h"
#include "TestFiles.h"
#include "UiTestApplication.h"
#include "analysis/UModelDetailsFrameMavg.h"
#include "analysis/UMovingAverageDetails.h"
#include "batch/UBatchMovingAvgItem.h"
#include "batch/UBatchRunner.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"
#include "models/UModelIndicatifs.h"
#include "models/UResultsManager.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

using analysistest::TMessages;

// Trims first because the report pads its numbers to a fixed width, such as "  0.000". The value
// starts as NaN so that it cannot be taken for a real 0.
double Number(const std::string& aText) {
  double value = std::nan("");
  TryStrToFloatFixed(Trim(aText), value);
  return value;
}

// Reads one saved column of a run. Unless exactly one row is found the result is NaN, which fails
// both the exact and the tolerant comparisons. The column name goes into the SQL as it stands, so
// it must be a valid name.
double Saved(const std::string& aColumn, int aRunId) {
  const std::vector<std::string> rows = analysistest::Query("SELECT " + aColumn + " FROM MODEL_MAVG_INDICATIFS WHERE RUN_ID = " +
                                                            std::to_string(aRunId));
  return rows.size() == 1 ? Number(rows[0]) : std::nan("");
}

// Region 8, crop 1, dekad 15 of the demo database: yields 1990-2019, target year 2020.
struct TSelection {
  int StartYear = 1990;
  int EndYear = 2019;
  std::string ExcludedYears = "1900";
  std::string Transform = "None";
  // The order of the time trend: 0 for none, 1 for linear, 2 for quadratic.
  int Trend = 1;
};

// The cases fill this by position, so {7, 4, 6} means a window of 7 years, at least 4 years with
// data and at least 6 windows.
struct TOptions {
  int Window = 5, Years = 3, Windows = 3;
};

// The years of the span that are not excluded, as the time-trend page counts them.
int IncludedYears(const TSelection& aSelection) {
  TStringList excluded;
  excluded.SetCommaText(aSelection.ExcludedYears);
  int years = 0;
  // Adds 1 for each year that is not in the list. For 1990-2019 without 2003 and 2011 that gives
  // 28; a listed year outside the span, such as 2025 or 1900, takes nothing away.
  for (int y = aSelection.StartYear; y <= aSelection.EndYear; ++y) years += excluded.IndexOf(std::to_string(y)) < 0;
  return years;
}

// Fills the settings singleton for the batch item and for the report alike. It has to be called
// again after the singletons were freed, which Prepare does.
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
  current.SetTrendModelType(aSelection.Trend == 2 ? "Quadratic" : aSelection.Trend == 1 ? "Linear" : "None");
  current.SetTimetrendSignificanceLevel("0.05");
  current.SetTransformType(aSelection.Transform);
  // The logarithmic transform needs an offset below the first year: with 1965 the year 1990
  // becomes 25, while every other selection keeps 1980.
  current.SetYearOffset(aSelection.Transform == "Logarithmic" ? "1965" : "1980");
  current.SetOrderOfTimetrend(std::to_string(aSelection.Trend));
  current.SetNumInclYears(std::to_string(IncludedYears(aSelection)));
}

class MovingAverageReport : public ::testing::Test {
 protected:
  // Starts without an extra INI line; the test that compares with the batch item makes its own
  // copy for each case, because the INI line differs between them.
  void SetUp() override {
    uitest::Application();
    analysistest::FreshDemo();
  }
  void TearDown() override { analysistest::FreeSingletons(); }

  // The record and forecast the batch item saves for the selection and options; its run number.
  static int RunBatchItem(const TSelection& aSelection, const TOptions& aOptions) {
    // The general settings are assigned before the three options, which would otherwise be
    // overwritten. The run number returned is the key to the rows in the database.
    analysistest::TSilentBatchLog sink;
    TBatchRunner runner(sink);
    runner.FormCreate();
    TResultsManager::Instance().InitDatabaseBroker();
    SetCurrentSettings(aSelection);
    TMovingAvgSettings settings;
    settings.Assign(TSettingsManager::Instance().Settings());
    settings.SetWindowSize(std::to_string(aOptions.Window));
    settings.SetMinNumYearsWithData(std::to_string(aOptions.Years));
    settings.SetMinNumWindows(std::to_string(aOptions.Windows));
    return TBatchMovingAvgItem(runner, settings).Run();
  }

  // The report prepared as the moving-average frame prepares it after a click on a link.
  static void Prepare(TModelDetailsFrameMavg& aReport, const TSelection& aSelection, TMovingAverageModelType aType,
                      const TOptions& aOptions = {}) {
    // The current settings come first, then the model type as link text, then the options as
    // public fields. All of it must be done before GenerateModelDetails, which computes from these
    // values.
    SetCurrentSettings(aSelection);
    aReport.PrepareFrame(std::to_string(aType));
    aReport.SetExcludedYears(aSelection.ExcludedYears);
    aReport.NumIncludedYears = IncludedYears(aSelection);
    aReport.WindowSize = aOptions.Window;
    aReport.MinNumYearsWithData = aOptions.Years;
    aReport.MinNumWindows = aOptions.Windows;
    aReport.SetModelType(aType);
  }

  static std::string Page(const TModelDetailsFrameMavg& aReport) {
    // Reads the file behind the address that the browser shows, so the tests check the page as it
    // was written and not the key list it was made from.
    return testfiles::ReadFile(aReport.GetURL().toLocalFile().toStdString());
  }
};

// For each case the batch item saves its model, then the report is computed from the same
// selection. First the key list is compared with the saved row, then the record built for a save,
// and last the written page with its graphs.
TEST_F(MovingAverageReport, KeysAndRecordHoldTheBatchItemsModel) {
  struct TCase {
    const char* Why;
    TSelection Selection;
    TOptions Options;
    // In the "N" case 40 windows are asked for, more than 30 years can give, so the batch item
    // falls back to the time trend and the report is made for that model.
    const char* Force;  // ForceMovingAvgModel: "Y" keeps the moving average, "N" with too few
                        // windows the time trend
    TMovingAverageModelType Type;
  } cases[] = {
      {"moving average, all years", {}, {5, 3, 5}, "Y", maSimple},
      {"moving average, a wider window and two gaps", {1990, 2019, "2003,2011", "None", 1}, {7, 4, 6}, "Y", maSimple},
      {"the time trend the batch keeps when the windows do not suffice", {1990, 2019, "2003", "None", 1}, {5, 3, 40},
       "N", maNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    analysistest::FreshDemo(std::string("ForceMovingAvgModel=") + c.Force);
    const int run = RunBatchItem(c.Selection, c.Options);
    ASSERT_GT(run, 0);
    // Drops everything the batch run left in memory, so the report has to compute its own model.
    // The saved rows stay in the database and can still be queried.
    analysistest::FreeSingletons();
    TMessages messages;
    TSelection selection = c.Selection;
    // For the time trend, the report has to use the order that the batch item finally kept. A
    // moving-average row holds order 0, which says nothing about the selected trend, so the next
    // line puts the case's own order back.
    selection.Trend = static_cast<int>(Saved("ORDER_OF_TIMETREND", run));
    if (c.Type == maSimple) selection.Trend = c.Selection.Trend;
    TModelDetailsFrameMavg report;
    Prepare(report, selection, c.Type, c.Options);
    // With false only the key list and the record are needed; the page is generated further below
    // with true.
    report.GenerateModelDetails(false, 0);
    const TStringList& keys = report.KeyValues();
    EXPECT_EQ(keys.Values("ModelType"), c.Type == maSimple ? "Simple moving average" : "Linear trend");
    // Half a unit of the third decimal is the most that rounding for display can take away.
    for (const char* column : {"RMSQ_ERR_PRED", "STD_ERR_PRED_NEW"})
      EXPECT_NEAR(Number(keys.Values(column)), Saved(column, run), 0.0005) << column << ": the report shows \"%7.3f\"";
    const std::vector<std::string> forecast =
        analysistest::Query("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID = " + std::to_string(run));
    ASSERT_EQ(forecast.size(), 1u);
    EXPECT_NEAR(Number(keys.Values("PRED")), Number(forecast[0]), 0.0005);
    if (c.Type == maSimple) {
      // The sum is padded to a fixed width and the forecast is not, hence the trim on one side
      // only.
      EXPECT_EQ(Trim(keys.Values("SUM_OF_CONTRIBUTIONS")), keys.Values("PRED")) << "the forecast is the target year's value";
      EXPECT_EQ(keys.Values("TREND_FOR_TARGET_YR"), "0.000");
      // Looks for the name and not the value, because a key that is absent and one with an empty
      // value would both read as empty text.
      EXPECT_EQ(keys.IndexOfName("CONST_COEF"), -1) << "no trend coefficients for the moving average";
    } else {
      EXPECT_EQ(keys.Values("TREND_FOR_TARGET_YR"), keys.Values("PRED")) << "the trend's value of the target year";
      EXPECT_EQ(keys.Values("SUM_OF_CONTRIBUTIONS"), "0.000");
      // Coefficients are not rounded to three decimals. The tolerance grows with their size, since
      // a constant in the hundreds cannot be held as exactly in absolute terms as a small slope:
      // 1e-9 up to 1, and 2e-7 for a value of 200.
      for (const char* column : {"CONST_COEF", "TIMETREND_LIN"})
        EXPECT_NEAR(Number(keys.Values(column)), Saved(column, run), 1e-9 * std::max(1.0, std::fabs(Saved(column, run))))
            << column;
      EXPECT_EQ(keys.Values("TIMETREND_QUAD"), "0");
    }

    // The record of a save equals the batch's rows, the options as the model used them.
    const std::unique_ptr<TModelIndicatifs> record = report.GetModelIndicatifs();
    // Casting to a reference throws if the report built another kind of record, which ends the
    // test at this point.
    auto& mavg = dynamic_cast<TMovingAvgIndicatifs&>(*record);
    for (const auto& [column, value] :
         std::vector<std::pair<const char*, double>>{{"START_YEAR", mavg.GetSTART_YEAR()},
                                                     {"END_YEAR", mavg.GetEND_YEAR()},
                                                     {"YEAR_OFFSET", mavg.GetYEAR_OFFSET()},
                                                     {"ORDER_OF_TIMETREND", mavg.GetORDER_OF_TIMETREND()},
                                                     {"WINDOW_SIZE", mavg.GetWINDOW_SIZE()},
                                                     {"MIN_NUM_WINDOWS", mavg.GetMIN_NUM_WINDOWS()},
                                                     {"NUMBER_OF_YEARS", mavg.GetNUMBER_OF_YEARS()}})
      EXPECT_EQ(value, Saved(column, run)) << column;
    // The least years with data: the page's option here, the window size the model read from the
    // INI file (RecentYearsWindowSize, 5) in the batch item's row.
    EXPECT_EQ(mavg.GetMIN_NUM_YRS_WITH_DATA(), c.Type == maSimple ? c.Options.Years : 0);
    EXPECT_EQ(Saved("MIN_NUM_YRS_WITH_DATA", run), c.Type == maSimple ? 5 : 0);
    EXPECT_NEAR(mavg.GetRMSQ_ERR_PRED(), Saved("RMSQ_ERR_PRED", run), 0.0005);
    EXPECT_EQ(mavg.GetModelType(), c.Type == maSimple ? "Simple moving average" : "None");
    // The year 1900 is outside the span and therefore does not appear in the record; real
    // exclusions come back as the same comma text.
    EXPECT_EQ(mavg.GetExcludedYears().CommaText(), selection.ExcludedYears == "1900" ? "" : selection.ExcludedYears);

    // The page: the same values, the tables, every graph, in the report folder of its kind.
    report.GenerateModelDetails(true, 0);
    ASSERT_TRUE(report.ShowsReport()) << messages.Lines.size();
    const fs::path page = report.GetURL().toLocalFile().toStdString();
    EXPECT_EQ(page.filename(), "modeldetailsmavg.htm");
    EXPECT_EQ(page.parent_path().filename(), "modeldetailsmavg");
    const std::string html = Page(report);
    for (const char* key : {"RMSQ_ERR_PRED", "MODEL_EFF", "PRED", "STD_ERR_PRED_NEW", "NUM_WINDOWS_USED", "ModelType",
                            "NutsName", "StatCropName", "DekadAsString"})
      EXPECT_NE(html.find(Trim(report.KeyValues().Values(key))), std::string::npos) << key;
    // The template marks its keys with "#", so the first one found in the finished page has to
    // belong to the colour code.
    EXPECT_EQ(html.find('#'), html.find("#FFFFFF")) << "no key token is left";
    EXPECT_EQ(html.find("%TAB("), std::string::npos) << "no table token is left";
    EXPECT_NE(html.find("<TD>Constant</TD>"), std::string::npos);
    EXPECT_NE(html.find("<TD>2019</TD>"), std::string::npos) << "a case-statistics row";
    EXPECT_NE(html.find("<TD>2020</TD>"), std::string::npos) << "the target year's row";
    // Loading each picture proves more than that the file exists: it must be a readable image of
    // the size that the page is laid out for.
    for (int graph : {1, 2, 3, 4, 14}) {
      QImage image;
      ASSERT_TRUE(image.load(QString::fromStdString((page.parent_path() / ("graph" + std::to_string(graph) + ".bmp")).string())))
          << graph;
      EXPECT_EQ(image.size(), QSize(325, 250));
    }
    // rfind with start position 0 tests whether the title begins with this text; what follows it
    // may vary.
    EXPECT_EQ(report.WebBrowser->documentTitle().toStdString().rfind("Moving average model details", 0), 0u);
    // The current folder belongs to the whole process, so a report that left it changed would
    // upset relative paths used later.
    EXPECT_EQ(fs::current_path(), fs::path(KORVANA_BIN_DIR)) << "back in the program folder";
  }
}

// Generates a page for each unusual selection with the default options 5, 3 and 3, and checks just
// what the selection changes. All of these cases must end in a report and not in the error page.
TEST_F(MovingAverageReport, EdgeCasesOfTheModel) {
  struct TCase {
    const char* Why;
    TSelection Selection;
    TMovingAverageModelType Type;
  } cases[] = {
      {"two observed years: the moving average's statistics are 0", {2018, 2019, "1900", "None", 1}, maSimple},
      {"excluded years sorted, those from the target year on not listed", {1990, 2019, "2011,2025,1995", "None", 1},
       maSimple},
      {"a gap year: the trend of the target year itself", {1990, 2019, "2003,2019", "None", 2}, maNone},
      {"no trend", {1990, 2019, "1900", "None", 0}, maNone},
      {"logarithmic transform: calendar years in the tables", {1990, 2019, "1900", "Logarithmic", 1}, maNone},
  };
  // Kept across the cases, so that each address is compared with that of the report before it.
  QUrl previous;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TMessages messages;
    TModelDetailsFrameMavg report;
    Prepare(report, c.Selection, c.Type);
    report.GenerateModelDetails(true, 0);
    ASSERT_TRUE(report.ShowsReport());
    EXPECT_NE(report.GetURL(), previous) << "every report has a new address";
    previous = report.GetURL();
    const TStringList& keys = report.KeyValues();
    const std::string html = Page(report);
    const std::string excluded = c.Selection.ExcludedYears;
    // "1900" alone leaves nothing to list and gives a dash. In the second list the order is
    // corrected and 2025 dropped, since it lies after the target year 2020. The last branch serves
    // the only remaining list, 2003 and 2019.
    EXPECT_EQ(keys.Values("ExcludedYears"), excluded == "1900"              ? "-"
                                            : excluded == "2011,2025,1995" ? "1995, 2011"
                                                                           : "2003, 2019");
    // Only the case with two observed years starts in 2018. It gets a page with zeros, where the
    // forecast alone is written without padding.
    if (c.Selection.StartYear == 2018) {
      for (const char* key : {"RMSQ_ERR_PRED", "MODEL_EFF", "STD_ERR_PRED_NEW", "SUM_OF_CONTRIBUTIONS"})
        EXPECT_EQ(keys.Values(key), "  0.000") << key;
      EXPECT_EQ(keys.Values("PRED"), "0.000");
      for (const char* key : {"NUM_WINDOWS_USED", "PRED_WINDOW_SIZE"}) EXPECT_EQ(keys.Values(key), "0") << key;
    }
    if (c.Type == maSimple) {
      // The moving average has no coefficients: one "Constant" row without a value.
      EXPECT_NE(html.find("<TD>Constant</TD>\r\n    <TD ALIGN=\"right\">*</TD>"), std::string::npos);
      EXPECT_EQ(html.find("Timetrend linear"), std::string::npos);
      // The key names the selected trend even though the moving average does not use it.
      EXPECT_EQ(keys.Values("Timetrend"), c.Selection.Trend == 1 ? "Linear" : "None");
    }
    if (c.Type == maNone) {
      EXPECT_EQ(keys.Values("ModelType"), c.Selection.Trend == 2   ? "Quadratic trend"
                                          : c.Selection.Trend == 1 ? "Linear trend"
                                                                   : "None");
      EXPECT_EQ(keys.Values("TREND_FOR_TARGET_YR"), keys.Values("PRED"));
      // The row for the quadratic term must be there for order 2 and absent for the other orders,
      // which the comparison of two truth values checks in one go.
      EXPECT_EQ(html.find("Timetrend quadr.") != std::string::npos, c.Selection.Trend == 2);
      // A slope of exactly "0" is expected when there is no trend, and only then.
      EXPECT_EQ(keys.Values("TIMETREND_LIN") == "0", c.Selection.Trend == 0);
    }
    // Only the time trend under the logarithmic transform says that its coefficients are those of
    // the calendar years.
    const bool note = c.Type == maNone && c.Selection.Transform == "Logarithmic";
    EXPECT_EQ(keys.Values("TrendYears"), note ? MovingAverageTrendYearsNote(tfLogarithmic) : "");
    if (note) {
      EXPECT_NE(html.find("<P>" + MovingAverageTrendYearsNote(tfLogarithmic) + "</P>"), std::string::npos);
    }
    if (c.Selection.Transform == "Logarithmic") {
      EXPECT_EQ(keys.Values("TransformType"), "Logarithmic");
      // The tables must show calendar years although the transform works on years minus the
      // offset, where 1990 would be 25.
      EXPECT_NE(html.find("<TD>1990</TD>"), std::string::npos);
      EXPECT_NE(html.find("<TD ALIGN=\"right\">1990</TD>"), std::string::npos) << "the graph's year column";
      EXPECT_EQ(html.find("1990.000"), std::string::npos) << "a year is an integer";
    }
  }
}

// Goes through the ways a report can fail. The moving average raises its error to the caller,
// while the time trend reports a message and returns; in both the browser must not be left with a
// report.
TEST_F(MovingAverageReport, AModelThatCannotBeComputedShowsTheErrorPage) {
  TMessages messages;
  TModelDetailsFrameMavg report;
  // Nothing has been generated yet, so there is no model from which a record could be built.
  EXPECT_EQ(ErrorOf([&] { report.GetModelIndicatifs(); }), "Important model details were not available!");

  // The last window holds no yield: the moving average's own message is raised.
  Prepare(report, {1990, 2019, "2014,2015,2016,2017,2018,2019", "None", 1}, maSimple);
  EXPECT_EQ(ErrorOf([&] { report.GenerateModelDetails(true, 0); }),
            "Not enough data found in last window to calculate the forecast!");
  // The exception has already passed through the frame by now, yet the error page must have been
  // loaded on the way.
  EXPECT_FALSE(report.ShowsReport());
  EXPECT_EQ(report.WebBrowser->LocationURL().fileName(), "error.htm");

  // Three observed years are computed, and give a single window where three are asked for.
  Prepare(report, {2017, 2019, "1900", "None", 1}, maSimple);
  EXPECT_EQ(ErrorOf([&] { report.GenerateModelDetails(true, 0); }), "Less than the required number of windows found!");

  // Two observed years: the trend cannot be fitted; the list keeps only the keys before the fit.
  Prepare(report, {2018, 2019, "1900", "None", 1}, maNone);
  // Called without ErrorOf because no exception may come out here; one would fail the test. Two
  // observations less two coefficients leave 0 degrees of freedom.
  report.GenerateModelDetails(true, 0);
  EXPECT_FALSE(report.ShowsReport());
  EXPECT_EQ(report.WebBrowser->documentTitle(), "Model details not available");
  EXPECT_TRUE(messages.Holds("Degrees of freedom for residual is zero", umtError));
  EXPECT_EQ(messages.Count("Degrees of freedom for residual is zero"), 1) << "reported once";
  // The statistics are added after the fit, so their keys must be absent, not filled with zeros.
  // The model type is entered before the fit and remains.
  EXPECT_EQ(report.KeyValues().IndexOfName("RMSQ_ERR_PRED"), -1);
  EXPECT_EQ(report.KeyValues().Values("ModelType"), "Linear trend");
  EXPECT_THROW(report.GetModelIndicatifs(), std::exception);
  // Only a finished report can be archived; with the error page showing, the save has to be
  // refused.
  const fs::path archive = analysistest::Root() / "error.mht";
  EXPECT_EQ(ErrorOf([&] { report.SaveModelDetailsAsMHT(archive.string()); }), "There is no model details report to save.");

  // A reset has to clear both the key list and the browser, so nothing of the failed model is left
  // to be read or shown.
  report.Reset();
  EXPECT_TRUE(report.KeyValues().Empty());
  EXPECT_EQ(report.WebBrowser->LocationURL(), QUrl("about:blank"));
}

}  // namespace
