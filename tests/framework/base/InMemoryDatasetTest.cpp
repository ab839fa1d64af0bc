// The in-memory table: structure from comma lists and field lines, navigation under a filter,
// and the quoted CSV round trip.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "framework/UApplication.h"
#include "framework/UInMemoryDataset.h"
#include "framework/UIniObject.h"
#include "framework/UUserMessage.h"

#include "TestFiles.h"
#include "TestFolders.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;
using testfiles::WriteFile;

// The columns of the table come from the INI file of this test program, which lies below a
// fresh common documents folder.
class InMemoryDatasetTest : public testing::Test {
 protected:
  // The order matters: the folders must point at the emptied root before the INI file is written,
  // since its place is derived from that root. FreeInstance then drops an INI object an earlier
  // test may have left, so that the next use reads the file written here.
  void SetUp() override {
    root_ = testfolders::ProcessRoot("korvana-csv");
    fs::remove_all(root_);
    testfolders::PointFoldersAt(root_);
    // Names and types pair up by position, so REG_MAP_ID is the Integer and WEIGHT the Float. The
    // empty FieldSizes leaves every column its default size.
    WriteFile(testfolders::IniFileUnder(root_),
          "[Settings]\nFields=REG_MAP_ID,ANALYSIS,SETTING_NAME,VALUE,WEIGHT\nFieldSizes=\n"
          "FieldTypes=Integer,String,String,String,Float\n");
    TIniObject::FreeInstance();
    csv_ = (root_ / "settings.csv").string();
  }
  // The INI object outlives a single test, so it is freed here; otherwise the keys of the deleted
  // file would answer in the next one.
  void TearDown() override {
    TIniObject::FreeInstance();
    fs::remove_all(root_);
  }

  // Append opens a new row for writing and Post stores it; setting a field outside that pair
  // raises EInMemoryDatasetError. Fields are found by name, so the helper needs these five columns
  // but not their order.
  static void AddRow(TInMemoryDataset& aTable, int aRegion, const std::string& aAnalysis,
                     const std::string& aName, const std::string& aValue, double aWeight) {
    aTable.Append();
    aTable.FieldByName("REG_MAP_ID").SetAsInteger(aRegion);
    aTable.FieldByName("ANALYSIS").SetAsString(aAnalysis);
    aTable.FieldByName("SETTING_NAME").SetAsString(aName);
    aTable.FieldByName("VALUE").SetAsString(aValue);
    aTable.FieldByName("WEIGHT").SetAsFloat(aWeight);
    aTable.Post();
  }

  // Every row as "region|analysis|name|value|weight".
  static std::vector<std::string> Rows(TInMemoryDataset& aTable) {
    std::vector<std::string> rows;
    // The walk sees only what the filter lets through, and it moves the cursor: afterwards the
    // table stands at its end, so a caller that needs a current row must navigate again.
    for (aTable.First(); !aTable.Eof(); aTable.Next()) {
      std::string row;
      for (int i = 0; i < aTable.FieldCount(); ++i) row += (i ? "|" : "") + aTable.Fields(i).AsString();
      rows.push_back(row);
    }
    return rows;
  }

  fs::path root_;
  std::string csv_;
};

}  // namespace

TEST_F(InMemoryDatasetTest, RoundTripKeepsQuotesCommasAndEmptyTexts) {
  TInMemoryDataset table;
  table.LoadFromCSVFile(csv_);  // no file yet: the INI structure, no row
  ASSERT_EQ(table.FieldCount(), 5);
  EXPECT_EQ(table.RecordCount(), 0);
  // Floats are written with three decimals, so 0.1234 reaches the file as 0.123 and the rest is
  // lost.
  AddRow(table, 5, "R", "Note", "say \"hi\", then go", 0.1234);
  AddRow(table, 7, "S", "Empty", "", -2);
  // Blanks and tabs at the end of a text do not survive: "x", two blanks and a tab come out as
  // "x".
  AddRow(table, 9, "M", "Blanks", "x  \t", 0.5);
  // A lone quote is the tightest case for the escaping: doubled and then enclosed, it becomes four
  // quote characters in a row.
  AddRow(table, 9, "M", "Quote", "\"", 1e6);

  // Copied into a string because setlocale may reuse its buffer at the next call, which would
  // spoil the name needed for restoring.
  const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // no comma decimals, when the machine has the locale
  table.SaveToCSVFile(csv_);
  std::setlocale(LC_ALL, oldLocale.c_str());

  // Every value is quoted, numbers included, and lines end in CR LF. Under a comma-decimal locale
  // a careless writer would give "0,123" here.
  EXPECT_EQ(ReadFile(csv_),
            "\"REG_MAP_ID\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\",\"WEIGHT\"\r\n"
            "\"5\",\"R\",\"Note\",\"say \"\"hi\"\", then go\",\"0.123\"\r\n"
            "\"7\",\"S\",\"Empty\",\"\",\"-2.000\"\r\n"
            "\"9\",\"M\",\"Blanks\",\"x\",\"0.500\"\r\n"
            "\"9\",\"M\",\"Quote\",\"\"\"\",\"1000000.000\"\r\n");

  TInMemoryDataset again;
  again.LoadFromCSVFile(csv_);
  // Compared with what the file holds, not with what was entered. The padding zeros vanish on
  // reading: "-2.000" becomes -2 and "1000000.000" becomes 1000000.
  EXPECT_EQ(Rows(again), (std::vector<std::string>{"5|R|Note|say \"hi\", then go|0.123", "7|S|Empty||-2",
                                                   "9|M|Blanks|x|0.5", "9|M|Quote|\"|1000000"}));
}

TEST_F(InMemoryDatasetTest, LoadMatchesColumnsByNameAndConvertsByTheFieldsType) {
  // Another column order than the INI's; an old file's unescaped inner quotes read as before;
  // a blank line in the middle and blank lines at the end are skipped.
  WriteFile(csv_,
        "\xEF\xBB\xBF\"WEIGHT\", \"value\",\"SETTING_NAME\",\"REG_MAP_ID\",\"ANALYSIS\"\r\n"
        "\"0.5\",\"12\",\"MaxVif\",\"3\",\"R\"\r\n"
        "\r\n"
        "\"-1.25\",\"a \"b\" c\",\"Note\",\"4\",\"S\"\r\n"
        "\r\n  \r\n");
  TInMemoryDataset table;
  table.LoadFromCSVFile(csv_);
  // Rows come out in the INI's column order, so WEIGHT, first in the file, is last here. The
  // header "value" finds VALUE without regard to case, and neither the byte order mark nor the
  // blank after the first comma becomes part of a name.
  EXPECT_EQ(Rows(table), (std::vector<std::string>{"3|R|MaxVif|12|0.5", "4|S|Note|a \"b\" c|-1.25"}));
}

TEST_F(InMemoryDatasetTest, BrokenFilesRaiseAndLeaveNoPartialTable) {
  struct Row {
    const char* why;
    std::string content;
    std::string message;
  };
  const Row rows[] = {
      {"short line", "\"REG_MAP_ID\",\"ANALYSIS\"\r\n\"1\",\"R\"\r\n\"2\",\"S\"\r\n\"3\"\r\n\"4\",\"R\"\r\n",
       "Line 4 of file " + csv_ + " has 1 values where 2 are expected"},
      {"unknown column", "\"REG_MAP_ID\",\"COLOUR\"\r\n\"1\",\"red\"\r\n",
       "invalid column name (COLOUR) in file " + csv_},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    WriteFile(csv_, row.content);
    TInMemoryDataset table;
    try {
      table.LoadFromCSVFile(csv_);
      // ADD_FAILURE does not leave the test, so the checks below still run for a case that wrongly
      // loads.
      ADD_FAILURE() << "no error";
    } catch (const ECSVFileError& e) {
      EXPECT_EQ(e.what(), row.message);
    }
    // The structure is still the five columns of the INI, although the file's header names only
    // two.
    EXPECT_EQ(table.FieldCount(), 5);
    EXPECT_EQ(table.RecordCount(), 0);
  }
}

TEST_F(InMemoryDatasetTest, HostileBytesEndTheLoadWithTheirLine) {
  // Each file must end the load at once (no reader may stand still on a byte) with the line named.
  const std::string header = "\"REG_MAP_ID\",\"ANALYSIS\"\r\n";
  // The length is given because the text holds NUL bytes; built from the bare literal, the string
  // would end at the first of them.
  const std::string utf16 = std::string("\xFF\xFE\"\0R\0", 6);
  struct Row {
    const char* why;
    std::string content;
    std::string message;
  };
  // For ill-formed UTF-8 the message names the byte that starts the bad sequence, not the one that
  // spoils it: ED A0 80 is reported as 0xED and F4 90 80 80 as 0xF4. A lead byte cut off by the
  // closing quote, as C3 here, is itself the one named.
  const Row rows[] = {
      {"NUL inside the header", std::string("\"REG_MAP_ID\",\0\"ANALYSIS\"\r\n", 27), "Line 1 of file " + csv_ + " holds a NUL byte"},
      {"NUL alone in the header", std::string("\0", 1), "Line 1 of file " + csv_ + " holds a NUL byte"},
      {"NUL in a value", header + std::string("\"1\",\"R\0\"\r\n", 10), "Line 2 of file " + csv_ + " holds a NUL byte"},
      {"UTF-16 with its signature", utf16, "Line 1 of file " + csv_ + " holds the byte 0xFF"},
      {"UTF-16 without signature", std::string("\"\0R\0\"\0\r\0\n\0", 10), "Line 1 of file " + csv_ + " holds a NUL byte"},
      {"a Latin-1 letter", header + "\"1\",\"R\"\r\n\"2\",\"Kr\xF6te\"\r\n", "Line 3 of file " + csv_ + " holds the byte 0xF6"},
      {"a cut UTF-8 character", header + "\"1\",\"\xC3\"\r\n", "Line 2 of file " + csv_ + " holds the byte 0xC3"},
      {"an overlong slash", header + "\"1\",\"\xC0\xAF\"\r\n", "Line 2 of file " + csv_ + " holds the byte 0xC0"},
      {"a surrogate", header + "\"1\",\"\xED\xA0\x80\"\r\n", "Line 2 of file " + csv_ + " holds the byte 0xED"},
      {"beyond U+10FFFF", header + "\"1\",\"\xF4\x90\x80\x80\"\r\n", "Line 2 of file " + csv_ + " holds the byte 0xF4"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    WriteFile(csv_, row.content);
    TInMemoryDataset table;
    try {
      table.LoadFromCSVFile(csv_);
      ADD_FAILURE() << "no error";
    } catch (const ECSVFileError& e) {
      // rfind with position 0 checks only that the message starts this way; whatever follows is
      // left open.
      EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u) << e.what();
    }
    EXPECT_EQ(table.RecordCount(), 0);
  }
  // Well-formed UTF-8 of every length still reads.
  WriteFile(csv_, header + "\"1\",\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8C\xBE\"\r\n");
  // The value just written joins characters of two, three and four bytes, so a check that is too
  // strict about any of these lengths would fail here.
  TInMemoryDataset table;
  table.LoadFromCSVFile(csv_);
  EXPECT_EQ(table.RecordCount(), 1);
}

TEST_F(InMemoryDatasetTest, CommaTextsWithControlBytesEndAndSplitAtThem) {
  struct Row {
    std::string text;
    std::vector<std::string> items;
  };
  // Outside quotes a NUL separates items, and no empty item arises from NULs alone or from a NUL
  // right after a comma. Inside quotes it is kept, so "x\0y" stays one item of three bytes. The
  // byte 0x01 between two commas leaves an empty item, and an unclosed quote runs to the end of
  // the text.
  const Row rows[] = {
      {std::string("a\0b", 3), {"a", "b"}},
      {std::string("\0\0", 2), {}},
      {std::string("\"x\0y\",\0z", 8), {std::string("x\0y", 3), "z"}},
      {"a,\x01,b", {"a", "", "b"}},
      {"\"unclosed", {"unclosed"}},
  };
  for (const auto& row : rows) EXPECT_EQ(TInMemoryDataset::StrToStringArray(row.text), row.items);
}

TEST_F(InMemoryDatasetTest, ANumberFieldTakesOnlyNumbers) {
  // Line 2 is good; line 3 holds the case. A value that is no number of its field fails the whole
  // file: read as 0, a region would move its row to another set.
  struct Row {
    const char* why;
    std::string line;
    std::string rowOrMessage;  // the row of line 3, or the error
  };
  const std::string at = "Line 3 of file " + csv_ + ": ";
  // 4294967304 is 2^32 + 8: cut to 32 bits it would pass as region 8. An empty number, by
  // contrast, is accepted and reads as 0.
  const Row rows[] = {
      {"text in an integer field", "\"abc\",\"v\",\"1\"",
       at + "'abc' is not a valid integer value for field REG_MAP_ID"},
      {"a fraction is no integer", "\"12.5\",\"v\",\"1\"",
       at + "'12.5' is not a valid integer value for field REG_MAP_ID"},
      {"beyond 32 bits it would wrap", "\"4294967304\",\"v\",\"1\"",
       at + "'4294967304' is not a valid integer value for field REG_MAP_ID"},
      {"text in a float field", "\"3\",\"v\",\"x\"", at + "'x' is not a valid floating point value for field WEIGHT"},
      {"a comma decimal is no float", "\"3\",\"v\",\"0,5\"",
       at + "'0,5' is not a valid floating point value for field WEIGHT"},
      {"empty numbers count 0", "\"\",\"\",\"\"", "0||||0"},
      {"blanks around numbers are allowed", "\" 7 \",\"v\",\" -2.5 \"", "7|||v|-2.5"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    WriteFile(csv_, "\"REG_MAP_ID\",\"VALUE\",\"WEIGHT\"\r\n\"1\",\"a\",\"2\"\r\n" + row.line + "\r\n");
    TInMemoryDataset table;
    try {
      table.LoadFromCSVFile(csv_);
      // The third member serves both outcomes: a case that should fail but loads compares its
      // message with a row, and one that should load but fails compares its row with a message.
      // Columns absent from the file, ANALYSIS and SETTING_NAME, read as empty texts, hence the
      // bars in a row.
      EXPECT_EQ(Rows(table), (std::vector<std::string>{"1|||a|2", row.rowOrMessage}));
    } catch (const ECSVFileError& e) {
      EXPECT_EQ(e.what(), row.rowOrMessage);
      EXPECT_EQ(table.RecordCount(), 0);
    }
  }
}

TEST_F(InMemoryDatasetTest, AddLinesAppendsAllOrNothing) {
  TInMemoryDataset table;
  table.DefineStructure("CODE,VALUE", "", "Integer,Float");
  TStringList lines;
  lines.SetText("CODE,VALUE\n1,2.5\nx,y\n");
  // The value at position i of a line goes to the field at position i of this list. The first line
  // of the text is a header and makes no row.
  const std::vector<TField*> index{&table.Fields(0), &table.Fields(1)};
  table.AddLines(lines, index);
  EXPECT_EQ(Rows(table), (std::vector<std::string>{"1|2.5", "0|0"}));  // unreadable numbers: 0
  lines.SetText("CODE,VALUE\n3,1\n4\n");
  // The line "3,1" is good and stands before the short line "4", yet it is not kept: the count
  // stays at the two rows of the first call.
  EXPECT_THROW(table.AddLines(lines, index, "zelta.csv"), ECSVFileError);
  EXPECT_EQ(table.RecordCount(), 2);
  // Refused, as for a settings file: the line of the unreadable numbers fails the call.
  lines.SetText("CODE,VALUE\n3,1\nx,y\n");
  EXPECT_THROW(table.AddLines(lines, index, "", TInMemoryDataset::TUnreadableNumber::Refused), ECSVFileError);
  EXPECT_EQ(table.RecordCount(), 2);
}

TEST_F(InMemoryDatasetTest, StructureFromListsAndLines) {
  TInMemoryDataset table;
  // With no sizes given, a String column gets 50.
  table.DefineStructure("A,B,C", "", "String,Integer,Float");
  EXPECT_EQ(table.Fields(0).Size(), 50);
  EXPECT_EQ(table.Fields(2).DataType(), ftFloat);
  // A size that is no number falls back to 110 in a comma list, whereas in a field line, as "many"
  // below, it falls back to 50.
  table.DefineStructure("A,B", "3,wide", "String,String");
  EXPECT_EQ(table.Fields(0).Size(), 3);
  EXPECT_EQ(table.Fields(1).Size(), 110);
  table.Append();
  // A text longer than its field is cut without an error: size 3 keeps "abc" of "abcdef".
  table.Fields(0).SetAsString("abcdef");
  EXPECT_EQ(table.Fields(0).AsString(), "abc");

  TStringList lines;
  lines.Add(TInMemoryDataset::MakeStringFieldDef("NAME", 20));
  lines.Add(TInMemoryDataset::MakeIntegerFieldDef("N"));
  lines.Add("W=ftFloat:many");
  EXPECT_EQ(lines[0], "NAME=ftString:20");
  // A new definition replaces the old one together with the row still being appended, so the count
  // below is 0.
  table.DefineStructure(lines);
  EXPECT_EQ(table.FieldByName("name").Size(), 20);
  EXPECT_EQ(table.FieldByName("N").DataType(), ftInteger);
  EXPECT_EQ(table.FieldByName("W").Size(), 50);
  EXPECT_EQ(table.RecordCount(), 0);

  // Three ways to raise: an unknown type name, fewer types than names, and a field that does not
  // exist.
  EXPECT_THROW(table.DefineStructure("A", "", "Colour"), EInMemoryDatasetError);
  EXPECT_THROW(table.DefineStructure("A,B", "", "String"), EInMemoryDatasetError);
  EXPECT_THROW(table.FieldByName("nothing"), EInMemoryDatasetError);
}

TEST_F(InMemoryDatasetTest, FilterLimitsNavigationCountAndDelete) {
  TInMemoryDataset table;
  table.LoadFromCSVFile(csv_);
  AddRow(table, 5, "R", "a", "1", 0);
  AddRow(table, 5, "S", "b", "2", 0);
  AddRow(table, 6, "R", "c", "3", 0);
  AddRow(table, 5, "r", "d", "4", 0);
  AddRow(table, 5, "R", "e", "5", 0);

  // Without regard to case, rows a, d and e match, which gives the count of 3; b fails on the
  // analysis and c on the region. Next therefore goes from a straight to d.
  table.SetFilter("REG_MAP_ID=5 AND ANALYSIS='r'");
  table.SetFilterCaseInsensitive(true);
  table.SetFiltered(true);
  EXPECT_EQ(table.RecordCount(), 3);
  table.First();
  EXPECT_EQ(table.FieldByName("SETTING_NAME").AsString(), "a");
  table.Next();
  EXPECT_EQ(table.FieldByName("SETTING_NAME").AsString(), "d");
  table.Edit();
  table.FieldByName("VALUE").SetAsString("40");
  table.Post();
  // The change works at once on a filter that is already on, without setting it again.
  table.SetFilterCaseInsensitive(false);
  EXPECT_EQ(table.RecordCount(), 1);  // with regard to case only the row written "r"
  table.SetFilterCaseInsensitive(true);

  // Deleting from the first while the filter shows rows removes exactly the matching ones.
  for (table.First(); !table.IsEmpty();) table.Delete();
  // The loop above needs no Next, as each Delete leaves another matching row current, and it ends
  // when the filter shows none. Only with the filter off do the two spared rows appear.
  table.SetFiltered(false);
  EXPECT_EQ(Rows(table), (std::vector<std::string>{"5|S|b|2|0", "6|R|c|3|0"}));

  // The common loop: delete some rows while walking; deleting the last row ends the walk.
  for (table.First(); !table.Eof();) {
    // Delete already puts the following row in place of the deleted one, so Next belongs only to
    // the other branch; calling both would skip a row.
    if (table.FieldByName("REG_MAP_ID").AsInteger() == 6) table.Delete();
    else table.Next();
  }
  EXPECT_EQ(table.RecordCount(), 1);

  // A malformed condition raises as soon as it is set. An unknown column, as COLOUR below, passes
  // while the filter is off and raises only when it is turned on.
  EXPECT_THROW(table.SetFilter("REG_MAP_ID=abc"), EInMemoryDatasetError);
  EXPECT_THROW(table.SetFilter("REG_MAP_ID=5 OR DECADE=3"), EInMemoryDatasetError);
  table.SetFilter("COLOUR='red'");
  EXPECT_THROW(table.SetFiltered(true), EInMemoryDatasetError);
}

TEST_F(InMemoryDatasetTest, FieldsAreWrittenOnlyInEditOrAppendMode) {
  TInMemoryDataset table;
  table.DefineStructure("N", "", "Integer");
  EXPECT_TRUE(table.Fields(0).IsNull());  // no current row
  EXPECT_THROW(table.Fields(0).SetAsInteger(1), EInMemoryDatasetError);
  table.Append();
  // Unreadable text raises a conversion error, not the mode error above, and the row stays open
  // for writing: the next line sets the same field.
  EXPECT_THROW(table.Fields(0).SetAsString("1.5x"), EConvertError);
  table.Fields(0).SetAsFloat(2.5);  // halves to the even neighbour
  table.Post();
  EXPECT_EQ(table.Fields(0).AsInteger(), 2);
  EXPECT_THROW(table.Fields(0).SetAsInteger(3), EInMemoryDatasetError);
  table.Edit();
  table.Fields(0).SetAsInteger(3);
  // Cancel brings back the values from before Edit, so the 3 is dropped and the posted 2 stands.
  table.Cancel();
  EXPECT_EQ(table.Fields(0).AsInteger(), 2);
  // A closed table refuses new rows, although its structure had been defined.
  table.Close();
  EXPECT_THROW(table.Append(), EInMemoryDatasetError);
}
