// Imports of Zelta and Vosk files into a fixture database, on SQLite and on the Firebird test
// server: what is stored, what a second import does with and without overwrite, and that a file
// with a fault or a failing statement stores nothing of itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <utility>

#include "DataMgmtTestSupport.h"
#include "TestFiles.h"
#include "datamgmt/UImportVosk.h"
#include "datamgmt/UImportZelta.h"

namespace fs = std::filesystem;
using dmtest::Rows;
using dmtest::TCollector;

namespace {

const std::string kHeader =
    "country_id,country_name,region_id,region_name,variable_id,variable_name,sensor_id,"
    "sensor_name,class_id,class_name,date,value\n";

// A value line of sensor 7, variable 5 and class 9.
std::string Z(int aRegion, const std::string& aDate, const std::string& aValue) {
  // The region name is quoted and holds a comma of its own, so splitting the line at bare commas
  // would give 13 fields instead of 12. Each import that stores such a line therefore also tests
  // that quotes are honoured.
  return "1,Korvana," + std::to_string(aRegion) + ",\"Region, " + std::to_string(aRegion) +
         "\",5,NDVI,7,Spot,9,Arable," + aDate + "," + aValue + "\n";
}

// aCount value lines of region 3, each of its own year and dekad from 1900 on.
std::string DistinctLines(int aCount) {
  // The first days of the three dekads of a month. With 36 dekads a year, no two lines share a key
  // and nothing is dropped as a repeat.
  static const char* const kDays[] = {"01", "11", "21"};
  std::string lines;
  for (int i = 0; i < aCount; ++i) {
    // For i = 40 the dekad index is 4, which gives month 02 and day 11 in the year 1901, so the
    // date is 19010211. The 2500 lines that the tests ask for end in 1969, well inside the
    // accepted years 1800 to 2200.
    const int dekad = i % 36;
    const std::string month = (dekad / 3 + 1 < 10 ? "0" : "") + std::to_string(dekad / 3 + 1);
    lines += Z(3, std::to_string(1900 + i / 36) + month + kDays[dekad % 3], "1");
  }
  return lines;
}

// Answers the question that an import asks before it writes, so that it goes on.
// CancelStopsBeforeAnythingIsWritten passes a refusal in its place.
const auto kYes = [](const std::string&) { return true; };

// Each TEST_P on this class runs once per database kind listed in INSTANTIATE_TEST_SUITE_P, so
// expected rows and messages have to hold for SQLite and Firebird alike.
class ImportTest : public ::testing::TestWithParam<TDbmsType> {
 protected:
  void SetUp() override {
    if (GetParam() == TDbmsType::Firebird) REQUIRE_FIREBIRD();
    // Without this key an import logs an error about the missing-value code, as the
    // MissingValueCode test shows. VoskFilesBeforeAFaultyFileStayStored expects no error before
    // "Done!" and so depends on it.
    dmtest::UseFixture(GetParam(), "[Import]\r\nMissingVoskValue=-999.999\r\n");
  }
  void TearDown() override { dmtest::FreeSingletons(); }

  // The file is called values.csv for every caller, which is why the expected messages can name it
  // literally.
  fs::path ZeltaFile(const std::string& aLines) {
    const fs::path file = dmtest::NewFolder("zelta") / "values.csv";
    testfiles::WriteFile(file, kHeader + aLines);
    return file;
  }
  // Runs one import with the filter 7, 5, 9, the sensor, variable and class that Z writes, so
  // lines from Z pass and only their region, date and value matter. The returned collector holds
  // the messages and progress reports of this one import.
  TCollector Zelta(const fs::path& aFile, const std::string& aCode, int aCrop, bool aOverwrite) {
    TCollector log;
    ImportZeltaFile(aCrop, aCode, aOverwrite, aFile.string(), 7, 5, 9, ',', log, kYes);
    return log;
  }
  // A row reads region|dekad|year|INCLUDED|value, so "3|2|2003|0|0.25" is region 3 in the second
  // dekad of 2003. Only INDICATOR_DATA is read, and rows are not sorted by region, so a test that
  // stores several regions can't rely on their order.
  static std::vector<std::string> Values(const std::string& aCode) {
    return Rows("SELECT REG_MAP_ID, DECADE, IND_YEAR, INCLUDED, INDICATOR_VALUE FROM INDICATOR_DATA "
                "WHERE INDICATOR_CODE = '" + aCode + "' ORDER BY IND_YEAR, DECADE");
  }
};

}  // namespace

TEST_P(ImportTest, ZeltaValuesAreStoredAndASecondImportKeepsOrReplacesThem) {
  // Two of the four lines can be stored. An unknown region or another sensor makes a line
  // irrelevant, not faulty, so the other lines still go in.
  const fs::path first = ZeltaFile(Z(3, "20030101", "0.5") + Z(3, "20030111", "0.25") +
                                   Z(99, "20030101", "1") +  // no such region
                                   "1,K,3,A,5,NDVI,8,Other,9,Arable,20030101,4\n");  // other sensor
  TCollector log = Zelta(first, "TAVG", 0, false);
  EXPECT_EQ(Values("TAVG"), (std::vector<std::string>{"3|1|2003|0|0.5", "3|2|2003|0|0.25"}));
  EXPECT_TRUE(log.Has("About to import data into table INDICATOR_DATA.", umtInfo)) << log.Text();
  EXPECT_TRUE(log.Has("It is assumed that years are calendar years.", umtInfo));
  EXPECT_TRUE(log.Has("Yes: 2 records were inserted, based on the content of file values.csv", umtInfo));
  EXPECT_EQ(log.Messages.back().first, "Done!");
  EXPECT_FALSE(log.Progresses.empty());

  // The same lines with other values: kept without overwrite, replaced with it.
  const fs::path second = ZeltaFile(Z(3, "20030101", "7") + Z(3, "20030111", "8") + Z(3, "20030121", "9"));
  // Dekads 1 and 2 already have values and keep them, so only the line of dekad 3 is inserted and
  // counted.
  log = Zelta(second, "TAVG", 0, false);
  EXPECT_EQ(Values("TAVG"),
            (std::vector<std::string>{"3|1|2003|0|0.5", "3|2|2003|0|0.25", "3|3|2003|0|9"}));
  EXPECT_FALSE(log.Has("records were deleted", umtInfo));
  EXPECT_TRUE(log.Has("Yes: 1 records were inserted", umtInfo)) << log.Text();
  log = Zelta(second, "TAVG", 0, true);
  EXPECT_EQ(Values("TAVG"), (std::vector<std::string>{"3|1|2003|0|7", "3|2|2003|0|8", "3|3|2003|0|9"}));
  EXPECT_TRUE(log.Has("In total, 3 records were deleted in order to make room for new ones ...", umtInfo))
      << log.Text();

  // A missing new value keeps the stored one without overwrite; with overwrite it withdraws it
  // and stores nothing in its place, and the log counts each kind of deletion.
  const fs::path missing = ZeltaFile(Z(3, "20030101", "-999.999") + Z(3, "20030111", "-999.999") +
                                     Z(3, "20030121", "5"));
  // Nothing is left to insert: two lines hold the missing-value code, and the third has the key of
  // a stored row, which may not be replaced without overwrite.
  log = Zelta(missing, "TAVG", 0, false);
  EXPECT_EQ(Values("TAVG"), (std::vector<std::string>{"3|1|2003|0|7", "3|2|2003|0|8", "3|3|2003|0|9"}));
  EXPECT_TRUE(log.Has("No data were found in file values.csv that are suitable for insertion", umtInfo));
  // Three stored rows are deleted but counted apart: dekad 3 makes room for the value 5, while
  // dekads 1 and 2 go without a successor.
  log = Zelta(missing, "TAVG", 0, true);
  EXPECT_EQ(Values("TAVG"), std::vector<std::string>{"3|3|2003|0|5"});
  EXPECT_TRUE(log.Has("In total, 1 records were deleted in order to make room for new ones ...", umtInfo))
      << log.Text();
  EXPECT_TRUE(log.Has("In total, 2 records were deleted and not replaced, because file values.csv holds the "
                      "missing-value code for them",
                      umtInfo));
  EXPECT_TRUE(log.Has("Yes: 1 records were inserted", umtInfo));
}

TEST_P(ImportTest, CropIndicatorsGoToTheCropTableOnlyWithACrop) {
  // 21 May falls in the third dekad of the fifth month, so DECADE is 4 * 3 + 3 = 15 in the rows
  // below.
  const fs::path file = ZeltaFile(Z(3, "20010521", "470"));
  // Crop number 0 stands for no crop. TAVG can be imported that way, but WBIOM belongs in the crop
  // table and is refused.
  TCollector log = Zelta(file, "WBIOM", 0, true);
  EXPECT_TRUE(log.Has(
      "About to import values into table CROP_INDICATOR_DATA but invalid crop number received!", umtError));
  log = Zelta(file, "WBIOM", 1, true);
  // Only the row of crop 1 in 2001 takes the new value. The rows of another year and of crop 2
  // come from the fixture and show that overwrite deletes by the full key, not by indicator alone.
  EXPECT_EQ(Rows("SELECT STAT_CROP_NO, DECADE, IND_YEAR, INDICATOR_VALUE FROM CROP_INDICATOR_DATA "
                 "WHERE INDICATOR_CODE = 'WBIOM' ORDER BY 1, 3, 2"),
            (std::vector<std::string>{"1|15|2000|410", "1|15|2001|470", "2|15|2001|300"}));
  EXPECT_TRUE(log.Has("In total, 1 records were deleted", umtInfo)) << log.Text();
}

TEST_P(ImportTest, TheLastOfTwoLinesWithTheSameKeyIsWritten) {
  const TCollector log = Zelta(ZeltaFile(Z(3, "20030101", "1") + Z(3, "20030102", "2") + Z(3, "20030105", "3")),
                               "TAVG", 0, false);
  EXPECT_EQ(Values("TAVG"), std::vector<std::string>{"3|1|2003|0|3"});
  EXPECT_TRUE(log.Has("File values.csv, line 2: the same region, year and dekad as line 4; only line 4 is written",
                      umtWarning))
      << log.Text();
  EXPECT_TRUE(log.Has("File values.csv, line 3: the same region, year and dekad as line 4", umtWarning));
}

// Keys repeated among others (and a line of an unknown region between them): the warnings go
// key by key, each naming the last line of its key, which alone is written.
TEST_P(ImportTest, RepeatedKeysAreNamedKeyByKeyAndOnlyTheirLastLinesWritten) {
  const TCollector log = Zelta(ZeltaFile(Z(3, "20030111", "1") + Z(3, "20030101", "2") + Z(3, "20030121", "3") +
                                         Z(3, "20030111", "4") + Z(3, "20030105", "5") + Z(99, "20030101", "6") +
                                         Z(3, "20030101", "7")),
                               "TAVG", 0, false);
  EXPECT_EQ(Values("TAVG"), (std::vector<std::string>{"3|1|2003|0|7", "3|2|2003|0|4", "3|3|2003|0|3"}));
  std::vector<std::string> warnings;
  for (const auto& [text, type] : log.Messages)
    if (type == umtWarning) warnings.push_back(text);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "File values.csv, line 3: the same region, year and dekad as line 8; only line 8 is written",
                          "File values.csv, line 6: the same region, year and dekad as line 8; only line 8 is written",
                          "File values.csv, line 2: the same region, year and dekad as line 5; only line 5 is written"}))
      << log.Text();
}

TEST_P(ImportTest, AFaultyFileStoresNothingAndNamesEachFault) {
  const TCollector log = Zelta(ZeltaFile(Z(3, "20030101", "1") + Z(3, "20030132", "2") + "\n" +
                                         Z(3, "20030121", "3") + "1,K,3\n" + Z(3, "00000101", "4")),
                               "TAVG", 0, false);
  // The good lines are held back too: a file is stored as a whole or not at all.
  EXPECT_TRUE(Values("TAVG").empty());
  for (const char* fault : {"File values.csv, line 3: date \"20030132\"",
                            "File values.csv, line 6: it has 3 fields, 12 expected",
                            "File values.csv, line 7: date \"00000101\" lies outside the years 1800 to 2200",
                            "Nothing of file values.csv was stored."})
    EXPECT_TRUE(log.Has(fault, umtError)) << fault << "\n" << log.Text();
  EXPECT_FALSE(log.Has("line 4", umtError)) << "the empty line is passed over\n" << log.Text();
}

TEST_P(ImportTest, EmptyLinesOfAZeltaFileArePassedOver) {
  // Covers an empty line, a line of blanks only and an empty line at the end. None of them may be
  // reported as having too few fields.
  const TCollector log = Zelta(ZeltaFile(Z(3, "20030101", "1") + "\n  \n" + Z(3, "20030111", "2") + "\n"),
                               "TAVG", 0, false);
  EXPECT_EQ(Values("TAVG"), (std::vector<std::string>{"3|1|2003|0|1", "3|2|2003|0|2"})) << log.Text();
}

TEST_P(ImportTest, AStatementFailingInTheMiddleStoresNothingOfTheFile) {
  // SetUp has already opened a database. It is let go first so that TFailingWrites exists before
  // the fixture is opened again; keep these three steps in this order.
  dmtest::FreeSingletons();
  dmtest::TFailingWrites failing;
  dmtest::UseFixture(GetParam());
  std::string lines;
  // The month is pasted in as one digit after "20030", which works for months 1 to 9 only. The
  // fifth of each month gives dekads 1, 4, 7 and so on up to 25.
  for (int month = 1; month <= 9; ++month) lines += Z(3, "20030" + std::to_string(month) + "05", "1");
  const fs::path file = ZeltaFile(lines);
  // Overwrite on RAIN: a delete and an insert per value; the ninth statement fails.
  failing.Arm(9);
  const TCollector log = Zelta(file, "RAIN", 0, true);
  EXPECT_TRUE(log.Has("File values.csv: ", umtError)) << log.Text();
  EXPECT_TRUE(log.Has("Injected failure", umtError)) << log.Text();
  EXPECT_TRUE(log.Has("Nothing of file values.csv was stored.", umtError));
  // The five RAIN rows of the fixture are all there, so no delete or insert made before the
  // failing statement has lasted.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'RAIN'"),
            std::vector<std::string>{"5"});
  // The lines for January to May would have landed in dekads 1 to 13 of 2003. Finding none there
  // rules out a partial insert that a delete could have balanced in the count above.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATOR_DATA WHERE IND_YEAR = 2003 AND DECADE < 15"),
            std::vector<std::string>{"0"});
  failing.Arm(0);
}

TEST_P(ImportTest, ProgressIsReportedPerFileAndPerThousandLines) {
  // 2500 value lines and the header make 2501 lines, the figure in both closing reports.
  const TCollector log = Zelta(ZeltaFile(DistinctLines(2500)), "TAVG", 0, false);
  std::vector<std::string> seen;
  for (const auto& p : log.Progresses)
    seen.push_back(p.FileName + (p.Writing ? " writing " : " checking ") + std::to_string(p.Lines) +
                   (p.Finished ? " done" : ""));
  // The file is read twice, first to check and then to write. Each pass reports at its start,
  // after every full thousand lines and at its end, and the writing pass starts only when the
  // checking pass has finished.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "values.csv checking 0", "values.csv checking 1000", "values.csv checking 2000",
                      "values.csv checking 2501 done", "values.csv writing 0", "values.csv writing 1000",
                      "values.csv writing 2000", "values.csv writing 2501 done"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'TAVG'"),
            std::vector<std::string>{"2500"});
}

// Overwrite is on, so an import that went ahead despite the refusal could delete rows as well as
// insert them.
TEST_P(ImportTest, CancelStopsBeforeAnythingIsWritten) {
  TCollector log;
  ImportZeltaFile(1, "TAVG", true, ZeltaFile(Z(3, "20030101", "1")).string(), 7, 5, 9, ',', log,
                  [](const std::string& aQuestion) {
                    // This check runs only if the question is asked. If it never were, the
                    // "Canceled" message expected below would be absent and the test would still
                    // fail.
                    EXPECT_EQ(aQuestion, "About to import selected TAVG values for Soft wheat (crop number 1). Continue?");
                    return false;
                  });
  EXPECT_TRUE(log.Has("About to import selected values. Canceled.\r\nOperation aborted by the user", umtInfo));
  EXPECT_EQ(log.Messages.back().first, "Done!");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM CROP_INDICATOR_DATA WHERE INDICATOR_CODE = 'TAVG'"),
            std::vector<std::string>{"0"});
}

TEST_P(ImportTest, VoskFilesBeforeAFaultyFileStayStored) {
  const fs::path folder = dmtest::NewFolder("vosk");
  testfiles::WriteFile(folder / "a.vosk", "3,9,a,b,c,d,e,20050611,f,g,12.5\n"
                                          "3,10,a,b,c,d,e,20050611,f,g,99\n"
                                          "77,9,a,b,c,d,e,20050611,f,g,1\n");
  // The first line is good, but the short second line keeps the whole file out.
  testfiles::WriteFile(folder / "b.vosk", "3,9,a,b,c,d,e,20050621,f,g,1\n3,9,short\n");
  // This file has no fault. It is listed as not stored because the import stops at b.vosk and does
  // not go on to later files.
  testfiles::WriteFile(folder / "c.vosk", "3,9,a,b,c,d,e,20050701,f,g,2\n");
  // Does not match the mask *.vosk, so neither its value nor its name appears in the results.
  testfiles::WriteFile(folder / "d.txt", "3,9,a,b,c,d,e,20050711,f,g,3\n");
  TCollector log;
  ImportVoskFolder(0, "TAVG", false, folder.string(), "*.vosk", 9, log, kYes);
  EXPECT_EQ(Values("TAVG"), std::vector<std::string>{"3|17|2005|0|12.5"});
  for (const char* text : {"Yes: 1 records inserted, based on the content of file a.vosk",
                           "Data for region with code 77 were ignored, because there's no related record in table REGION",
                           "Files stored: a.vosk"})
    EXPECT_TRUE(log.Has(text, umtInfo)) << text << "\n" << log.Text();
  for (const char* text : {"File b.vosk, line 2: it has 3 fields, at least 11 expected",
                           "Nothing of file b.vosk was stored.", "Files not stored: b.vosk, c.vosk"})
    EXPECT_TRUE(log.Has(text, umtError)) << text << "\n" << log.Text();
  // "Done!" comes before the errors that stopped the import.
  const auto done = std::find_if(log.Messages.begin(), log.Messages.end(),
                                 [](const auto& m) { return m.first == "Done!"; });
  // An assertion that ends the test, because the lines below step on from this position and read
  // the message there.
  ASSERT_NE(done, log.Messages.end());
  EXPECT_EQ(std::next(done)->first, "File b.vosk, line 2: it has 3 fields, at least 11 expected") << log.Text();
  EXPECT_TRUE(std::none_of(log.Messages.begin(), done, [](const auto& m) { return m.second == umtError; }));
  EXPECT_EQ(log.Messages.back().first, "Files not stored: b.vosk, c.vosk");
}

// A file changed after its lines were checked is not stored, whichever way it changed: the
// lines the check noted would no longer be those written.
TEST_P(ImportTest, AFileChangedBetweenThePassesStoresNothing) {
  // Changes the file from inside the import: the progress callback is the one point where the test
  // gets control between the checking and the writing pass.
  struct TChanging : TCollector {
    std::function<void()> Change;
    void Progress(const TImportProgress& aProgress) override {
      TCollector::Progress(aProgress);
      // Fires on the closing report of the checking pass. std::exchange empties Change before the
      // change runs, so it happens once, and the empty function later proves that it did happen.
      if (!aProgress.Writing && aProgress.Finished && Change) std::exchange(Change, nullptr)();
    }
  };
  const std::string lines = Z(3, "20030101", "1") + Z(3, "20030111", "2") + Z(3, "20030111", "3");
  struct TCase { const char* Name; std::function<void(const fs::path&)> Change; };
  const TCase cases[] = {
      {"a value changed in place", [&](const fs::path& f) {
         std::string text = testfiles::ReadFile(f);
         // Only the first value line ends in ",1", so its value becomes 9. One character replaces
         // another and the file keeps its length, so comparing sizes alone would not notice.
         text[text.rfind(",1\n") + 1] = '9';
         // Opening for input as well as output keeps the existing content instead of cutting the
         // file to nothing, so this is a true change in place.
         std::ofstream(f, std::ios::in | std::ios::out | std::ios::binary) << text;
       }},
      {"a line appended", [&](const fs::path& f) { std::ofstream(f, std::ios::app) << Z(3, "20030121", "4"); }},
      {"replaced by another file", [&](const fs::path& f) {
         // The new file is written beside the old one and then renamed over it, so the path leads
         // to a different file. Its extra line at the front moves every old line down by one, and
         // line numbers noted by the check would point at the wrong lines.
         testfiles::WriteFile(f.string() + ".new", kHeader + Z(3, "20030121", "4") + lines);
         fs::rename(f.string() + ".new", f);
       }},
  };
  // All cases share one database. As none may store anything, Values has to be empty again after
  // each of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path file = ZeltaFile(lines);
    TChanging log;
    log.Change = [&] { c.Change(file); };
    ImportZeltaFile(0, "TAVG", false, file.string(), 7, 5, 9, ',', log, kYes);
    EXPECT_FALSE(log.Change) << "the file was changed";
    EXPECT_TRUE(Values("TAVG").empty());
    EXPECT_TRUE(log.Has("File values.csv: the file changed while it was imported", umtError)) << log.Text();
    EXPECT_TRUE(log.Has("Nothing of file values.csv was stored.", umtError));
    EXPECT_FALSE(log.Has("Yes: ", umtInfo));
  }
}

// An entry of the folder that cannot be looked at (here a symbolic link to itself) is named and
// passed over; the files beside it are stored, and the scan for classes reads them too.
TEST_P(ImportTest, AVoskEntryThatCannotBeLookedAtIsPassedOver) {
  const fs::path folder = dmtest::NewFolder("vosk");
  testfiles::WriteFile(folder / "a.vosk", "3,9,a,b,c,d,e,20050611,f,g,1\n");
  // Following this link never reaches a file, so asking for its status fails with an error. The
  // dangling link below is the other case: it resolves, but to a name that does not exist.
  fs::create_symlink(folder / "loop.vosk", folder / "loop.vosk");
  fs::create_symlink(folder / "gone", folder / "dangling.vosk");
  // Sorts after both links, so storing it shows that the import goes on past them, unlike after a
  // faulty file. Its class 8 line has the same region and dekad as the class 9 line but is
  // filtered out and does not count as a repeat.
  testfiles::WriteFile(folder / "z.vosk", "3,8,a,b,c,d,e,20050621,f,g,2\n3,9,a,b,c,d,e,20050621,f,g,2\n");
  TCollector scan;
  // The scan returns each class once and in ascending order, although class 9 occurs in both
  // files.
  EXPECT_EQ(ScanVoskLandCovers(folder, "*.vosk", scan), (std::vector<int>{8, 9}));
  TCollector log;
  ImportVoskFolder(0, "TAVG", false, folder.string(), "*.vosk", 9, log, kYes);
  EXPECT_EQ(Values("TAVG"), (std::vector<std::string>{"3|17|2005|0|1", "3|18|2005|0|2"})) << log.Text();
  for (const TCollector* l : {&scan, &log}) {
    EXPECT_TRUE(l->Has("File loop.vosk is passed over: ", umtWarning)) << l->Text();
    EXPECT_TRUE(l->Has("File dangling.vosk is passed over: it is a symbolic link to nothing", umtWarning));
  }
  EXPECT_TRUE(log.Has("Files stored: a.vosk, z.vosk", umtInfo)) << log.Text();
}

// Neither import stores values for an indicator code or a crop the database does not know.
TEST_P(ImportTest, UnknownCodesAndCropsAreRefusedBeforeAnythingIsWritten) {
  const fs::path zelta = ZeltaFile(Z(3, "20030101", "1"));
  const fs::path folder = dmtest::NewFolder("vosk");
  testfiles::WriteFile(folder / "a.vosk", "3,9,a,b,c,d,e,20050611,f,g,1\n");
  // Counts all rows of both target tables, since the crop number can decide which of them an
  // import writes to. Overwrite is on in the calls below, so an unwanted delete would show up too.
  const auto counts = [] {
    return Rows("SELECT COUNT(*) FROM INDICATOR_DATA").front() + "|" +
           Rows("SELECT COUNT(*) FROM CROP_INDICATOR_DATA").front();
  };
  const std::string stored = counts();
  struct TCase { const char* Code; int Crop; const char* Error; };
  const TCase cases[] = {
      {"NOPE", 0, "Indicator code NOPE is not in table INDICATORS; nothing was imported."},
      {"TAVG", 77, "There is no crop with number 77 in table STAT_CROP; nothing was imported."},
  };
  for (const auto& c : cases) {
    for (const bool vosk : {false, true}) {
      SCOPED_TRACE(std::string(c.Code) + (vosk ? " Vosk" : " Zelta"));
      TCollector log;
      if (vosk)
        ImportVoskFolder(c.Crop, c.Code, true, folder.string(), "*.vosk", 9, log, kYes);
      else
        ImportZeltaFile(c.Crop, c.Code, true, zelta.string(), 7, 5, 9, ',', log, kYes);
      EXPECT_TRUE(log.Has(c.Error, umtError)) << log.Text();
      // kYes would have agreed, so the absence of this message shows that the code and crop are
      // checked before the import is confirmed.
      EXPECT_FALSE(log.Has("About to import selected values. Ok", umtInfo));
      EXPECT_EQ(counts(), stored);
    }
  }
}

// The name of the database kind becomes the suffix of the test name. GoogleTest needs these
// suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ImportTest, ::testing::Values(TDbmsType::Sqlite, TDbmsType::Firebird),
                         [](const auto& aInfo) { return DbmsTypeName(aInfo.param); });

TEST(MissingValueCode, TheIniKeyAndTheFallbackOfEachImport) {
  struct TCase { std::string Ini; double Zelta, Vosk; bool Reported; };
  // Both imports read the same key, so a usable number gives them the same code. They differ only
  // in the fallback, -999.999 for Zelta and -99999.999 for Vosk, and only a fallback is reported.
  const TCase cases[] = {
      {"", -999.999, -99999.999, true},                              // no key
      {"[Import]\r\nMissingVoskValue=none\r\n", -999.999, -99999.999, true},  // no number
      {"[Import]\r\nMissingVoskValue=-5.5\r\n", -5.5, -5.5, false},
      // The demo's INI names the Vosk files' code, so imports on the demo database say nothing.
      {testfiles::ReadFile(fs::path(KORVANA_SOURCE_DIR) / "demo" / "korvana.ini"), -99999.999, -99999.999, false},
  };
  for (const auto& c : cases) {
    dmtest::UseFixture(TDbmsType::Sqlite, c.Ini);
    TCollector zeltaLog, voskLog;
    // The file and folder named here are not needed: Prepare succeeds without them, and Target
    // holds the missing-value code once it has run.
    TZeltaImport zelta(zeltaLog, "unused.csv", 7, 5, 9);
    TVoskImport vosk(voskLog, "unused", "*.vosk", 9);
    ASSERT_TRUE(zelta.Prepare({0, "TAVG", false}, kYes)) << zeltaLog.Text();
    ASSERT_TRUE(vosk.Prepare({0, "TAVG", false}, kYes));
    EXPECT_DOUBLE_EQ(zelta.Target().MissingCode, c.Zelta) << c.Ini;
    EXPECT_DOUBLE_EQ(vosk.Target().MissingCode, c.Vosk) << c.Ini;
    EXPECT_EQ(zeltaLog.Has("Unable to retrieve the missing value code for Vosk-files. Code -999.999 assumed.", umtError),
              c.Reported);
    EXPECT_EQ(voskLog.Has("Unable to retrieve the missing value code for Vosk-files. Code -99999.999 assumed.", umtError),
              c.Reported);
  }
  // Without the key a Vosk value of -99999.999 is missing and -999.999 is a value.
  dmtest::UseFixture(TDbmsType::Sqlite);
  const fs::path folder = dmtest::NewFolder("vosk");
  // 11 June is dekad 17 and 21 June is dekad 18. Only dekad 18 is stored, with -999.999 as an
  // ordinary value, because the Vosk fallback applies.
  testfiles::WriteFile(folder / "a.vosk", "3,9,a,b,c,d,e,20050611,f,g,-99999.999\n3,9,a,b,c,d,e,20050621,f,g,-999.999\n");
  TCollector log;
  ImportVoskFolder(0, "TAVG", false, folder.string(), "*.vosk", 9, log, kYes);
  EXPECT_EQ(Rows("SELECT DECADE, INDICATOR_VALUE FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'TAVG'"),
            std::vector<std::string>{"18|-999.999"});
  // Reported once for the import, not once per line.
  int reported = 0;
  // The comparison yields 0 or 1, so this adds one for each message that contains the text.
  for (const auto& m : log.Messages) reported += m.first.find("Unable to retrieve") != std::string::npos;
  EXPECT_EQ(reported, 1);
}

// A long run of one key: the last line is written, the first repeat is named and the rest counted
// (bench/import_bench --one-key times the check).
TEST(ImportRepeatedKeys, OneKeyOnAHundredThousandLinesKeepsTheLastAndCountsTheRest) {
  dmtest::UseFixture(TDbmsType::Sqlite);
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += Z(3, "20030101", std::to_string(i));
  const fs::path file = dmtest::NewFolder("zelta") / "one-key.csv";
  testfiles::WriteFile(file, kHeader + lines);
  TCollector log;
  ImportZeltaFile(0, "TAVG", false, file.string(), 7, 5, 9, ',', log, kYes);
  EXPECT_EQ(Rows("SELECT INDICATOR_VALUE FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'TAVG'"),
            std::vector<std::string>{"99999"});
  EXPECT_TRUE(log.Has("File one-key.csv, line 2: the same region, year and dekad as line 100001; only line "
                      "100001 is written",
                      umtWarning))
      << log.Text();
  // Of 100000 lines one is written and 99999 are repeats. The summary counts 99979 of them, which
  // leaves 20 that are named one by one and keeps the log short.
  EXPECT_TRUE(log.Has("File one-key.csv: 99979 more lines repeat a region, year and dekad", umtWarning));
}

// A database that cannot grow (max_page_count at its size) fails as one on a full disk does.
TEST(ImportWriteFailure, AFullDatabaseIsNamedAndTheFileSaidNotStored) {
  const dbtest::TFixtureDb db = dmtest::UseFixture(TDbmsType::Sqlite);
  // Sets the limit to the present size, so the first page that has to be added fails. SQLite keeps
  // this limit per connection, not in the file.
  Rows("PRAGMA max_page_count = " + Rows("PRAGMA page_count").front());
  const fs::path file = dmtest::NewFolder("zelta") / "new.csv";
  // Enough rows that they cannot all fit into space still free in the existing pages; a handful
  // might be stored without the database growing.
  testfiles::WriteFile(file, kHeader + DistinctLines(2500));
  TCollector log;
  ImportZeltaFile(0, "TAVG", false, file.string(), 7, 5, 9, ',', log, kYes);
  EXPECT_TRUE(log.Has("File new.csv was not stored, because the database " + db.File.string() +
                          " could not be written (disk full or I/O error).",
                      umtError))
      << log.Text();
  EXPECT_TRUE(log.Has("The database reported: ", umtInfo));
  // The general form of a failed statement, which
  // AStatementFailingInTheMiddleStoresNothingOfTheFile expects, must not appear as well: a full
  // database gets its own message.
  EXPECT_FALSE(log.Has("File new.csv: ", umtError)) << log.Text();
  Rows("PRAGMA max_page_count = 1073741823");
  // Rows written before the space ran out must be gone too, so the count is zero and not just
  // below 2500.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'TAVG'"),
            std::vector<std::string>{"0"});
}
