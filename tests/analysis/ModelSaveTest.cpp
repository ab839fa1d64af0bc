// The save of the current regression model on a copy of the demo database: the rows it writes,
// that they equal what the batch regression item saves for the same settings and model (its
// record taken from the model-details report of the model, as the report shows its statistics),
// and that a save that fails (no run number, a failing write) leaves nothing and reports no
// success.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "UiTestApplication.h"
#include "analysis/UModelDetailsFrameRegr.h"
#include "analysis/UModelSave.h"
#include "analysis/URegressionOutput.h"
#include "batch/UBatchRunner.h"
#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"
#include "framework/UDatabaseBroker.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UStringList.h"
#include "framework/UTextUtilities.h"
#include "models/UModelIndicatifs.h"
#include "models/UResultsManager.h"
#include "platform/LibraryLoader.h"

namespace fs = std::filesystem;

namespace {

using analysistest::Query;
using analysistest::TMessages;

// Loaded on first use and kept until the process ends, so the routines handed to each run stay
// valid across tests.
const platform::QuenlibLibrary& Library() {
  static const platform::QuenlibLibrary library(KORVANA_BIN_DIR);
  return library;
}

// The message of a full success. Calibration mode reports a different text, and the failure cases
// check that this one does not appear.
const char* const kSaved = "Model and prediction saved to database.";

using analysistest::DemoRegressionRows;

// The selected model of a regression output as the save takes it: the page's settings, and the
// record of the model-details report prepared for the model as the regression frame prepares it.
class TReportSaveSource : public IModelSaveSource {
 public:
  // The output is held by reference and must outlive the source; Save creates a source for a
  // single call, on the fixture's own output.
  TReportSaveSource(const TRegressionOutput& aOutput, std::function<void(TRegressionSettings&)> aRetrieve)
      : FOutput(aOutput), FRetrieve(std::move(aRetrieve)) {}
  char AnalysisLetter() const override { return 'R'; }
  bool CalibrationMode() const override { return FOutput.GetCalibrationMode(); }
  bool IsResultAvailable(double& aPrediction, std::string& aAnchor) override {
    return FOutput.ResultIsAvailable(aPrediction, aAnchor);
  }
  // The order matters: the current settings are copied first, then the page's choices are written
  // over them, so the page wins where both hold a value. SetAppliesTo changes the shared manager,
  // not just the copy returned here.
  std::unique_ptr<TSettings> CreatePageSettings() override {
    TSettingsManager& manager = TSettingsManager::Instance();
    auto settings = std::make_unique<TRegressionSettings>();
    settings->Assign(manager.Settings());
    settings->SetANALYSIS("R");
    manager.SetAppliesTo('R');
    FRetrieve(*settings);
    return settings;
  }
  std::unique_ptr<TModelIndicatifs> GetIndicatifs() override {
    double prediction = 0;
    std::string anchor;
    // Without a result there is no record to save, and the null pointer tells the caller so.
    if (!FOutput.ResultIsAvailable(prediction, anchor)) return nullptr;
    std::string codes;
    for (const int number : FOutput.ModelIndicatorNumbers(FOutput.SelectedRow()))
      codes += (codes.empty() ? "" : ",") + TArrayManager::Instance().GetIndicatorCode(number);
    // The frame takes the part of the anchor before the first &. An anchor without one is passed
    // whole, because substr then runs to the end.
    FReport.PrepareFrame(anchor.substr(0, anchor.find('&')));
    FReport.SetExcludedYears("2003");
    FReport.SetIncludedIndicators(codes);
    // 1990 to 2019 are 30 years, less the excluded 2003. This number, the excluded year above and
    // the period in PrepareRun have to change together.
    FReport.NumIncludedYears = 29;
    FReport.CalibrationMode = FOutput.GetCalibrationMode();
    // The settings above must be in place before the details are generated, since the record
    // returned next comes out of this report.
    FReport.GenerateModelDetails(false, FOutput.GetResidualMeanSquareFull());
    return FReport.GetModelIndicatifs();
  }

 private:
  const TRegressionOutput& FOutput;
  std::function<void(TRegressionSettings&)> FRetrieve;
  TModelDetailsFrameRegr FReport;
};

// Starts from NaN, so a text that yields no number makes EXPECT_NEAR fail instead of passing as 0.
double Number(const std::string& aText) {
  double value = std::nan("");
  TryStrToFloatFixed(aText, value);
  return value;
}

// Each test gets a new fixture object and a fresh copy of the demo database, and frees the
// singletons afterwards so that no state reaches the next test. PrepareRun has to come before
// Save, which takes the selected model from FOutput.
class ModelSave : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::Application();
    analysistest::FreshDemo();
  }
  void TearDown() override { analysistest::FreeSingletons(); }

  // The current settings as the time-trend page leaves them, and the output run on them.
  void PrepareRun(bool aCalibration = false) {
    // The selection is written twice, here into the shared settings and below into the output.
    // Both must name region 8, crop 1, dekad 15 and target year 2020, because the save draws on
    // the settings as well as on the output.
    TSettings& current = TSettingsManager::Instance().Settings();
    current.SetNUTS_CODE(8);
    current.SetSTAT_CROP_NO(1);
    current.SetDECADE(15);
    current.SetTARGET_YEAR(2020);
    current.SetANALYSIS("R");  // as entering the regression page leaves them
    for (const char* name : {"TargetYear", "StartYear", "EndYear", "ExcludedYears", "TrendModelType",
                             "TransformType", "YearOffset", "OrderOfTimetrend", "NumInclYears"})
      SetPropValue(current, name, TFieldValue(DemoRegressionRows().at(name)));
    // The test of the failing saves prepares the same output once per case, so each run must start
    // from an empty one.
    FOutput.Reset();
    FOutput.SetSelection(8, 1, 15, 1990, 2019, 2020);
    FOutput.SetExcludedYears("2003");
    FOutput.SetTransformType(tfNone);
    FOutput.SetYearOffset(1980);
    FOutput.SetTimetrend(1);
    FOutput.SetCalibrationMode(aCalibration);
    FOutput.SetOptions(4, 1, 1, 0.1);
    FOutput.SetExtraOptions(1, 10, 3, 5);
    FOutput.SetFreeIndicators("RAIN,TAVG,RAD,CWB,NDVI");
    FOutput.SetForcedIndicators("");
    FOutput.SetStatsToDisplay("RSQ,RSQ_ADJ,RMSQ_ERR_PRED,PRED");
    FOutput.SetCoeffSigns("S+-++++++");
    FOutput.SetIndicatorRanks("#01234");
    FOutput.SetRegressionMethod(rmBestSubset);
    FOutput.SetBestModelSelection(4);
    // Runs the regression with everything set above; options changed after this call would not be
    // part of the rows that Save reads.
    FOutput.ShowOutput(&Library().Routines());
  }

  // The page's own choices, as the regression frame writes them.
  static void Retrieve(TRegressionSettings& aSettings) {
    // The description is left out because Save passes its own, which a test then looks for in the
    // stored rows. NumInclYears is already in the current settings from PrepareRun and arrives
    // with the copy made in CreatePageSettings.
    for (const auto& [name, value] : DemoRegressionRows())
      if (name != "Description" && name != "Timestamp" && name != "Username" && name != "NumInclYears")
        SetPropValue(aSettings, name, TFieldValue(value));
  }

  // The callback stands in for the question to the user: it counts how often it is asked and
  // answers with aConfirm. The count restarts with each call, so a test sees just the questions of
  // its latest save.
  TModelSaveResult Save(const std::string& aDescription, bool aConfirm = true) {
    TReportSaveSource source(FOutput, Retrieve);
    confirmations = 0;
    return SaveCurrentModel(source, aDescription, [&] {
      ++confirmations;
      return aConfirm;
    });
  }

  // The count comes back as text, as Query gives its rows, so tests compare it with strings such
  // as "1".
  static std::string Count(const std::string& aTable, int aRunId) {
    return Query("SELECT COUNT(*) FROM " + aTable + " WHERE RUN_ID = " + std::to_string(aRunId)).at(0);
  }

  int confirmations = 0;
  TRegressionOutput FOutput;
};

TEST_F(ModelSave, WritesEveryRowOfTheRunAndThenReports) {
  TMessages messages;
  PrepareRun();
  const TModelSaveResult result = Save("Regression model for Grain maize in NL12 for dekad 15");
  // Stops here on failure, since the queries below need a valid run number.
  ASSERT_TRUE(result.Saved);
  EXPECT_TRUE(messages.Holds(kSaved, umtInfo));
  const int run = result.RunId;
  // Query joins the columns of a row with bars, so one string checks the whole row, and the
  // one-element vector also checks that there is a single row.
  EXPECT_EQ(Query("SELECT NUTS_CODE, STAT_CROP_NO, DECADE, ANALYSIS, TARGET_YEAR FROM RUN WHERE RUN_ID = " +
                  std::to_string(run)),
            (std::vector<std::string>{"8|1|15|R|2020"}));
  EXPECT_EQ(Count("MODEL_REGR_INDICATIFS", run), "1");
  EXPECT_EQ(Query("SELECT EXCLUDED_YEAR FROM MODEL_EXCL_YEARS WHERE RUN_ID = " + std::to_string(run)),
            (std::vector<std::string>{"2003"}));
  EXPECT_EQ(Count("FOREYIELD_HIS_REGION", run), "1");
  EXPECT_EQ(Query("SELECT STRVALUE FROM MODEL_SETTINGS WHERE DESCRIPTION = 'Description' AND RUN_ID = " +
                  std::to_string(run)),
            (std::vector<std::string>{"Regression model for Grain maize in NL12 for dekad 15"}));
  EXPECT_EQ(Query("SELECT STRVALUE FROM MODEL_SETTINGS WHERE DESCRIPTION = 'FreeIndicators' AND RUN_ID = " +
                  std::to_string(run)),
            (std::vector<std::string>{"RAIN,TAVG,RAD,CWB,NDVI"}));
  // The settings keep all five free indicators offered to the run, while this table holds a row
  // for each indicator in the selected model.
  const std::vector<int> numbers = FOutput.ModelIndicatorNumbers(FOutput.SelectedRow());
  EXPECT_EQ(Count("MODEL_INCL_INDICATORS", run), std::to_string(numbers.size()));

  // The same model again, unchanged: the save asks first; Cancel writes nothing.
  const TModelSaveResult again = Save("Second", false);
  EXPECT_EQ(confirmations, 1);
  EXPECT_FALSE(again.Saved);
  EXPECT_TRUE(messages.Holds("Model and prediction were not saved", umtWarning));
  // The one row is that of the first save, so the cancelled one did not leave a run behind.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM RUN").at(0), "1");
}

TEST_F(ModelSave, RefusalsAndFailuresLeaveNothing) {
  // The message is compared as a beginning, because the text after the colon in the last case is
  // the reason of the failure. An empty description stands for a cancelled input.
  struct TCase {
    const char* why;
    std::string sql;  // what breaks the database before the save
    std::string description;
    std::string message;
    TUserMessageType type;
  } cases[] = {
      {"cancelled description", "", "", "Model and prediction were not saved", umtWarning},
      {"no run number", "ALTER TABLE RUN RENAME TO RUN_AWAY", "d",
       "Model and prediction were not saved: no run number could be obtained", umtError},
      {"failing settings rows",
       "CREATE TRIGGER NO_SETTINGS BEFORE INSERT ON MODEL_SETTINGS BEGIN SELECT RAISE(ABORT, 'refused'); END", "d",
       "Model and prediction were not saved: ", umtError},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    // The case before may have renamed a table or added a trigger, so SetUp's single copy is not
    // enough; the damage is then done before the run is prepared.
    analysistest::FreshDemo();
    if (!c.sql.empty()) analysistest::Execute(c.sql);
    TMessages messages;
    PrepareRun();
    EXPECT_FALSE(Save(c.description).Saved);
    bool reported = false;
    for (const auto& [text, type] : messages.Lines) reported = reported || (text.rfind(c.message, 0) == 0 && type == c.type);
    EXPECT_TRUE(reported) << (messages.Lines.empty() ? "" : messages.Lines.back().first);
    EXPECT_FALSE(messages.Holds(kSaved, umtInfo));
    // TearDown runs once, after the whole loop, so the save's objects are released here, before
    // the rows are counted and the next case replaces the database.
    TResultsManager::FreeInstance();
    TDatabaseBroker::FreeInstance();
    // RAISE(ABORT) undoes just the failing statement in SQLite, so rows written earlier in the
    // same save would stay unless the save takes them back itself. RUN is not in the list: in the
    // second case it no longer exists under that name.
    for (const char* table : {"MODEL_REGR_INDICATIFS", "MODEL_INCL_INDICATORS", "MODEL_EXCL_YEARS",
                              "FOREYIELD_HIS_REGION", "MODEL_SETTINGS"})
      EXPECT_EQ(Query(std::string("SELECT COUNT(*) FROM ") + table).at(0), "0") << table;
  }
}

// The forecast row is still written in calibration mode, but its yield is NULL, and the message
// speaks of the model alone.
TEST_F(ModelSave, CalibrationModeSavesTheModelWithoutItsForecast) {
  TMessages messages;
  PrepareRun(true);
  const TModelSaveResult result = Save("calibration");
  ASSERT_TRUE(result.Saved);
  EXPECT_TRUE(messages.Holds("Model saved to database.", umtInfo));
  EXPECT_EQ(Query("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID = " + std::to_string(result.RunId)),
            (std::vector<std::string>{"NULL"}));
}

TEST_F(ModelSave, TheSavedModelEqualsTheBatchItemsModel) {
  TMessages messages;
  // The batch item of the same settings saves its best model first.
  const fs::path file = analysistest::Root() / "regression.csv";
  analysistest::WriteDemoRegressionSettings(file);
  ASSERT_TRUE(analysistest::RunBatchFile(file));
  const std::vector<std::string> batchRuns = Query("SELECT RUN_ID FROM RUN");
  // The comparisons below read the batch's values by this one run number, so a second run would
  // make it unclear which model is meant.
  ASSERT_EQ(batchRuns.size(), 1u);
  const std::string batchRun = batchRuns[0];
  std::vector<std::string> batchCodes = Query("SELECT INDICATOR_CODE FROM MODEL_INCL_INDICATORS WHERE RUN_ID = " + batchRun);
  ASSERT_FALSE(batchCodes.empty());

  // The window's run, with the batch's model selected.
  PrepareRun();
  // Looks for the listed model with the same indicators in the same order as the batch's rows; -1
  // means that none matched.
  int row = -1;
  for (std::size_t r = 0; r < FOutput.Rows().size(); ++r) {
    std::vector<std::string> codes;
    for (const int number : FOutput.ModelIndicatorNumbers(static_cast<int>(r)))
      codes.push_back(TArrayManager::Instance().GetIndicatorCode(number));
    if (codes == batchCodes) row = static_cast<int>(r);
  }
  ASSERT_GE(row, 0) << "the batch's model is listed";
  // The report source reads the selected row, so this choice decides which model is saved.
  FOutput.SelectRow(row);
  const TModelSaveResult result = Save("window");
  ASSERT_TRUE(result.Saved);
  const std::string windowRun = std::to_string(result.RunId);

  const std::string columns = "START_YEAR, END_YEAR, NUMBER_OF_YEARS, TRANSFORM_YEARS, YEAR_OFFSET, ORDER_OF_TIMETREND";
  // These fields are compared as text and must agree exactly; the statistics below need a
  // tolerance.
  EXPECT_EQ(Query("SELECT " + columns + " FROM MODEL_REGR_INDICATIFS WHERE RUN_ID = " + windowRun),
            Query("SELECT " + columns + " FROM MODEL_REGR_INDICATIFS WHERE RUN_ID = " + batchRun));
  // The statistics as the report shows them ("%7.3f"), the coefficients in full.
  const auto value = [](const std::string& aColumn, const std::string& aTable, const std::string& aRun) {
    return Number(Query("SELECT " + aColumn + " FROM " + aTable + " WHERE RUN_ID = " + aRun).at(0));
  };
  // Three decimals are off by at most half a unit of the last one: 0.8764 shown as 0.876 differs
  // by 0.0004, within the 0.0005 allowed.
  for (const char* column : {"RSQ", "RSQ_ADJ", "RES_STD_DEV", "RMSQ_ERR_PRED", "MALLOWS_CP", "MAX_VAR_INFL_FACT",
                             "STD_ERR_PRED_MEAN", "STD_ERR_PRED_NEW"})
    EXPECT_NEAR(value(column, "MODEL_REGR_INDICATIFS", windowRun), value(column, "MODEL_REGR_INDICATIFS", batchRun),
                0.0005)
        << column;
  // The tolerance grows with the coefficient but not below 1e-9: a value of 250 may differ by
  // 2.5e-7, one of 0.02 by 1e-9.
  for (const char* column : {"CONST_COEF", "TIMETREND_LIN", "TIMETREND_QUAD"}) {
    const double batch = value(column, "MODEL_REGR_INDICATIFS", batchRun);
    EXPECT_NEAR(value(column, "MODEL_REGR_INDICATIFS", windowRun), batch, 1e-9 * std::max(1.0, std::fabs(batch)))
        << column;
  }
  // Sorted by code in both queries, so that rows with the same index belong to the same indicator.
  const std::vector<std::string> windowDetails =
      Query("SELECT INDICATOR_CODE, MODEL_COEF, COEF_TVALUE, COEF_PVALUE FROM MODEL_INCL_INDICATORS WHERE RUN_ID = " +
            windowRun + " ORDER BY INDICATOR_CODE");
  const std::vector<std::string> batchDetails =
      Query("SELECT INDICATOR_CODE, MODEL_COEF, COEF_TVALUE, COEF_PVALUE FROM MODEL_INCL_INDICATORS WHERE RUN_ID = " +
            batchRun + " ORDER BY INDICATOR_CODE");
  ASSERT_EQ(windowDetails.size(), batchDetails.size());
  for (std::size_t i = 0; i < windowDetails.size(); ++i) {
    TStringList w, b;
    // Both rows are split in the same way. The delimiter and the strict mode are set before the
    // text, which is divided on assignment; strict mode keeps blanks from separating fields.
    for (auto [list, row] : {std::pair{&w, &windowDetails[i]}, std::pair{&b, &batchDetails[i]}}) {
      list->SetDelimiter('|');
      list->SetStrictDelimiter(true);
      list->SetDelimitedText(*row);
    }
    EXPECT_EQ(w[0], b[0]);
    // Field 0 is the code, compared above as text; 1 to 3 are the coefficient, its t value and its
    // p value.
    for (int c = 1; c <= 3; ++c)
      EXPECT_NEAR(Number(w[c]), Number(b[c]), 1e-5 * std::max(1.0, std::fabs(Number(b[c])))) << w[0] << " column " << c;
  }
  EXPECT_EQ(Query("SELECT EXCLUDED_YEAR FROM MODEL_EXCL_YEARS WHERE RUN_ID = " + windowRun),
            Query("SELECT EXCLUDED_YEAR FROM MODEL_EXCL_YEARS WHERE RUN_ID = " + batchRun));
  // The page hands on its forecast as shown ("%7.3f").
  double window = 0, batch = 0;
  // Both forecasts must be numbers: a NULL, as calibration mode stores, would stop the test here.
  ASSERT_TRUE(TryStrToFloatFixed(
      Query("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID = " + windowRun).at(0), window));
  ASSERT_TRUE(TryStrToFloatFixed(
      Query("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID = " + batchRun).at(0), batch));
  EXPECT_NEAR(window, batch, 0.0005);
}

}  // namespace
