// The regression model-details report on a copy of the demo database: its key=value list holds
// the statistics the batch regression item saves for the same settings and model, its page shows
// them with its tables and graphs, and the record it builds equals the batch's; the edge cases of
// the report (no indicator, no trend, calibration mode, a fit that fails) and its archive refusal.

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "AnalysisTestSupport.h"
#include "ExpectError.h"
#include "FakeDialogs.h"
#include "TestFiles.h"
#include "UiTestApplication.h"
#include "analysis/UModelDetailsFrameRegr.h"
#include "analysis/URegressionOutput.h"
#include "batch/UBatchRunner.h"
#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"
#include "models/UModelFitter.h"
#include "models/UModelIndicatifs.h"
#include "platform/LibraryLoader.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

using analysistest::Query;
using analysistest::TMessages;

// Needed here only for the residual mean square of the full model. The report itself is not given
// the library.
const platform::QuenlibLibrary& Library() {
  static const platform::QuenlibLibrary library(KORVANA_BIN_DIR);
  return library;
}

using analysistest::DemoRegressionRows;

// Starts as NaN, so a text that leaves it unset fails the comparisons that follow instead of
// passing as 0.
double Number(const std::string& aText) {
  double value = std::nan("");
  TryStrToFloatFixed(Trim(aText), value);
  return value;
}

// Sets the same demo model up in three ways: by the batch, by the output page and by the report.
// The tests then compare the report with what the batch has saved.
class RegressionReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made, and the report holds a
    // browser widget.
    uitest::Application();
    analysistest::FreshDemo();
  }
  void TearDown() override { analysistest::FreeSingletons(); }

  // The current settings as the time-trend page leaves them (order of the trend aTrend).
  static void CurrentSettings(const std::string& aTrend = "1") {
    TSettings& current = TSettingsManager::Instance().Settings();
    current.SetNUTS_CODE(8);
    current.SetSTAT_CROP_NO(1);
    current.SetDECADE(15);
    current.SetTARGET_YEAR(2020);
    current.SetANALYSIS("R");
    // Read from the rows that the batch file is written from, so the report and the batch cannot
    // drift apart. Only the trend order is set separately, for the tests that change it.
    for (const char* name : {"TargetYear", "StartYear", "EndYear", "ExcludedYears", "TrendModelType",
                             "TransformType", "YearOffset", "NumInclYears"})
      SetPropValue(current, name, TFieldValue(DemoRegressionRows().at(name)));
    SetPropValue(current, "OrderOfTimetrend", TFieldValue(aTrend));
  }

  // The report prepared as the regression frame prepares it after a click on a model's link.
  static void Prepare(TModelDetailsFrameRegr& aReport, const std::string& aCodes, const std::string& aExcluded = "2003") {
    // The frame is prepared first and then given the years and indicators of the model, and only
    // after that may the report be generated.
    aReport.PrepareFrame("spec");
    aReport.SetExcludedYears(aExcluded);
    aReport.SetIncludedIndicators(aCodes);
    // The 30 years from 1990 to 2019 less the excluded 2003.
    aReport.NumIncludedYears = 29;
  }

  // The batch regression item's run on the demo settings; its run number.
  static std::string RunBatch() {
    const fs::path file = analysistest::Root() / "regression.csv";
    analysistest::WriteDemoRegressionSettings(file);
    EXPECT_TRUE(analysistest::RunBatchFile(file));
    const std::vector<std::string> runs = Query("SELECT RUN_ID FROM RUN");
    return runs.size() == 1 ? runs[0] : "";
  }

  // The full model's residual mean square as the output page computes it for the demo run.
  static double ResidualMeanSquareFull() {
    TRegressionOutput output;
    output.SetSelection(8, 1, 15, 1990, 2019, 2020);
    output.SetExcludedYears("2003");
    output.SetTransformType(tfNone);
    output.SetYearOffset(1980);
    output.SetTimetrend(1);
    output.SetOptions(4, 1, 1, 0.1);
    output.SetExtraOptions(1, 10, 3, 5);
    output.SetFreeIndicators("RAIN,TAVG,RAD,CWB,NDVI");
    output.SetForcedIndicators("");
    output.SetStatsToDisplay("RSQ,RSQ_ADJ,RMSQ_ERR_PRED,PRED");
    output.SetCoeffSigns("S+-++++++");
    output.SetIndicatorRanks("#01234");
    output.SetRegressionMethod(rmBestSubset);
    output.SetBestModelSelection(4);
    // Not guarded here: if the run is refused, the exception passes on to the calling test and
    // fails it.
    output.ShowOutput(&Library().Routines());
    return output.GetResidualMeanSquareFull();
  }
};

TEST_F(RegressionReport, KeysPageAndRecordHoldTheBatchItemsModel) {
  TMessages messages;
  const std::string run = RunBatch();
  ASSERT_FALSE(run.empty());
  const std::string where = " WHERE RUN_ID = " + run;
  // The model the batch chose is read back from the database, and the report is then asked for
  // exactly these indicators.
  std::vector<std::string> codes = Query("SELECT INDICATOR_CODE FROM MODEL_INCL_INDICATORS" + where);
  ASSERT_FALSE(codes.empty());
  std::string codeList;
  for (const std::string& code : codes) codeList += (codeList.empty() ? "" : ",") + code;

  CurrentSettings();
  const double s2 = ResidualMeanSquareFull();
  TModelDetailsFrameRegr report;
  // The list for a save: no page, missing values as numbers.
  Prepare(report, codeList);
  report.GenerateModelDetails(false, s2);
  const TStringList& keys = report.KeyValues();
  EXPECT_EQ(keys.Values("NutsCode"), "8");
  EXPECT_EQ(keys.Values("Decade"), "15");
  EXPECT_EQ(keys.Values("YearOffset"), "1980");
  EXPECT_EQ(keys.Values("Timetrend"), "Linear");
  EXPECT_EQ(keys.Values("TransformType"), "None");
  EXPECT_EQ(keys.Values("ExcludedYears"), "2003");
  EXPECT_EQ(keys.Values("ShortTargetYear"), "20");
  EXPECT_EQ(keys.Values("NumIncludedYears"), "29");
  // The trend is linear, so the quadratic coefficient is present in the list as 0 and not left
  // out.
  EXPECT_EQ(keys.Values("TIMETREND_QUAD"), "0");
  for (const char* column : {"RSQ", "RSQ_ADJ", "MALLOWS_CP", "RES_STD_DEV", "RMSQ_ERR_PRED",
                             "STD_ERR_PRED_MEAN", "STD_ERR_PRED_NEW", "MAX_VAR_INFL_FACT"}) {
    SCOPED_TRACE(column);
    // The list holds three decimals while the database holds more, so the two may differ by half a
    // unit of the last place: 0.87654 is shown as 0.877, which is 0.00046 away.
    const double saved = Number(Query(std::string("SELECT ") + column + " FROM MODEL_REGR_INDICATIFS" + where).at(0));
    EXPECT_NEAR(Number(keys.Values(column)), saved, 0.0005) << "the report shows \"%7.3f\"";
  }
  for (const char* column : {"CONST_COEF", "TIMETREND_LIN"}) {
    const double saved = Number(Query(std::string("SELECT ") + column + " FROM MODEL_REGR_INDICATIFS" + where).at(0));
    // The coefficients are not rounded to three decimals, so the tolerance is far tighter and
    // grows with the value: 2.5e-6 for a coefficient of 2500. Below 1 it stays at 1e-9.
    EXPECT_NEAR(Number(keys.Values(column)), saved, 1e-9 * std::max(1.0, std::fabs(saved))) << column;
  }
  const double forecast = Number(Query("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION" + where).at(0));
  EXPECT_NEAR(Number(keys.Values("PRED")), forecast, 0.0005);

  // The record of a save equals the batch's rows.
  std::unique_ptr<TModelIndicatifs> record = report.GetModelIndicatifs();
  // A cast to a reference throws if the record is of another kind, so the test fails here and does
  // not read from a wrong object.
  auto& regression = dynamic_cast<TRegressionIndicatifs&>(*record);
  EXPECT_EQ(regression.GetSTART_YEAR(), 1990);
  EXPECT_EQ(regression.GetNUMBER_OF_YEARS(), 29);
  EXPECT_EQ(regression.GetORDER_OF_TIMETREND(), 1);
  EXPECT_EQ(regression.GetExcludedYears().CommaText(), "2003");
  TStringList* included = nullptr;
  TStringList* tValues = nullptr;
  TStringList* pValues = nullptr;
  regression.GetIncludedIndicators(included, tValues, pValues);
  const std::vector<std::string> details =
      Query("SELECT INDICATOR_CODE, MODEL_COEF, COEF_TVALUE, COEF_PVALUE FROM MODEL_INCL_INDICATORS" + where);
  ASSERT_EQ(included->Count(), static_cast<int>(details.size()));
  for (int i = 0; i < included->Count(); ++i) {
    TStringList row;
    row.SetDelimiter('|');
    // The columns of a query row are joined by a bar. Strict splitting keeps a space inside a
    // value from acting as another separator.
    row.SetStrictDelimiter(true);
    row.SetDelimitedText(details[static_cast<std::size_t>(i)]);
    // Both lists are compared index by index, so the record must keep the indicators in the order
    // in which the batch saved them.
    EXPECT_EQ(included->Names(i), row[0]);
    EXPECT_NEAR(Number(included->ValueFromIndex(i)), Number(row[1]), 1e-6 * std::max(1.0, std::fabs(Number(row[1]))));
    EXPECT_NEAR(Number(tValues->ValueFromIndex(i)), Number(row[2]), 1e-4);
    EXPECT_NEAR(Number(pValues->ValueFromIndex(i)), Number(row[3]), 1e-6);
  }

  // The page: the same values, every table and graph, in the report folder of its kind and user.
  report.GenerateModelDetails(true, s2);
  ASSERT_TRUE(report.ShowsReport());
  // Kept for the comparison with the address of the second report further down.
  const QUrl first = report.GetURL();
  const fs::path page = first.toLocalFile().toStdString();
  EXPECT_EQ(page.filename(), "modeldetailsregr.htm");
  EXPECT_EQ(page.parent_path().filename(), "modeldetailsregr");
  const std::string html = testfiles::ReadFile(page);
  for (const char* key : {"RSQ", "RSQ_ADJ", "PRED", "STD_ERR_PRED_NEW", "NutsName", "StatCropName", "DekadAsString"})
    EXPECT_NE(html.find(report.KeyValues().Values(key)), std::string::npos) << key;
  // The first '#' of the page has to be that of a colour. A key token left in front of it would be
  // found earlier, and the two positions would differ.
  EXPECT_EQ(html.find('#'), html.find("#FFFFFF")) << "no key token is left";
  EXPECT_EQ(html.find("%TAB("), std::string::npos) << "no table token is left";
  EXPECT_NE(html.find("<TD>Constant</TD>"), std::string::npos);
  EXPECT_NE(html.find("<TD>Timetrend linear</TD>"), std::string::npos);
  EXPECT_NE(html.find("<TD>2019</TD>"), std::string::npos) << "a case-statistics row";
  EXPECT_NE(html.find("<TR><TD ALIGN=\"right\">0.990</TD><TD ALIGN=\"right\">0.995</TD>"), std::string::npos)
      << "the first row of the prediction intervals";
  // The graphs are files next to the page. Loading them as images shows that they are complete,
  // which a look at the file names alone would not.
  for (int graph : {1, 2, 3, 4, 5, 6, 14}) {
    const fs::path bitmap = page.parent_path() / ("graph" + std::to_string(graph) + ".bmp");
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(bitmap.string()))) << bitmap;
    EXPECT_EQ(image.size(), QSize(325, 250));
  }
  EXPECT_FALSE(report.WebBrowser->toPlainText().isEmpty()) << "the browser shows the page";
  EXPECT_EQ(report.WebBrowser->documentTitle().toStdString().rfind("Regression model details", 0), 0u);
  report.GenerateModelDetails(true, s2);
  EXPECT_NE(report.GetURL(), first) << "every report has a new address";
  // The current folder belongs to the whole process, so a report that left it changed would break
  // relative paths elsewhere.
  EXPECT_EQ(fs::current_path(), fs::path(KORVANA_BIN_DIR)) << "back in the program folder";

  // A print of the page to a PDF file.
  const fs::path pdf = analysistest::Root() / "report.pdf";
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  EXPECT_TRUE(report.PrintPage(printer));
  // A PDF file begins with these five characters, so this shows that a document was written and
  // not just an empty file.
  EXPECT_EQ(testfiles::ReadFile(pdf).substr(0, 5), "%PDF-");
}

// Runs the report for unusual models. A case is recognised below by its trend, its excluded years
// or its calibration flag, so a new case with one of these values also gets the checks that go
// with it.
TEST_F(RegressionReport, EdgeCasesOfTheModel) {
  TMessages messages;
  struct TCase {
    const char* Why;
    const char* Trend;
    const char* Codes;
    const char* Excluded;
    bool Calibration;
  } cases[] = {
      {"no indicator and no trend: only the constant", "0", "", "2003", false},
      {"excluded years sorted, those from the target year on dropped", "1", "RAIN", "1995,2025,2001,2020", false},
      {"repeated codes and 00 are skipped", "1", "RAIN,RAIN,00,TAVG", "1900", false},
      {"calibration mode: no prediction", "1", "RAIN", "2003", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    CurrentSettings(c.Trend);
    TModelDetailsFrameRegr report;
    Prepare(report, c.Codes, c.Excluded);
    report.CalibrationMode = c.Calibration;
    // No full model is computed here, so its residual mean square is passed as missing. The report
    // must still be shown.
    report.GenerateModelDetails(true, MissingValue);
    const TStringList& keys = report.KeyValues();
    ASSERT_TRUE(report.ShowsReport()) << messages.Lines.size();
    const std::string html = testfiles::ReadFile(report.GetURL().toLocalFile().toStdString());
    if (std::string(c.Trend) == "0") {
      EXPECT_EQ(keys.Values("IndicatorName"), "None");
      EXPECT_EQ(keys.Values("TIMETREND_LIN"), "0");
      EXPECT_EQ(keys.Values("Timetrend"), "None");
      EXPECT_NE(html.find("<TD>Constant</TD>"), std::string::npos);
      EXPECT_EQ(html.find("Timetrend linear"), std::string::npos);
    }
    if (std::string(c.Excluded) == "1995,2025,2001,2020") {
      // From "1995,2025,2001,2020" the target year 2020 and the later 2025 are dropped and the
      // rest is sorted. The page separates the years by comma and space, the frame's own list by a
      // comma alone.
      EXPECT_EQ(keys.Values("ExcludedYears"), "1995, 2001");
      EXPECT_EQ(report.GetExcludedYears(), "1995,2001");
    }
    if (std::string(c.Excluded) == "1900") {
      // 1900 lies before the first year, so no excluded year is left and the page shows a dash.
      EXPECT_EQ(keys.Values("ExcludedYears"), "-");
      EXPECT_EQ(TStringList(report.KeyValues()).Values("IndicatorName"),
                TArrayManager::CodeToName("RAIN") + "<BR>" + TArrayManager::CodeToName("TAVG") + "<BR>");
      EXPECT_EQ(report.GetIncludedIndicators().find("00"), std::string::npos);
    }
    if (c.Calibration) {
      // The prediction and its two standard errors depend on the target year's indicator values,
      // which this mode does not use, so the page shows stars.
      for (const char* key : {"PRED", "STD_ERR_PRED_MEAN", "STD_ERR_PRED_NEW"}) EXPECT_EQ(keys.Values(key), "*") << key;
      EXPECT_NE(html.find("<TR><TD ALIGN=\"right\">*</TD><TD ALIGN=\"right\">*</TD><TD ALIGN=\"right\">*</TD>"
                          "<TD ALIGN=\"right\">*</TD><TD ALIGN=\"right\">*</TD></TR>"),
                std::string::npos);
      // Generated again without a page, because the record reads its numbers from the key list and
      // a star cannot be converted. This form holds the calibration code instead.
      report.GenerateModelDetails(false, MissingValue);
      std::unique_ptr<TModelIndicatifs> record = report.GetModelIndicatifs();
      EXPECT_EQ(dynamic_cast<TRegressionIndicatifs&>(*record).GetSTD_ERR_PRED_NEW(), CalibrationCode);
    }
  }
}

TEST_F(RegressionReport, NamesFromTheDatabaseAreEscapedInThePage) {
  TMessages messages;
  // The name contains the four characters that have a meaning in HTML: both angle brackets, the
  // ampersand and the quotation mark. The names are changed before the report is prepared, so that
  // it reads them in this form.
  analysistest::Execute("UPDATE REGION SET NUTS_NAME = 'Coast <b>&\"co\"</b>' WHERE REG_MAP_ID = 8");
  analysistest::Execute("UPDATE INDICATORS SET INDICATOR_NAME = '01 Rain <i>mm</i>' WHERE INDICATOR_CODE = 'RAIN'");
  CurrentSettings();
  TModelDetailsFrameRegr report;
  Prepare(report, "RAIN,TAVG");
  report.GenerateModelDetails(true, MissingValue);
  ASSERT_TRUE(report.ShowsReport());
  const std::string html = testfiles::ReadFile(report.GetURL().toLocalFile().toStdString());
  EXPECT_NE(html.find("Coast &lt;b&gt;&amp;&quot;co&quot;&lt;/b&gt;"), std::string::npos);
  // The raw beginning of the name must not appear anywhere in the page, even if the escaped form
  // is there as well.
  EXPECT_EQ(html.find("<b>&"), std::string::npos);
  // An indicator name keeps its line break, added after the name was escaped.
  EXPECT_NE(html.find("01 Rain &lt;i&gt;mm&lt;/i&gt;<BR>"), std::string::npos);
  EXPECT_NE(html.find("<TD>01 Rain &lt;i&gt;mm&lt;/i&gt;</TD>"), std::string::npos) << "the coefficient row";
}

// With the start year 2018 only 2018 and 2019 have yields before the target year 2020, too few for
// three indicators and a trend.
TEST_F(RegressionReport, AFailedFitShowsTheErrorPageAndLeavesNothingToSave) {
  TMessages messages;
  CurrentSettings();
  // Two years only: FITMODEL refuses the model.
  SetPropValue(TSettingsManager::Instance().Settings(), "StartYear", TFieldValue("2018"));
  TModelDetailsFrameRegr report;
  // Before the first report there are no details at all, which gives a different error from the
  // one after a failed fit.
  EXPECT_EQ(ErrorOf([&] { report.GetModelIndicatifs(); }), "Important model details were not available!");
  Prepare(report, "RAIN,TAVG,RAD");
  report.GenerateModelDetails(true, MissingValue);
  EXPECT_FALSE(report.ShowsReport());
  // The report has no address of its own after a failure, although the browser does show a page,
  // the error page.
  EXPECT_TRUE(report.GetURL().isEmpty());
  EXPECT_EQ(report.WebBrowser->LocationURL().fileName(), "error.htm");
  EXPECT_EQ(report.WebBrowser->documentTitle(), "Model details not available");
  bool reported = false;
  for (const auto& [text, type] : messages.Lines) reported = reported || type == umtError;
  EXPECT_TRUE(reported) << "the status text is reported as an error";
  EXPECT_EQ(report.KeyValues().IndexOfName("RSQ"), -1) << "the list holds only the keys gathered before the fit";
  // The list exists now but lacks the statistics. A missing key reads as an empty text, which is
  // why nothing stands before "is not" in the message.
  EXPECT_EQ(ErrorOf([&] { report.GetModelIndicatifs(); }), " is not a valid floating point number!");
  const fs::path archive = analysistest::Root() / "error.mht";
  EXPECT_EQ(ErrorOf([&] { report.SaveModelDetailsAsMHT(archive.string()); }), "There is no model details report to save.");
  // The refusal must come before the file is created, so that no empty archive is left behind.
  EXPECT_FALSE(fs::exists(archive));
}

// Needs neither the database nor the application, as both functions are static, so it does without
// the fixture. The report's texts are the fitter's, except for status 2, where the least number of
// observations is 2 and not 3.
TEST(RegressionReportTexts, StatusTextsAreTheFittersButForTheLeastNumberOfObservations) {
  EXPECT_EQ(TModelDetailsFrame::GetErrorMessage(2), "Number of observations must be at least 2");
  EXPECT_EQ(TModelFitter::GetErrorMessage(2), "Number of observations must be at least 3");
  // Covers usual codes, a negative one and 99, so the two functions must agree beyond the ordinary
  // statuses too.
  for (int code : {1, 12, 15, -3, 99})
    EXPECT_EQ(TModelDetailsFrame::GetErrorMessage(code), TModelFitter::GetErrorMessage(code)) << code;
  EXPECT_EQ(TModelDetailsFrame::GetErrorMessage(15), "Perfect fit: error sums of squares equals zero");
}

}  // namespace
