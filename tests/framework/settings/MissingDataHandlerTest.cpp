// The missing-data handler: years without an indicator value, with and without the shift of the
// October calendar start, the indicators with data, the target-year check and the merging of
// excluded-year lists.

#include <gtest/gtest.h>

#include <string>

#include "SettingsTestSupport.h"
#include "framework/UArrayManager.h"
#include "framework/UMissingDataHandler.h"

namespace {

using namespace settings_test;

class MissingDataHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTestDatabase()) GTEST_SKIP() << "the demo database was not built";
    // Region 97: rainfall at dekad 10 for 2000, 2001, 2003, 2005; at dekad 31 for the calendar
    // years 1999, 2000, 2002, 2004.
    h.SetNutsCode(97);
    h.SetStatCropNo(1);
    h.SetStartYear(2000);
    h.SetEndYear(2005);
  }
  TMissingDataHandler h;
};

TEST_F(MissingDataHandlerTest, YearsWithoutAValueAreExcluded) {
  for (const int dekad : {10, 31}) {  // dekad 31 reads crop year Y from calendar year Y - 1
    h.SetDecade(dekad);
    h.SetExcludedYears("1900");
    h.ExcludeYearsWithMissingData("RAIN");
    EXPECT_EQ(h.GetExcludedYears(), "1900,2002,2004") << dekad;  // a "1900" already there stays
    h.SetExcludedYears("2001");
    h.ExcludeYearsWithMissingData(" RAIN ");
    EXPECT_EQ(h.GetExcludedYears(), "2001,2002,2004") << dekad;
  }
}

TEST_F(MissingDataHandlerTest, IndicatorsWithDataKeepTheirNumberOrder) {
  std::string names = "x", codes = "x";
  h.SetDecade(10);
  h.SetExcludedYears("");
  h.RetrieveGoodIndicatorProps(names, codes);
  EXPECT_EQ(names, "\"01 Cumulated rainfall\"");  // only rainfall has data for region 97
  EXPECT_EQ(codes, "RAIN");
  EXPECT_EQ(h.GetExcludedYears(), "1900");

  // Excluded crop years take rainfall's years away; at dekad 31 crop year Y holds the value of
  // calendar year Y - 1, so the query must be asked for the calendar years.
  const struct {
    int dekad;
    const char* excluded;
    const char* codes;
  } cases[] = {
      {10, "2000,2001,2003", "RAIN"},       // 2005 is left
      {10, "2000,2001,2003,2005", ""},      // every year with a value
      {31, "2000,2001,2003,2005", ""},      // the calendar years 1999, 2000, 2002 and 2004
      {31, "2000,2002,2004,2005", "RAIN"},  // 1999, 2001, 2003 and 2004: 2000 and 2002 are left
  };
  for (const auto& c : cases) {
    h.SetDecade(c.dekad);
    h.SetExcludedYears(c.excluded);
    h.RetrieveGoodIndicatorProps(names, codes);
    EXPECT_EQ(codes, c.codes) << c.dekad << " " << c.excluded;
  }
  h.SetExcludedYears("");

  // Region 8 of the demo data has every indicator; the shifted dekad leaves "1900" out.
  h.SetNutsCode(8);
  h.SetDecade(31);
  h.RetrieveGoodIndicatorProps(names, codes);
  EXPECT_EQ(codes, "RAIN,TAVG,RAD,CWB,NDVI,PBIOM,WBIOM,SMI");
  EXPECT_EQ(names.rfind("\"01 Cumulated rainfall\",\"02 Average temperature\"", 0), 0u);
  EXPECT_EQ(h.GetExcludedYears(), "");
}

TEST_F(MissingDataHandlerTest, TargetYearCheckReportsOutsideCalibrationOnly) {
  h.SetDecade(10);
  TCapture capture;
  EXPECT_TRUE(h.CheckDataForTargetYear("RAIN", 2005, false));
  EXPECT_FALSE(h.CheckDataForTargetYear("RAIN", 2004, true));
  EXPECT_EQ(capture.Messages.size(), 0u);
  EXPECT_FALSE(h.CheckDataForTargetYear("RAIN", 2004, false));
  EXPECT_EQ(capture.Count(umtInfo, "Indicator with code RAIN was not shown, because there is no value "
                                   "for it for the target year."), 1);
  h.SetDecade(31);
  EXPECT_TRUE(h.CheckDataForTargetYear("RAIN", 2005, false));  // calendar year 2004
}

TEST_F(MissingDataHandlerTest, CodesAndYearsThatCannotBeSpliced) {
  h.SetDecade(10);
  EXPECT_THROW(h.ExcludeYearsWithMissingData("RAIN' OR '1'='1"), std::runtime_error);
  EXPECT_THROW(h.CheckDataForTargetYear("", 2005, true), std::runtime_error);
  // A code with a hyphen, as the new-indicator dialog takes it, is read (it has no values here).
  h.SetExcludedYears("");
  EXPECT_NO_THROW(h.ExcludeYearsWithMissingData("ND-VI"));
  EXPECT_EQ(h.GetExcludedYears(), "2000,2001,2002,2003,2004,2005");
  h.SetExcludedYears("2001");
  EXPECT_THROW(h.SetExcludedYears("2001,1=1"), std::runtime_error);
  EXPECT_EQ(h.GetExcludedYears(), "2001");
}

TEST(MissingDataHandler, ExcludedYearListsAndTheirMerging) {
  TMissingDataHandler h;
  EXPECT_EQ(h.GetExcludedYears(), "1900");
  h.SetExcludedYears("1900");
  EXPECT_EQ(h.GetExcludedYears(), "1900");
  h.SetExcludedYears("1995,1900,1995");
  EXPECT_EQ(h.GetExcludedYears(), "1995");
  h.Clear();
  EXPECT_EQ(h.GetExcludedYears(), "");
  EXPECT_EQ(h.GetStartYear(), 1900);

  const struct {
    std::string source, destination;
    bool appended;
    std::string result;
  } cases[] = {
      {"2002,2004", "1900", true, "2002,2004"},
      {"2002", "2002", false, "2002"},
      {"2004,2001", "2003", true, "2003,2004,2001"},  // appended in source order
      {"", "1900", false, "1900"},
  };
  for (const auto& c : cases) {
    std::string source = c.source, destination = c.destination;
    EXPECT_EQ(TMissingDataHandler::ModifyDelimitedText(source, destination), c.appended) << c.source;
    EXPECT_EQ(destination, c.result) << c.source;
    EXPECT_EQ(source, c.source);
  }
}

}  // namespace
