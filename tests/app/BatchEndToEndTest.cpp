// End-to-end batch runs: the built program korvana, headless, on a copy of the demo database in a
// private folder tree (documents, common documents with the INI file, application data, temp).
// Each test writes a settings file, runs "korvana /batch <file>" and reads the batch log, the
// exit code and the rows the run left in the database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BatchTestSupport.h"
#include "TestFolders.h"

namespace fs = std::filesystem;
using namespace batchtest;

namespace {

// The path is made on the first call and then stays the same for the life of the process.
// kEnvironment already calls this while the program's static objects are being set up, so a
// function-local static is used: it does not depend on the order in which globals are initialised.
const fs::path& ProcessFolder() {
  static const fs::path folder = testfolders::ProcessRoot("korvana-batch-e2e");
  return folder;
}

// Removes the process's folder when the program ends; a failed test's folder stays until then.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testfolders::TFolderEnvironment(ProcessFolder()));

// Fixture that gives each test its own folder tree, database copy and INI text. The usual order is
// SetUp, optional changes through SetIni or Execute, then Batch, then checks on the returned TRun
// and through Query and Count. The program runs as a separate process and meets the test only
// through files, so the helpers open the database for one statement and close it again; no
// connection of the test is open while a run writes.
class BatchEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip below returns from SetUp before Root is set. GoogleTest then leaves out the test
    // body but still calls TearDown, where removing an empty path removes nothing.
    const fs::path demoDb = fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db";
    if (!fs::exists(demoDb)) GTEST_SKIP() << "the demo database was not built";
    Root = ProcessFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A failed test leaves its folder behind, so a repeat within the same process would find it
    // again. copy_file throws when its target exists, hence the clean start.
    fs::remove_all(Root);
    for (const char* d : {"documents", "appdata", "commonappdata", "tmp", "start"}) fs::create_directories(Root / d);
    Database = Root / "Korvana.db";
    // Tests change rows, add triggers and rename the file, so they work on a copy. The run
    // identifiers they expect (FRunId=1, RUN_ID=2) rely on this copy holding no runs at the start.
    fs::copy_file(demoDb, Database);
    Ini = ReadFile(fs::path(KORVANA_SOURCE_DIR) / "demo" / "korvana.ini");
    // Points the program at the copy; this must come after Database is set and before the first
    // Batch.
    SetIni("DbQualifier", Database.string());
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(Root);
  }

  // Changes only the text in memory. The program sees it with the next Batch, which hands over Ini
  // as it stands then; a run that has ended is not affected. With aRemove the key is taken out,
  // which the tests of missing keys use.
  void SetIni(const std::string& aKey, const std::string& aValue, bool aRemove = false) {
    Ini = WithIniValue(Ini, aKey, aValue, aRemove);
  }
  // The arguments go to the program as given, so the caller supplies the switch and writes the
  // settings file first. A relative file name is looked up from aStartFolder.
  TRun Batch(const std::vector<std::string>& aArguments, const fs::path& aStartFolder) {
    return RunKorvana(Root, Ini, aArguments, aStartFolder);
  }
  // Writes the items to start/s.csv, replacing the file of an earlier call, and passes the bare
  // name, so each such run also depends on the program resolving it against its start folder.
  TRun Batch(const std::vector<TItem>& aItems) {
    WriteFile(Root / "start" / "s.csv", SettingsFile(aItems));
    return Batch({"/batch", "s.csv"}, Root / "start");
  }

  // The first column of the first row, as text ("NULL" for a null; "" when there is no row).
  std::string Query(const std::string& aSql) const {
    // Opened read-only so that a check can neither change the database nor create a missing file.
    // A failed open or faulty SQL ends in "" just as a query without rows does; Count turns that
    // into an exception.
    sqlite3* db = nullptr;
    sqlite3_open_v2(Database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    // SQLite's text pointer is valid only until the statement is finalised, so the value is copied
    // into the string first. A null column yields a null pointer, which std::string cannot take,
    // hence the type check.
    if (sqlite3_prepare_v2(db, aSql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      value = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                  ? "NULL"
                  : reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // Both calls run on every path: finalising a null statement does nothing, and a handle has to
    // be closed even when opening it failed.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
  }
  // Runs SQL that prepares the database for a test, on a writable connection. A failure throws, so
  // a test never goes on with a preparation that did not take effect.
  void Execute(const std::string& aSql) const {
    sqlite3* db = nullptr;
    sqlite3_open(Database.c_str(), &db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, aSql.c_str(), nullptr, nullptr, &error);
    // The message belongs to SQLite and is copied before it is freed. The throw comes last, after
    // the connection is closed, so no handle or lock is left over.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(message);
  }
  // The default condition 1=1 is true for every row and so counts the whole table. When the SQL
  // fails, for example on a misspelt table, Query returns "" and stoi throws: the test fails
  // instead of seeing a count of 0.
  int Count(const std::string& aTable, const std::string& aWhere = "1=1") const {
    return std::stoi(Query("SELECT COUNT(*) FROM " + aTable + " WHERE " + aWhere));
  }

  fs::path Root;
  // The file that Query and Execute open. A test that moves the database must set this as well as
  // DbQualifier, or its checks would look at the old path.
  fs::path Database;
  // The whole INI file as text, handed to each run. Tests that try several values keep a copy and
  // restore it between cases.
  std::string Ini;
};

// Area 8, crop 1, dekad 15, an item that is expected to be saved. The saved model spans 1990 to
// 2019, which is 30 years; without the excluded 2003 that leaves the 29 of NumInclYears.
const TItem kGood{8, 1, 15, {{"ExcludedYears", "2003"}, {"NumInclYears", "29"}}};
// Four years of yields: fewer observations than MinNumAvailYears (8) allows.
const TItem kTooFewYears{9, 1, 15, {{"StartYear", "2016"}, {"NumInclYears", "4"}}};

// The failing item stands first, so the saved row of the second proves that the run went on. One
// failed item is enough for exit code 1, even though the other was saved.
TEST_F(BatchEndToEnd, AFailingItemIsLoggedAndTheNextOneIsStillSaved) {
  const TRun run = Batch({kTooFewYears, kGood});
  EXPECT_EQ(run.ExitCode, 1) << run.Errors;
  const std::vector<std::string> lines = run.Lines();
  // An assertion that ends the test, because the lines below are read by index.
  ASSERT_GE(lines.size(), 8u) << run.Log;
  EXPECT_EQ(lines[0].rfind("Started at: ", 0), 0u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Run batchmode from: " + (Root / "start" / "s.csv").string());
  // Gives the position of a line, or lines.size() when it is absent. In the chain of comparisons
  // below, a missing line among the first four has the largest possible position, so it cannot be
  // less than the next one and the chain fails.
  const auto at = [&](const std::string& aText) {
    return std::find(lines.begin(), lines.end(), aText) - lines.begin();
  };
  const auto read = at("Number of regression settings read: 2.");
  // The percentage counts items dealt with, failed ones included: the first of two gives 50.00,
  // the second 100.00.
  const auto failed = at("- [50.00%] Not enough observations found in STAT_REGION for area 9, crop 1, dekad 15: "
                         "found 5, required 8");
  const auto saved = at("- [100.00%] ForecastRun( FRegMapId=8, FStatCropNo=1, FTargetYear=2020, FDecade=15, FRunId=1 )");
  const auto scenario = at("Number of scenario settings read: 0.");
  const auto finished = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("Finished at: ", 0) == 0; }) -
                        lines.begin();
  EXPECT_LT(read, failed) << run.Log;
  EXPECT_LT(failed, saved) << run.Log;
  EXPECT_LT(saved, scenario) << run.Log;
  EXPECT_LT(scenario, finished) << run.Log;
  EXPECT_EQ(lines[static_cast<std::size_t>(finished) + 1], "Duration   : 00:00:00");
  EXPECT_EQ(lines.back(), "Please wait ...");

  // The rows of the saved run.
  EXPECT_EQ(Count("RUN"), 1);
  // In SQL, joining anything with NULL gives NULL, so this one comparison also fails if any of the
  // five columns was left empty.
  EXPECT_EQ(Query("SELECT NUTS_CODE || '/' || STAT_CROP_NO || '/' || DECADE || '/' || ANALYSIS || '/' || "
                  "TARGET_YEAR FROM RUN WHERE RUN_ID=1"),
            "8/1/15/R/2020");
  EXPECT_EQ(Count("MODEL_REGR_INDICATIFS", "RUN_ID=1 AND START_YEAR=1990 AND END_YEAR=2019 AND RSQ > 0"), 1);
  // The error of a new year's prediction adds the residual spread to that of the mean:
  // STD_ERR_PRED_NEW² = STD_ERR_PRED_MEAN² + RES_STD_DEV², so the two are not interchangeable.
  EXPECT_EQ(Count("MODEL_REGR_INDICATIFS",
                  "RUN_ID=1 AND STD_ERR_PRED_MEAN > 0 AND ABS(STD_ERR_PRED_NEW * STD_ERR_PRED_NEW - "
                  "STD_ERR_PRED_MEAN * STD_ERR_PRED_MEAN - RES_STD_DEV * RES_STD_DEV) < 1e-9 * RES_STD_DEV * RES_STD_DEV"),
            1)
      << Query("SELECT STD_ERR_PRED_MEAN || '/' || STD_ERR_PRED_NEW || '/' || RES_STD_DEV FROM MODEL_REGR_INDICATIFS");
  EXPECT_GE(Count("MODEL_INCL_INDICATORS", "RUN_ID=1"), 1);
  EXPECT_EQ(Query("SELECT GROUP_CONCAT(EXCLUDED_YEAR) FROM MODEL_EXCL_YEARS WHERE RUN_ID=1"), "2003");
  EXPECT_NE(Query("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID=1"), "NULL");
  EXPECT_EQ(Query("SELECT STRVALUE FROM MODEL_SETTINGS WHERE RUN_ID=1 AND DESCRIPTION='Description'"),
            "Generated by batch mode");
  // One row for each setting of the item: a regression set in the settings file has 30 rows.
  EXPECT_EQ(Count("MODEL_SETTINGS", "RUN_ID=1"), 30);
}

// Two items with different modelling methods, both saved, so the exit code is 0. Run identifiers
// follow the order of the items here, which is why the single-free item is looked up as RUN_ID=2.
TEST_F(BatchEndToEnd, EveryItemSavedEndsWithCodeZero) {
  const TRun run = Batch({kGood, {10, 2, 20, {{"ModelingMethod", "SingleFree"}, {"ModelOrdering", "8"},
                                              {"BestModelSelection", "8"}, {"TrendModelType", "AutoUpToQuadratic"},
                                              {"FreeIndicators", "PBIOM,WBIOM,SMI"}, {"MaxNumFreeIndicators", "1"}}}});
  EXPECT_EQ(run.ExitCode, 0) << run.Log << run.Errors;
  EXPECT_EQ(Count("RUN"), 2);
  EXPECT_EQ(Count("MODEL_REGR_INDICATIFS"), 2);
  // The single-free item chooses among the single-indicator models: one indicator is included.
  EXPECT_EQ(Count("MODEL_INCL_INDICATORS", "RUN_ID=2"), 1) << run.Log;
}

// The library takes an indicator once per model: a repeated one is named and removed, and the
// item is saved with the others.
TEST_F(BatchEndToEnd, AnIndicatorListedTwiceIsNamedAndTheItemSaved) {
  // Five names but only four ranks: once the second RAIN is removed, the four digits of #0123
  // match RAIN, TAVG, RAD and CWB. The exit code stays 0 because the removal is a notice and not a
  // failure of the item.
  const TRun run = Batch({{8, 1, 15, {{"ExcludedYears", "2003"}, {"NumInclYears", "29"},
                                      {"FreeIndicators", "RAIN,TAVG,RAD,CWB,RAIN"}, {"RanksOfIndicators", "#0123"}}}});
  EXPECT_EQ(run.ExitCode, 0) << run.Log << run.Errors;
  EXPECT_NE(run.Log.find("Indicator RAIN is listed more than once in FreeIndicators for area 8, crop 1, dekad 15 - "
                         "repeat removed!"),
            std::string::npos)
      << run.Log;
  EXPECT_EQ(Count("RUN"), 1);
}

TEST_F(BatchEndToEnd, TooFewYearsForTheSubsetSearchRunsTheBruteForce) {
  // 9 years and 8 free indicators with a linear trend: d = 10 - (8 + 0 + 1 + 1) = 0.
  const TRun run = Batch({{4, 1, 18, {{"StartYear", "2011"}, {"NumInclYears", "9"}, {"ModelOrdering", "5"},
                                      {"BestModelSelection", "5"},
                                      {"FreeIndicators", "RAIN,TAVG,RAD,CWB,NDVI,PBIOM,WBIOM,SMI"},
                                      {"RanksOfIndicators", "#01234567"}, {"NumberOfFreeIndicators", "8"}}}});
  EXPECT_EQ(run.ExitCode, 0) << run.Log << run.Errors;
  // Searched as one text with its line breaks, so the two notices and the saved line must follow
  // each other directly, in this order.
  EXPECT_NE(run.Log.find("- [100.00%] Unable to use the best subset method, about to use brute force instead for "
                         "area 4, crop 1, dekad 18\nNot able to calculate Mallows Cp, using adjusted R-squared instead\n"
                         "- [100.00%] ForecastRun("),
            std::string::npos)
      << run.Log;
  // The file asked for ModelOrdering 5. The saved settings hold the value the run fell back to, so
  // they describe the model that was really computed. The column comes back as a real number,
  // hence 4.0 and not 4.
  EXPECT_EQ(Query("SELECT NUMVALUE FROM MODEL_SETTINGS WHERE RUN_ID=1 AND DESCRIPTION='ModelOrdering'"), "4.0");
  EXPECT_GE(Count("MODEL_INCL_INDICATORS", "RUN_ID=1"), 1);
}

TEST_F(BatchEndToEnd, CalibrationModeSavesNoForecast) {
  const TRun run = Batch({{8, 1, 15, {{"CalibrationMode", "1"}, {"TargetYear", "2019"}, {"EndYear", "2018"},
                                      {"NumInclYears", "29"}}}});
  EXPECT_EQ(run.ExitCode, 0) << run.Log << run.Errors;
  // "NULL" means that the row exists with an empty forecast; a missing row would give "". A
  // calibration run is therefore saved like any other, only without its prediction.
  EXPECT_EQ(Query("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID=1"), "NULL");
  EXPECT_EQ(Query("SELECT STD_ERR_PRED_MEAN || '/' || STD_ERR_PRED_NEW FROM MODEL_REGR_INDICATIFS WHERE RUN_ID=1"),
            "NULL");
}

// Covers how the settings file is named: relative to the start folder, with slashes or
// backslashes, as an absolute path, and with the switch in different letter cases. The successful
// cases all add runs to the same database, so the test checks log lines and not row counts.
TEST_F(BatchEndToEnd, CommandLines) {
  WriteFile(Root / "settings" / "s.csv", SettingsFile({kGood}));
  // Needed by the second case, which starts two levels down: from start/sub, ..\..\settings leads
  // back to the settings folder below Root.
  fs::create_directories(Root / "start" / "sub");
  struct Case { std::vector<std::string> args; fs::path start; int code; const char* logLine; };
  const std::string missing = (Root / "start" / "none.csv").string();
  const Case cases[] = {
      {{"/batch", "../settings/s.csv"}, Root / "start", 0, "Number of regression settings read: 1."},
      {{"/BATCH", "..\\..\\settings\\s.csv"}, Root / "start" / "sub", 0, "Number of regression settings read: 1."},
      {{"/Batch", "./../settings/s.csv"}, Root / "settings", 0, "Number of regression settings read: 1."},
      {{"/batch", (Root / "settings" / "s.csv").string()}, Root, 0, "Number of regression settings read: 1."},
      {{"/batch", "none.csv"}, Root / "start", 1, nullptr},
  };
  for (const Case& c : cases) {
    // A log of the previous case could satisfy this case's check, so it is removed first. Removing
    // a file that does not exist is no error.
    fs::remove(Root / "tmp" / "Korvana_batch.log");
    const TRun run = Batch(c.args, c.start);
    EXPECT_EQ(run.ExitCode, c.code) << c.args[1] << "\n" << run.Log << run.Errors;
    // A null logLine marks the case of the missing file. Its message must hold the full path,
    // start/none.csv below Root, although only the bare name was given.
    if (c.logLine != nullptr)
      EXPECT_NE(run.Log.find(c.logLine), std::string::npos) << c.args[1] << "\n" << run.Log;
    else
      EXPECT_NE(run.Log.find("File " + missing + " does not exist!"), std::string::npos) << run.Log;
  }
  // Two arguments without the switch end the program at once with the usage line and code 2: no
  // window, no log. (The switch alone opens the window program.)
  for (const std::vector<std::string>& args : {std::vector<std::string>{"abc", "def"}, {"abc", "def", "ghi"}}) {
    fs::remove(Root / "tmp" / "Korvana_batch.log");
    const TRun run = Batch(args, Root);
    EXPECT_EQ(run.ExitCode, 2) << args[0];
    // Compared as a whole, so the usage line must be the only output on standard error.
    EXPECT_EQ(run.Errors, "Usage: korvana [/batch <settings file>]\n") << args[0];
    EXPECT_FALSE(fs::exists(Root / "tmp" / "Korvana_batch.log"));
  }
}

TEST_F(BatchEndToEnd, MissingIniKeysEndTheRunInOrder) {
  struct Case { const char* key; const char* message; bool itemsRun; };
  const Case cases[] = {
      {"MinNumAvailYears", "[batch settings]MinNumAvailYears is missing in ini-file", false},
      {"SecToCloseBatchWindow", "[batch settings]SecToCloseBatchWindow is missing in ini-file", false},
      {"DebugLevel", "[batch settings]DebugLevel is missing in ini-file", false},
  };
  // Each case starts again from the complete text; otherwise the keys removed earlier would still
  // be missing and their message could come first.
  const std::string full = Ini;
  for (const Case& c : cases) {
    Ini = full;
    SetIni(c.key, "", true);
    const TRun run = Batch({kGood});
    EXPECT_EQ(run.ExitCode, 1) << c.key;
    EXPECT_NE(run.Log.find(c.message), std::string::npos) << run.Log;
    EXPECT_NE(run.Errors.find(c.message), std::string::npos) << run.Errors;
    // The log gets its closing line even when the run stops before the first item.
    EXPECT_EQ(run.Lines().back(), "Please wait ...") << run.Log;
    EXPECT_EQ(Count("RUN"), 0) << c.key;
  }
  // A value that is no integer is as good as missing and says so in the same words; waits are
  // bounded.
  const struct { const char* key; const char* value; const char* message; } bad[] = {
      {"SecToCloseBatchWindow", "two", "[batch settings]SecToCloseBatchWindow is missing in ini-file"},
      {"SecToCloseBatchWindow", "1.5", "[batch settings]SecToCloseBatchWindow is missing in ini-file"},
      {"SecToCloseBatchWindow", "99999999999", "[batch settings]SecToCloseBatchWindow is missing in ini-file"},
      {"SecToCloseBatchWindow", "3601", "[batch settings]SecToCloseBatchWindow in ini-file lies outside 0..3600: 3601"},
      {"SecToCloseBatchWindow", "-1", "[batch settings]SecToCloseBatchWindow in ini-file lies outside 0..3600: -1"},
      {"DebugLevel", "high", "[batch settings]DebugLevel is missing in ini-file"},
      {"MinNumAvailYears", "8x", "[batch settings]MinNumAvailYears is missing in ini-file"},
  };
  // The cases separate two messages. Text that does not read fully as an integer ("two", "1.5",
  // "8x") and 99999999999, too large for a 32-bit integer, count as missing. A readable integer is
  // checked against 0..3600, so 3601 and -1, each one step outside, are named with their value.
  for (const auto& c : bad) {
    Ini = full;
    SetIni(c.key, c.value);
    const TRun run = Batch({kGood});
    EXPECT_EQ(run.ExitCode, 1) << c.key << "=" << c.value;
    EXPECT_NE(run.Errors.find(c.message), std::string::npos) << run.Errors;
    EXPECT_NE(run.Log.find(c.message), std::string::npos) << run.Log;
    EXPECT_EQ(Count("RUN"), 0) << c.key << "=" << c.value;
  }
}

TEST_F(BatchEndToEnd, HostileSettingsFilesEndInSecondsWithTheirMessageAndCodeOne) {
  // With no items this is the header line alone.
  const std::string header = SettingsFile({});
  std::string unknownOnly = SettingsFile({{11, 1, 15, {}}});
  // Turns every R row into a Q row. The search starts from the beginning each time and still ends,
  // because the replacement no longer contains the text searched for; both are 5 characters long.
  for (std::size_t at; (at = unknownOnly.find(",\"R\",")) != std::string::npos;) unknownOnly.replace(at, 5, ",\"Q\",");
  std::string good = SettingsFile({kGood});
  struct Case {
    const char* why;
    std::string content;
    std::string message;  // in the log and on standard error
  };
  const std::string file = (Root / "start" / "s.csv").string();
  const std::string noItem = "The settings file " + file + " holds no settings of any analysis.";
  // The last two contents hold NUL bytes, which would end an ordinary string literal. The first is
  // therefore spliced in as a string of one character, and the other is built with its length: 6
  // bytes, the two-byte mark FF FE followed by two characters of two bytes each.
  const Case cases[] = {
      {"empty", "", noItem},
      {"header only", header, noItem},
      {"only an unknown analysis letter", unknownOnly, noItem},
      {"a NUL byte", good.substr(0, 200) + std::string(1, '\0') + good.substr(200), "holds a NUL byte"},
      {"UTF-16", std::string("\xFF\xFE\"\0R\0", 6), "holds the byte 0xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case overwrites the same file. The database is shared by all the cases, so a row saved
    // by an earlier one would also show up in the later counts.
    WriteFile(Root / "start" / "s.csv", c.content);
    const TRun run = Batch({"/batch", "s.csv"}, Root / "start");
    EXPECT_EQ(run.ExitCode, 1) << run.Log;
    EXPECT_NE(run.Log.find(c.message), std::string::npos) << run.Log;
    EXPECT_EQ(run.Lines().back(), "Please wait ...") << run.Log;
    EXPECT_EQ(Count("RUN"), 0);
  }
}

// A set of a dekad outside the year, or with a value its setting cannot read, is passed over with
// its line; the other sets of its kind are still saved, and the run ends with code 1.
TEST_F(BatchEndToEnd, SetsThatCannotBeReadArePassedOverAndTheOthersSaved) {
  // 30 rows a set after the header: lines 2, 32 and 62 begin the sets; CalibrationMode is the last.
  const TRun run = Batch({{8, 1, 37, {}}, {9, 1, 15, {{"CalibrationMode", "abc"}}}, kGood});
  EXPECT_EQ(run.ExitCode, 1) << run.Log << run.Errors;
  const std::string file = (Root / "start" / "s.csv").string();
  // Reported at the first row of the set, right after the header, and for the set as a whole.
  EXPECT_NE(run.Log.find("Line 2 of file " + file + ": dekad 37 lies outside 1 to 36; the settings of area 8, "
                         "crop 1 and that dekad are passed over\n"),
            std::string::npos)
      << run.Log;
  EXPECT_NE(run.Log.find("Line 61 of file " + file + ", setting CalibrationMode: 'abc' is not a valid integer "
                         "value; the settings of area 9, crop 1, dekad 15 are passed over\n"),
            std::string::npos)
      << run.Log;
  EXPECT_NE(run.Log.find("Number of regression settings read: 1."), std::string::npos) << run.Log;
  // Area 8 occurs twice in the file; dekad 15 shows that the saved run is the valid set and not
  // the one with dekad 37.
  EXPECT_EQ(Query("SELECT NUTS_CODE || '/' || DECADE FROM RUN"), "8/15");
  EXPECT_EQ(Count("RUN"), 1);
}

TEST_F(BatchEndToEnd, UnknownAnalysisLettersAreReportedOncePerFile) {
  std::string text = SettingsFile({kGood, {11, 1, 15, {}}, {12, 1, 15, {}}});
  // The second item's rows get the letter Q, the third's X: neither is run.
  for (const auto& [nuts, letter] : {std::pair{"11", "Q"}, std::pair{"12", "X"}}) {
    // The area code is part of the search text, so only the rows of that one item change and area
    // 8 keeps its letter R.
    const std::string from = "\"" + std::string(nuts) + "\",\"1\",\"15\",\"R\"";
    const std::string to = "\"" + std::string(nuts) + "\",\"1\",\"15\",\"" + letter + "\"";
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  }
  WriteFile(Root / "start" / "s.csv", text);
  const TRun run = Batch({"/batch", "s.csv"}, Root / "start");
  // Unknown letters alone do not make the run fail as long as the file holds an item that can be
  // run. A file with nothing but such rows ends with code 1, as the test of unusable files shows.
  EXPECT_EQ(run.ExitCode, 0) << run.Log << run.Errors;
  // Two items of 30 rows each give the 60 lines. Both letters stand in one message, and the second
  // search, starting one character after the first hit, must find no repeat.
  const std::string message = "holds 60 line(s) with an analysis letter other than R, S or M (\"Q\", \"X\"); they are not run.";
  const auto first = run.Log.find(message);
  EXPECT_NE(first, std::string::npos) << run.Log;
  EXPECT_EQ(run.Log.find(message, first + 1), std::string::npos) << run.Log;
  EXPECT_NE(run.Errors.find(message), std::string::npos) << run.Errors;
  EXPECT_EQ(Count("RUN"), 1);
}

TEST_F(BatchEndToEnd, WithoutADatabaseTheRunDoesNotStart) {
  // The folder is missing as well as the file, so SQLite cannot simply create a new database
  // there.
  SetIni("DbQualifier", (Root / "no-such-folder" / "Korvana.db").string());
  const TRun run = Batch({kGood});
  EXPECT_EQ(run.ExitCode, 1) << run.Log;
  EXPECT_EQ(run.Log.find("Run batchmode from"), std::string::npos) << run.Log;
  EXPECT_EQ(run.Lines().back(), "Please wait ...") << run.Log;
  EXPECT_FALSE(run.Errors.empty());
}

TEST_F(BatchEndToEnd, WithoutAnIniFileTheRunDoesNotStartAndSaysSoOnce) {
  // RunKorvana is handed an empty INI text, which stands for having no INI file.
  Ini.clear();
  const TRun run = Batch({kGood});
  EXPECT_EQ(run.ExitCode, 1) << run.Log;
  const std::string fatal = "Fatal error! Ini-file could not be located in folder ";
  // Counts the places where aWhat begins in aText. Moving on by one character after each hit
  // guarantees progress and would also count overlapping hits.
  const auto count = [&](const std::string& aText, const std::string& aWhat) {
    std::size_t n = 0;
    for (std::size_t at = aText.find(aWhat); at != std::string::npos; at = aText.find(aWhat, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(run.Errors, fatal), 1u) << run.Errors;
  EXPECT_EQ(count(run.Log, fatal), 1u) << run.Log;
  EXPECT_EQ(count(run.Errors, "Ini-file not found! Check common documents folder ..."), 1u) << run.Errors;
  EXPECT_EQ(Count("RUN"), 0);
}

TEST_F(BatchEndToEnd, APlantedLinkAtTheLogIsNotFollowed) {
  const fs::path target = Root / "victim.txt";
  WriteFile(target, "keep");
  // The link has to be in place before the run, at the very path where the log is normally
  // written. If the program wrote through it, the text "keep" would be lost.
  fs::create_symlink(target, Root / "tmp" / "Korvana_batch.log");
  const TRun run = Batch({kGood});
  EXPECT_EQ(ReadFile(target), "keep");
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;  // the run itself goes on
  EXPECT_EQ(Count("RUN"), 1);
  // The log goes to a fresh file in the user's own folder below the temporary folder.
  const fs::path fresh = Root / "tmp" / ("korvana-" + std::to_string(::geteuid())) / "Korvana_batch.log";
  EXPECT_NE(run.Errors.find("The batch log is not written to " + (Root / "tmp" / "Korvana_batch.log").string() +
                            " (it is a symbolic link) but to " + fresh.string() + "."),
            std::string::npos)
      << run.Errors;
  const std::string log = ReadFile(fresh);
  EXPECT_NE(log.find("- [100.00%] ForecastRun( FRegMapId=8"), std::string::npos) << log;
  EXPECT_EQ(SplitLines(log).back(), "Please wait ...");
}

TEST_F(BatchEndToEnd, ALogThatCannotBeWrittenAnywhereKeepsTheRunFromStarting) {
  // Blocks both places for the log: a folder occupies the name of the log file, and a plain file
  // occupies the name of the user's own folder. With no log possible, no item may be run.
  fs::create_directories(Root / "tmp" / "Korvana_batch.log");
  WriteFile(Root / "tmp" / ("korvana-" + std::to_string(::geteuid())), "not a folder");
  const TRun run = Batch({kGood});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Errors.find("The batch log cannot be written"), std::string::npos) << run.Errors;
  EXPECT_EQ(Count("RUN"), 0);
}

TEST_F(BatchEndToEnd, AFailedSaveIsAFailureOfItsItemAndLeavesNothing) {
  // The run row of region 8 cannot be written: its whole save rolls back.
  Execute("CREATE TRIGGER refuse BEFORE INSERT ON RUN WHEN NEW.NUTS_CODE = 8 "
          "BEGIN SELECT RAISE(ABORT, 'run refused'); END");
  const TRun run = Batch({kGood, {10, 2, 20, {}}});
  EXPECT_EQ(run.ExitCode, 1) << run.Log;
  EXPECT_EQ(run.Log.find("FRegMapId=8"), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("run refused for area 8, crop 1 and dekad 15.\n"), std::string::npos) << run.Log;
  // The text stops before the identifier, so the test does not fix which number the second item
  // gets after the first was rolled back.
  EXPECT_NE(run.Log.find("- [100.00%] ForecastRun( FRegMapId=10, FStatCropNo=2, FTargetYear=2020, FDecade=20, FRunId="),
            std::string::npos)
      << run.Log;
  EXPECT_EQ(Count("RUN"), 1);
  // Looks for rows whose run does not exist. Together with the single row in RUN, this shows that
  // the refused save left nothing behind in these tables.
  for (const char* table : {"MODEL_REGR_INDICATIFS", "FOREYIELD_HIS_REGION", "MODEL_SETTINGS"})
    EXPECT_EQ(Count(table, "RUN_ID NOT IN (SELECT RUN_ID FROM RUN)"), 0) << table;
}

TEST_F(BatchEndToEnd, TheIndicatorRenumberingIsLoggedInsteadOfAsked) {
  // Gives one indicator a number that makes the program renumber the names before it runs
  // anything.
  Execute("UPDATE INDICATORS SET INDICATOR_NAME = '09 Cumulated rainfall' WHERE INDICATOR_CODE = 'RAIN'");
  const TRun run = Batch({kGood});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Log.find("About to renumber column INDICATOR_NAME"), std::string::npos) << run.Log;
  EXPECT_NE(run.Errors.find("About to renumber column INDICATOR_NAME"), std::string::npos) << run.Errors;
  // The renumbering is really carried out, from 09 to 08, and the run then ends with code 1 before
  // any item is saved.
  EXPECT_EQ(Query("SELECT SUBSTR(INDICATOR_NAME, 1, 2) FROM INDICATORS WHERE INDICATOR_CODE = 'RAIN'"), "08");
  EXPECT_EQ(Count("RUN"), 0);
}

TEST_F(BatchEndToEnd, DebugLevelDumpsTheLibraryInputs) {
  SetIni("DebugLevel", "1");
  const TRun run = Batch({kGood});
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  for (const char* f : {"plv_options.txt", "plv_years.txt", "plv_yields.txt", "plv_indvalues.txt", "plv_indicators.txt"})
    EXPECT_TRUE(fs::exists(Root / "tmp" / f)) << f;
  // Nine bytes are three lines of one digit plus carriage return and line feed, so the comparison
  // also fixes the Windows line ends of the dump.
  EXPECT_EQ(ReadFile(Root / "tmp" / "plv_indicators.txt").substr(0, 9), "1\r\n2\r\n4\r\n");
}

// The lines of the demo settings file that begin with aKey (its set of one item).
std::string DemoRows(const std::string& aKey) {
  // Keeps the matching lines in file order, each ended by a line feed, so that results can be
  // joined into a new settings file. Without a match the result is empty, and the header is not
  // included.
  std::stringstream demo(ReadFile(fs::path(KORVANA_SOURCE_DIR) / "demo" / "DemoBatch.csv"));
  std::string rows;
  for (std::string line; std::getline(demo, line);)
    if (line.rfind(aKey, 0) == 0) rows += line + "\n";
  return rows;
}

TEST_F(BatchEndToEnd, AScenarioAndAMovingAverageItemOfTheDemoFileAreSaved) {
  const std::string scenario = DemoRows("\"8\",\"1\",\"15\",\"S\",");
  const std::string average = DemoRows("\"8\",\"1\",\"15\",\"M\",");
  // These row counts come back below as the counts in MODEL_SETTINGS. If the demo file changes,
  // the test stops here and does not fail later with a less clear message.
  ASSERT_EQ(SplitLines(scenario).size(), 19u);
  ASSERT_EQ(SplitLines(average).size(), 16u);
  // DemoRows leaves out the header, so it is taken from a settings file without items.
  WriteFile(Root / "start" / "s.csv", SplitLines(SettingsFile({}))[0] + "\n" + scenario + average);
  const TRun run = Batch({"/batch", "s.csv"}, Root / "start");
  EXPECT_EQ(run.ExitCode, 0) << run.Log << run.Errors;
  const std::string saved = "- [100.00%] ForecastRun( FRegMapId=8, FStatCropNo=1, FTargetYear=2020, FDecade=15, ";
  // The text up to the run identifier is the same for both saved lines, as area, crop, year and
  // dekad agree; only FRunId tells the two items apart.
  for (const std::string& line : {std::string("Number of regression settings read: 0."),
                                  std::string("Number of scenario settings read: 1."), saved + "FRunId=1 )",
                                  std::string("Number of moving average settings read: 1."), saved + "FRunId=2 )"})
    EXPECT_NE(run.Log.find(line + "\n"), std::string::npos) << line << "\n" << run.Log;

  // The scenario runs first: run 1; the moving average: run 2.
  EXPECT_EQ(Query("SELECT GROUP_CONCAT(RUN_ID || '/' || ANALYSIS || '/' || NUTS_CODE || '/' || STAT_CROP_NO || '/' || "
                  "DECADE || '/' || TARGET_YEAR, ' ') FROM (SELECT * FROM RUN ORDER BY RUN_ID)"),
            "1/S/8/1/15/2020 2/M/8/1/15/2020");
  // The years 1990 to 2019 count both ends, which gives 30.
  EXPECT_EQ(Query("SELECT SCEN_MODEL_TYPE || '/' || PCOMP_COUNT || '/' || START_YEAR || '/' || END_YEAR || '/' || "
                  "NUMBER_OF_YEARS || '/' || ORDER_OF_TIMETREND FROM MODEL_SCEN_INDICATIFS WHERE RUN_ID=1"),
            "Plain residuals/3/1990/2019/30/1");
  // At least MinSimYears similar years, all of them past years within the cut-off distance.
  EXPECT_GE(Count("MODEL_SCEN_SIM_YEARS", "RUN_ID=1"), 3);
  // Counts the rows that break the rule and expects none, so a single wrong year is enough to
  // fail.
  EXPECT_EQ(Count("MODEL_SCEN_SIM_YEARS",
                  "RUN_ID=1 AND NOT (SIMILAR_YEAR BETWEEN 1990 AND 2019 AND EUCLID_DISTANCE < 2.5)"),
            0);
  EXPECT_EQ(Count("MODEL_SCEN_SIM_YEARS", "RUN_ID<>1"), 0);
  EXPECT_EQ(Query("SELECT START_YEAR || '/' || END_YEAR || '/' || NUMBER_OF_YEARS FROM MODEL_MAVG_INDICATIFS "
                  "WHERE RUN_ID=2"),
            "1990/2019/30");
  EXPECT_EQ(Count("MODEL_MAVG_INDICATIFS"), 1);
  EXPECT_EQ(Count("MODEL_SCEN_INDICATIFS"), 1);
  EXPECT_EQ(Count("MODEL_REGR_INDICATIFS"), 0);
  EXPECT_EQ(Count("FOREYIELD_HIS_REGION", "RUN_ID IN (1, 2) AND FORECASTED_YIELD > 0"), 2);
  // Each item's own settings, as the file holds them.
  EXPECT_EQ(Count("MODEL_SETTINGS", "RUN_ID=1"), 19);
  EXPECT_EQ(Count("MODEL_SETTINGS", "RUN_ID=2"), 16);
  EXPECT_EQ(Query("SELECT STRVALUE FROM MODEL_SETTINGS WHERE RUN_ID=1 AND DESCRIPTION='IncludedIndicators'"),
            "RAIN,TAVG,RAD,CWB,NDVI");
  EXPECT_EQ(Query("SELECT NUMVALUE FROM MODEL_SETTINGS WHERE RUN_ID=2 AND DESCRIPTION='WindowSize'"), "5.0");
}

// The SQLite ODBC driver registered under the Access driver's name in a private ODBC configuration
// that the runs of the test inherit; false when the driver is missing.
bool UseAccessStandIn() {
  fs::path driver;
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"})
    if (fs::exists(fs::path(dir) / "libsqlite3odbc.so")) driver = fs::path(dir) / "libsqlite3odbc.so";
  if (driver.empty()) return false;
  // Placed in the process's folder and not below Root: the environment variables set here stay in
  // force for later tests, while Root is removed when its test passes.
  const fs::path odbc = ProcessFolder() / "odbc";
  fs::create_directories(odbc);
  WriteFile(odbc / "odbcinst.ini", "[Microsoft Access Driver (*.mdb, *.accdb)]\nDriver=" + driver.string() + "\n");
  // An empty list of data sources, so that the runs do not depend on those of the user's account.
  WriteFile(odbc / "odbc.ini", "");
  // Set in this process because the program inherits its environment; it has to happen before
  // Batch. The 1 replaces a value that is already set.
  setenv("ODBCSYSINI", odbc.c_str(), 1);
  setenv("ODBCINI", (odbc / "odbc.ini").c_str(), 1);
  return true;
}

// How many items a batch log tells as saved.
int SavedItems(const std::string& aLog) {
  // Counts the saved lines by the text that follows the percentage. The step after each hit keeps
  // the search from finding the same place again.
  int saved = 0;
  for (std::size_t at = 0; (at = aLog.find("] ForecastRun(", at)) != std::string::npos; ++at) ++saved;
  return saved;
}

// Two programs run the demo settings file on one database at the same time: each waits for the
// other's writes, and every item of both is saved under run identifiers of its own.
TEST_F(BatchEndToEnd, TwoBatchRunsOnOneDatabaseSaveEveryItemOfBoth) {
  WriteFile(Root / "start" / "s.csv", ReadFile(fs::path(KORVANA_SOURCE_DIR) / "demo" / "DemoBatch.csv"));
  const fs::path other = Root / "other";
  // The second run gets a folder tree of its own, so the logs stay apart. Both use the same Ini,
  // and so the same database.
  fs::create_directories(other / "start");
  WriteFile(other / "start" / "s.csv", ReadFile(Root / "start" / "s.csv"));
  TRun second;
  // The thread writes second and only reads Ini. Nothing else may touch second, and Ini must not
  // change, until join has returned.
  std::thread parallel([&] { second = RunKorvana(other, Ini, {"/batch", "s.csv"}, other / "start"); });
  const TRun first = Batch({"/batch", "s.csv"}, Root / "start");
  parallel.join();

  // Without this check, two runs that saved nothing would pass the comparisons below as 0 equals
  // 0.
  EXPECT_GT(SavedItems(first.Log), 1) << first.Log;
  EXPECT_EQ(SavedItems(second.Log), SavedItems(first.Log)) << second.Log;
  // The cast gives both list entries the type const TRun*; the loop could not deduce one type from
  // a mixed list.
  for (const TRun* run : {&first, static_cast<const TRun*>(&second)}) {
    EXPECT_EQ(run->Log.find("busy"), std::string::npos) << run->Log;
    EXPECT_EQ(run->Log.find("locked"), std::string::npos) << run->Log;
  }
  // The saved lines of both logs must add up to the rows in RUN. Had two runs shared an
  // identifier, the distinct count in MODEL_SETTINGS would be smaller than that.
  EXPECT_EQ(Count("RUN"), SavedItems(first.Log) + SavedItems(second.Log));
  EXPECT_EQ(Query("SELECT COUNT(DISTINCT RUN_ID) FROM MODEL_SETTINGS"), std::to_string(Count("RUN")));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM FOREYIELD_HIS_REGION"), std::to_string(Count("RUN")));
}

// The Access kind opens a file named in the INI through the ODBC driver registered under the
// Access driver's name (here the SQLite ODBC driver, which reads its file from Database=).
TEST_F(BatchEndToEnd, AnAccessKindFileSavesItsRuns) {
  ASSERT_TRUE(UseAccessStandIn()) << "the SQLite ODBC driver is installed by scripts/install-deps";
  const fs::path access = Root / "Korvana.mdb";
  // The file stays an SQLite database and only its name changes, so Query can still read it
  // directly. After the move nothing is left at the old path that a run could write to by mistake.
  fs::rename(Database, access);
  Database = access;
  SetIni("DbQualifier", access.string());
  SetIni("TempDbms", "Access");
  SetIni("Dbms", "Access");

  const TRun run = Batch({kGood});

  EXPECT_EQ(run.ExitCode, 0) << run.Log << run.Errors;
  EXPECT_EQ(SavedItems(run.Log), 1) << run.Log;
  EXPECT_EQ(Count("RUN"), 1);
  EXPECT_EQ(Count("MODEL_SETTINGS", "RUN_ID=1"), 30);
  EXPECT_EQ(Count("MODEL_REGR_INDICATIFS", "RUN_ID=1"), 1);
}

// A path that holds ";Database=<other file>" names one file: the runs never go into the other.
TEST_F(BatchEndToEnd, AnAccessKindPathCannotNameAnotherFile) {
  ASSERT_TRUE(UseAccessStandIn());
  // The file the path names exists as it stands; the other one is the demo database.
  const fs::path tricky = Root / ("k;Database=" + Database.string());
  fs::create_directories(tricky.parent_path());
  WriteFile(tricky, "");
  SetIni("DbQualifier", tricky.string());
  SetIni("TempDbms", "Access");
  SetIni("Dbms", "Access");

  const TRun run = Batch({kGood});

  EXPECT_EQ(SavedItems(run.Log), 0) << run.Log;
  // Query still reads the demo copy, the file that must stay untouched.
  EXPECT_EQ(Count("RUN"), 0);
}

TEST_F(BatchEndToEnd, ASettingsFileWithAKeyThatIsNoNumberRunsNoItem) {
  // Read as region 0, "abc" would split the set: a run of region 8 with target year 0 was saved.
  std::string text = SettingsFile({kGood});
  const std::size_t row = text.find("\"8\",\"1\",\"15\",\"R\",\"TargetYear\"");
  // Ends the test if the row is not found, since replace throws for a position past the end.
  ASSERT_NE(row, std::string::npos);
  // The three characters are the 8 and its two quotes. Only this first row changes; the other 29
  // rows of the set keep area 8.
  text.replace(row, 3, "\"abc\"");
  WriteFile(Root / "start" / "s.csv", text);
  const TRun run = Batch({"/batch", "s.csv"}, Root / "start");
  EXPECT_EQ(run.ExitCode, 1) << run.Log;
  EXPECT_NE(run.Log.find("Line 2 of file " + (Root / "start" / "s.csv").string() +
                         ": 'abc' is not a valid integer value for field REG_MAP_ID\n"),
            std::string::npos)
      << run.Log;
  // Unlike an unreadable setting value, which costs only its own set, a key that is no number
  // makes the whole file count for nothing: the remaining rows of area 8 are not run either.
  EXPECT_NE(run.Log.find("Number of regression settings read: 0.\n"), std::string::npos) << run.Log;
  EXPECT_EQ(Count("RUN"), 0);
}

}  // namespace
