// The settings duplicator without widgets: the dekad grid of the agricultural year, the line
// edits, the written file (its size, its keys, values that hold quotes and blanks) and the
// failures that must leave no file; the written file loaded by the settings store and run by
// korvana in batch mode on a copy of the demo database.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "ExpectError.h"
#include "TestFolders.h"
#include "datamgmt/USettingsDuplication.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UInMemoryDataset.h"
#include "framework/UIniObject.h"
#include "framework/USettings.h"
#include "framework/USettingsBroker.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;
using batchtest::ReadFile;
using batchtest::SettingsFile;
using batchtest::SplitLines;
using batchtest::WriteFile;

namespace {

// The path is made on first use, because kEnvironment below already calls this while the program's
// static objects are being initialised. Later calls give the same folder.
const fs::path& Root() {
  static const fs::path root = testfolders::ProcessRoot("korvana-duplication");
  return root;
}

// Removes the process's folder when the program ends.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testfolders::TFolderEnvironment(Root()));

// Each test works in its own folder, named after the test, while the INI file lies under the
// shared root. Tests write their input with SourceSet, run the duplicator on it and read the
// result back through ValueIn or FilesIn.
class SettingsDuplication : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run of the same test would otherwise turn up in the FilesIn
    // listings, which are compared as complete lists.
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    testfolders::PointFoldersAt(Root());
    // The demo INI file is written again for every test, since the batch test at the end replaces
    // it with one that names its own database copy. The INI object is freed after the write, so
    // that an instance from before does not carry over.
    std::string ini = ReadFile(fs::path(KORVANA_SOURCE_DIR) / "demo" / "korvana.ini");
    WriteFile(testfolders::IniFileUnder(Root()), ini);
    TIniObject::FreeInstance();
  }
  void TearDown() override { TIniObject::FreeInstance(); }

  // A regression set of area 8, crop 1, dekad 15, written as the settings store writes it.
  fs::path SourceSet(const std::map<std::string, std::string>& aValues = {}) {
    // The name is the same on every call, so a second call within a test replaces the first input.
    // Tests that need several sources must use each one before asking for the next.
    const fs::path file = Folder / "testmodel.csv";
    WriteFile(file, SettingsFile({{8, 1, 15, aValues}}));
    return file;
  }
  // A directory iterator gives its entries in no fixed order, so the names are sorted to be
  // comparable with a literal list.
  static std::vector<std::string> FilesIn(const fs::path& aFolder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(aFolder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The value of a setting of one area and dekad in a written file.
  static std::string ValueIn(const fs::path& aFile, int aNuts, int aDekad, const std::string& aName) {
    // The file is read by the CSV loader and not searched as text, so a value comes back without
    // its quoting. Crop and analysis are not compared: the first row that fits area, dekad and
    // name wins.
    TInMemoryDataset table;
    table.LoadFromCSVFile(aFile.string());
    for (table.First(); !table.Eof(); table.Next())
      if (table.FieldByName("REG_MAP_ID").AsInteger() == aNuts && table.FieldByName("DECADE").AsInteger() == aDekad &&
          table.FieldByName("SETTING_NAME").AsString() == aName)
        return table.FieldByName("VALUE").AsString();
    // A marker and not an empty string, because some settings are rightly empty: the test of the
    // forced indicators expects "" for FreeIndicators and must be able to tell that from an absent
    // line.
    return "<missing>";
  }

  fs::path Folder;
};

// The source area 8 and dekad 15 have to agree with the set that SourceSet writes. The trend and
// indicator edits keep their defaults here; tests that want them set the fields on the returned
// object.
TSettingsDuplication::TOptions Options(std::vector<int> aTargets, std::vector<int> aDekads) {
  TSettingsDuplication::TOptions options;
  options.SourceNuts = 8;
  options.SourceDekad = 15;
  options.Targets = std::move(aTargets);
  options.Dekads = std::move(aDekads);
  return options;
}

}  // namespace

// The grid's columns start with the month that starts the agricultural year, and a grid dekad
// becomes the calendar dekad (s + g - 1) mod 36 with 0 read as 36.
TEST(DekadPeriodGrid, MapsGridDekadsToCalendarDekadsForJanuaryAndOctoberStarts) {
  struct TCase {
    const char* Start;
    int GridDekad;
    int Written;
    const char* Why;
  };
  const TCase cases[] = {
      {"JAN", 1, 1, "a January start maps each dekad to itself"},
      {"JAN", 15, 15, ""},
      {"JAN", 36, 36, "36 mod 36 is read as 36"},
      {"OCT", 1, 28, "the first grid dekad is the first of October"},
      {"OCT", 9, 36, "the last of December closes the calendar year"},
      {"OCT", 10, 1, "the first of January follows"},
      {"OCT", 36, 27, "the last grid dekad is the last of September"},
  };
  for (const TCase& c : cases) {
    // The start is a calendar dekad, not a month number: 1 for JAN, 28 for OCT. With 28, grid
    // dekad 9 gives 36 mod 36 = 0, read as 36; grid dekad 10 gives 37 mod 36 = 1; grid dekad 36
    // gives 63 mod 36 = 27.
    const int s = TDekadPeriodGrid::CalendarStartOf(c.Start);
    EXPECT_EQ(TDekadPeriodGrid::WrittenDekad(s, c.GridDekad), c.Written) << c.Start << " " << c.GridDekad << ": " << c.Why;
  }
  // Nine months of three dekads come before October, 27 in all, so October opens with dekad 28.
  EXPECT_EQ(TDekadPeriodGrid::CalendarStartOf("OCT"), 28);
  EXPECT_THROW(TDekadPeriodGrid::CalendarStartOf("Oct."), ESettingsDuplicationError);

  std::string january, october;
  // The constructor takes the number of the starting month, 1 or 10, unlike WrittenDekad, which
  // takes the starting dekad. Mixing them up would shift the columns.
  const TDekadPeriodGrid jan(1), oct(10);
  for (int column = 1; column <= 12; ++column) {
    january += jan.ColumnInitial(column);
    october += oct.ColumnInitial(column);
  }
  EXPECT_EQ(january, "JFMAMJJASOND");
  EXPECT_EQ(october, "ONDJFMAMJJAS");
}

TEST(DekadPeriodGrid, TwoBoxesSpanThePeriodAndAThirdIsRefused) {
  TDekadPeriodGrid grid(1);
  // The arguments are column and row, both counted from 1, with three rows to a month: (2, 1) is 1
  // * 3 + 1 = 4 and (11, 3) is 10 * 3 + 3 = 33.
  const int februaryI = TDekadPeriodGrid::GridDekad(2, 1), novemberIII = TDekadPeriodGrid::GridDekad(11, 3);
  // The later box is checked first, so the ascending period found below shows that the order of
  // the clicks does not matter.
  ASSERT_TRUE(grid.Check(novemberIII));
  EXPECT_EQ(grid.PeriodGridDekads(), std::vector<int>{33}) << "one box: its dekad alone";
  EXPECT_FALSE(grid.Painted(33)) << "one box is not painted as a period";
  ASSERT_TRUE(grid.Check(februaryI));
  const std::vector<int> period = grid.PeriodGridDekads();
  // Both ends count: 33 - 4 + 1 = 30. The assertion must stop the test on a wrong size, as front
  // and back may not be called on an empty vector.
  ASSERT_EQ(period.size(), 30u);
  EXPECT_EQ(period.front(), 4);
  EXPECT_EQ(period.back(), 33);
  EXPECT_TRUE(grid.Painted(20));
  EXPECT_FALSE(grid.Check(TDekadPeriodGrid::GridDekad(12, 1)));
  EXPECT_EQ(grid.CellsChecked(), 2);
  // Taking away one end falls back to the single box that remains, so the period shrinks from 30
  // dekads to dekad 33 alone.
  grid.Uncheck(februaryI);
  EXPECT_EQ(grid.PeriodGridDekads(), std::vector<int>{33});
}

TEST_F(SettingsDuplication, WritesTheSetForEveryTargetAndDekad) {
  const fs::path input = SourceSet();
  const TSettingsDuplication duplication(input.string());
  // The count leaves out the header; the sums below build on these 30 lines per copy.
  ASSERT_EQ(duplication.LineCount(), 30);
  struct TCase {
    std::vector<int> Targets, Dekads;
  };
  // The cases cover the source alone, the source among other targets, and targets without the
  // source area. They give 1 + 1 * 1 * 30 = 31 lines, then 1 + 3 * 2 * 30 = 181 and 1 + 2 * 3 * 30
  // = 181. All go to the same output file, so each write also has to replace the one before.
  const TCase cases[] = {{{8}, {15}}, {{8, 9, 10}, {15, 16}}, {{9, 12}, {1, 2, 3}}};
  for (const TCase& c : cases) {
    const fs::path output = Folder / "out.csv";
    const int lines = duplication.Write(Options(c.Targets, c.Dekads), output.string());
    const std::size_t expected = 1 + c.Targets.size() * c.Dekads.size() * 30;
    EXPECT_EQ(static_cast<std::size_t>(lines), expected);
    EXPECT_EQ(SplitLines(ReadFile(output)).size(), expected);
    // The last target with the last dekad is the far corner of the product; finding it shows that
    // both lists were walked to their ends.
    EXPECT_EQ(ValueIn(output, c.Targets.back(), c.Dekads.back(), "StartYear"), "1990");
  }
  // The copy for the source area and dekad holds the input's lines, the description aside.
  duplication.Write(Options({8}, {15}), (Folder / "same.csv").string());
  std::vector<std::string> in = SplitLines(ReadFile(input)), out = SplitLines(ReadFile(Folder / "same.csv"));
  // The loop compares line by line at the same index, so unequal lengths must end the test before
  // it reads past the shorter list.
  ASSERT_EQ(in.size(), out.size());
  for (std::size_t i = 0; i < in.size(); ++i)
    if (in[i].find("\"Description\"") == std::string::npos) {
      EXPECT_EQ(out[i], in[i]);
    }
  EXPECT_EQ(ValueIn(Folder / "same.csv", 8, 15, "Description"), "Regression model");
  EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"out.csv", "same.csv", "testmodel.csv"})) << "no temporary file stays";
}

TEST_F(SettingsDuplication, ValuesWithQuotesCommasAndBlanksSurvive) {
  // The name holds the characters that CSV treats specially, the quote and the comma, as well as
  // blanks that must stay. In the list of years, by contrast, the blanks beside the commas are
  // gone when it is read back.
  const std::string name = "Jan \"the analyst\" de Vries, Moswick";
  const fs::path input = SourceSet({{"Username", name}, {"ExcludedYears", "1990,1991 , 1995"}});
  const fs::path output = Folder / "out.csv";
  TSettingsDuplication(input.string()).Write(Options({9}, {16}), output.string());
  EXPECT_EQ(ValueIn(output, 9, 16, "Username"), name);
  EXPECT_EQ(ValueIn(output, 9, 16, "ExcludedYears"), "1990,1991,1995");
}

TEST_F(SettingsDuplication, LineEditsFixTheTrendAndForceTheModelIndicators) {
  struct TCase {
    int Timetrend;
    const char* TrendType;
  };
  for (const TCase& c : {TCase{0, "None"}, TCase{1, "Linear"}, TCase{2, "Quadratic"}}) {
    const fs::path output = Folder / "out.csv";
    TSettingsDuplication::TOptions options = Options({9}, {15});
    options.FixTrendType = true;
    options.Timetrend = c.Timetrend;
    // The source holds AutoUpToQuadratic, which is none of the three expected results, so a value
    // that was merely copied cannot pass.
    TSettingsDuplication(SourceSet({{"TrendModelType", "AutoUpToQuadratic"}}).string()).Write(options, output.string());
    EXPECT_EQ(ValueIn(output, 9, 15, "TrendModelType"), c.TrendType);
    EXPECT_EQ(ValueIn(output, 9, 15, "OrderOfTimetrend"), std::to_string(c.Timetrend));
  }
  // NDVI is free and joins the forced CWB; RAD is in the model but not free, so it stays out.
  const fs::path input = SourceSet({{"FreeIndicators", "RAIN,TAVG,NDVI"}, {"ForcedIndicators", "CWB"},
                                    {"NumberOfFreeIndicators", "3"}, {"NumberOfForcedIndicators", "1"}});
  TSettingsDuplication::TOptions options = Options({9}, {15});
  options.ForceIndicators = true;
  options.ModelIndicatorCodes = {"CWB", "NDVI", "RAD"};
  const fs::path output = Folder / "forced.csv";
  TSettingsDuplication(input.string()).Write(options, output.string());
  // RAIN and TAVG are free but not in the model, so they are dropped and the free list ends up
  // empty. The counts have to follow the lists: two forced, none free, and a maximum of zero free
  // ones.
  EXPECT_EQ(ValueIn(output, 9, 15, "ForcedIndicators"), "CWB,NDVI");
  EXPECT_EQ(ValueIn(output, 9, 15, "FreeIndicators"), "");
  EXPECT_EQ(ValueIn(output, 9, 15, "NumberOfFreeIndicators"), "0");
  EXPECT_EQ(ValueIn(output, 9, 15, "NumberOfForcedIndicators"), "2");
  EXPECT_EQ(ValueIn(output, 9, 15, "MaxNumFreeIndicators"), "0");
}

// Each failure ends the write with its message; an output file that was there keeps its content
// and no temporary file stays behind.
TEST_F(SettingsDuplication, AFailedWriteLeavesNoFile) {
  const std::string header = "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\"\r\n";
  WriteFile(Folder / "empty.csv", header);
  std::string scenario;
  // These six lines get the set past the check for too few lines but include none for the
  // indicators, so it is the forcing of indicators that fails.
  for (const char* name : {"TargetYear", "StartYear", "EndYear", "ExcludedYears", "TrendModelType", "OrderOfTimetrend"})
    scenario += std::string("\"8\",\"1\",\"15\",\"S\",\"") + name + "\",\"1\"\r\n";
  WriteFile(Folder / "scenario.csv", header + scenario);
  // The known content stands in the way of the output, which shows whether a failed write touched
  // an existing file.
  WriteFile(Folder / "out.csv", "kept");

  struct TCase {
    const char* Input;
    bool Force;
    const char* Message;
  };
  const TCase cases[] = {
      {"empty.csv", false, "Not enough lines!"},
      {"scenario.csv", true, "The settings set has no line for NumberOfFreeIndicators; nothing was written."},
  };
  for (const TCase& c : cases) {
    TSettingsDuplication::TOptions options = Options({9}, {15});
    options.ForceIndicators = c.Force;
    // The object is built outside the checked call: both inputs must load, and the error has to
    // come from Write. For the file without DECADE further down, the constructor itself must
    // throw.
    const TSettingsDuplication duplication((Folder / c.Input).string());
    EXPECT_EQ(ErrorOf<ESettingsDuplicationError>([&] { duplication.Write(options, (Folder / "out.csv").string()); }),
              c.Message);
    EXPECT_EQ(ReadFile(Folder / "out.csv"), "kept") << c.Input;
  }
  EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"empty.csv", "out.csv", "scenario.csv"}));

  // A header without one of the store's fields is refused before anything is written.
  WriteFile(Folder / "nodekad.csv", "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\"\r\n"
                                    "\"8\",\"1\",\"R\",\"TargetYear\",\"2020\"\r\n");
  EXPECT_EQ(ErrorOf<ESettingsDuplicationError>([&] { TSettingsDuplication((Folder / "nodekad.csv").string()); }),
            "The header of " + (Folder / "nodekad.csv").string() + " has no field DECADE.");
}

TEST(SettingsDuplicationFiles, InputChecksExtensionsAndTheSameFile) {
  const std::string header = "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\"\r\n";
  std::string many = header;
  // All 32 rows name the expected area, crop and dekad, so only their number can lead to the
  // verdict MoreThanOneModel.
  for (int i = 0; i < 32; ++i) many += "\"8\",\"1\",\"15\"\r\n";
  struct TCase {
    std::string Text;
    TDuplicatorInput Verdict;
  };
  const TCase cases[] = {
      {header, TDuplicatorInput::NoSettings},
      {many, TDuplicatorInput::MoreThanOneModel},
      {header + "\"8\",\"1\",\"15\"\r\n", TDuplicatorInput::Ok},
      {header + "\"9\",\"1\",\"15\"\r\n", TDuplicatorInput::OtherAreaOrCrop},
      {header + "\"8\",\"2\",\"15\"\r\n", TDuplicatorInput::OtherAreaOrCrop},
  };
  for (const TCase& c : cases) EXPECT_EQ(TSettingsDuplication::CheckInputText(c.Text, 8, 1), c.Verdict) << c.Text;
  // Text without a line feed gets no verdict but an exception, so callers of CheckInputText have
  // to handle both.
  EXPECT_EQ(ErrorOf([] { TSettingsDuplication::CheckInputText("no line feed", 8, 1); }), "Unable to parse the file!");

  EXPECT_EQ(TSettingsDuplication::WithCsvExtension("/d/out.CSV"), "/d/out.csv");
  EXPECT_EQ(TSettingsDuplication::WithCsvExtension("/d/out.txt"), "/d/out.csv");
  EXPECT_EQ(TSettingsDuplication::WithCsvExtension("/d/out"), "/d/out.csv");
  // Neither the case of the letters nor a detour through ".." makes two files different, but
  // another folder with the same file name does.
  EXPECT_TRUE(TSettingsDuplication::SameFile("/d/testmodel.csv", "/d/TestModel.CSV"));
  EXPECT_TRUE(TSettingsDuplication::SameFile("/d/testmodel.csv", "/d/x/../testmodel.csv"));
  EXPECT_FALSE(TSettingsDuplication::SameFile("/d/testmodel.csv", "/e/testmodel.csv"));
}

// What the duplicator writes is a settings file like any other: the store loads it and korvana
// fits and saves every copy in batch mode.
TEST_F(SettingsDuplication, TheWrittenFileLoadsInTheStoreAndRunsInBatchMode) {
  const fs::path demoDb = fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db";
  if (!fs::exists(demoDb)) GTEST_SKIP() << "the demo database was not built";
  // The indicators CWB and NDVI start out free, so the forcing below has to move them over; two
  // areas and two dekads then make four copies.
  const fs::path input = SourceSet({{"FreeIndicators", "RAIN,TAVG,CWB,NDVI"}, {"NumberOfFreeIndicators", "4"}});
  TSettingsDuplication::TOptions options = Options({8, 9}, {15, 16});
  options.FixTrendType = true;
  options.Timetrend = 1;
  options.ForceIndicators = true;
  options.ModelIndicatorCodes = {"CWB", "NDVI"};
  const fs::path output = Folder / "duplicated.csv";
  TSettingsDuplication(input.string()).Write(options, output.string());

  const fs::path batchRoot = Folder / "batch";
  for (const char* d : {"documents", "appdata", "commonappdata", "tmp"}) fs::create_directories(batchRoot / d);
  const fs::path database = batchRoot / "Korvana.db";
  // The batch run saves its results in the database, so it works on a copy and the demo database
  // stays as built.
  fs::copy_file(demoDb, database);
  const std::string ini = batchtest::WithIniValue(ReadFile(fs::path(KORVANA_SOURCE_DIR) / "demo" / "korvana.ini"),
                                                  "DbQualifier", database.string());

  // The store reads it as the program does (its checks ask the program folder and the database).
  WriteFile(testfolders::IniFileUnder(Root()), ini);
  TIniObject::FreeInstance();
  platform::SetProgramFolderForTesting(KORVANA_BIN_DIR);
  {
    TSettingsBroker store;
    ASSERT_TRUE(store.LoadSettings(output.string()));
    const std::unique_ptr<TSettings> settings = store.RetrieveFromFile(0, 9, 1, 16);
    // The pointer only looks into the object that settings owns, so it may not outlive it. A set
    // of another kind gives null, which the next line catches before the first use.
    auto* regression = dynamic_cast<TRegressionSettings*>(settings.get());
    ASSERT_NE(regression, nullptr);
    EXPECT_TRUE(regression->IsComplete);
    EXPECT_EQ(regression->GetForcedIndicators(), "CWB,NDVI");
    EXPECT_EQ(regression->GetFreeIndicators(), "");
    EXPECT_EQ(regression->GetTrendModelType(), "Linear");
  }
  // The block above has already destroyed the store, so the broker can go before korvana runs on
  // the same database file. The program folder is reset as well, since it is state of the whole
  // process.
  TDatabaseBroker::FreeInstance();
  platform::SetProgramFolderForTesting({});
  const batchtest::TRun run = batchtest::RunKorvana(batchRoot, ini, {"/batch", output.string()}, Folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Log << run.Errors;

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  // The whole RUN table is compared, so a demo database that already held runs would fail here.
  // The ORDER BY fixes the sequence for the comparison.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT NUTS_CODE || '/' || DECADE FROM RUN ORDER BY NUTS_CODE, DECADE", -1,
                               &statement, nullptr), SQLITE_OK);
  std::vector<std::string> runs;
  while (sqlite3_step(statement) == SQLITE_ROW) runs.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  // The statement has to be finalized first, because sqlite3_close refuses to close a connection
  // that still has one open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  EXPECT_EQ(runs, (std::vector<std::string>{"8/15", "8/16", "9/15", "9/16"}));
}
