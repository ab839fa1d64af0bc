/*
 * Checks the markup that HindcastTableRows builds: an empty list gives an empty string, and each
 * hindcast becomes one table row closed by a line break, with its distance right-aligned and its
 * special characters written as entities.
 */
#include <gtest/gtest.h>

#include "analysis/UScenarioReportRows.h"

namespace {

TTblRowJkResults Row(const std::string& aYear, const std::string& aSimilar, const std::string& aDistance) {
  TTblRowJkResults row;
  row.Year = aYear;
  row.Similar = aSimilar;
  row.Distance = aDistance;
  return row;
}

TEST(ScenarioReportRows, OneTableRowPerHindcastWithItsTextsEscaped) {
  EXPECT_EQ(HindcastTableRows({}), "");
  EXPECT_EQ(HindcastTableRows({Row("2001", "-", "-"), Row("2002", "2001, 2003", " 1.000")}),
            "<TR><TD>2001</TD><TD>-</TD><TD ALIGN=\"right\">-</TD></TR>\r\n"
            "<TR><TD>2002</TD><TD>2001, 2003</TD><TD ALIGN=\"right\"> 1.000</TD></TR>\r\n");
  EXPECT_EQ(HindcastTableRows({Row("<y>", "a & \"b\"", ">")}),
            "<TR><TD>&lt;y&gt;</TD><TD>a &amp; &quot;b&quot;</TD><TD ALIGN=\"right\">&gt;</TD></TR>\r\n");
}

}  // namespace
