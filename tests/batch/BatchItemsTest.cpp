// The scenario and moving-average items of a batch run, end to end: the batch runner reads a
// settings file, the items fit their models on a copy of the demo database with the numerical
// library of the program folder, and the rows they save are read back. Also the regression
// item's choice of a model by each criterion, under the program folder's statistics names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "batch/UBatchMovingAvgItem.h"
#include "TestFolders.h"
#include "batch/UBatchRegressionItem.h"
#include "batch/UBatchRunner.h"
#include "batch/UBatchScenarioItem.h"
#include "models/UResultsManager.h"
#include "models/UStatsManager.h"
#include "models/UScenarioModel.h"
#include "framework/UArrayManager.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
  static const fs::path root = testfolders::ProcessRoot("korvana-batch-items");
  return root;
}

fs::path IniFile() { return testfolders::IniFileUnder(Root()); }

// The program folder of the build: the library, the query files and the demo database.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testfolders::TFolderEnvironment(Root(), KORVANA_BIN_DIR));

class TLines : public IBatchLogSink {
 public:
  void ShowLine(const std::string& aText) override { Lines.push_back(aText); }
  std::vector<std::string> Lines;
};

using TSettingRows = std::map<std::string, std::string>;

// Region 8, crop 1, dekad 15 of the demo database: yields 1990-2019, target 2020.
TSettingRows CommonRows() {
  return {{"TargetYear", "2020"},  {"StartYear", "1990"},         {"EndYear", "2019"},
          {"ExcludedYears", ""},   {"TrendModelType", "Linear"},  {"TimetrendSignificanceLevel", "0.05"},
          {"TransformType", "None"}, {"YearOffset", "1980"},      {"OrderOfTimetrend", "1"},
          {"NumInclYears", "30"},  {"Username", ""},              {"Description", "test"},
          {"Timestamp", ""}};
}

TSettingRows ScenarioRows(const TSettingRows& aChanges = {}) {
  TSettingRows rows = CommonRows();
  rows.insert({{"IncludedIndicators", "RAIN,TAVG,RAD,CWB,NDVI"}, {"MinPCompCount", "2"},
               {"MinExplVariance", "0.8"}, {"CutOffD1", "2.5"}, {"MinSimYears", "3"}, {"MinObs", "10"}});
  for (const auto& [name, value] : aChanges) rows[name] = value;
  return rows;
}

TSettingRows MovingAverageRows(const TSettingRows& aChanges = {}) {
  TSettingRows rows = CommonRows();
  rows.insert({{"WindowSize", "5"}, {"MinNumYearsWithData", "3"}, {"MinNumWindows", "5"}});
  for (const auto& [name, value] : aChanges) rows[name] = value;
  return rows;
}

struct TItem {
  int region, crop, dekad;
  char analysis;
  TSettingRows rows;
};

class BatchItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Root() / "db");
    fs::copy_file(fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db", Database(),
                  fs::copy_options::overwrite_existing);
    WriteIni("");
  }
  void TearDown() override {
    TResultsManager::FreeInstance();
    TArrayManager::FreeInstance();
    TSettingsManager::FreeInstance();
    TScenarioModel::FreeInstance();
    TDatabaseBroker::FreeInstance();
    TIniObject::FreeInstance();
  }

  static fs::path Database() { return Root() / "db" / "Korvana.db"; }

  // The demo configuration with aExtraLines ("Key=Value\r\n" each) overriding its keys.
  static void WriteIni(const std::string& aExtraLines) {
    std::map<std::string, std::string> keys = {
        {"UseDps", "N"}, {"Dbms", "Sqlite"}, {"DbQualifier", Database().string()}, {"TempDbms", "Sqlite"},
        {"TempUsername", ""}, {"TempPassword", ""}, {"DefaultTimetrendSignificanceLevel", "0.1"},
        {"DefaultTermSignificanceLevel", "0.05"}, {"TrendModelType", "Linear"}, {"MaxVifMeasure", "5"},
        {"YearOffset", "1980"}, {"MaxWeight", "2.5"}, {"RecentYearsWindowSize", "5"},
        {"ShrinkingWindowMinimumSize", "4"}, {"MinNumAvailYears", "8"}, {"SaveForecastedYield", "Y"},
        {"ForceMovingAvgModel", "N"}, {"SecToCloseBatchWindow", "0"}, {"DebugLevel", "0"},
        {"Fields", "REG_MAP_ID,STAT_CROP_NO,DECADE,ANALYSIS,SETTING_NAME,VALUE"},
        {"FieldSizes", "10,10,10,1,50,255"}, {"FieldTypes", "Integer,Integer,Integer,String,String,String"},
        {"SettingsFileExt", "csv"}};
    std::string text = "[settings]\r\n";
    std::size_t pos = 0;
    while (pos < aExtraLines.size()) {
      const std::size_t end = aExtraLines.find("\r\n", pos);
      const std::string line = aExtraLines.substr(pos, end - pos);
      keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
      pos = end == std::string::npos ? aExtraLines.size() : end + 2;
    }
    for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    fs::create_directories(IniFile().parent_path());
    std::ofstream(IniFile(), std::ios::binary) << text;
    TIniObject::FreeInstance();
    TSettingsManager::FreeInstance();
  }

  // Runs a settings file; answers the log lines.
  static std::vector<std::string> RunFile(const fs::path& aFile) {
    TLines sink;
    {
      TBatchRunner runner(sink);
      runner.FormCreate();
      EXPECT_TRUE(runner.SetSettingsFileName(aFile.string()));
      runner.Run();
    }
    TResultsManager::FreeInstance();
    TDatabaseBroker::FreeInstance();
    return sink.Lines;
  }

  // Runs the items as one settings file; answers the log lines.
  std::vector<std::string> RunItems(const std::vector<TItem>& aItems) {
    const fs::path file = Root() / "items.csv";
    {
      std::ofstream out(file, std::ios::binary);
      out << "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\"\r\n";
      for (const TItem& item : aItems)
        for (const auto& [name, value] : item.rows)
          out << '"' << item.region << "\",\"" << item.crop << "\",\"" << item.dekad << "\",\"" << item.analysis
              << "\",\"" << name << "\",\"" << value << "\"\r\n";
    }
    return RunFile(file);
  }

  // The rows of a query on the database, "|" between the columns.
  static std::vector<std::string> Query(const std::string& aSql) {
    TDatabaseBroker& broker = IniDatabaseBroker();
    auto command = broker.GetSQLConnection()->Prepare(aSql);
    command->Open();
    std::vector<std::string> rows;
    TDataRow row;
    while (command->Fetch(row)) {
      std::string text;
      for (std::size_t i = 0; i < row.Values.size(); ++i)
        text += (i > 0 ? "|" : "") + (IsNull(row.Values[i]) ? std::string("NULL") : FieldValueToStr(row.Values[i]));
      rows.push_back(text);
    }
    return rows;
  }
  static void Execute(const std::string& aSql) {
    IniDatabaseBroker().GetSQLConnection()->ExecuteDirect(aSql);
    TDatabaseBroker::FreeInstance();
  }
  static std::string One(const std::string& aSql) {
    const std::vector<std::string> rows = Query(aSql);
    return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " rows)";
  }
  static double Number(const std::string& aSql) {
    double value = 0;
    const std::string text = One(aSql);
    return TryStrToFloatFixed(text, value) ? value : std::nan("");
  }
  static bool Logged(const std::vector<std::string>& aLines, const std::string& aPart) {
    for (const std::string& line : aLines)
      if (line.find(aPart) != std::string::npos) return true;
    return false;
  }
};

std::string Joined(const std::vector<std::string>& aLines) {
  std::string text;
  for (const std::string& line : aLines) text += line + "\n";
  return text;
}

constexpr const char* kRunLine = "- [100.00%] ForecastRun( FRegMapId=8, FStatCropNo=1, FTargetYear=2020, FDecade=15";

}  // namespace

TEST(BatchScenarioChoiceTest, ChooseScenarioModelType) {
  struct Case {
    double trend, plain, weighted;
    TScenarioModelType expected;
    const char* why;
  };
  const Case cases[] = {
      {2.0, 1.0, 1.5, smPlain, "plain smallest"},
      {2.0, 1.5, 1.0, smWeighed, "weighted smallest"},
      {2.0, 1.0, 1.0, smWeighed, "equal variants, both below the trend: weighed"},
      {2.0, 1.0, 3.0, smPlain, "one variant beating the trend is enough"},
      {2.0, 3.0, 2.5, smNone, "neither beats the trend"},
      {2.0, 2.0, 2.0, smNone, "equal to the trend is not better"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseScenarioModelType(c.trend, c.plain, c.weighted), c.expected) << c.why;
}

TEST(BatchMovingAverageChoiceTest, UseMovingAverage) {
  struct Case {
    int windows, minWindows;
    double modelRmse, trendRmse;
    bool forced, expected;
    const char* why;
  };
  const Case cases[] = {
      {6, 5, 1.0, 2.0, false, true, "more windows and a smaller error"},
      {5, 5, 1.0, 2.0, false, false, "as many windows as asked for is too few"},
      {5, 5, 1.0, 2.0, true, false, "forcing does not make up for the windows"},
      {6, 5, 2.0, 2.0, false, true, "an equal error keeps the moving average"},
      {6, 5, 3.0, 2.0, false, false, "a larger error keeps the trend"},
      {6, 5, 3.0, 2.0, true, true, "unless forced"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UseMovingAverage(c.windows, c.minWindows, c.modelRmse, c.trendRmse, c.forced), c.expected) << c.why;
}

// Each criterion's column has its best value in another row than its worst, and in another row
// than row 1 (the choice when nothing is found), so that a criterion read in the wrong direction
// picks another row. The direction comes from the names in resources/statistics.txt.
TEST_F(BatchItemsTest, RegressionItemChoosesTheBestRowOfEachCriterion) {
  // Rows 1 to 5 (row 1: no free indicator, rows 2 to 5: one), statistics columns 3 to 12.
  const double stats[5][10] = {
      // 3 R2, 4 adj, 5 Cp, 6 sd,  7 df, 8 rmsep, 9 pred, 10 sepm, 11 sepn, 12 VIF
      {0.50, 0.45, 10.0, 2.0, 14, 3.0, 5, 1.1, 1.4, 2.0},
      {0.60, 0.75, 9.0, 1.5, 13, 2.0, 5, 0.6, 1.2, 3.0},
      {0.55, 0.50, 8.0, 1.0, 13, 2.5, 5, 0.7, 1.3, 1.5},
      {0.80, 0.70, 7.0, 1.8, 13, 1.2, 5, 1.0, 1.6, 2.5},
      {0.40, 0.35, 3.0, 2.5, 13, 3.5, 5, 1.3, 0.8, 4.0},
  };
  TSearchResults search;
  search.Options[7] = 5;
  search.FNumTValues = 2;
  search.FNumBestModels = 5;
  for (int i = 1; i <= 5; ++i) {
    search.SummaryStats(i, 2) = i == 1 ? 0 : 1;
    for (int c = 3; c <= 12; ++c) search.SummaryStats(i, c) = stats[i - 1][c - 3];
    search.SummaryStats(i, 13) = i == 1 ? 1 : i - 1;
    for (int j = 1; j <= 2; ++j) {
      search.TValues(i, j) = j <= (i == 1 ? 1 : 2) ? 2.5 : MissingValue;
      search.TCodes(i, j) = 0;
    }
  }
  struct Case { int criterion; int expected; const char* why; };
  const Case cases[] = {
      {3, 4, "R-squared: the largest"},
      {4, 2, "adjusted R-squared: the largest"},
      // n 20, T 1, p 5: Cp less 10/11 for row 1 and 8/11 for size 1; 2.27 beats 9.09 by more than 10 %.
      {5, 5, "Mallows Cp: the smallest corrected value"},
      {6, 3, "residual standard deviation: the smallest"},
      {8, 4, "root mean squared error of prediction: the smallest"},
      {10, 2, "standard error of prediction for the mean: the smallest"},
      {11, 5, "standard error of prediction: the smallest"},
      {12, 3, "maximum VIF: the smallest"},
  };
  TStatsManager::FreeInstance();  // read anew from the program folder's resources/statistics.txt
  for (const Case& c : cases) {
    TRegressionSettings settings;
    settings.SetModelOrdering(std::to_string(c.criterion));
    settings.SetMaxVifMeasure("0");
    settings.SetMaxNumModelsInSubset("40");
    EXPECT_EQ(TBatchRegressionItem::ChooseModel(search, settings, 20, 1, 5, false), c.expected) << c.why;
  }
  TStatsManager::FreeInstance();
}

// A scenario item with similar years: the run, the record, the similar years and the forecast.
// The forecast is recomputed from the saved rows alone: the trend line of the saved coefficients
// plus the mean residual of the saved similar years, whose distances lie within the cut-off.
TEST_F(BatchItemsTest, ScenarioItemSavesTheSimilarYearsAndTheirForecast) {
  const std::vector<std::string> lines = RunItems({{8, 1, 15, 'S', ScenarioRows()}});
  ASSERT_TRUE(Logged(lines, kRunLine)) << Joined(lines);
  const std::string run = One("SELECT RUN_ID FROM RUN WHERE ANALYSIS = 'S' AND NUTS_CODE = 8 AND TARGET_YEAR = 2020");
  const std::string where = " WHERE RUN_ID = " + run;
  EXPECT_EQ(One("SELECT SCEN_MODEL_TYPE, PCOMP_COUNT, START_YEAR, END_YEAR, NUMBER_OF_YEARS, ORDER_OF_TIMETREND "
                "FROM MODEL_SCEN_INDICATIFS" + where),
            "Plain residuals|3|1990|2019|30|1");
  const double constant = Number("SELECT CONST_COEF FROM MODEL_SCEN_INDICATIFS" + where);
  const double slope = Number("SELECT TIMETREND_LIN FROM MODEL_SCEN_INDICATIFS" + where);
  const double cutoffd = Number("SELECT CUTOFFD FROM MODEL_SCEN_INDICATIFS" + where);
  auto trend = [&](int aYear) { return constant + slope * (aYear - 1980); };

  const std::vector<std::string> similar =
      Query("SELECT s.SIMILAR_YEAR, s.EUCLID_DISTANCE, y.OFFICIAL_YIELD FROM MODEL_SCEN_SIM_YEARS s "
            "JOIN STAT_REGION y ON y.CROP_YEAR = s.SIMILAR_YEAR AND y.REG_MAP_ID = 8 AND y.STAT_CROP_NO = 1"
            " WHERE s.RUN_ID = " + run + " ORDER BY s.SIMILAR_YEAR");
  ASSERT_GE(similar.size(), 3u) << "at least MinSimYears";
  double sumResiduals = 0, farthest = 0;
  for (const std::string& row : similar) {
    const int year = std::stoi(row.substr(0, row.find('|')));
    double distance = 0, yield = 0;
    ASSERT_TRUE(TryStrToFloatFixed(row.substr(5, row.rfind('|') - 5), distance)) << row;
    ASSERT_TRUE(TryStrToFloatFixed(row.substr(row.rfind('|') + 1), yield)) << row;
    EXPECT_TRUE(year >= 1990 && year <= 2019) << "a past year, never the target: " << row;
    EXPECT_LT(distance, 2.5) << "strictly within the cut-off distance: " << row;
    farthest = std::max(farthest, distance);
    sumResiduals += yield - trend(year);
  }
  EXPECT_GE(cutoffd, farthest - 1e-12);
  EXPECT_LT(cutoffd, 2.5);
  const double expected = trend(2020) + sumResiduals / static_cast<double>(similar.size());
  EXPECT_NEAR(Number("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION" + where), expected, 1e-9);
  EXPECT_EQ(One("SELECT STRVALUE FROM MODEL_SETTINGS" + where + " AND DESCRIPTION = 'Description'"),
            "Generated by batch mode");
}

// Too few similar years: a trend model ("None", no components) whose forecast is the trend's,
// the same as a moving-average item's that falls back to the trend because its windows are
// exactly as many as it asks for (the moving average needs more). The trend-only record keeps
// the trend's coefficients and no window values.
TEST_F(BatchItemsTest, TrendOutcomesOfBothItemsAgree) {
  // 2020 has 30 crop years before it.
  const std::vector<std::string> lines = RunItems({{8, 1, 15, 'S', ScenarioRows({{"MinSimYears", "40"}})},
                                                   {8, 1, 15, 'M', MovingAverageRows({{"MinNumWindows", "30"}})}});
  ASSERT_TRUE(Logged(lines, kRunLine)) << Joined(lines);
  const std::string scenario = One("SELECT RUN_ID FROM RUN WHERE ANALYSIS = 'S'");
  const std::string average = One("SELECT RUN_ID FROM RUN WHERE ANALYSIS = 'M'");
  EXPECT_EQ(One("SELECT SCEN_MODEL_TYPE, PCOMP_COUNT, PERC_EXPL_VARIANCE, CUTOFFD FROM MODEL_SCEN_INDICATIFS "
                "WHERE RUN_ID = " + scenario),
            "None|0|0|0");
  EXPECT_EQ(One("SELECT COUNT(*) FROM MODEL_SCEN_SIM_YEARS WHERE RUN_ID = " + scenario), "0");
  EXPECT_EQ(One("SELECT WINDOW_SIZE, MIN_NUM_YRS_WITH_DATA, MIN_NUM_WINDOWS, ORDER_OF_TIMETREND "
                "FROM MODEL_MAVG_INDICATIFS WHERE RUN_ID = " + average),
            "0|0|0|1");
  const double fromScenario = Number("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID = " + scenario);
  const double fromAverage = Number("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID = " + average);
  EXPECT_NEAR(fromScenario, fromAverage, 1e-12);
  const double line = Number("SELECT CONST_COEF + TIMETREND_LIN * (2020 - 1980) FROM MODEL_MAVG_INDICATIFS "
                             "WHERE RUN_ID = " + average);
  EXPECT_NEAR(fromAverage, line, 1e-9);
}

// The moving average, forced by the INI: the forecast is the mean of the five years before the
// target; the least years with data saved is the model's window size used, the INI's
// RecentYearsWindowSize (4 here), not the item's MinNumYearsWithData (3); no trend coefficients.
// The forecast is saved although SaveForecastedYield is "N", while the scenario item saves a
// missing forecast.
TEST_F(BatchItemsTest, ForcedMovingAverageAndTheForecastFlag) {
  WriteIni("ForceMovingAvgModel=Y\r\nRecentYearsWindowSize=4\r\nSaveForecastedYield=N\r\n");
  const std::vector<std::string> lines = RunItems({{8, 1, 15, 'M', MovingAverageRows()},
                                                   {8, 1, 15, 'S', ScenarioRows()}});
  ASSERT_TRUE(Logged(lines, kRunLine)) << Joined(lines);
  const std::string average = One("SELECT RUN_ID FROM RUN WHERE ANALYSIS = 'M'");
  EXPECT_EQ(One("SELECT WINDOW_SIZE, MIN_NUM_YRS_WITH_DATA, MIN_NUM_WINDOWS, ORDER_OF_TIMETREND, CONST_COEF, "
                "TIMETREND_LIN FROM MODEL_MAVG_INDICATIFS WHERE RUN_ID = " + average),
            "5|4|5|0|0|0");
  const double recentMean = Number("SELECT AVG(OFFICIAL_YIELD) FROM STAT_REGION WHERE REG_MAP_ID = 8 AND "
                                   "STAT_CROP_NO = 1 AND CROP_YEAR BETWEEN 2015 AND 2019");
  EXPECT_NEAR(Number("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID = " + average), recentMean, 1e-9);
  EXPECT_EQ(One("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION f JOIN RUN r ON r.RUN_ID = f.RUN_ID "
                "WHERE r.ANALYSIS = 'S'"),
            "NULL");
}

// A moving average that cannot be computed is logged with its message and saved as a regression
// item of the same region, crop, dekad and target year.
TEST_F(BatchItemsTest, FailingMovingAverageBecomesARegressionItem) {
  const std::vector<std::string> lines =
      RunItems({{8, 1, 15, 'M', MovingAverageRows({{"MinNumYearsWithData", "10"}})}});
  EXPECT_TRUE(Logged(lines, "Less than the required number of windows found! for area 8, crop 1 and dekad 15."))
      << Joined(lines);
  EXPECT_EQ(One("SELECT COUNT(*) FROM MODEL_MAVG_INDICATIFS"), "0");
  EXPECT_EQ(One("SELECT ANALYSIS, NUTS_CODE, STAT_CROP_NO, DECADE, TARGET_YEAR FROM RUN"), "R|8|1|15|2020")
      << Joined(lines);
  EXPECT_EQ(One("SELECT COUNT(*) FROM MODEL_REGR_INDICATIFS"), "1");
}

// Items that cannot be modelled end with their message for the item, save nothing, and the run
// goes on with the next item.
TEST_F(BatchItemsTest, ScenarioChecksEndTheItemOnly) {
  struct Case {
    TSettingRows changes;
    const char* message;
  };
  const Case cases[] = {
      {{{"MinObs", "40"}}, "Less than the minimum required number of observations found for area 8, crop 1 and dekad 15."},
      {{{"IncludedIndicators", ""}}, "Principal component analysis needs at least one indicator for area 8, crop 1"},
      {{{"TransformType", "Logarithmic"}, {"YearOffset", "1995"}},
       "The year offset 1995 does not lie before every year, as the logarithmic transform needs for area 8"},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::vector<std::string> lines =
        RunItems({{8, 1, 15, 'S', ScenarioRows(c.changes)}, {8, 1, 15, 'M', MovingAverageRows()}});
    EXPECT_TRUE(Logged(lines, c.message)) << Joined(lines);
    EXPECT_EQ(One("SELECT COUNT(*) FROM MODEL_SCEN_INDICATIFS"), "0") << c.message;
    EXPECT_EQ(One("SELECT ANALYSIS FROM RUN"), "M") << c.message;
    TearDown();
  }
}

// With the logarithmic transform the trend is fitted on ln(year - offset) and the item is saved;
// the similar years are saved as the crop years they are, not as their logarithms.
TEST_F(BatchItemsTest, LogarithmicTransformIsModelled) {
  const std::vector<std::string> lines = RunItems(
      {{8, 1, 15, 'S', ScenarioRows({{"TransformType", "Logarithmic"}, {"YearOffset", "1980"}})},
       {8, 1, 15, 'M', MovingAverageRows({{"TransformType", "Logarithmic"}, {"MinNumWindows", "30"}})}});
  ASSERT_TRUE(Logged(lines, kRunLine)) << Joined(lines);
  EXPECT_EQ(One("SELECT TRANSFORM_YEARS, YEAR_OFFSET FROM MODEL_SCEN_INDICATIFS"), "Logarithmic|1980");
  EXPECT_EQ(One("SELECT COUNT(*), COUNT(DISTINCT SIMILAR_YEAR) FROM MODEL_SCEN_SIM_YEARS "
                "WHERE SIMILAR_YEAR BETWEEN 1990 AND 2019"),
            "11|11");
  const double constant = Number("SELECT CONST_COEF FROM MODEL_MAVG_INDICATIFS");
  const double slope = Number("SELECT TIMETREND_LIN FROM MODEL_MAVG_INDICATIFS");
  EXPECT_NEAR(Number("SELECT f.FORECASTED_YIELD FROM FOREYIELD_HIS_REGION f JOIN RUN r ON r.RUN_ID = f.RUN_ID "
                     "WHERE r.ANALYSIS = 'M'"),
              constant + slope * std::log(2020.0 - 1980.0), 1e-9);
}

// The demo settings file: its scenario items save their similar years, its first moving-average
// item its record, and its second, whose moving average cannot be computed, a regression model.
TEST_F(BatchItemsTest, DemoSettingsFile) {
  const std::vector<std::string> lines = RunFile(fs::path(KORVANA_SOURCE_DIR) / "demo" / "DemoBatch.csv");
  EXPECT_TRUE(Logged(lines, "Number of scenario settings read: 2.")) << Joined(lines);
  EXPECT_TRUE(Logged(lines, "Less than the required number of windows found! for area 10, crop 2 and dekad 20."))
      << Joined(lines);
  EXPECT_EQ(One("SELECT COUNT(*) FROM MODEL_SCEN_INDICATIFS WHERE SCEN_MODEL_TYPE <> 'None'"), "2");
  EXPECT_EQ(One("SELECT COUNT(DISTINCT RUN_ID) FROM MODEL_SCEN_SIM_YEARS"), "2");
  EXPECT_EQ(One("SELECT COUNT(*) FROM MODEL_MAVG_INDICATIFS m JOIN RUN r ON r.RUN_ID = m.RUN_ID "
                "WHERE r.NUTS_CODE = 8 AND r.ANALYSIS = 'M'"),
            "1");
  EXPECT_EQ(One("SELECT COUNT(*) FROM RUN WHERE NUTS_CODE = 10 AND ANALYSIS = 'R'"), "2") << Joined(lines);
}

// Yields exactly on a line: the trend's residual deviation is 0 and the trend fit gives no error
// of its mean; the error of prediction is saved as the missing value, never as no number.
TEST_F(BatchItemsTest, PerfectTrendFitGivesAnErrorOfPrediction) {
  Execute("UPDATE STAT_REGION SET OFFICIAL_YIELD = 3 + 0.125 * (CROP_YEAR - 1990) WHERE REG_MAP_ID = 8 AND STAT_CROP_NO = 1");
  const std::vector<std::string> lines = RunItems({{8, 1, 15, 'S', ScenarioRows()}});
  ASSERT_TRUE(Logged(lines, kRunLine)) << Joined(lines);
  EXPECT_TRUE(Logged(lines, "a perfect fit was obtained with a linear model")) << Joined(lines);
  EXPECT_EQ(One("SELECT SCEN_MODEL_TYPE FROM MODEL_SCEN_INDICATIFS"), "None");
  EXPECT_EQ(Number("SELECT STD_ERR_PRED_NEW FROM MODEL_SCEN_INDICATIFS"), MissingValue) << Joined(lines);
  EXPECT_NEAR(Number("SELECT RMSQ_ERR_PRED FROM MODEL_SCEN_INDICATIFS"), 0.0, 1e-9);
  EXPECT_NEAR(Number("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION"), 3 + 0.125 * 30, 1e-9);
}

// Three fitting years off a line: the parabola through them is exact and the library reports the
// quadratic trend; an item asking for the automatic choice up to linear takes the linear trend.
TEST_F(BatchItemsTest, AutomaticTrendUpToLinearStaysLinearForAnExactParabola) {
  const std::vector<std::string> lines = RunItems(
      {{8, 1, 15, 'M', MovingAverageRows({{"StartYear", "2017"}, {"TrendModelType", "AutoUpToLinear"}})}});
  ASSERT_TRUE(Logged(lines, kRunLine)) << Joined(lines);
  EXPECT_EQ(One("SELECT ORDER_OF_TIMETREND, WINDOW_SIZE, TIMETREND_QUAD FROM MODEL_MAVG_INDICATIFS"), "1|0|0")
      << Joined(lines);
}
