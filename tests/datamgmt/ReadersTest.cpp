// The readers of Zelta and Vosk files, as tables of lines: splitting, the header, the faults a
// line can have, the dekad of a date, the listing of a folder, and the refusal of what is not a
// regular file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "DataMgmtTestSupport.h"
#include "TestFiles.h"
#include "datamgmt/ULineReader.h"
#include "datamgmt/UVoskReader.h"
#include "datamgmt/UZeltaReader.h"

namespace fs = std::filesystem;
using dmtest::TCollector;

namespace {

// The header that TZeltaReader accepts, character for character. Its twelve names also fix the
// field order that ZeltaLine follows, so the two have to change together.
const std::string kHeader =
    "country_id,country_name,region_id,region_name,variable_id,variable_name,sensor_id,"
    "sensor_name,class_id,class_name,date,value";

// A Zelta value line of region 3, variable 5, sensor 7, class 9.
std::string ZeltaLine(const std::string& aDate, const std::string& aValue) {
  // Date and value go in without quotes, so a value holding a comma adds a field: "1,5" gives 13
  // fields unless the caller puts quotes around it.
  return "1,Korvana,3,Aalvik,5,NDVI,7,Spot,9,Arable," + aDate + "," + aValue;
}

fs::path WriteTemp(const std::string& aName, const std::string& aText) {
  const fs::path file = dmtest::NewFolder("files") / aName;
  testfiles::WriteFile(file, aText);
  return file;
}

// What one complete read left behind. Error stays empty unless an exception ended the reading;
// values read before that exception are kept.
struct TRead {
  std::vector<TImportedValue> Values;
  std::vector<TLineFault> Faults;
  std::string Error;
};

// Takes an rvalue so that a test can pass a temporary reader. That temporary is built before the
// try block is entered, so an exception from its constructor would escape; only what Next throws
// ends up in Error.
TRead ReadAll(TValueFileReader&& aReader) {
  TRead r;
  try {
    // One object serves all calls of Next; push_back stores a copy of it.
    TImportedValue v;
    while (aReader.Next(v)) r.Values.push_back(v);
  } catch (const std::exception& e) {
    r.Error = e.what();
  }
  // Fetched after the loop, because faults are gathered while lines are read, and outside the try
  // block, so that they are also there when Next has thrown.
  r.Faults = aReader.Faults();
  return r;
}

}  // namespace

TEST(CsvSplit, FieldsAsACsvReaderGivesThem) {
  struct TCase { const char* Line; std::vector<std::string> Fields; const char* Why; };
  const TCase cases[] = {
      {"a,b,c", {"a", "b", "c"}, "plain"},
      {" a , b ,c ", {"a", "b", "c"}, "blanks around fields do not count"},
      {"\"x, y\",b", {"x, y", "b"}, "a quoted field holds a comma"},
      {" \"x\" ,b", {"x", "b"}, "blanks around a quoted field"},
      {"\"say \"\"hi\"\"\",b", {"say \"hi\"", "b"}, "a doubled quote is one quote"},
      {"a,,c", {"a", "", "c"}, "an empty field is a field"},
      {"a,b,", {"a", "b", ""}, "a trailing comma ends with an empty field"},
      {"", {""}, "an empty line is one empty field"},
  };
  // Shared by all cases on purpose: SplitCsvLine has to replace the old content, or the fields of
  // one case would turn up in the next.
  std::vector<std::string> fields;
  std::string fault;
  for (const auto& c : cases) {
    ASSERT_TRUE(SplitCsvLine(c.Line, fields, fault)) << c.Why;
    EXPECT_EQ(fields, c.Fields) << c.Why;
  }
  // A line with broken quoting is refused as a whole, with the reason in fault. After a closing
  // quote blanks may follow, as the cases above show, but no other text before the comma.
  EXPECT_FALSE(SplitCsvLine("a,\"open,b", fields, fault));
  EXPECT_EQ(fault, "a double quote is not closed");
  EXPECT_FALSE(SplitCsvLine("\"a\"x,b", fields, fault));
  EXPECT_EQ(fault, "text follows a closing double quote");
}

TEST(ZeltaReader, ReadsTheValuesOfTheChosenCombination) {
  // A BOM, CRLF line ends, a quoted name with a comma, lines of other combinations, and blank
  // lines at the end.
  const fs::path file = WriteTemp(
      "z.csv", "\xEF\xBB\xBF" + kHeader + "\r\n" + ZeltaLine("20030105", "0.5") + "\r\n" +
                   "1,Korvana,2,\"Nord, mark\",5,NDVI,7,Spot,9,Arable,20030228,-1.25\r\n" +
                   "1,Korvana,2,Nordmark,5,NDVI,8,Other,9,Arable,20030228,bad\r\n" +
                   ZeltaLine(" 20031221 ", " 7 ") + "\r\n\r\n  \r\n");
  // The arguments are sensor, variable, class, while the columns of the file have the variable
  // before the sensor. Swapping 7 and 5 would match no line here.
  const TRead r = ReadAll(TZeltaReader(file, 7, 5, 9));
  ASSERT_EQ(r.Error, "");
  // The line of sensor 8 has the value "bad" and still gives no fault, since lines of other
  // combinations are passed over before their value is checked. Faults[0] is evaluated only if the
  // expectation fails, so the empty vector is not indexed.
  EXPECT_TRUE(r.Faults.empty()) << r.Faults[0].Text;
  ASSERT_EQ(r.Values.size(), 3u);
  EXPECT_EQ(r.Values[0].Line, 2);
  EXPECT_EQ(r.Values[0].NutsCode, 3);
  EXPECT_EQ(r.Values[0].Year, 2003);
  EXPECT_EQ(r.Values[0].Decade, 1);
  EXPECT_DOUBLE_EQ(r.Values[0].Value, 0.5);
  EXPECT_EQ(r.Values[1].NutsCode, 2);
  // 28 February lies in the third dekad of month 2: (2 - 1) * 3 + 3 = 6. In the same way 21
  // December gives 11 * 3 + 3 = 36.
  EXPECT_EQ(r.Values[1].Decade, 6);
  EXPECT_DOUBLE_EQ(r.Values[1].Value, -1.25);
  EXPECT_EQ(r.Values[2].Decade, 36);
}

TEST(ZeltaReader, TheHeaderMustBeExact) {
  // In turn: capitals, a column too many, the last column cut off (",value" is 6 characters), and
  // an empty first line. The comparison is exact, unlike that of ScanZeltaFile, which lets
  // capitals pass.
  for (const std::string& header :
       {std::string("COUNTRY_ID,country_name,region_id,region_name,variable_id,variable_name,"
                    "sensor_id,sensor_name,class_id,class_name,date,value"),
        kHeader + ",extra", kHeader.substr(0, kHeader.size() - 6), std::string("")}) {
    const fs::path file = WriteTemp("z.csv", header + "\n" + ZeltaLine("20030105", "1") + "\n");
    // The mismatch arrives through Error, so it is raised by Next and not by the constructor.
    EXPECT_EQ(ReadAll(TZeltaReader(file, 7, 5, 9)).Error, "Field names do not match!") << header;
  }
}

TEST(ZeltaReader, ReportsEveryFaultyLineWithItsNumber) {
  struct TCase { std::string Line; std::string Fault; };
  // The line with the NUL byte is built with its length, 31, because a string made from the bare
  // literal would end at the NUL. "00000101" has the right form and fails on the range of years,
  // hence its different text.
  const TCase cases[] = {
      {"1,Korvana,3,Aalvik,5,NDVI,7,Spot,9,Arable,20030105", "it has 11 fields, 12 expected"},
      {ZeltaLine("20030105", "1") + ",x", "it has 13 fields, 12 expected"},
      {"1,Korvana,x3,Aalvik,5,NDVI,7,Spot,9,Arable,20030105,1", "region_id \"x3\" is not a whole number"},
      {ZeltaLine("20030132", "1"), "date \"20030132\" is not a date of the form yyyymmdd"},
      {ZeltaLine("20030230", "1"), "date \"20030230\" is not a date of the form yyyymmdd"},
      {ZeltaLine("2003015", "1"), "date \"2003015\" is not a date of the form yyyymmdd"},
      {ZeltaLine("20030100", "1"), "date \"20030100\" is not a date of the form yyyymmdd"},
      {ZeltaLine("00000101", "1"), "date \"00000101\" lies outside the years 1800 to 2200"},
      {ZeltaLine("17991231", "1"), "date \"17991231\" lies outside the years 1800 to 2200"},
      {ZeltaLine("22010101", "1"), "date \"22010101\" lies outside the years 1800 to 2200"},
      {ZeltaLine("20030105", "1,5"), "it has 13 fields, 12 expected"},
      {ZeltaLine("20030105", "\"1,5\""), "value \"1,5\" is not a number"},
      {ZeltaLine("20030105", ""), "value \"\" is not a number"},
      {"1,K\xFF,3,Aalvik,5,NDVI,7,Spot,9,Arable,20030105,1", "the line cannot be read: it is not UTF-8 text"},
      {std::string("1,K\0,3,A,5,N,7,S,9,A,20030105,1", 31), "the line cannot be read: it holds a NUL byte"},
      {"1,\"Korvana,3,Aalvik,5,NDVI,7,Spot,9,Arable,20030105,1", "a double quote is not closed"},
  };
  std::string text = kHeader + "\n" + ZeltaLine("20030105", "1") + "\n";
  for (const auto& c : cases) text += c.Line + "\n";
  const TRead r = ReadAll(TZeltaReader(WriteTemp("z.csv", text), 7, 5, 9));
  ASSERT_EQ(r.Faults.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(r.Faults[i].Line, static_cast<long long>(i) + 3) << cases[i].Line;
    EXPECT_EQ(r.Faults[i].Text, cases[i].Fault) << cases[i].Line;
  }
  // The good line is the single value: a faulty line yields none, and it does not stop the reading
  // of the lines after it.
  EXPECT_EQ(r.Values.size(), 1u);
}

TEST(ValueFileReader, EmptyLinesArePassedOverInZeltaFilesOnly) {
  // Zelta: the lines after an empty one are read and checked as every other.
  const std::string lines = ZeltaLine("20030105", "1") + "\n\n \n" + ZeltaLine("20030115", "2") + "\n" +
                            ZeltaLine("20030132", "3") + "\n";
  const TRead z = ReadAll(TZeltaReader(WriteTemp("z.csv", kHeader + "\n" + lines), 7, 5, 9));
  ASSERT_EQ(z.Values.size(), 2u);
  // Empty lines are skipped but still counted: header 1, value 2, empty 3, blank 4, value 5,
  // faulty date 6. Numbers in messages thus agree with what an editor shows.
  EXPECT_EQ(z.Values[1].Line, 5);
  ASSERT_EQ(z.Faults.size(), 1u);
  EXPECT_EQ(z.Faults[0].Line, 6);
  // Vosk: every line is a data line; only blank lines at the end are let pass. The fault is
  // named once, by the number of the first such line.
  const TRead v = ReadAll(TVoskReader(WriteTemp("a.vosk", "3,9,a,b,c,d,e,20050611,f,g,1\n\n"
                                                          "3,9,a,b,c,d,e,20050621,f,g,2\n\n"
                                                          "3,9,a,b,c,d,e,20050701,f,g,3\n\n"),
                                      9));
  ASSERT_EQ(v.Faults.size(), 1u);
  EXPECT_EQ(v.Faults[0].Line, 2);
  EXPECT_EQ(v.Faults[0].Text, "empty line before the end of the file");
}

TEST(DekadDate, TheDekadOfEachDayAndTheYearsAccepted) {
  struct TCase { const char* Date; int Year, Dekad; };
  // The dekad is (month - 1) * 3 plus 1, 2 or 3, with the steps after day 10 and day 20. The 31st
  // stays in the third dekad, so 20040131 gives 3 and not 4. Both limits, 1800 and 2200, are
  // themselves accepted.
  const TCase cases[] = {{"20040101", 2004, 1},  {"20040110", 2004, 1},  {"20040111", 2004, 2},
                         {"20040120", 2004, 2},  {"20040121", 2004, 3},  {"20040131", 2004, 3},
                         {"20040229", 2004, 6},  {"20041201", 2004, 34}, {"20041231", 2004, 36},
                         {"20040630", 2004, 18}, {"18000101", 1800, 1},  {"22001231", 2200, 36}};
  for (const auto& c : cases) {
    int year = 0, dekad = 0;
    ASSERT_TRUE(ParseDekadDate(c.Date, year, dekad)) << c.Date;
    EXPECT_EQ(year, c.Year);
    EXPECT_EQ(dekad, c.Dekad) << c.Date;
  }
  int y, d;
  // "2004-1-1" and "abcdefgh" have eight characters, so a check of the length alone would let them
  // through. 20030229 is refused while 20040229 above is accepted, because 2004 is a leap year.
  for (const char* bad : {"20030229", "20041301", "20040000", "2004-1-1", "200401011", "abcdefgh", "00000101",
                          "17991231", "22010101"})
    EXPECT_FALSE(ParseDekadDate(bad, y, d)) << bad;
}

TEST(ZeltaScan, ListsSensorsVariablesAndClassesOfTheFile) {
  const fs::path file = WriteTemp(
      "z.csv", kHeader + "\n" + "1,K,3,A,5,\"NDVI, smoothed\",7,Spot,9,Arable,20030105,1\n" +
                   "1,K,3,A,6,FAPAR,7,Spot,10,Grass,20030105,1\n" +
                   "1,K,3,A,5,\"NDVI, smoothed\",8,Modis,11,Forest,20030105,1\n" +
                   "1,K,3,A,5,Other name,8,Modis,11,Forest,20030105,1\n\n" +
                   "this line after the empty line is not scanned\n");
  TCollector log;
  // The scan ends at the first empty line, whereas TZeltaReader reads on after one. The lists hold
  // "number=name" entries, and the first name seen for a number counts: "Other name" for variable
  // 5 is reported and its line ignored.
  const TZeltaScan scan = ScanZeltaFile(file, log);
  EXPECT_EQ(scan.Variables, (std::vector<std::string>{"5=NDVI, smoothed", "6=FAPAR"}));
  EXPECT_EQ(scan.Sensors, (std::vector<std::string>{"7=Spot", "8=Modis"}));
  EXPECT_EQ(scan.LandCovers, (std::vector<std::string>{"9=Arable", "10=Grass", "11=Forest"}));
  ASSERT_EQ(scan.Combinations.size(), 3u);
  EXPECT_TRUE(log.Has("Inconsistent key-value combination detected for variable \"Other name\". Line ignored", umtInfo))
      << log.Text();
  // The choices are narrowed in steps: a sensor gives its variables, a variable gives its classes.
  // Sensor 8 has variable 5 alone, since variable 6 occurs just with sensor 7.
  EXPECT_EQ(VariablesOfSensor(scan.Combinations, 7), (std::vector<int>{5, 6}));
  EXPECT_EQ(VariablesOfSensor(scan.Combinations, 8), (std::vector<int>{5}));
  // Class 11 occurs with variable 5 only under sensor 8; it is still offered for variable 5.
  EXPECT_EQ(LandCoversOfVariable(scan.Combinations, 5), (std::vector<int>{9, 11}));
}

TEST(ZeltaScan, RejectsAFileWithTheReasonFirst) {
  struct TCase { std::string Text; const char* Reason; };
  const TCase cases[] = {
      {"", "Empty file detected!"},
      {"country_id, country_name\n", "Header is invalid because it contains spaces!"},
      {"country_id;country_name\n", "Semicolons detected in header instead of commas!"},
      {"country,region\n", "Invalid header detected!"},
      {kHeader + "\n" + ZeltaLine("20030231", "1") + "\n", "Invalid date detected!"},
      {kHeader + "\n1,\"K,3,A,5,N,7,S,9,A,20030105,1\n", "Double begin quote detected without matching end quote!"},
  };
  for (const auto& c : cases) {
    TCollector log;
    // The scan is stricter than the import here: one impossible date such as 20030231 rejects the
    // whole file, where TZeltaReader reports the line and goes on.
    const TZeltaScan scan = ScanZeltaFile(WriteTemp("bad.csv", c.Text), log);
    EXPECT_TRUE(scan.Combinations.empty()) << c.Reason;
    // Two messages at least, so that the first (the reason) and the last (the rejection) are
    // different ones; it also keeps front() and back() off an empty list.
    ASSERT_GE(log.Messages.size(), 2u) << c.Reason;
    EXPECT_EQ(log.Messages.front().first, c.Reason);
    EXPECT_EQ(log.Messages.back().first, "File bad.csv rejected!");
  }
  // A header in capitals passes the scan (the import refuses it).
  TCollector log;
  std::string upper = kHeader;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(ScanZeltaFile(WriteTemp("u.csv", upper + "\n" + ZeltaLine("20030105", "1") + "\n"), log)
                .Combinations.size(),
            1u);
}

// A date whose year, month or day is no number ends the scan with the conversion's error; the
// combinations found before it are kept and the file is not rejected.
TEST(ZeltaScan, ADateWithLettersEndsTheScanKeepingWhatWasFound) {
  struct TCase { const char* Date; const char* Error; };
  // The date is cut into four, two and two characters, and the error quotes the part that failed:
  // "200301x5" gives "x5", the day. A date made of digits that is not in the calendar takes the
  // other path and rejects the file.
  const TCase cases[] = {
      {"2oo30105", "'2oo3' is not a valid integer value"},
      {"2003ab05", "'ab' is not a valid integer value"},
      {"200301x5", "'x5' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    TCollector log;
    const TZeltaScan scan = ScanZeltaFile(
        WriteTemp("letters.csv", kHeader + "\n" + ZeltaLine("20030105", "1") + "\n" + ZeltaLine(c.Date, "1") +
                                     "\n1,K,3,A,6,FAPAR,7,Spot,10,Grass,20030105,1\n"),
        log);
    // The file has a good line before the bad date and another combination after it. A count of 1
    // shows that the first was kept and the last not reached; 2 would mean that the scan went on.
    EXPECT_EQ(scan.Combinations.size(), 1u) << c.Date;
    EXPECT_TRUE(log.Has(c.Error, umtError)) << log.Text();
    EXPECT_FALSE(log.Has("rejected", umtError)) << log.Text();
  }
}

TEST(VoskSplit, FieldsBetweenCommas) {
  struct TCase { const char* Line; std::vector<std::string> Fields; };
  // This splitting differs from SplitCsvLine, which trims blanks and keeps an empty last field. A
  // Vosk line that ends in a comma therefore counts one field fewer than a Zelta line would.
  const TCase cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {" a , b", {" a ", " b"}},  // blanks stay
      {"a,b,", {"a", "b"}},       // no empty last field
      {"a,b,   ", {"a", "b"}},    // nor a blank one
      {"a,,b", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    auto list = SplitCommaLine(c.Line);
    std::vector<std::string> fields;
    for (int i = 0; i < list->Count(); ++i) fields.push_back((*list)[i]);
    EXPECT_EQ(fields, c.Fields) << c.Line;
  }
  // Counted from 0, the region is field 0, the date field 7 and the value field 10. The splitter
  // leaves the blanks around "3" and the date, so the conversion has to cope with them. 11 June
  // gives (6 - 1) * 3 + 2 = 17.
  auto value = VoskLineToValue(*SplitCommaLine(" 3 ,9,a,b,c,d,e, 20050611 ,f,g,12.5"));
  EXPECT_EQ(value->GetNutsCode(), 3);
  EXPECT_EQ(value->GetYear(), 2005);
  EXPECT_EQ(value->GetDecade(), 17);
  EXPECT_DOUBLE_EQ(value->GetIndicatorValue(), 12.5);
}

TEST(VoskReader, ReadsOneClassAndReportsFaultyLines) {
  const fs::path file = WriteTemp(
      "a.vosk", "3,9,a,b,c,d,e,20050611,f,g,12.5,extra\r\n"
                "3,10,a,b,c,d,e,20050611,f,g,not read\r\n"
                "3,9,a,b,c,d,e,20050611,f\r\n"
                "x,9,a,b,c,d,e,20050611,f,g,1\r\n"
                "3,9,a,b,c,d,e,20050631,f,g,1\r\n"
                "3,9,a,b,c,d,e,20050601,f,g,1.2.3\r\n"
                "3,9,a,b,c,d,e,00000101,f,g,1\r\n");
  const TRead r = ReadAll(TVoskReader(file, 9));
  ASSERT_EQ(r.Values.size(), 1u);
  EXPECT_DOUBLE_EQ(r.Values[0].Value, 12.5);
  const std::vector<std::pair<long long, std::string>> expected = {
      {3, "it has 9 fields, at least 11 expected"},
      {4, "region \"x\" is not a whole number"},
      {5, "date \"20050631\" is not a date of the form yyyymmdd"},
      {6, "value \"1.2.3\" is not a number"},
      {7, "date \"00000101\" lies outside the years 1800 to 2200"}};
  // Stops the test on a wrong count, because the loop below indexes both vectors up to the same
  // size.
  ASSERT_EQ(r.Faults.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.Faults[i].Line, expected[i].first);
    EXPECT_EQ(r.Faults[i].Text, expected[i].second);
  }
}

TEST(VoskFolder, MasksFilesAndLandCovers) {
  const fs::path folder = dmtest::NewFolder("vosk");
  testfiles::WriteFile(folder / "b.VOSK", "3,9,a,b,c,d,e,20050611,f,g,1\n3,12,x\n");
  testfiles::WriteFile(folder / "a.vosk", "3,10,a,b,c,d,e,20050611,f,g,1\n3\n");
  testfiles::WriteFile(folder / "c.txt", "");
  testfiles::WriteFile(folder / ".hidden.dat", "");
  testfiles::WriteFile(folder / "noext", "");
  fs::create_directories(folder / "sub.vosk");
  // Extensions are offered once regardless of letter case, with "*.*" at the end. Neither
  // .hidden.dat nor noext adds a mask of its own.
  EXPECT_EQ(ExtensionMasks(folder), (std::vector<std::string>{"*.txt", "*.vosk", "*.*"}));
  // The mask ignores letter case, the names come sorted, and the folder sub.vosk is left out
  // although its name fits.
  EXPECT_EQ(ListFilesByMask(folder.string(), "*.vosk"), "a.vosk,b.VOSK");
  EXPECT_EQ(InputFiles(folder, "*.*").size(), 5u);
  // ListFilesByMask refuses "*.*", which InputFiles accepts. The inner catch compares the text and
  // throws again, because EXPECT_THROW sees just the type and needs the exception to leave the
  // block.
  EXPECT_THROW(
      {
        try {
          ListFilesByMask(folder.string(), "*.*");
        } catch (const std::exception& e) {
          EXPECT_STREQ(e.what(), "Invalid extension given");
          throw;
        }
      },
      std::exception);
  EXPECT_THROW(ListFilesByMask((folder / "none").string(), "*.vosk"), std::runtime_error);
  TCollector log;
  // b.VOSK gives 9 and 12, a.vosk gives 10. The short line "3,12,x" still counts, as its second
  // field is there, and the line "3" is passed over without a message. The order is numeric;
  // sorted as text, 10 would come before 9.
  EXPECT_EQ(ScanVoskLandCovers(folder, "*.VOSK", log), (std::vector<int>{9, 10, 12}));
  EXPECT_TRUE(log.Messages.empty()) << log.Text();
}

TEST(LineReader, LinesLongerThanItsBufferAndAFinalLineWithoutEnd) {
  const std::string longLine(200000, 'x');
  // The last line ends in a carriage return without a line feed, and that return must be dropped
  // too, giving "last".
  const fs::path file = WriteTemp("l.txt", "a\r\n" + longLine + "\nlast\r");
  TLineReader reader(file);
  // A view does not own its text, so the loop copies each line into a string before it calls Next
  // again.
  std::string_view line;
  std::vector<std::string> lines;
  while (reader.Next(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", longLine, "last"}));
}

// A FIFO (or a folder) given as input is refused with its name and kind before a byte is read, by
// the reader of the imports and by both scans. Each read runs on a worker: one that waits on the
// FIFO is let go by opening its other end after a few seconds, and fails the test.
TEST(LineReader, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  const fs::path folder = dmtest::NewFolder("special");
  testfiles::WriteFile(folder / "a.vosk", "3,9,a,b,c,d,e,20050611,f,g,1\n");
  // Named to fit the same mask as a.vosk, so that the folder scan below meets both.
  const fs::path fifo = folder / "b.vosk";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto withoutWaiting = [&](const char* aWhat, auto aRead) {
    // The launch policy is given because a deferred call would not start until get(), and the wait
    // could then not tell a blocked read from a finished one.
    auto done = std::async(std::launch::async, aRead);
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << aWhat << " waits on the FIFO";
      // Opening the write end releases a reader that is blocked in its own open, and closing it
      // gives that reader the end of the file. With O_NONBLOCK the call fails at once if nobody is
      // reading, instead of blocking the test itself. Without this release get() would wait for
      // good.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    return done.get();
  };
  // Calls no Next: the refusal has to come from the constructor. An empty result means that the
  // file could be opened.
  auto openError = [](const fs::path& aFile) {
    try {
      TLineReader reader(aFile);
      return std::string();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  };
  EXPECT_EQ(withoutWaiting("the line reader", [&] { return openError(fifo); }),
            "Cannot read file b.vosk: it is a FIFO, not a regular file");
  EXPECT_EQ(openError(folder),
            "Cannot read file " + folder.filename().string() + ": it is a folder, not a regular file");
  // Messages carry the last part of the path alone, so /dev/null appears as "null".
  EXPECT_EQ(openError("/dev/null"), "Cannot read file null: it is a device, not a regular file");

  // The log is created inside the worker and returned by value, so the two threads share no
  // collector.
  const TCollector zelta = withoutWaiting("the Zelta scan", [&] {
    TCollector log;
    EXPECT_TRUE(ScanZeltaFile(fifo, log).Combinations.empty());
    return log;
  });
  EXPECT_TRUE(zelta.Has("Cannot read file b.vosk: it is a FIFO, not a regular file", umtError)) << zelta.Text();
  EXPECT_TRUE(zelta.Has("File b.vosk rejected!", umtError));
  // The scan of a Vosk folder reads the other files.
  const TCollector vosk = withoutWaiting("the Vosk scan", [&] {
    TCollector log;
    // One refused file does not end the folder scan: class 9 from a.vosk is still found, and the
    // FIFO is just reported. The scan of a single Zelta file, by contrast, ends with a rejection.
    EXPECT_EQ(ScanVoskLandCovers(folder, "*.vosk", log), std::vector<int>{9});
    return log;
  });
  EXPECT_TRUE(vosk.Has("Cannot read file b.vosk: it is a FIFO, not a regular file", umtError)) << vosk.Text();
}
