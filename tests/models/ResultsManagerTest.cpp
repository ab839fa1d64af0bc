// The results manager on a real database of each kind: the rows a saved run leaves, read back
// through the records; the NULL rules; the settings rows; a failure at any write leaving the
// database exactly as before; deletes; and the renaming of a saved model.

#include <gtest/gtest.h>

#include <algorithm>

#include "../framework/db/DbTestSupport.h"
#include "ResultsTestSupport.h"
#include "framework/UArrayManager.h"
#include "models/UModelFitter.h"
#include "models/UResultsManager.h"
#include "models/UStatsManager.h"
#include "platform/PlatformFolders.h"
#include "framework/USettings.h"

namespace fs = std::filesystem;
using results_test::DumpRunTables;
using results_test::Rows;
using results_test::TCapture;
using results_test::TFailingWrites;

namespace {

using Strings = std::vector<std::string>;

// The queries below have no ORDER BY, so the row order is up to the database. Sorting is by text,
// and expected lists must be written that way: "50|12|..." comes before "50|7|...".
Strings Sorted(Strings a) {
  std::sort(a.begin(), a.end());
  return a;
}

// The fixed time stamp lets a test compare RUN_CODE literally. The row alone is no saved run; it
// goes to the manager together with a model record and a forecast of the same run id.
std::unique_ptr<TForecastRun> RunRow(int aRunId, const std::string& aAnalysis) {
  auto run = std::make_unique<TForecastRun>();
  run->SetRUN_ID(aRunId);
  run->SetNUTS_CODE(3);
  run->SetSTAT_CROP_NO(1);
  run->SetDECADE(15);
  run->SetANALYSIS(aAnalysis);
  run->SetTARGET_YEAR(2005);
  run->SetRUN_CODE(TSQLTimeStamp{2026, 12, 21, 10, 45, 30, 0});
  return run;
}

// The forecast kind is left unset and is stored as 0, which is the second column the tests expect.
std::unique_ptr<TForecastedNutsYield> Forecast(int aRunId, double aYield) {
  auto f = std::make_unique<TForecastedNutsYield>();
  f->SetRUN_ID(aRunId);
  f->SetFORECASTED_YIELD(aYield);
  return f;
}

// Fills the fields that the three kinds of model record share. TRANSFORM_YEARS stays unset here,
// and the regression and moving-average rows then show "None"; the scenario sets its own.
void Period(TModelIndicatifs& m, int aRunId) {
  m.SetRUN_ID(aRunId);
  m.SetDirty(false);
  m.SetSTART_YEAR(1990);
  m.SetEND_YEAR(2004);
  m.SetNUMBER_OF_YEARS(13);
  m.SetYEAR_OFFSET(1965);
  m.SetORDER_OF_TIMETREND(1);
  m.SetRSQ(81.5);
  m.SetRES_STD_DEV(0.3);
  m.SetRMSQ_ERR_PRED(0.41);
  m.SetSTD_ERR_PRED_NEW(0.35);
  m.SetCONST_COEF(4.5);
  m.SetTIMETREND_LIN(0.05);
  m.SetTIMETREND_QUAD(0);
}

// Excluded years 1990 and 1995, indicators 12=0.5 and 7=-1.2 with their t- and p-values.
std::unique_ptr<TRegressionIndicatifs> Regression(int aRunId) {
  auto r = std::make_unique<TRegressionIndicatifs>();
  Period(*r, aRunId);
  r->SetRSQ_ADJ(79.25);
  r->SetMALLOWS_CP(2.5);
  r->SetMAX_VAR_INFL_FACT(1.75);
  r->SetSTD_ERR_PRED_MEAN(0.2);
  r->SetExcludedYears("1990,1995");
  r->SetIncludedIndicators("12=0.5,7=-1.2");
  // The t-values name the indicators in another order than the coefficients do, so they have to be
  // matched by code: indicator 12 must get 2.5 and indicator 7 must get -3.
  r->SetIndicatorTValues("7=-3,12=2.5");
  r->SetIndicatorPValues("12=0.02,7=0.004");
  return r;
}

std::unique_ptr<TScenarioIndicatifs> Scenario(int aRunId) {
  auto s = std::make_unique<TScenarioIndicatifs>();
  Period(*s, aRunId);
  s->SetTRANSFORM_YEARS("Logarithmic");
  s->SetPCOMP_COUNT(2);
  s->SetPERC_EXPL_VARIANCE(87.5);
  s->SetCUTOFFD(1.25);
  s->SetSCEN_MODEL_TYPE("Analyst's choice");
  s->SetSimilarYears("1998,2001");
  // Distances pair with the similar years by position, although they are separated by semicolons
  // and the years by commas. The table receives their square roots: 4 becomes 2 for 1998 and 2.25
  // becomes 1.5 for 2001.
  s->SetDistances("4;2.25");
  return s;
}

std::unique_ptr<TMovingAvgIndicatifs> MovingAverage(int aRunId) {
  auto m = std::make_unique<TMovingAvgIndicatifs>();
  Period(*m, aRunId);
  m->SetWINDOW_SIZE(5);
  m->SetMIN_NUM_YRS_WITH_DATA(3);
  m->SetMIN_NUM_WINDOWS(4);
  // The year 1900 alone stands for no exclusion, so saving this record must leave no row in
  // MODEL_EXCL_YEARS.
  m->SetExcludedYears("1900");
  return m;
}

std::string KindName(const testing::TestParamInfo<TDbmsType>& aInfo) { return DbmsTypeName(aInfo.param); }

}  // namespace

// Gives each test a freshly built fixture database of the kind under test and makes it the active
// one. The results manager and the broker are singletons, so both are dropped before and after
// each test; otherwise a test would go on working with the database of the previous one.
class ResultsManagerOnKind : public testing::TestWithParam<TDbmsType> {
 protected:
  void SetUp() override {
    if (GetParam() == TDbmsType::Firebird) REQUIRE_FIREBIRD();
    // The manager can hold on to a broker, so it is released before the broker itself.
    TResultsManager::FreeInstance();
    TDatabaseBroker::FreeInstance();
    FDb = dbtest::BuildFixture(GetParam(), FFolder.Path());
    FBroker = &dbtest::Activate(FDb);
  }
  // The broker goes before the file is removed, because an open database may keep its file in use.
  // The error code variant of remove keeps a failed clean-up from throwing out of the teardown.
  void TearDown() override {
    TResultsManager::FreeInstance();
    TDatabaseBroker::FreeInstance();
    std::error_code ec;
    if (GetParam() == TDbmsType::Firebird) fs::remove(FDb.File, ec);
  }
  TDatabaseBroker& Broker() { return *FBroker; }
  TResultsManager& Manager() { return TResultsManager::Instance(); }
  // Runs a query on the active database and returns its rows as sorted text, columns joined by
  // bars and a null shown as NULL.
  Strings Of(const std::string& aSql) { return Sorted(Rows(Broker(), aSql)); }

  TFailingWrites FWrites;  // counts only; tests arm it
  dbtest::TTempFolder FFolder;
  dbtest::TFixtureDb FDb;
  // Not owned. It has to be assigned again whenever the broker instance is freed and another
  // database activated, as the write-failure test does between its operations.
  TDatabaseBroker* FBroker = nullptr;
};

// Runs every TEST_P of the fixture once per database kind, with the kind's name in the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, ResultsManagerOnKind, testing::Values(TDbmsType::Sqlite, TDbmsType::Firebird),
                         KindName);

TEST_P(ResultsManagerOnKind, SavedRegressionRunLeavesItsRowsAndReadsBackWhole) {
  auto run = RunRow(50, "R");
  auto model = Regression(50);
  auto forecast = Forecast(50, 5.75);
  // The interactive save takes forecast, model, run, while the batch save takes run, model,
  // forecast. It also needs no InitDatabaseBroker call beforehand.
  Manager().SaveResults(*forecast, *model, *run);
  EXPECT_EQ(Manager().GetDatabaseBroker(), nullptr) << "an interactive save forgets the broker";

  EXPECT_EQ(Of("SELECT RUN_ID, NUTS_CODE, STAT_CROP_NO, DECADE, ANALYSIS, TARGET_YEAR FROM RUN WHERE RUN_ID=50"),
            Strings{"50|3|1|15|R|2005"});
  // The time stamp is stored as its digits, year down to second, without the fraction.
  EXPECT_EQ(Of("SELECT CAST(RUN_CODE AS VARCHAR(20)) FROM RUN WHERE RUN_ID=50"), Strings{"20261221104530"});
  EXPECT_EQ(Of("SELECT * FROM MODEL_REGR_INDICATIFS WHERE RUN_ID=50"),
            Strings{"50|1990|2004|13|None|1965|1|81.5|79.25|0.3|0.41|2.5|1.75|0.2|0.35|4.5|0.05|0"});
  EXPECT_EQ(Of("SELECT * FROM MODEL_EXCL_YEARS WHERE RUN_ID=50"), (Strings{"50|1990", "50|1995"}));
  EXPECT_EQ(Of("SELECT * FROM MODEL_INCL_INDICATORS WHERE RUN_ID=50"),
            (Strings{"50|12|0.5|2.5|0.02", "50|7|-1.2|-3|0.004"}));
  EXPECT_EQ(Of("SELECT * FROM FOREYIELD_HIS_REGION WHERE RUN_ID=50"), Strings{"50|0|5.75"});

  TAggregationList params;
  params.add(new TSqlParameter("RunId", "50", "Integer"));
  // Reads the row back through the record class and its query file, so the mapping from columns to
  // properties is tested as well as the insert.
  auto back = Broker().GetObjects(TRegressionIndicatifs::ClassType(), ".\\Queries\\ModelRegrIndicatifs.sql", &params);
  ASSERT_EQ(back->size(), 1);
  auto* r = back->getItemAs<TRegressionIndicatifs>(1);
  EXPECT_EQ(r->GetTRANSFORM_YEARS(), "None");
  EXPECT_EQ(r->GetYEAR_OFFSET(), 1965);
  EXPECT_DOUBLE_EQ(r->GetRSQ_ADJ(), 79.25);
  EXPECT_DOUBLE_EQ(r->GetSTD_ERR_PRED_NEW(), 0.35);
  EXPECT_EQ(r->GetExcludedYears().ToVector(), (Strings{"1990", "1995"}));
  TStringList* indicators = nullptr;
  r->GetIncludedIndicators(indicators);
  // Only the codes come back in this list, without the coefficients; as text, "12" sorts before
  // "7".
  EXPECT_EQ(Sorted(indicators->ToVector()), (Strings{"12", "7"}));
}

TEST_P(ResultsManagerOnKind, SavedScenarioAndMovingAverageRunsLeaveTheirRows) {
  TCapture capture;
  // The batch saves work on the broker the manager holds and keep it, so one call serves both
  // saves of this test.
  Manager().InitDatabaseBroker();
  auto sRun = RunRow(51, "S");
  auto scenario = Scenario(51);
  // A missing forecast still gets its row, with NULL as the yield.
  auto sForecast = Forecast(51, MissingValue);
  Manager().SaveResultsBatch(*sRun, *scenario, *sForecast);
  EXPECT_EQ(Of("SELECT * FROM MODEL_SCEN_INDICATIFS WHERE RUN_ID=51"),
            Strings{"51|1990|2004|13|Logarithmic|1965|1|81.5|0.41|2|87.5|1.25|Analyst's choice|0.35|4.5|0.05|0"});
  EXPECT_EQ(Of("SELECT * FROM MODEL_SCEN_SIM_YEARS WHERE RUN_ID=51"), (Strings{"51|1998|2", "51|2001|1.5"}));
  EXPECT_EQ(Of("SELECT * FROM MODEL_INCL_INDICATORS WHERE RUN_ID=51"), Strings{}) << "a scenario writes no indicators";
  EXPECT_EQ(Of("SELECT * FROM FOREYIELD_HIS_REGION WHERE RUN_ID=51"), Strings{"51|0|NULL"});

  auto mRun = RunRow(52, "M");
  auto average = MovingAverage(52);
  auto mForecast = Forecast(52, 6.25);
  Manager().SaveResultsBatch(*mRun, *average, *mForecast);
  EXPECT_EQ(Of("SELECT * FROM MODEL_MAVG_INDICATIFS WHERE RUN_ID=52"),
            Strings{"52|1990|2004|13|None|1965|1|5|3|4|0.41|0.35|4.5|0.05|0"});
  EXPECT_EQ(Of("SELECT * FROM MODEL_EXCL_YEARS WHERE RUN_ID=52"), Strings{}) << "1900 alone: only the delete";
  EXPECT_EQ(capture.Count(umtWarning), 0);

  // The scenario answers with the type text saved in its row. The moving-average record was never
  // given a type and answers with its own name.
  EXPECT_EQ(TScenarioIndicatifs::RetrieveUsedModelType(Broker(), 51), "Analyst's choice");
  EXPECT_EQ(TMovingAvgIndicatifs::RetrieveUsedModelType(Broker(), 52), "Simple moving average");
}

// Standard errors within 1 of the missing value or of the calibration code become NULL; the
// interactive save also turns a calibration-code forecast into NULL, the batch save does not.
TEST_P(ResultsManagerOnKind, NullRules) {
  struct TCase {
    // Goes into both standard errors, for the mean and for a new observation, since both follow
    // the same rule.
    double StdErr;
    // The missing value is -99999999999, so adding 2 puts it outside the margin of 1 and it is
    // stored as the number -99999999997, whereas adding 0.5 still gives NULL. The calibration code
    // is -88.888888888, and 0.9 below it is likewise within the margin.
    const char* Stored;
  } cases[] = {{MissingValue + 0.5, "NULL"}, {CalibrationCode, "NULL"}, {CalibrationCode - 0.9, "NULL"},
               {MissingValue + 2, "-99999999997"}, {0.25, "0.25"}};
  // Each case saves under its own run id, 70 to 74, so no case reads the rows of another.
  int runId = 70;
  for (const auto& c : cases) {
    auto model = Regression(runId);
    model->SetSTD_ERR_PRED_MEAN(c.StdErr);
    model->SetSTD_ERR_PRED_NEW(c.StdErr);
    auto forecast = Forecast(runId, CalibrationCode);
    Manager().SaveResults(*forecast, *model, *RunRow(runId, "R"));
    const std::string id = std::to_string(runId);
    EXPECT_EQ(Of("SELECT STD_ERR_PRED_MEAN, STD_ERR_PRED_NEW FROM MODEL_REGR_INDICATIFS WHERE RUN_ID=" + id),
              Strings{std::string(c.Stored) + "|" + c.Stored});
    EXPECT_EQ(Of("SELECT FORECAST_KIND, FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID=" + id),
              Strings{"0|NULL"});
    ++runId;
  }
  // From here the batch path: the same calibration code as forecast is written out as a number.
  Manager().InitDatabaseBroker();
  auto forecast = Forecast(80, CalibrationCode);
  Manager().SaveResultsBatch(*RunRow(80, "R"), *Regression(80), *forecast);
  EXPECT_EQ(Of("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID=80"), Strings{"-88.888888888"});
}

// A value that reads as a number of at most 2e13 is stored as number, anything else as text.
TEST_P(ResultsManagerOnKind, SettingsRowsSplitNumbersFromTexts) {
  TSettings settings;
  settings.SetRUN_ID(60);
  settings.SetTimetrendSignificanceLevel("0.05");
  settings.SetStartYear("1990");
  settings.SetExcludedYears("1990,1995");
  // As a number this is about 2.03e13, just above the limit, so a time stamp of this form is kept
  // as text and does not lose its digits to a floating-point column.
  settings.SetTimestamp("20261221104530");
  // Each pair of blanks is replaced by one blank in a single pass: the two blanks become one and
  // the four become two, not one.
  settings.SetDescription("two  words    four");
  TCapture capture;
  Manager().SaveSettings(settings);
  // SaveSettings reports a failure as an error message and does not throw, so without this check a
  // failed save would only show up as missing rows. The first message is printed to tell the
  // cause.
  EXPECT_EQ(capture.Count(umtError), 0) << (capture.Messages.empty() ? "" : capture.Messages[0].first);
  // Returns text and number of one setting of run 60. Numbers leave the text empty, texts leave
  // the number at 0.
  auto row = [&](const std::string& aName) {
    return Of("SELECT STRVALUE, NUMVALUE FROM MODEL_SETTINGS WHERE RUN_ID=60 AND DESCRIPTION='" + aName + "'");
  };
  EXPECT_EQ(row("TimetrendSignificanceLevel"), Strings{"|0.05"});
  EXPECT_EQ(row("StartYear"), Strings{"|1990"});
  EXPECT_EQ(row("ExcludedYears"), Strings{"1990,1995|0"});
  EXPECT_EQ(row("Timestamp"), Strings{"20261221104530|0"});
  EXPECT_EQ(row("Description"), Strings{"two words  four|0"});
  // The save shortens the blanks in the caller's object too, not just in the stored row.
  EXPECT_EQ(settings.GetDescription(), "two words  four");
  // Six of the properties get no settings row; a property added to TSettings changes both sides
  // unless it is also left out of the save.
  EXPECT_EQ(Of("SELECT COUNT(*) FROM MODEL_SETTINGS WHERE RUN_ID=60"),
            Strings{std::to_string(settings.Properties().Count() - 6)});

  TSettings empty;
  empty.SetRUN_ID(61);
  empty.SetDescription("");
  Manager().SaveSettings(empty);
  EXPECT_EQ(Of("SELECT STRVALUE, NUMVALUE FROM MODEL_SETTINGS WHERE RUN_ID=61 AND DESCRIPTION='Description'"),
            Strings{"|0"});
}

// Every write of a save, counted once, fails in turn: the database is left exactly as before and
// the failure reaches the caller. The batch saves replace the fixture's run 1, so their deletes
// must roll back too.
TEST_P(ResultsManagerOnKind, AFailureAtAnyWriteLeavesTheDatabaseAsBefore) {
  struct TOperation {
    const char* Name;
    // Is called again for each write that is made to fail, so it builds its records afresh every
    // time and fetches the broker itself where the call needs one.
    std::function<void()> Run;
  };
  // Shared by two operations through the reference capture, so each sets the run id it needs
  // before saving.
  TSettings settings;
  settings.SetRUN_ID(1);
  std::vector<TOperation> operations = {
      {"interactive regression with settings",
       [&] {
         auto f = Forecast(90, 5.0);
         settings.SetRUN_ID(90);
         Manager().SaveResults(*f, *Regression(90), *RunRow(90, "R"), &settings);
       }},
      {"batch regression over run 1",
       [&] {
         auto f = Forecast(1, 5.0);
         settings.SetRUN_ID(1);
         Manager().InitDatabaseBroker();
         Manager().SaveResultsBatch(*RunRow(1, "R"), *Regression(1), *f, &settings);
       }},
      {"batch scenario", [&] {
         auto f = Forecast(91, 5.0);
         Manager().InitDatabaseBroker();
         Manager().SaveResultsBatch(*RunRow(91, "S"), *Scenario(91), *f);
       }},
      {"batch moving average", [&] {
         auto f = Forecast(92, 5.0);
         Manager().InitDatabaseBroker();
         Manager().SaveResultsBatch(*RunRow(92, "M"), *MovingAverage(92), *f);
       }},
      {"delete of run 1", [&] {
         Manager().InitDatabaseBroker();
         Manager().DeleteRegressionModel(1);
       }},
  };
  int rebuilt = 0;
  for (const auto& op : operations) {
    // Taken anew for each operation, because the fixture has been rebuilt since the last one.
    const Strings before = DumpRunTables(Broker());
    int writes = 0;
    // Attempt k lets write k fail. An operation with n writes fails on attempts 1 to n and gets
    // through on attempt n + 1, where the loop ends with writes = k - 1 = n. The number of writes
    // therefore need not be known in advance.
    for (int k = 1;; ++k) {
      TFailingWrites::Arm(k);
      TCapture capture;
      bool failed = false;
      try {
        op.Run();
      } catch (const std::runtime_error& e) {
        failed = true;
        // Any other message would mean that something besides the injected failure went wrong,
        // perhaps because an earlier attempt left its traces.
        EXPECT_STREQ(e.what(), "Injected failure") << op.Name << " at write " << k;
      }
      if (!failed) {
        writes = k - 1;
        break;
      }
      EXPECT_EQ(DumpRunTables(Broker()), before) << op.Name << " failing at write " << k;
      // A delete that was rolled back must not have announced success for the tables it had
      // already handled.
      EXPECT_EQ(capture.Count(umtInfo, "Successfullly deleted"), 0) << op.Name;
    }
    // Guards against an empty pass: if the injected failure never struck, the first attempt would
    // succeed and nothing would have been tested.
    EXPECT_GE(writes, 3) << op.Name;
    // Disarms the injection first, so that the writes that rebuild the fixture are not hit by it.
    TFailingWrites::Arm(0);
    // The last pass succeeded: put the fixture back for the next operation.
    TResultsManager::FreeInstance();
    TDatabaseBroker::FreeInstance();
    std::error_code ec;
    if (GetParam() == TDbmsType::Firebird) fs::remove(FDb.File, ec);
    // Each rebuild gets a numbered folder of its own, so it never meets the files of the previous
    // fixture.
    const fs::path folder = FFolder.Path() / std::to_string(++rebuilt);
    fs::create_directories(folder);
    FDb = dbtest::BuildFixture(GetParam(), folder);
    // The old pointer went stale when the broker was freed above, and Broker() hands out whatever
    // is stored here.
    FBroker = &dbtest::Activate(FDb);
  }
}

TEST_P(ResultsManagerOnKind, AFailingSettingsSaveRollsBackAndReportsAnError) {
  TSettings settings;
  settings.SetRUN_ID(95);
  TCapture capture;
  // The first two setting rows are written before the third write fails, so a count of 0 at the
  // end proves the rollback.
  TFailingWrites::Arm(3);
  // Unlike SaveResults, this call returns normally after a failure; the error message is the
  // caller's only sign of it.
  Manager().SaveSettings(settings);
  EXPECT_EQ(capture.Count(umtError, "Injected failure"), 1);
  EXPECT_EQ(Of("SELECT COUNT(*) FROM MODEL_SETTINGS WHERE RUN_ID=95"), Strings{"0"});
}

TEST_P(ResultsManagerOnKind, DeleteRemovesEveryRowOfTheRunAndTellsWhichTables) {
  TCapture capture;
  Manager().InitDatabaseBroker();
  Manager().DeleteRegressionModel(1);
  const Strings all = DumpRunTables(Broker());
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const std::string& r) {
    // The colon and the bar enclose the whole run id, so a row of run 11 would not match.
    return r.find(":1|") != std::string::npos;
  })) << "a row of run 1 is left";
  // Six tables report with this wording. The RUN table has a message of its own, checked further
  // down, and is not counted here.
  EXPECT_EQ(capture.Count(umtInfo, "Successfullly deleted one or more records from table "), 6);

  // A moving-average run without a forecast row: no message for that table, the rest goes on.
  auto run = RunRow(53, "M");
  Manager().SaveResultsBatch(*run, *MovingAverage(53), *Forecast(53, 1.0));
  // Takes the forecast row away directly in the database, so the delete meets a table with nothing
  // to remove.
  dbtest::ExecOnFixture(FDb, {"DELETE FROM FOREYIELD_HIS_REGION WHERE RUN_ID=53"});
  Manager().InitDatabaseBroker();
  // Drops the messages of the first delete, which would otherwise count towards the checks below.
  capture.Messages.clear();
  Manager().DeleteMovingAvgResult(53);
  EXPECT_EQ(capture.Count(umtInfo, "FOREYIELD_HIS_REGION"), 0);
  EXPECT_EQ(capture.Count(umtInfo, "Successfullly deleted record(s) from table RUN"), 1);
  EXPECT_EQ(Of("SELECT COUNT(*) FROM RUN WHERE RUN_ID=53"), Strings{"0"});
}

TEST_P(ResultsManagerOnKind, ModelDescriptionIsStoredAsTypedAndNeedsABroker) {
  // Apostrophe, double quotes, a double blank and SQL text in one value. It must come back
  // character for character, even the double blank that SaveSettings would shorten.
  const std::string value = "Farmer's  \"best\" model'); DELETE FROM RUN; --";
  // No InitDatabaseBroker call has been made yet in this test, so the manager holds no broker and
  // refuses to work.
  EXPECT_THROW(Manager().UpdateModelDescription(1, value), std::runtime_error);
  try {
    Manager().DeleteRegressionModel(1);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Connection to the database was lost!");
  }
  Manager().InitDatabaseBroker();
  Manager().UpdateModelDescription(1, value);
  EXPECT_EQ(Of("SELECT STRVALUE FROM MODEL_SETTINGS WHERE RUN_ID=1 AND DESCRIPTION='Description'"), Strings{value});
  // The statement inside the description was stored as text and not executed: the fixture's single
  // run is still there.
  EXPECT_EQ(Of("SELECT COUNT(*) FROM RUN"), Strings{"1"});
}

// The whole road on the demo database: the array manager's data of one selection, a regression
// on the trend and two indicators fitted by the library, the record built by the statistics
// manager, saved with its settings and read back through the records.
TEST(DemoDatabase, ARegressionRunFittedOnTheDemoDatabaseIsSavedAndReadBackWhole) {
  const fs::path demo = fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db";
  if (!fs::exists(demo)) GTEST_SKIP() << "the demo database was not built";
  dbtest::TTempFolder folder;
  // The test writes a run, so it works on a copy and leaves the built demo database unchanged.
  fs::copy_file(demo, folder.Path() / "demo.db");
  // Instances left over from earlier tests would keep their old connection or selection; freeing
  // them makes the calls below start on the copy.
  TResultsManager::FreeInstance();
  TArrayManager::FreeInstance();
  TDatabaseBroker::FreeInstance();
  TDatabaseBroker& broker = TDatabaseBroker::Instance((folder.Path() / "demo.db").string(), "", "", "Sqlite", false);

  TArrayManager& arrays = TArrayManager::Instance();
  // The whole selection is set before the first getter, so crop years, yields and indicators
  // describe the same set of observations.
  arrays.SetNutsCode(3);
  arrays.SetStatCropNo(1);
  arrays.SetDecade(15);
  arrays.SetStartYear(1990);
  arrays.SetEndYear(2019);
  arrays.SetTargetYear(2020);
  arrays.SetExcludedYears("1995");
  arrays.SetIncludedIndicators("RAIN,TAVG");
  TYearArray years = arrays.GetCropYears();
  TYieldArray yields = arrays.GetYields();
  auto indicators = std::make_unique<TIndicatorMatrix>(arrays.GetIndicatorData());
  std::int32_t n = arrays.NumObservations();
  // 1990 to 2019 are 30 years, less the excluded 1995 makes 29, and the target year 2020 is added
  // as the last observation.
  ASSERT_EQ(n, 30) << "29 years with statistics and the appended target year";

  // The folder points to the built binaries only while the fitter is constructed, which is when it
  // binds its routine. It is set back at once, before the record queries further down.
  platform::SetProgramFolderForTesting(KORVANA_BIN_DIR);
  TModelFitter fitter;
  platform::SetProgramFolderForTesting(dbtest::ProgramFolder());
  ASSERT_TRUE(fitter.RoutineBound());
  // The four estimates are the constant, one trend term and the two indicators. Changing trend or
  // numIncl means changing numEst with them.
  std::int32_t ld = 45, numInd = 30, trend = 1, orth = 0, numIncl = 2, numEst = 4, ldCoef = 33, ldVcov = 33, status = 0;
  double rms = MissingValue, offset = 1990, missing = MissingValue;
  // Position 0 is not used: the list counts from 1, and its values are the numbers of the
  // indicators in the selection, not their codes.
  TIndicatorArray included{};
  included[1] = 1;  // 01 RAIN
  included[2] = 2;  // 02 TAVG
  TStatisticsArray stats{};
  auto coefficients = std::make_unique<TCoefficientsMatrix>();
  auto varCov = std::make_unique<TVarCovMatrix>();
  auto cases = std::make_unique<TCaseStatsMatrix>();
  TLimitsArray limits{};
  fitter.RunModelProc(n, yields, years, *indicators, ld, numInd, trend, rms, orth, offset, missing, numIncl,
                      included, numEst, ldCoef, ldVcov, stats, *coefficients, *varCov, *cases, limits, status);
  // Only a positive status is treated as a failed fit; zero and negative values are accepted.
  ASSERT_LE(status, 0);

  auto model = TStatsManager::Instance().GetIndicatifs(n, trend, numIncl, offset, included, stats, *coefficients);
  // The save form of the lists: code=value per indicator.
  TStringList *numbers = nullptr, *t = nullptr, *p = nullptr;
  model->GetIncludedIndicators(numbers, t, p);
  std::string coef, tv, pv;
  for (int k = 0; k < 2; ++k) {
    // The record lists indicators by number, while the database stores codes, so each number is
    // translated before the save, for example 1 into RAIN.
    const std::string code = arrays.GetIndicatorCode(std::stoi(numbers->Get(k)));
    // Row 1 of the coefficients is the constant and row 2 the linear trend, so with trend = 1 the
    // indicators start at row 3: RAIN is read from row 3 and TAVG from row 4.
    coef += (k ? "," : "") + code + "=" + FloatToStrGeneral((*coefficients)(trend + 2 + k, 1));
    tv += (k ? "," : "") + code + "=" + t->Get(k);
    pv += (k ? "," : "") + code + "=" + p->Get(k);
  }
  // Replaces the numbered list with the code=value form that the save splits into rows. All three
  // lists must name the same codes, since the t- and p-values are matched to the coefficients by
  // code.
  model->SetIncludedIndicators(coef);
  model->SetIndicatorTValues(tv);
  model->SetIndicatorPValues(pv);
  model->SetRUN_ID(500);
  model->SetSTART_YEAR(1990);
  model->SetEND_YEAR(2019);
  model->SetExcludedYears("1995");
  TForecastRun run;
  run.SetRUN_ID(500);
  run.SetNUTS_CODE(3);
  run.SetSTAT_CROP_NO(1);
  run.SetDECADE(15);
  run.SetANALYSIS("R");
  run.SetTARGET_YEAR(2020);
  run.SetRUN_CODE(TSQLTimeStamp{2026, 12, 21, 9, 0, 0, 0});
  TForecastedNutsYield forecast;
  forecast.SetRUN_ID(500);
  // The forecast comes from the fitter, not from the record, so RunModelProc must have run before
  // this line.
  forecast.SetFORECASTED_YIELD(fitter.PRED());
  TRegressionSettings settings;
  settings.SetRUN_ID(500);
  // The double blank is there on purpose: it is read back as a single one at the end.
  settings.SetDescription("demo  run");
  TResultsManager::Instance().SaveResults(forecast, *model, run, &settings);

  TAggregationList params;
  params.add(new TSqlParameter("RunId", "500", "Integer"));
  auto back = broker.GetObjects(TRegressionIndicatifs::ClassType(), ".\\Queries\\ModelRegrIndicatifs.sql", &params);
  ASSERT_EQ(back->size(), 1);
  auto* r = back->getItemAs<TRegressionIndicatifs>(1);
  // This is the number of observations passed to GetIndicatifs, so the appended target year is
  // included.
  EXPECT_EQ(r->GetNUMBER_OF_YEARS(), 30);
  // The checks compare the database with the raw output of the fit, so they cover the statistics
  // manager's record, the save and the reading back in one go.
  EXPECT_DOUBLE_EQ(r->GetRSQ(), stats[11]);
  EXPECT_DOUBLE_EQ(r->GetRSQ_ADJ(), stats[12]);
  EXPECT_DOUBLE_EQ(r->GetSTD_ERR_PRED_NEW(), stats[19]);
  EXPECT_DOUBLE_EQ(r->GetCONST_COEF(), (*coefficients)(1, 1));
  EXPECT_DOUBLE_EQ(r->GetTIMETREND_LIN(), (*coefficients)(2, 1));
  EXPECT_EQ(r->GetExcludedYears().ToVector(), Strings{"1995"});
  TStringList* codes = nullptr;
  r->GetIncludedIndicators(codes);
  EXPECT_EQ(codes->ToVector(), (Strings{"RAIN", "TAVG"}));
  // Confirms the row arithmetic above: the second indicator's stored coefficient has to be the one
  // in row 4.
  EXPECT_EQ(Rows(broker, "SELECT MODEL_COEF FROM MODEL_INCL_INDICATORS WHERE RUN_ID=500 AND INDICATOR_CODE='TAVG'"),
            Strings{FloatToStrGeneral((*coefficients)(4, 1))});
  EXPECT_EQ(Rows(broker, "SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID=500"),
            Strings{FloatToStrGeneral(fitter.PRED())});
  EXPECT_EQ(Rows(broker, "SELECT STRVALUE FROM MODEL_SETTINGS WHERE RUN_ID=500 AND DESCRIPTION='Description'"),
            Strings{"demo run"});

  // Closes the connection while the temporary folder still exists; the folder object is destroyed
  // afterwards, at the end of the test, and later tests start without these instances.
  TResultsManager::FreeInstance();
  TArrayManager::FreeInstance();
  TDatabaseBroker::FreeInstance();
}
