// The settings viewer's rows and filters, the model-test export and the restore after a model
// test, without their windows, on a copy of the demo database.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "TestFiles.h"
#include "WindowTestSupport.h"
#include "datamgmt/UModelTestApply.h"
#include "datamgmt/UModelTestExport.h"
#include "datamgmt/USettingsViewRows.h"
#include "framework/UArrayManager.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniDatabase.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"

namespace fs = std::filesystem;

namespace {

// Checks the logic behind the settings windows by calling it directly and comparing its results
// with worked cases. The first two tests need only settings objects built in memory, while the
// export test inserts runs into the fixture's database and reads back the CSV written under its
// root folder. The apply test works on the process-wide settings, array and database singletons,
// passing in a function that plays the batch run and disturbs them. The last test is pure
// arithmetic on months and years and uses no fixture.
class ModelTest : public windowtest::TWindowTest {};

// Codes other than A and B give "00", so a "00" in a summary shows that something which is no
// indicator was looked up.
std::string NumberOf(const std::string& aCode) {
  if (aCode == "A") return "03";
  if (aCode == "B") return "12";
  return "00";
}

}  // namespace

TEST_F(ModelTest, ViewerRowsSummariseIndicatorsAndDates) {
  struct TCase {
    const char* Kind;
    const char* Trend;
    const char* Forced;
    const char* Free;
    const char* Expected;
  };
  // The text ends in "trend " with its trailing space when no indicators follow, and trend orders
  // 1 and 2 read the same. Indicators come out by ascending number: "B,A" gives "03 + 12".
  const TCase cases[] = {
      {"R", "1", "A", "B", "trend + 03 + 12"},
      {"R", "0", "A", "0", "03"},  // the free indicator 0 is no indicator
      {"R", "2", "", "", "trend "},
      {"S", "0", "", "B,A", "03 + 12"},
      {"M", "1", "", "", "trend "},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TSettings> settings;
    // The kind decides which columns count: a scenario takes its included indicators from Free and
    // ignores Forced, and a moving average ignores both.
    if (c.Kind[0] == 'R') {
      auto regression = std::make_unique<TRegressionSettings>();
      regression->SetForcedIndicators(c.Forced);
      regression->SetFreeIndicators(c.Free);
      settings = std::move(regression);
    } else if (c.Kind[0] == 'S') {
      auto scenario = std::make_unique<TScenarioSettings>();
      scenario->SetIncludedIndicators(c.Free);
      settings = std::move(scenario);
    } else {
      settings = std::make_unique<TMovingAvgSettings>();
    }
    settings->SetOrderOfTimetrend(c.Trend);
    EXPECT_EQ(IndicatorSummary(*settings, NumberOf), c.Expected) << c.Kind << " " << c.Forced << "/" << c.Free;
  }
  // A stamp must be 14 digits, of which the first eight give the date; otherwise the second
  // argument comes back unchanged.
  EXPECT_EQ(DateSavedText("20200714103000", "15/07/2020"), "14/07/2020");
  EXPECT_EQ(DateSavedText("2020071410300", "15/07/2020"), "15/07/2020") << "13 characters: today";
  EXPECT_EQ(DateSavedText("2020xx14103000", "15/07/2020"), "15/07/2020");
}

// Sets of dekads 15 and 16 and of both kinds; the filters as the table of the database page.
TEST_F(ModelTest, DatabaseListingFollowsTheFilters) {
  std::vector<std::unique_ptr<TSettings>> owned;
  const auto add = [&](int aRunId, int aDekad, char aKind) {
    // Both arms are spelled as pointers to the base type, because the conditional operator finds
    // no common type for two different derived pointers.
    std::unique_ptr<TSettings> s = aKind == 'R' ? std::unique_ptr<TSettings>(new TRegressionSettings)
                                                : std::unique_ptr<TSettings>(new TScenarioSettings);
    s->SetRUN_ID(aRunId);
    s->SetDECADE(aDekad);
    s->SetANALYSIS(std::string(1, aKind));
    s->IsComplete = true;
    owned.push_back(std::move(s));
  };
  add(1, 15, 'R');
  add(2, 16, 'R');
  add(3, 15, 'S');
  add(4, 15, 'R');
  add(5, 16, 'S');
  // These pointers are borrowed, so owned must outlive both this list and the listings made from
  // it.
  std::vector<const TSettings*> sets;
  for (const auto& s : owned) sets.push_back(s.get());
  struct TCase {
    bool Dekad, Analysis;
    std::vector<int> Runs;
    // The expected proposal is a run number, whereas the listing's Proposed is an index into its
    // rows: with rows 1, 3, 4 the index 2 means run 4.
    int ProposedRun;
  };
  const TCase cases[] = {
      {true, true, {1, 4}, 4},           // the last of the current dekad and analysis
      {true, false, {1, 3, 4}, 4},       // the last of the dekad that also has the analysis
      {false, true, {1, 2, 4}, 4},
      {false, false, {1, 2, 3, 4, 5}, 4},
  };
  for (const TCase& c : cases) {
    const TSettingsListing listing = ListDatabaseSets(sets, c.Dekad, c.Analysis, 15, atRegression);
    std::vector<int> runs;
    for (const TSettings* s : listing.Rows) runs.push_back(s->GetRUN_ID());
    EXPECT_EQ(runs, c.Runs) << c.Dekad << c.Analysis;
    // Must stop the test here, since a negative index cast to size_t below would read far outside
    // the rows.
    ASSERT_GE(listing.Proposed, 0);
    EXPECT_EQ(listing.Rows[static_cast<std::size_t>(listing.Proposed)]->GetRUN_ID(), c.ProposedRun);
  }
  // Fixing both dekad and analysis leaves one file set to try; freeing the analysis gives 4, and
  // freeing the dekad too gives 4 times 36, or 144.
  EXPECT_EQ(FileSetsToTry(true, true, 15, atScenario).size(), 1u);
  EXPECT_EQ(FileSetsToTry(true, false, 15, atScenario).size(), 4u);
  EXPECT_EQ(FileSetsToTry(false, false, 15, atScenario).size(), 4u * 36u);
}

// Run 12 is a regression run, run 15 a scenario run: only run 12 is listed; its area name of
// three words and its real numbers are written as one field each, with '.' whatever the locale.
TEST_F(ModelTest, ExportWritesTheRegressionModelsOfTheRuns) {
  // Run 12 has crop 2 and dekad 16, unlike the selection's crop 1 and dekad 15, so the expected
  // "Grain maize" and "16" can only come from the run itself.
  windowtest::Exec(Database,
                   "INSERT INTO RUN VALUES (12, 8, 2, 16, 'R', 2020, 20200715103000);"
                   "INSERT INTO RUN VALUES (15, 9, 1, 15, 'S', 2020, 20200715103001);"
                   "INSERT INTO MODEL_REGR_INDICATIFS (RUN_ID, START_YEAR, END_YEAR, NUMBER_OF_YEARS, YEAR_OFFSET, "
                   "ORDER_OF_TIMETREND, RSQ, RSQ_ADJ, RES_STD_DEV, RMSQ_ERR_PRED) "
                   "VALUES (12, 1990, 2019, 29, 1980, 1, 0.5, 0.4375, 0.123456789012345678, 1e-20);"
                   "INSERT INTO MODEL_INCL_INDICATORS VALUES (12, 'CWB', 1.0, 2.0, 0.01);"
                   "INSERT INTO MODEL_INCL_INDICATORS VALUES (12, 'NDVI', 1.0, 2.0, 0.01);");
  TExportSelection selection;
  // The quotes inside the name make the export double them.
  selection.AreaName = [](int aCode) { return aCode == 8 ? std::string("Aalvik \"Coast\" North") : std::string(); };
  selection.CurrentAreaName = "Korvana";
  selection.StatCropNo = 1;
  selection.StatCropName = "Soft wheat";
  selection.Decade = 15;
  TModelTestExport exporter(IniDatabaseBroker(), selection);
  // The list starts with the given run itself, and is "0" when no run has that number or a higher
  // one.
  EXPECT_EQ(exporter.RunsFrom(12), "12,15");
  EXPECT_EQ(exporter.RunsFrom(16), "0");
  const fs::path file = Root / "export.csv";
  // The result counts the models written, not the runs examined: two runs, one model.
  EXPECT_EQ(exporter.ExportLastRunsToCsv(12, file.string()), 1);
  const std::string text = testfiles::ReadFile(file);
  // Lines end in CR LF; cutting at the line feed leaves the carriage return in the expected
  // header.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "\"RUN_ID\",\"AREA_NAME\",\"CROP_NAME\",\"ANALYSIS\",\"TARGET_YEAR\",\"TREND\",\"INDICATORS\",\"DEKAD\","
            "\"RSQ\",\"RSQ_ADJ\",\"RES_STD_DEV\",\"RMSQ_ERR_PRED\"\r");
  // Real numbers keep 15 significant digits, so 0.123456789012345678 is rounded to
  // 0.123456789012346.
  EXPECT_NE(text.find("\"12\",\"Aalvik \"\"Coast\"\" North\",\"Grain maize\",\"R\",\"2020\",\"1\",\"CWB+NDVI\",\"16\","
                      "\"0.5\",\"0.4375\",\"0.123456789012346\",\"1e-20\""),
            std::string::npos)
      << text;
  EXPECT_EQ(ErrorOf([&] { exporter.ExportRunsToCsv("12;15", file.string()); }), "Delimited string is invalid!");
}

// Whatever the batch run does to the program's state, or raises, the analyst's settings,
// selection and connection are back afterwards.
TEST_F(ModelTest, ApplyRestoresTheAnalystsStateWhateverTheRunDoes) {
  TSettingsManager& manager = TSettingsManager::Instance();
  manager.SetAppliesTo('R');
  TSettings& current = manager.Settings();
  current.SetNUTS_CODE(8);
  current.SetSTAT_CROP_NO(1);
  current.SetDECADE(15);
  current.SetStartYear("1990");
  current.SetEndYear("2019");
  current.SetTargetYear("2020");
  current.SetExcludedYears("2003");
  struct TCase {
    bool Raises;
    int ExitCode;
  };
  // The state is set up once, before the loop, so the second case starts from whatever the first
  // one restored.
  for (const TCase& c : {TCase{false, 1}, TCase{true, 0}}) {
    const TModelTestBatchRun run = [&](const std::string& aFile, bool) {
      EXPECT_EQ(aFile, "duplicated.csv");
      TSettingsManager::Instance().Settings().SetNUTS_CODE(12);
      TSettingsManager::Instance().Settings().SetDECADE(3);
      TArrayManager::Instance().SetNutsCode(12);
      TDatabaseBroker::Instance().InActivate();
      // Thrown only after the state has been changed, so the restore has to work on the exception
      // path as well.
      if (c.Raises) throw std::runtime_error("the batch run failed");
      return c.ExitCode;
    };
    std::string error;
    TModelTestOutcome outcome;
    try {
      outcome = TModelTestApply::Apply("duplicated.csv", run);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // The exception must still reach the caller with its own message after the restore.
    EXPECT_EQ(error, c.Raises ? "the batch run failed" : "");
    if (!c.Raises) {
      EXPECT_EQ(outcome.ExitCode, 1);
      EXPECT_GT(outcome.FirstRunId, 0);
    }
    EXPECT_EQ(&TSettingsManager::Instance(), &manager);
    EXPECT_EQ(manager.Settings().GetNUTS_CODE(), 8);
    EXPECT_EQ(manager.Settings().GetDECADE(), 15);
    EXPECT_EQ(manager.GetAppliesTo(), 'R');
    EXPECT_TRUE(TDatabaseBroker::Instance().Active());
    // The test never gives the array manager a dekad, end year or excluded years, so these values
    // have to come from the analyst's settings.
    TArrayManager& arrays = TArrayManager::Instance();
    EXPECT_EQ(arrays.GetNutsCode(), 8);
    EXPECT_EQ(arrays.GetDecade(), 15);
    EXPECT_EQ(arrays.GetEndYear(), 2019);
    EXPECT_EQ(arrays.GetExcludedYears(), "2003");
  }
}

TEST(ModelTestYears, DefaultEndAndTargetYearFollowTheAgriculturalYear) {
  struct TCase {
    int StartMonth, Month, End, Target;
  };
  // The target is the year in which the running agricultural year ends, and the end year is the
  // one before. With an October start, July 2020 gives 2019 and 2020, but by November a new year
  // has begun, giving 2020 and 2021.
  for (const TCase& c : {TCase{1, 7, 2019, 2020}, TCase{10, 7, 2019, 2020}, TCase{10, 11, 2020, 2021}}) {
    int end = 0, target = 0;
    TModelTestApply::DefaultYears(c.StartMonth, c.Month, 2020, end, target);
    EXPECT_EQ(end, c.End) << c.StartMonth << "/" << c.Month;
    EXPECT_EQ(target, c.Target);
  }
}
