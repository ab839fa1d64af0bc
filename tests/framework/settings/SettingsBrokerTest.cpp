// The settings broker: settings files in and out of the memory table (old names converted, a
// broken file never saved over, the default file provided once), the rows of sets (existence,
// deletion with wildcards, rewriting, pruning, export), sets turned back into settings objects
// with their validation, and the settings saved with runs in the database.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "framework/UInMemoryDataset.h"
#include "framework/USettingsBroker.h"

namespace {

namespace fs = std::filesystem;
using namespace settings_test;

// Rows() cuts this text off an exported file by its length alone, so it must match the header that
// ExportSettings writes, CRLF included. ValueOf() relies on the column order too: counted from
// zero, field 4 is SETTING_NAME and field 5 is VALUE.
const std::string kHeader = "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\"\r\n";

// A regression set that passes the validation: known indicators and statistics, a consistent
// period.
std::unique_ptr<TRegressionSettings> ValidRegression(int aNuts, int aCrop, int aDekad) {
  auto r = std::make_unique<TRegressionSettings>();
  r->SetNUTS_CODE(aNuts);
  r->SetSTAT_CROP_NO(aCrop);
  r->SetDECADE(aDekad);
  // The target year has to lie after EndYear, or the validation warns; 2020 follows 2019.
  r->SetTargetYear("2020");
  r->SetStartYear("1990");
  r->SetEndYear("2019");
  r->SetExcludedYears("2003");
  r->SetTrendModelType("Linear");
  r->SetTimetrendSignificanceLevel("0.05");
  // The offset must lie before StartYear: 1989 would still pass with a start in 1990, 1990 itself
  // would not.
  r->SetYearOffset("1980");
  r->SetOrderOfTimetrend("1");
  // 1990 to 2019 are 30 years, and the excluded 2003 lies among them, which leaves 29. Whoever
  // changes the period or the excluded years must change this count as well, or the set no longer
  // loads without a warning.
  r->SetNumInclYears("29");
  // The comma and the quotes are there on purpose: they only survive a save and a load if the CSV
  // quoting works in both directions.
  r->SetDescription("wheat, \"early\" dekad");
  r->SetTimestamp("20200301101500");
  r->SetFreeIndicators("RAIN,TAVG,NDVI");
  r->SetForcedIndicators("CWB");
  r->SetModelingMethod("BestSubset");
  // The ordering and the best-model selection must hold the same value, since the validation warns
  // when they differ.
  r->SetModelOrdering("6");
  r->SetBestModelSelection("6");
  r->SetDisplayFilterSign("Highlight");
  r->SetDisplayFilterSignificance("Exclude");
  r->SetTermSignificanceLevel("0.1");
  r->SetStatsToDisplay("RSQ,PRED");
  r->SetMaxVifMeasure("4.5");
  // May not exceed the number of free indicators, which is three here.
  r->SetMaxNumFreeIndicators("2");
  r->SetMaxNumModelsInSubset("5");
  // After the leading letter comes one sign for each free indicator, three here; the ranks below
  // follow the same pattern after their "#". A change to the list of free indicators has to be
  // carried into both.
  r->SetSignsOfIndicators("S+-+");
  r->SetRanksOfIndicators("#021");
  r->SetCalibrationMode("0");
  return r;
}

// The rows of a set as the lines of a settings file.
std::string Rows(const TSettings& aSettings) {
  // Every call writes the same file, so the text is read back before the next call replaces it.
  // The broker is a local one, which leaves the fixture's Broker and its memory table alone.
  const fs::path file = TestRoot() / "rows" / "one.csv";
  fs::create_directories(file.parent_path());
  TSettingsBroker broker;
  broker.SetCurrentLocation(file.parent_path().string());
  broker.SetFilename(file.filename().string());
  broker.ExportSettings(&aSettings);
  const std::string text = ReadFile(file);
  // Removes the header by length without comparing it; the export test is the one that checks the
  // header line itself.
  return text.substr(kHeader.size());
}

// Splits at CRLF and leaves the line end on each piece, so that joined pieces give the original
// text again. Text after the last CRLF is dropped: "a\r\nb" yields only "a\r\n".
std::vector<std::string> Lines(const std::string& aText) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The next search starts two characters after the CR, just past the line end.
  for (std::size_t end; (end = aText.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(aText.substr(start, end - start + 2));
  return lines;
}

// Joins the lines from aFrom up to but not including aTo, and stops quietly at the end of the
// list. Join(lines, 0, 29) of a 30-row set therefore gives the set without its last row.
std::string Join(const std::vector<std::string>& aLines, std::size_t aFrom, std::size_t aTo) {
  std::string text;
  for (std::size_t i = aFrom; i < aTo && i < aLines.size(); ++i) text += aLines[i];
  return text;
}

// Gives every test a folder named after the test and a new Broker without a memory table. Files
// written by one test can't reach another through the folder, and what Load() leaves in Broker
// (table, file name, location, dirty flag) lasts for that test only.
class SettingsBrokerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTestDatabase()) GTEST_SKIP() << "the demo database was not built";
    Folder = TestRoot() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files of an earlier run must go first, because some tests check that a file is created.
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }
  // Loads aText as a settings file of its own into Broker.
  bool Load(const std::string& aText, const std::string& aName = "settings.csv") {
    // Loading by full path also sets the broker's location and file name, so a later Save() writes
    // to this same file.
    WriteFile(Folder / aName, aText);
    return Broker.LoadSettings((Folder / aName).string());
  }
  std::string ValueOf(const std::string& aName) {
    std::string value = "<none>";
    TInMemoryDataset& table = *Broker.MemTable();
    for (table.First(); !table.Eof(); table.Next())
      if (table.Fields(4).AsString() == aName) value = table.Fields(5).AsString();
    return value;
  }
  fs::path Folder;
  TSettingsBroker Broker;
};

TEST_F(SettingsBrokerTest, ARegressionSetMakesThirtyRowsAndComesBackAsItWasWritten) {
  const auto original = ValidRegression(8, 1, 20);
  const std::string rows = Rows(*original);
  // The count matters beyond this test: SettingsExist() accepts a regression set with 30 rows and
  // not one with 29.
  EXPECT_EQ(Lines(rows).size(), 30u);
  EXPECT_EQ(Lines(rows)[0], "\"8\",\"1\",\"20\",\"R\",\"TargetYear\",\"2020\"\r\n");

  ASSERT_TRUE(Load(kHeader + rows));
  EXPECT_EQ(Broker.GetFilename(), "settings.csv");
  EXPECT_EQ(Broker.GetCurrentLocation(), Folder.string() + "/");
  EXPECT_FALSE(Broker.GetDirty());
  EXPECT_EQ(Broker.GetSizeOfSet(), 30);
  TCapture capture;
  // The first argument picks the kind of analysis; 0 stands for regression, the letter R in the
  // file, and 2 for moving average.
  const auto back = Broker.RetrieveFromFile(0, 8, 1, 20);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsComplete);
  // Silence shows that the set from ValidRegression() passes the validation, which the table of
  // validation cases builds on.
  EXPECT_EQ(capture.Messages.size(), 0u) << capture.All();
  const auto& props = original->Properties();
  // Goes through the property table instead of a fixed list, so a property added to the class is
  // compared here without a change to the test.
  for (int i = 0; i < props.Count(); ++i)
    EXPECT_EQ(GetPropText(*back, props[i].Name), GetPropText(*original, props[i].Name)) << props[i].Name;

  // Saving writes the same file again; the description with its quotes survives.
  Broker.Save();
  EXPECT_EQ(ReadFile(Folder / "settings.csv"), kHeader + rows);
}

TEST_F(SettingsBrokerTest, OldSettingNamesAreConvertedOnLoad) {
  const std::string rows = Rows(*ValidRegression(8, 1, 20));
  std::string old = rows;
  // The lengths 30 and 36 cover the name, the separator, the value and the closing quote: 17 + 3 +
  // 9 + 1 and 25 + 3 + 7 + 1. The quote right after DisplayFilterSign keeps the search from
  // stopping at DisplayFilterSignificance.
  old.replace(old.find("DisplayFilterSign\",\"Highlight\""), 30, "HighlightWrongSign\",\"1\"");
  old.replace(old.find("DisplayFilterSignificance\",\"Exclude\""), 36, "HighlightIfNotSignificant\",\"0\"");
  TCapture capture;
  ASSERT_TRUE(Load(kHeader + old));
  // The old flags become words: 1 turns into Highlight and 0 into Allow. The rows are renamed, not
  // added to, so the old name must be gone afterwards.
  EXPECT_EQ(ValueOf("DisplayFilterSign"), "Highlight");
  EXPECT_EQ(ValueOf("DisplayFilterSignificance"), "Allow");
  EXPECT_EQ(ValueOf("HighlightWrongSign"), "<none>");
  EXPECT_EQ(capture.Warnings("contains settings which have been replaced. Please choose \"Save settings as\""), 1);
  EXPECT_EQ(capture.Count(umtInfo, "In-memory settings were converted successfully ..."), 1);

  // Without a HighlightWrongSign row nothing is converted.
  std::string half = rows;
  half.replace(half.find("DisplayFilterSignificance\",\"Exclude\""), 36, "HighlightIfNotSignificant\",\"0\"");
  TCapture quiet;
  ASSERT_TRUE(Load(kHeader + half, "half.csv"));
  EXPECT_EQ(ValueOf("HighlightIfNotSignificant"), "0");
  EXPECT_EQ(quiet.Messages.size(), 0u);

  // An old value that is no integer fails the load.
  std::string bad = old;
  // 23 characters again run from the name to the closing quote: 18 + 3 + 1 + 1.
  bad.replace(bad.find("HighlightWrongSign\",\"1\""), 23, "HighlightWrongSign\",\"yes\"");
  TCapture errors;
  EXPECT_FALSE(Load(kHeader + bad, "bad.csv"));
  EXPECT_EQ(errors.Errors(), 1);
  EXPECT_TRUE(Broker.GetDirty());
}

TEST_F(SettingsBrokerTest, AFileThatFailedToLoadIsNeverSavedOver) {
  const std::string rows = Rows(*ValidRegression(8, 1, 20));
  // A line with four of the six fields stands between two good sets, so the load breaks off with
  // part of the data already seen.
  const std::string broken = kHeader + rows + "\"8\",\"1\",\"21\",\"R\"\r\n" + rows;  // a short line
  TCapture capture;
  EXPECT_FALSE(Load(broken));
  EXPECT_EQ(capture.Errors(), 1);
  Broker.Save();
  EXPECT_EQ(capture.Errors("The settings file " + (Folder / "settings.csv").string() +
                           " could not be loaded completely; it is not saved"), 1);
  // Compared with the full broken text: had the table been written, the rows after the short line
  // could be lost from the user's file.
  EXPECT_EQ(ReadFile(Folder / "settings.csv"), broken);

  // Under another name the table may be saved; a good load of the file lifts the refusal.
  Broker.SetFilename("other.csv");
  Broker.Save();
  EXPECT_TRUE(fs::exists(Folder / "other.csv"));
  WriteFile(Folder / "settings.csv", kHeader + rows);
  ASSERT_TRUE(Broker.LoadSettings((Folder / "settings.csv").string()));
  Broker.Save();
  EXPECT_EQ(ReadFile(Folder / "settings.csv"), kHeader + rows);
}

TEST_F(SettingsBrokerTest, LoadingMakesAMissingFolderAndFile) {
  const fs::path file = Folder / "new" / "deeper" / "mine.csv";
  EXPECT_TRUE(Broker.LoadSettings(file.string()));
  EXPECT_TRUE(fs::exists(file));
  // The file made by the load holds no sets, which counts as a successful load without settings.
  EXPECT_FALSE(Broker.HasSettings());
  // A bare name is read from the current location.
  WriteFile(file.parent_path() / "bare.csv", kHeader + Rows(*ValidRegression(8, 1, 20)));
  // The current location is new/deeper here, set by the load of mine.csv above; without that load
  // the bare name would not be found.
  EXPECT_TRUE(Broker.LoadSettings("bare.csv"));
  EXPECT_EQ(Broker.GetSizeOfSet(), 30);
  // Setting a location does not create the folder, unlike loading a file from it.
  EXPECT_THROW(Broker.SetCurrentLocation((Folder / "absent").string()), std::runtime_error);
}

TEST_F(SettingsBrokerTest, ExistenceDeletionAndRewritingOfSets) {
  const auto a = ValidRegression(8, 1, 20);
  const auto b = ValidRegression(9, 1, 20);
  const auto c = ValidRegression(8, 2, 20);
  const auto d = ValidRegression(8, 1, 21);
  const std::vector<std::string> lines = Lines(Rows(*a));
  // Set a lacks its last row, the other three are whole: 29 + 3 * 30 = 119 rows. The sets differ
  // from a in region, crop or dekad, one key at a time.
  ASSERT_TRUE(Load(kHeader + Join(lines, 0, 29) + Rows(*b) + Rows(*c) + Rows(*d)));
  EXPECT_FALSE(Broker.SettingsExist('R', 8, 1, 20));  // 29 rows
  EXPECT_TRUE(Broker.SettingsExist('R', 9, 1, 20));   // 30 rows
  EXPECT_FALSE(Broker.SettingsExist('S', 9, 1, 20));

  TScenarioSettings absent;
  absent.SetNUTS_CODE(5);
  // Updating rewrites a set that is already in the table; one that is not there is not added, so
  // the count stays at 119.
  Broker.UpdateMemTable(&absent);
  EXPECT_EQ(Broker.MemTable()->RecordCount(), 29 + 90);

  b->SetDescription("rewritten");
  Broker.UpdateMemTable(b.get());
  EXPECT_EQ(Broker.RetrieveFromFile(0, 9, 1, 20)->GetDescription(), "rewritten");
  // The old rows are replaced by as many new ones; a rewrite that only appended would give 149.
  EXPECT_EQ(Broker.MemTable()->RecordCount(), 29 + 90);

  // Region 0 and crop 0 match every region and crop of that dekad and letter.
  EXPECT_TRUE(Broker.Delete(0, 0, 0, 20));
  EXPECT_EQ(Broker.MemTable()->RecordCount(), 30);
  EXPECT_TRUE(Broker.SettingsExist('R', 8, 1, 21));
  EXPECT_THROW(Broker.Delete(4, 8, 1, 21), std::runtime_error);
  TSettingsBroker empty;
  // A broker that has loaded nothing has no memory table. Deleting and adding raise an error then,
  // while SettingsExist() reports one and answers false.
  EXPECT_THROW(empty.Delete(0, 8, 1, 21), std::runtime_error);
  EXPECT_THROW(empty.AddToMemTable(a.get()), std::runtime_error);
  TCapture capture;
  EXPECT_FALSE(empty.SettingsExist('R', 8, 1, 21));
  EXPECT_EQ(capture.Errors("MemTable not initialised; update request aborted."), 1);
}

TEST_F(SettingsBrokerTest, PruningDeletesTheSetsOfTheOldestObjects) {
  TAggregationList settings;
  // Deliberately out of order, so that pruning has to compare the timestamps and can't go by the
  // position in the list or the dekad.
  const char* stamps[] = {"20200101000000", "20180101000000", "20210101000000", "20190101000000", "20220101000000"};
  std::string text = kHeader;
  for (int i = 0; i < 5; ++i) {
    auto s = ValidRegression(8, 1, 10 + i);
    s->SetTimestamp(stamps[i]);
    text += Rows(*s);
    // Comes after Rows(*s), because s is empty once the pointer is released.
    settings.add(s.release());
  }
  ASSERT_TRUE(Load(text));
  // Three of the five sets are kept. The two lowest timestamps are those at index 1 and 3, which
  // are dekads 10 + 1 and 10 + 3.
  Broker.PruneSettings(settings, 3);
  for (int dekad = 10; dekad < 15; ++dekad)  // the 2018 and 2019 sets (dekads 11 and 13) are gone
    EXPECT_EQ(Broker.SettingsExist('R', 8, 1, dekad), dekad != 11 && dekad != 13) << dekad;
}

TEST_F(SettingsBrokerTest, RetrieveAllWithDuplicateSplitAndShortSets) {
  auto first = ValidRegression(8, 1, 20);
  auto later = ValidRegression(8, 1, 20);
  later->SetDescription("later");
  const auto other = ValidRegression(9, 1, 20);
  const auto shortSet = ValidRegression(10, 1, 20);
  const std::vector<std::string> shortLines = Lines(Rows(*shortSet));
  {
    // Two sets of one key one after the other: one object, the later values win.
    ASSERT_TRUE(Load(kHeader + Rows(*first) + Rows(*later)));
    // Set up after the load, so that only the messages of RetrieveAll() are counted.
    TCapture capture;
    const auto all = Broker.RetrieveAll(0);
    ASSERT_EQ(all->size(), 1);
    // The list counts its items from 1.
    EXPECT_EQ(all->getItemAs<TSettings>(1)->GetDescription(), "later");
    EXPECT_EQ(capture.Errors("Duplicate key values in settings file detected for area 8, crop 1, dekad 20"), 24);
    EXPECT_EQ(capture.Count(umtInfo, "About to process retrieved regression settings."), 1);
  }
  {
    // The same sets apart: two objects. A set of 25 rows is reported short.
    ASSERT_TRUE(Load(kHeader + Rows(*first) + Rows(*other) + Rows(*later) + Join(shortLines, 0, 25)));
    TCapture capture;
    const auto all = Broker.RetrieveAll(0);
    ASSERT_EQ(all->size(), 4);
    EXPECT_EQ(all->getItemAs<TSettings>(3)->GetDescription(), "later");
    EXPECT_EQ(capture.Errors("Duplicate key values"), 0);
    EXPECT_EQ(capture.Errors("Not enough lines found in settings for area 10, crop 1, decade 20"), 1);
    EXPECT_EQ(all->getItemAs<TRegressionSettings>(4)->GetCalibrationMode(), "0");  // start value
    // A kind without sets gives an empty list, not a null pointer, and so does 3; only 4 is
    // refused with an exception.
    EXPECT_EQ(Broker.RetrieveAll(1)->size(), 0);
    EXPECT_EQ(Broker.RetrieveAll(3)->size(), 0);
    EXPECT_THROW(Broker.RetrieveAll(4), std::runtime_error);
  }
  // A set that is not in the file gives start values.
  const auto missing = Broker.RetrieveFromFile(0, 11, 1, 20);
  ASSERT_NE(missing, nullptr);
  // A caller can't tell a missing set by a null pointer here; IsComplete is what marks the start
  // values.
  EXPECT_FALSE(missing->IsComplete);
  EXPECT_EQ(missing->GetStartYear(), "0");
  EXPECT_EQ(Broker.RetrieveFromFile(3, 8, 1, 20), nullptr);
  // Zeros take the region, crop and dekad from the first matching row.
  const auto any = Broker.RetrieveFromFile(0, 9, 0, 0);
  EXPECT_EQ(any->GetSTAT_CROP_NO(), 1);
  EXPECT_EQ(any->GetDECADE(), 20);
}

// A set whose dekad lies outside the year, or that holds a value its setting cannot read, is
// passed over with a message naming the file and the line; the sets beside it are read.
TEST_F(SettingsBrokerTest, SetsThatCannotBeReadArePassedOverWithTheirLine) {
  // Builds a set that differs only in dekad and window, with region, crop and period fixed, so
  // each message below can be traced to one of the two arguments.
  const auto movingAverage = [](int aDekad, const std::string& aWindow) {
    TMovingAvgSettings m;
    m.SetNUTS_CODE(8);
    m.SetSTAT_CROP_NO(1);
    m.SetDECADE(aDekad);
    m.SetTargetYear("2020");
    m.SetStartYear("1990");
    m.SetEndYear("2019");
    m.SetWindowSize(aWindow);
    m.SetMinNumYearsWithData("3");
    m.SetMinNumWindows("3");
    return Rows(m);
  };
  // 16 rows a set after the header, and a blank line after the first: the sets begin at lines 2,
  // 19, 35, ...
  std::string unreadable = movingAverage(14, "5");
  const std::string window = "\"WindowSize\",\"5\"";
  unreadable.replace(unreadable.find(window), window.size(), "\"WindowSize\",\"abc\"");
  std::string emptyDekad = movingAverage(16, "5");
  // The loop ends because the replacement no longer contains the text searched for; it has to
  // empty the dekad in all 16 rows, as the dekad is part of the key.
  for (std::size_t at; (at = emptyDekad.find(",\"16\",")) != std::string::npos;) emptyDekad.replace(at, 6, ",\"\",");
  const std::string file = (Folder / "settings.csv").string();
  ASSERT_TRUE(Load(kHeader + movingAverage(15, "5") + "\r\n" + movingAverage(0, "5") + unreadable + movingAverage(37, "5") +
                   movingAverage(99, "5") + movingAverage(-1, "5") + emptyDekad + movingAverage(36, "4")));
  TCapture capture;
  const auto all = Broker.RetrieveAll(2);
  // Dekads 15 and 36 are left, the latter being the highest one allowed. Its window of 4 tells it
  // from the others, which have 5.
  ASSERT_EQ(all->size(), 2);
  EXPECT_EQ(all->getItemAs<TSettings>(1)->GetDECADE(), 15);
  EXPECT_EQ(all->getItemAs<TMovingAvgSettings>(2)->GetWindowSize(), "4");
  // Dekads 0, 37, 99 and -1, the empty dekad, and dekad 14 with its unreadable window: one refusal
  // and one error a set, not one a row.
  EXPECT_EQ(Broker.RefusedSets(), 6);
  EXPECT_EQ(capture.Errors(), 6) << capture.All();
  EXPECT_EQ(capture.Errors("Line 19 of file " + file + ": dekad 0 lies outside 1 to 36; the settings of area 8, crop 1 "
                           "and that dekad are passed over"), 1) << capture.All();
  // WindowSize is the 14th row of its set.
  EXPECT_EQ(capture.Errors("Line 48 of file " + file + ", setting WindowSize: 'abc' is not a valid integer value; "
                           "the settings of area 8, crop 1, dekad 14 are passed over"), 1) << capture.All();
  for (const char* line : {"Line 51 of file", "Line 67 of file", "Line 83 of file", "Line 99 of file"})
    EXPECT_EQ(capture.Errors(line), 1) << line << "\n" << capture.All();
  // The window program asks for one set: the same places, as errors to the caller.
  const auto raised = [&](int aDekad) {
    try {
      Broker.RetrieveFromFile(2, 8, 1, aDekad);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("nothing raised");
  };
  EXPECT_EQ(raised(14).rfind("Line 48 of file " + file + ", setting WindowSize: 'abc' is not a valid integer value", 0), 0u)
      << raised(14);
  EXPECT_EQ(raised(37).rfind("Line 51 of file " + file + ": dekad 37 lies outside 1 to 36", 0), 0u) << raised(37);
  // The refused sets before it in the file do not keep a good set from being read.
  EXPECT_EQ(GetPropText(*Broker.RetrieveFromFile(2, 8, 1, 36), "WindowSize"), "4");
}

TEST_F(SettingsBrokerTest, ValidationAgainstTheIndicatorsAndStatistics) {
  // Each case changes a valid set and names the setting to look at, its value after the reading
  // and the one warning expected; a null message means none. Some changes need a second one to
  // avoid another warning: with 1980 excluded, no year of 1990 to 2019 is left out, so
  // NumInclYears becomes 30.
  const struct {
    const char* what;
    std::function<void(TRegressionSettings&)> change;
    const char* setting;
    const char* expected;
    const char* message;
  } cases[] = {
      {"unknown free indicator", [](auto& r) { r.SetFreeIndicators("RAIN,FOG,TAVG"); }, "FreeIndicators",
       "RAIN,TAVG", "Unknown name FOG detected among free indicators for area 8, crop 1, dekad 20 - removed!"},
      {"more free indicators allowed than held", [](auto& r) { r.SetMaxNumFreeIndicators("5"); },
       "MaxNumFreeIndicators", "3", "Invalid value detected for MaxNumFreeIndicators"},
      {"unknown statistic", [](auto& r) { r.SetStatsToDisplay("RSQ,R2"); }, "StatsToDisplay",
       "RSQ,RES_STD_DEV,RMSQ_ERR_PRED,PRED,STD_ERR_PRED_NEW", "Invalid value detected for StatsToDisplay"},
      {"statistics compare without regard to case", [](auto& r) { r.SetStatsToDisplay("rsq,Pred"); },
       "StatsToDisplay", "rsq,Pred", nullptr},
      {"time-trend level 0", [](auto& r) { r.SetTimetrendSignificanceLevel("0"); }, "TimetrendSignificanceLevel",
       "0.1", "Invalid value detected for TimetrendSignificanceLevel"},
      {"unknown forced indicator stays", [](auto& r) { r.SetForcedIndicators("FOG"); }, "ForcedIndicators",
       "FOG", "Unknown name FOG detected among forced indicators for area 8, crop 1, dekad 20"},
      {"excluded year before the period", [](auto& r) { r.SetExcludedYears("1980"); r.SetNumInclYears("30"); },
       "ExcludedYears", "1980",
       "Excluded year 1980 is outside of the period StartYear-EndYear for area 8, crop 1, dekad 20"},
      {"only the first excluded year is looked at", [](auto& r) { r.SetExcludedYears("1995,2030"); r.SetNumInclYears("29"); },
       "ExcludedYears", "1995,2030", nullptr},
      {"no year excluded", [](auto& r) { r.SetExcludedYears("1900"); r.SetNumInclYears("30"); }, "ExcludedYears",
       "1900", nullptr},
      // The warning says "default assumed": the count of the period is stored.
      {"wrong count of years", [](auto& r) { r.SetNumInclYears("28"); }, "NumInclYears", "29",
       "Invalid value detected for NumInclYears"},
      {"count beyond the period", [](auto& r) { r.SetNumInclYears("300"); }, "NumInclYears", "29",
       "Invalid value detected for NumInclYears"},
      {"count that no period holds: the writer derives it", [](auto& r) { r.SetNumInclYears("-5"); },
       "NumInclYears", "29", nullptr},
      {"year offset inside the period", [](auto& r) { r.SetYearOffset("1995"); }, "YearOffset", "1960",
       "Invalid value detected for YearOffset"},
      // A log-transformed item needs every year after the offset.
      {"year offset equal to the start year", [](auto& r) { r.SetYearOffset("1990"); }, "YearOffset", "1960",
       "Invalid value detected for YearOffset"},
      {"year offset just before the start year", [](auto& r) { r.SetYearOffset("1989"); }, "YearOffset", "1989",
       nullptr},
      // The library takes an indicator once per model; the repeat is named and removed.
      {"free indicator listed twice", [](auto& r) { r.SetFreeIndicators("RAIN,TAVG,rain,NDVI"); }, "FreeIndicators",
       "RAIN,TAVG,NDVI",
       "Indicator rain is listed more than once in FreeIndicators for area 8, crop 1, dekad 20 - repeat removed!"},
      {"forced indicator listed twice", [](auto& r) { r.SetForcedIndicators("CWB,CWB"); }, "ForcedIndicators", "CWB",
       "Indicator CWB is listed more than once in ForcedIndicators for area 8, crop 1, dekad 20 - repeat removed!"},
      {"orderings differ", [](auto& r) { r.SetBestModelSelection("8"); }, "BestModelSelection", "8",
       "ModelOrdering and BestModelSelection are not the same for area 8, crop 1, dekad 20"},
      {"end year after the target year", [](auto& r) { r.SetTargetYear("2019"); }, "TargetYear", "2019",
       "TargetYear is lower or equal to EndYear for area 8, crop 1, dekad 20"},
      {"negative trend order", [](auto& r) { r.SetOrderOfTimetrend("-2"); }, "OrderOfTimetrend", "0",
       "Invalid value detected for OrderOfTimetrend"},
      {"too few ranks", [](auto& r) { r.SetRanksOfIndicators("#0"); r.SetFreeIndicators("RAIN,TAVG,NDVI,RAD"); r.SetMaxNumFreeIndicators("2"); },
       "RanksOfIndicators", "#0123", "Invalid value detected for RanksOfIndicators"},
      {"too few signs", [](auto& r) { r.SetSignsOfIndicators("S+"); }, "SignsOfIndicators", "S000",
       "Invalid value detected for SignsOfIndicators"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that changes don't pile up.
    auto r = ValidRegression(8, 1, 20);
    c.change(*r);
    ASSERT_TRUE(Load(kHeader + Rows(*r)));
    TCapture capture;
    const auto back = Broker.RetrieveFromFile(0, 8, 1, 20);
    EXPECT_EQ(GetPropText(*back, c.setting), c.expected);
    // The total is checked as well as the text, so a change that sets off a second warning fails
    // its case.
    EXPECT_EQ(capture.Warnings(), c.message ? 1 : 0) << capture.All();
    if (c.message) {
      EXPECT_EQ(capture.Warnings(c.message), 1) << capture.All();
    }
  }

  // A set without its TermSignificanceLevel row keeps the start value 0, which the validation
  // replaces by the INI default.
  std::string rows = Rows(*ValidRegression(8, 1, 20));
  const std::size_t at = rows.find("\"8\",\"1\",\"20\",\"R\",\"TermSignificanceLevel\"");
  // Erases the whole row with its CRLF; a leftover blank or partial line would test something
  // else.
  rows.erase(at, rows.find("\r\n", at) + 2 - at);
  ASSERT_TRUE(Load(kHeader + rows));
  TCapture capture;
  EXPECT_EQ(GetPropText(*Broker.RetrieveFromFile(0, 8, 1, 20), "TermSignificanceLevel"), "0.05");
  EXPECT_EQ(capture.Warnings("Invalid value detected for TermSignificanceLevel"), 1);
}

TEST_F(SettingsBrokerTest, TheStatisticNamesComeFromTheResourceFile) {
  const TStringList& names = TSettingsBroker::StatisticNames();
  EXPECT_EQ(names.Count(), 10);
  EXPECT_EQ(names.Names(0), "RSQ");
  EXPECT_EQ(names.Names(9), "MAX_VAR_INFL_FACT");
  // The code is found although it is written in lower case here.
  EXPECT_EQ(TSettingsBroker::IndicatorNames().Values("ndvi"), "05 Vegetation index");
}

TEST_F(SettingsBrokerTest, ExportWritesOneObjectAsAFileOfItsOwn) {
  Broker.SetCurrentLocation(Folder.string());
  Broker.SetFilename("export.csv");
  Broker.ExportSettings(ValidRegression(8, 1, 20).get());
  // A null object must leave the file as it is, which the 31 lines read next confirm.
  Broker.ExportSettings(nullptr);
  const std::vector<std::string> lines = Lines(ReadFile(Folder / "export.csv"));
  EXPECT_EQ(lines.size(), 31u);
  // Lines() keeps the CRLF, so this compares the complete header and backs the cut made in Rows().
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_FALSE(Broker.IsActive());  // the memory table is not touched
  TMovingAvgSettings m;
  Broker.ExportSettings(&m);
  // The second export replaces the file: a header and 16 rows, not 31 + 17 lines.
  EXPECT_EQ(Lines(ReadFile(Folder / "export.csv")).size(), 17u);
}

TEST_F(SettingsBrokerTest, AddingAFileNeedsTheSameColumns) {
  ASSERT_TRUE(Load(kHeader + Rows(*ValidRegression(8, 1, 20))));
  WriteFile(Folder / "more.csv", kHeader + Rows(*ValidRegression(9, 1, 20)));
  // Raised by hand first, as the load has cleared it; otherwise the check below would prove
  // nothing.
  Broker.SetDirty(true);
  Broker.AddFromCSVFile((Folder / "more.csv").string());
  EXPECT_FALSE(Broker.GetDirty());
  EXPECT_TRUE(Broker.SettingsExist('R', 9, 1, 20));
  // A crop that is no number would start a set of crop 0: nothing of the file is added.
  const int rows = Broker.MemTable()->RecordCount();
  WriteFile(Folder / "bad.csv",
            kHeader + Rows(*ValidRegression(10, 1, 20)) + "\"10\",\"1x\",\"20\",\"R\",\"Username\",\"\"\r\n");
  EXPECT_THROW(Broker.AddFromCSVFile((Folder / "bad.csv").string()), ECSVFileError);
  EXPECT_EQ(Broker.MemTable()->RecordCount(), rows);
  // Only the fifth name differs, NAME in place of SETTING_NAME; the number of columns is the same.
  WriteFile(Folder / "other.csv", "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\",\"ANALYSIS\",\"NAME\",\"VALUE\"\r\n");
  try {
    Broker.AddFromCSVFile((Folder / "other.csv").string());
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Field names do not match!");
  }
}

TEST_F(SettingsBrokerTest, TheDefaultFileIsCopiedOnlyWhenTheUserHasNone) {
  const fs::path copy = fs::path(TSettingsBroker::GetHomeFolder()) / "resources" / "Korvana.csv";
  fs::create_directories(copy.parent_path());
  // The home folder is not the folder of this test, so a copy from earlier may be there and would
  // hide whether the default file is provided.
  fs::remove(copy);
  Broker.CheckMemTable();
  EXPECT_EQ(ReadFile(copy), ReadFile(ProgramFolder() / "resources" / "Korvana.csv"));
  const std::string mine = kHeader + Rows(*ValidRegression(8, 1, 20));
  WriteFile(copy, mine);
  // A second broker starts without a table and has to look for the file itself; Broker has been
  // through this already.
  TSettingsBroker again;
  again.CheckMemTable();
  EXPECT_EQ(ReadFile(copy), mine);
  EXPECT_EQ(again.GetSizeOfSet(), 30);
}

TEST_F(SettingsBrokerTest, SettingsSavedWithRuns) {
  // Run 7 mixes numbers, texts and an unknown name, run 8 is a scenario, run 9 has two rows, run
  // 10 has none and run 11 lies at dekad 37. Clearing both tables first makes the test independent
  // of rows left behind.
  Exec("DELETE FROM RUN; DELETE FROM MODEL_SETTINGS;"
       "INSERT INTO RUN VALUES (7, 8, 1, 20, 'R', 2020, NULL), (8, 8, 1, 21, 'S', 2020, NULL),"
       "  (9, 8, 1, 22, 'R', 2020, NULL), (10, 8, 1, 23, 'R', 2020, NULL), (11, 8, 1, 37, 'M', 2020, NULL);"
       "INSERT INTO MODEL_SETTINGS VALUES (7, 'TimetrendSignificanceLevel', NULL, 0.05),"
       "  (7, 'Description', '', 0), (7, 'FreeIndicators', 'RAIN,TAVG', 0), (7, 'NoSuchSetting', 'x', 0),"
       "  (7, 'MaxVifMeasure', NULL, 2.3), (9, 'TimetrendSignificanceLevel', NULL, 0.1),"
       "  (8, 'MinObs', NULL, 12), (9, 'StartYear', '1995', NULL), (11, 'WindowSize', NULL, 5),"
       "  (11, 'MinNumWindows', NULL, 3);");
  TSettingsBroker broker;
  const auto one = broker.RetrieveFromDb(7);
  ASSERT_NE(one, nullptr);
  // Five rows are enough here, one of them with an unknown name: a set from the database is not
  // measured by the 30 rows a file needs.
  EXPECT_TRUE(one->IsComplete);
  EXPECT_EQ(one->GetANALYSIS(), "R");
  EXPECT_EQ(one->GetNUTS_CODE(), 8);
  EXPECT_EQ(one->GetDECADE(), 20);
  // Numbers pass through single precision and come back as they were written; an empty text
  // through its number 0.
  EXPECT_EQ(one->GetTimetrendSignificanceLevel(), "0.05");
  EXPECT_EQ(GetPropText(*one, "MaxVifMeasure"), "2.3");
  EXPECT_EQ(one->GetDescription(), "0");
  EXPECT_EQ(GetPropText(*one, "FreeIndicators"), "RAIN,TAVG");
  EXPECT_EQ(broker.RetrieveFromDb(10), nullptr);  // a run without settings rows
  // A run saved for a dekad outside the year is no settings of any dekad.
  EXPECT_THROW(broker.RetrieveFromDb(11), std::runtime_error);

  TCapture capture;
  // With two arguments these are region and crop, not a run identifier, and the result is a list.
  const auto all = broker.RetrieveFromDb(8, 1);
  EXPECT_EQ(capture.Warnings("Run 11 is saved for dekad 37, which lies outside 1 to 36; its settings are passed over"),
            1) << capture.All();
  // Runs 7 and 9, then 8. Run 10 has no settings rows and adds nothing, and run 11 is passed over
  // with the warning instead of the exception that asking for it alone raises.
  ASSERT_EQ(all->size(), 3);  // regression runs first, then scenario
  EXPECT_EQ(all->getItemAs<TSettings>(1)->GetRUN_ID(), 7);
  EXPECT_EQ(all->getItemAs<TSettings>(2)->GetStartYear(), "1995");
  EXPECT_EQ(all->getItemAs<TSettings>(2)->GetTimetrendSignificanceLevel(), "0.1");
  EXPECT_EQ(all->getItemAs<TScenarioSettings>(3)->GetMinObs(), "12");
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(all->getItemAs<TSettings>(i)->IsComplete);
  Exec("DELETE FROM RUN; DELETE FROM MODEL_SETTINGS;");
}

}  // namespace
