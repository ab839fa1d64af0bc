/*
 * Checks how the model-details report is built from text: key values replace #name# tokens and
 * table markers in template lines, numbers become table cells, and heading spans are fitted to the
 * finished tables. Most tests compare exact strings, so a change in spacing, line ends or escaping
 * shows up here. Tokens and tables are supplied by the two small helpers, which keeps these tests
 * free of a database. The folder test works on real directories instead, and its steps build on
 * each other: the first calls create the tree in which the links are then planted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "analysis/UModelDetailsReport.h"
#include "ExpectError.h"
#include "framework/UModelHelpers.h"
#include "TestFolders.h"

namespace fs = std::filesystem;

namespace {

// Each argument is one Name=Value entry; the tests look the values up by the name between the #
// signs.
TStringList KeyValues(std::initializer_list<const char*> aLines) {
  TStringList list;
  for (const char* line : aLines) list.Add(line);
  return list;
}

// Rows for the tables "t1" and "t2"; any other name gives nothing.
std::string Tables(const std::string& aName) {
  if (aName == "t1") return "<TR>1</TR>";
  if (aName == "t2") return "<TR>2</TR>";
  // An unknown table gives no rows, so its marker disappears from the line: the marker for
  // "unknown" followed by a bar leaves just the bar.
  return "";
}

TEST(ModelDetailsReport, TokensOfALineAreReplacedInOnePass) {
  // Self and Table hold text that looks like a token and a table marker, to show that inserted
  // values are not scanned again.
  const TStringList keys = KeyValues({"NutsCode=FR1", "StatCropNo=7", "Self=#Self# and #NutsCode#",
                                      "Table=%TAB(\"t1\")%", "Empty=", "X(1)=a_b"});
  // In these cases just the first table marker of a line is replaced, and the one for t2 stays as
  // text. A # that opens no valid name is kept, so ##StatCropNo# gives #7. An absent key and an
  // empty value both leave nothing between the brackets.
  const struct {
    const char* Line;
    const char* Expected;
  } cases[] = {
      {"<P>#NutsCode# / #StatCropNo# / #NutsCode#</P>", "<P>FR1 / 7 / FR1</P>"},
      {"[#Absent#]", "[]"},
      {"[#Empty#]", "[]"},
      {"#X(1)#", "a_b"},
      {"#Self#", "#Self# and #NutsCode#"},   // an inserted value is not expanded again
      {"#Table#", "%TAB(&quot;t1&quot;)%"},  // nor does it become a table
      {"a %TAB(\"t1\")% b %TAB(\"t2\")% c", "a <TR>1</TR> b %TAB(\"t2\")% c"},
      {"%TAB(\"unknown\")%|", "|"},
      {"# not a token # 50% #NutsCode##", "# not a token # 50% FR1#"},
      {"##StatCropNo#", "#7"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandReportLine(c.Line, keys, Tables), c.Expected) << c.Line;

  // A template gives one output line for each input line, in the same order.
  EXPECT_EQ(ExpandReportTemplate({"#NutsCode#", "%TAB(\"t2\")%"}, keys, Tables),
            (std::vector<std::string>{"FR1", "<TR>2</TR>"}));
}

TEST(ModelDetailsReport, NamesFromTheDatabaseAreEscapedAndIndicatorNamesKeepTheirBreaks) {
  // The name of the indicator carries its own <BR> breaks, which must reach the page as markup
  // while a lone < or & beside them is escaped. NutsName has no such exception.
  const TStringList keys =
      KeyValues({"NutsName=Ile <de> \"France\" & co", "IndicatorName=Rain < 5mm<BR>T&max<BR>"});
  EXPECT_EQ(ExpandReportLine("#NutsName#", keys, nullptr), "Ile &lt;de&gt; &quot;France&quot; &amp; co");
  EXPECT_EQ(ExpandReportLine("#IndicatorName#", keys, nullptr), "Rain &lt; 5mm<BR>T&amp;max<BR>");
}

TEST(ModelDetailsReport, ExcludedYearsAndIncludedIndicators) {
  // 1900 stands for "no year excluded". It stays when it is alone and is dropped, wherever it
  // stands in the list, as soon as a real year is present.
  EXPECT_EQ(ExcludedYearsFromCommaList("1900").CommaText(), "1900");
  EXPECT_EQ(ExcludedYearsFromCommaList("1900,2003").CommaText(), "2003");
  EXPECT_EQ(ExcludedYearsFromCommaList("2001,1900,2003").CommaText(), "2001,2003");

  const auto nameOf = [](const std::string& aCode) { return "name " + aCode; };
  // The repeated 05 counts once and the code 00 is left out, so two names remain, each followed by
  // a break. If nothing remains, the text is None.
  const TReportIndicators some = ReportIndicators({"05", "05", "00", "07"}, nameOf);
  EXPECT_EQ(some.IndicatorName, "name 05<BR>name 07<BR>");
  EXPECT_EQ(some.Codes, (std::vector<std::string>{"05", "07"}));
  EXPECT_EQ(ReportIndicators({}, nameOf).IndicatorName, "None");
  EXPECT_EQ(ReportIndicators({"00"}, nameOf).IndicatorName, "None");
}

TEST(ModelDetailsReport, NumberFormats) {
  // The column decides both the decimals and when a small value turns scientific, and the two
  // formats differ. For 0.0099 the table cell is 0.010 in columns 1 and 3 but 9.900E-3 in 4 and 5;
  // the coefficient cell is 0.01 in column 3, 0.010 in 5 and scientific in 1 and 4. Zero is
  // scientific too, exponents are not padded, and a missing value is a star.
  const struct {
    double Value;
    int Column;
    const char* Table;
    const char* Coefficient;
  } cases[] = {
      {0.0004, 1, "4.000E-4", "4.000E-4"},
      {0.0099, 4, "9.900E-3", "9.900E-3"},
      {0.0099, 1, "0.010", "9.900E-3"},
      {0.0099, 3, "0.010", "0.01"},
      {0.0099, 5, "9.900E-3", "0.010"},
      {-1.234e-12, 2, "-1.234E-12", "-1.234E-12"},
      {12.34567, 1, "12.346", "12.346"},
      {12.34567, 4, "12.35", "12.346"},
      {0.0, 1, "0.000E+0", "0.000E+0"},
      {MissingValue, 1, "*", "*"},
      {MissingValue, 5, "*", "*"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTableCell(c.Value, c.Column), c.Table) << c.Value << " column " << c.Column;
    EXPECT_EQ(FormatCoefficientCell(c.Value, c.Column), c.Coefficient) << c.Value << " column " << c.Column;
  }
  // In binary 0.1 + 0.2 is slightly more than 0.3; the key text must not show that remainder, nor
  // a decimal part for a whole number.
  EXPECT_EQ(FormatKeyNumber(0.1 + 0.2), "0.3");
  EXPECT_EQ(FormatKeyNumber(-1234.5), "-1234.5");
  EXPECT_EQ(FormatKeyNumber(2.0), "2");
}

TEST(ModelDetailsReport, TableRows) {
  // Two labels but three values: two rows; the empty label gives no label cell; six columns: five.
  const std::vector<std::vector<double>> columns = {{1, 2, 3}, {0.5, MissingValue, 0}, {1}, {1}, {1}, {1}};
  // A cell past the end of a shorter column gets a star just like a missing value, which gives the
  // second row four stars after 2.000. Columns 4 and 5 show two decimals, the first three columns
  // three.
  EXPECT_EQ(GetHtmlTableRows({"a<b", ""}, columns),
            "<TR>\r\n    <TD>a&lt;b</TD>\r\n"
            "    <TD ALIGN=\"right\">1.000</TD>\r\n    <TD ALIGN=\"right\">0.500</TD>\r\n"
            "    <TD ALIGN=\"right\">1.000</TD>\r\n    <TD ALIGN=\"right\">1.00</TD>\r\n"
            "    <TD ALIGN=\"right\">1.00</TD>\r\n</TR>\r\n"
            "<TR>\r\n"
            "    <TD ALIGN=\"right\">2.000</TD>\r\n    <TD ALIGN=\"right\">*</TD>\r\n"
            "    <TD ALIGN=\"right\">*</TD>\r\n    <TD ALIGN=\"right\">*</TD>\r\n"
            "    <TD ALIGN=\"right\">*</TD>\r\n</TR>\r\n");
  // Without columns there are no rows, even if a label is given.
  EXPECT_EQ(GetHtmlTableRows({"a"}, {}), "");
  // A graph's table: its years are integers, a missing year a star, the values as above.
  EXPECT_EQ(GetHtmlYearTableRows({{1990, MissingValue}, {0.5}}),
            "<TR>\r\n    <TD ALIGN=\"right\">1990</TD>\r\n    <TD ALIGN=\"right\">0.500</TD>\r\n</TR>\r\n"
            "<TR>\r\n    <TD ALIGN=\"right\">*</TD>\r\n    <TD ALIGN=\"right\">*</TD>\r\n</TR>\r\n");
  // Unlike the plain table rows, an empty label keeps its cell here, and a single column is filled
  // up with stars to five value cells.
  EXPECT_EQ(GetHtmlCoefficientRows({""}, {{0.0099}}),
            "<TR>\r\n    <TD></TD>\r\n    <TD ALIGN=\"right\">9.900E-3</TD>\r\n"
            "    <TD ALIGN=\"right\">*</TD>\r\n    <TD ALIGN=\"right\">*</TD>\r\n"
            "    <TD ALIGN=\"right\">*</TD>\r\n    <TD ALIGN=\"right\">*</TD>\r\n</TR>\r\n");
}

// A table's heading spans the columns its rows hold: the template's 31 would make a viewer draw
// empty columns and squeeze the values.
TEST(ModelDetailsReport, HeadingSpansMatchTheirTables) {
  const struct {
    const char* Why;
    std::string Page, Expected;
  } cases[] = {
      {"three value columns and a label", "<TABLE>\r\n<TR><TH COLSPAN=\"31\">Loadings</TH></TR>\r\n<TR>\r\n <TD>a</TD><TD>1</TD><TD>2</TD><TD>3</TD>\r\n</TR></TABLE>",
       "<TABLE>\r\n<TR><TH COLSPAN=\"4\">Loadings</TH></TR>\r\n<TR>\r\n <TD>a</TD><TD>1</TD><TD>2</TD><TD>3</TD>\r\n</TR></TABLE>"},
      {"the widest row counts, spans of its cells too", "<table><tr><th colspan=\"31\">X</th></tr><tr><td colspan=\"2\">a</td><td>1</td></tr><tr><td>b</td></tr></table>",
       "<table><tr><th colspan=\"3\">X</th></tr><tr><td colspan=\"2\">a</td><td>1</td></tr><tr><td>b</td></tr></table>"},
      {"a table in a cell of the outer one is not the outer one's row",
       "<TABLE><TR><TD><TABLE><TR><TH COLSPAN=\"31\">A</TH></TR><TR><TD>1</TD><TD>2</TD></TR></TABLE></TD><TD>z</TD></TR></TABLE>",
       "<TABLE><TR><TD><TABLE><TR><TH COLSPAN=\"2\">A</TH></TR><TR><TD>1</TD><TD>2</TD></TR></TABLE></TD><TD>z</TD></TR></TABLE>"},
      {"an empty table", "<TABLE><TR><TH COLSPAN=\"31\">E</TH></TR>\r\n\r\n</TABLE>", "<TABLE><TR><TH COLSPAN=\"1\">E</TH></TR>\r\n\r\n</TABLE>"},
      {"a heading beside other cells is left alone", "<TABLE><TR><TH COLSPAN=\"2\">A</TH><TH>B</TH></TR><TR><TD>1</TD></TR></TABLE>",
       "<TABLE><TR><TH COLSPAN=\"2\">A</TH><TH>B</TH></TR><TR><TD>1</TD></TR></TABLE>"},
  };
  // The new span is the widest row's sum of cell spans: a label and three values give 4, a cell
  // spanning 2 beside a single one gives 3. A table without data rows gets 1, as a span of 0 is
  // not valid for a heading.
  for (const auto& c : cases) EXPECT_EQ(MatchHeadingSpans(c.Page), c.Expected) << c.Why;
}

TEST(ModelDetailsReport, ReportFolderPerUserAndKindRefusesLinks) {
  const fs::path root = testfolders::ProcessRoot("report-folder");
  // An assertion that stops the test skips the removal at its end, so leftovers are cleared here
  // too; a link left in place would make its creation below fail.
  fs::remove_all(root);
  const fs::path ini = root / "ini";

  const fs::path regr = ReportFolder(ini, "ann", "modeldetailsregr");
  EXPECT_EQ(regr, ini / "Temp" / "ann" / "modeldetailsregr");
  EXPECT_TRUE(fs::is_directory(regr));
  EXPECT_EQ(ReportFolder(ini, "ann", "modeldetailsregr"), regr);  // again: the same folder
  const fs::path mavg = ReportFolder(ini, "ann", "modeldetailsmavg");
  EXPECT_NE(mavg, regr);
  struct stat st {};
  ASSERT_EQ(stat(regr.c_str(), &st), 0);
  // The mask drops the file type bits; what remains must give access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A link planted where a folder belongs is refused, and nothing is created through it.
  const fs::path elsewhere = root / "elsewhere";
  // The target really exists, so following the link would succeed and leave a folder in it, which
  // the emptiness check would find.
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, ini / "Temp" / "bob");
  EXPECT_EQ(ErrorOf([&] { ReportFolder(ini, "bob", "modeldetailsregr"); }),
            "Cannot create directory " + (ini / "Temp" / "bob" / "modeldetailsregr").string());
  EXPECT_TRUE(fs::is_empty(elsewhere));
  // Here the link sits at the last level, below a genuine user folder, while the one for bob
  // replaced the user folder itself.
  fs::create_directory_symlink(elsewhere, ini / "Temp" / "ann" / "modeldetailsscen");
  EXPECT_THROW(ReportFolder(ini, "ann", "modeldetailsscen"), std::runtime_error);
  // Names must be single path parts: ".." would climb out of Temp, and "a/b" would add a level.
  EXPECT_THROW(ReportFolder(ini, "..", "modeldetailsregr"), std::runtime_error);
  EXPECT_THROW(ReportFolder(ini, "ann", "a/b"), std::runtime_error);

  std::ofstream(regr / "graph1.bmp") << "x";
  std::ofstream(regr / "graph3.bmp") << "x";
  // Graph 2 does not exist and must not cause an error; graph 3 is not in the list and must
  // survive.
  DeleteOldGraphs(regr, {1, 2});
  EXPECT_FALSE(fs::exists(regr / "graph1.bmp"));
  EXPECT_TRUE(fs::exists(regr / "graph3.bmp"));
  fs::remove_all(root);
}

}  // namespace
