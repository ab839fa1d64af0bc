// The indicators page's rules without widgets: the missing count of each available indicator, the
// check and correction of missing years on a copy of the demo database with values removed, the
// checked placeholder values of the availability query, and the ordering of the chosen lists.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "analysis/UIndicatorSelection.h"
#include "framework/UEntities.h"

namespace {

using analysistest::TMessages;

class IndicatorSelection : public ::testing::Test {
 protected:
  void SetUp() override { analysistest::FreshDemo(); }
  void TearDown() override { analysistest::FreeSingletons(); }

  // Region 8, crop 1, dekad 15, 1990-2019, target year 2020.
  static TIndicatorSelection Demo() {
    TIndicatorSelection page;
    page.NutsCode = 8;
    page.StatCropNo = 1;
    page.Decade = 15;
    page.StartYear = 1990;
    page.EndYear = 2019;
    page.TargetYear = 2020;
    page.SetExcludedYears("1900");
    return page;
  }

  // Removes the values of an indicator of all crops at region 8, dekad 15 in the years given.
  static void RemoveValues(const std::string& aCode, const std::string& aYears) {
    analysistest::Execute("DELETE FROM INDICATOR_DATA WHERE REG_MAP_ID = 8 AND DECADE = 15 AND INDICATOR_CODE = '" +
                          aCode + "' AND IND_YEAR IN (" + aYears + ")");
  }

  static const TIndicatorRow* Row(const std::vector<TIndicatorRow>& aRows, const std::string& aCode) {
    for (const TIndicatorRow& row : aRows)
      if (row.Code == aCode) return &row;
    return nullptr;
  }
};

TEST_F(IndicatorSelection, ExcludedYearsAreWholeNumbersWithNoneStandingAlone) {
  TIndicatorSelection page;
  page.SetExcludedYears("1900");
  EXPECT_EQ(page.GetExcludedYears(), "1900");
  page.SetExcludedYears("2003,1900,1995");
  EXPECT_EQ(page.GetExcludedYears(), "1995,2003");
  try {
    page.SetExcludedYears("2001,2002) OR (1=1");
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid excluded year: 2002)");  // blanks separate entries too
  }
  EXPECT_EQ(page.GetExcludedYears(), "1995,2003") << "a refused list changes nothing";
}

TEST_F(IndicatorSelection, AvailabilityParametersFollowTheAgriculturalYear) {
  TIndicatorSelection page = Demo();
  page.SetExcludedYears("2003,2004");
  bool shifted = true;
  // A January start: every dekad lies in the crop year.
  TStringList params = page.AvailabilityParams("", 1, shifted);
  EXPECT_FALSE(shifted);
  EXPECT_EQ(params.Values("ExcludedYears"), "1900") << "an empty list becomes 1900";
  EXPECT_EQ(params.Values("StartYear"), "1990");
  // A September start (first dekad 25): dekad 25 lies in the calendar year before.
  page.Decade = 25;
  params = page.AvailabilityParams("1995", 9, shifted);
  EXPECT_TRUE(shifted);
  EXPECT_EQ(params.Values("ExcludedYears"), "2002,2003") << "the page's own years, one lower";
  EXPECT_EQ(params.Values("StartYear"), "1989");
  EXPECT_EQ(params.Values("EndYear"), "2018");
  // Values for placeholders are checked before they reach the query.
  page.Decade = 15;
  EXPECT_THROW(page.AvailabilityParams("1995); DELETE FROM RUN; --", 9, shifted), std::runtime_error);
}

TEST_F(IndicatorSelection, MissingCountRule) {
  // Records: full coverage 1990-2019 (30 years), coverage 1992-2019 with two gaps (26 years),
  // and one without data.
  auto record = [](const std::string& aCode, int aStart, int aEnd, int aYears) {
    auto r = std::make_unique<TIndicatorDataAvailability>();
    r->SetIndicatorCode(aCode + "  ");
    r->SetIndicatorName("0" + std::to_string(aCode.size()) + " " + aCode);
    r->SetStartYear(aStart);
    r->SetEndYear(aEnd);
    r->SetNumYears(aYears);
    return r;
  };
  auto full = record("FULL", 1990, 2019, 30);
  auto gaps = record("GAPS", 1992, 2019, 26);
  auto none = record("NONE", 0, 0, 0);
  TIndicatorSelection page = Demo();
  TStringList working;
  working.Add("2003");  // an excluded year inside the span
  const std::vector<TIndicatorRow> rows = page.RowsFromRecords(
      {full.get(), gaps.get(), none.get()}, {}, 0, 1990, 2019, working, [](const std::string&) { return true; });
  ASSERT_EQ(rows.size(), 2u) << "an indicator without data is not listed";
  EXPECT_EQ(rows[0].Missing, "-1 ") << "30 years span, 30 with data, one excluded year inside";
  EXPECT_EQ(rows[1].Missing, "3 ");
  EXPECT_EQ(rows[1].Code, "GAPS") << "codes are trimmed";
  // Outside calibration mode an indicator without a target-year value is left out; listed names
  // are not repeated.
  const std::vector<TIndicatorRow> some = page.RowsFromRecords(
      {full.get(), gaps.get()}, {full->GetIndicatorName()}, 0, 1990, 2019, working,
      [](const std::string& aCode) { return aCode.rfind("GAPS", 0) != 0; });
  EXPECT_TRUE(some.empty());
  page.CalibrationMode = true;
  EXPECT_EQ(page.RowsFromRecords({gaps.get()}, {}, 0, 1990, 2019, working,
                                 [](const std::string&) { return false; })
                .size(),
            1u);
}

TEST_F(IndicatorSelection, AvailableListOfTheDemoSelection) {
  TMessages messages;
  RemoveValues("RAIN", "1995,1996");
  TIndicatorSelection page = Demo();
  const std::vector<TIndicatorRow> rows = page.AvailableRows({});
  ASSERT_NE(Row(rows, "TAVG"), nullptr);
  EXPECT_EQ(Row(rows, "TAVG")->Missing, "0 ");
  ASSERT_NE(Row(rows, "RAIN"), nullptr);
  EXPECT_EQ(Row(rows, "RAIN")->Missing, "2 ");
  EXPECT_EQ(page.AvailableRows({Row(rows, "RAIN")->Name}).size(), rows.size() - 1) << "listed names are skipped";
  TIndicatorSelection none = Demo();
  none.NutsCode = 0;
  EXPECT_TRUE(none.AvailableRows({}).empty());
}

TEST_F(IndicatorSelection, MissingYearsAreCheckedAndExcluded) {
  TMessages messages;
  RemoveValues("RAIN", "1995,1996");
  RemoveValues("TAVG", "1990,1991,1992");
  TIndicatorSelection page = Demo();
  page.SetExcludedYears("1996");

  // Only the years not yet excluded count as new.
  TIndicatorSelection::TMissingCheck check = page.CheckForMissingValues({{"RAIN", "1 "}}, 4);
  EXPECT_TRUE(check.Enough);
  EXPECT_TRUE(check.SyncNeeded);
  EXPECT_EQ(check.Remaining, 28);
  EXPECT_EQ(page.GetExcludedYears(), "1996") << "the check changes nothing";
  // A row whose Missing text is 0 is not looked at.
  EXPECT_FALSE(page.CheckForMissingValues({{"RAIN", "0 "}}, 4).SyncNeeded);

  page.CorrectForMissingValues({{"RAIN", "1 "}, {"TAVG", "3 "}});
  EXPECT_EQ(page.GetExcludedYears(), "1990,1991,1992,1995,1996");
  EXPECT_EQ(page.CountMissingNotExcluded("RAIN"), 0);
  EXPECT_FALSE(page.CheckForMissingValues({{"RAIN", "2 "}, {"TAVG", "3 "}}, 4).SyncNeeded);

  // A short period: 1990-1996 leaves 7 years; TAVG's and RAIN's gaps leave 2.
  TIndicatorSelection shortPeriod = Demo();
  shortPeriod.EndYear = 1996;
  check = shortPeriod.CheckForMissingValues({{"RAIN", "2 "}, {"TAVG", "3 "}}, 4);
  EXPECT_FALSE(check.Enough);
  EXPECT_EQ(check.Remaining, 2);
  EXPECT_NE(TIndicatorSelection::TooFewYearsText(check.Remaining).find("with only 2 years - too few"),
            std::string::npos);
}

TEST_F(IndicatorSelection, ChosenListsKeepTheirOrder) {
  // Insertion before the first key that is not smaller (ordinal).
  struct TCase {
    std::vector<std::string> keys;
    std::string key;
    int index;
  } cases[] = {
      {{}, "05 NDVI", 0},
      {{"01 RAIN", "03 RAD"}, "02 TAVG", 1},
      {{"01 RAIN", "03 RAD"}, "03 RAD", 1},
      {{"01 RAIN", "03 RAD"}, "09 X", 2},
      {{"01 RAIN", "b"}, "a", 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(TIndicatorSelection::InsertionIndex(c.keys, c.key), c.index) << c.key;
  // Free 12 and 03, forced 07, and one without a number: by number, unnumbered last.
  EXPECT_EQ(TIndicatorSelection::SortedByNumber({{"X12", "12 Twelve"},
                                                 {"X03", "03 Three"},
                                                 {"NN", "No number"},
                                                 {"X07", "07 Seven"}}),
            "X03,X07,X12,NN");
}

}  // namespace
