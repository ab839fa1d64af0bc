// The array manager on the demo database: the arrays of one selection against the values the
// demo builder wrote (with the agricultural-year shift of its October calendar start), both
// layouts of the indicator matrix, the 45-year cap, lazy reloading, the indicator list with its
// lookups, and the renumbering of indicator names.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SettingsTestSupport.h"
#include "framework/UApplication.h"
#include "framework/UArrayManager.h"
#include "framework/UCalendar.h"
#include "framework/UUserMessage.h"

namespace {

using namespace settings_test;

class ArrayManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTestDatabase()) GTEST_SKIP() << "the demo database was not built";
  }
  void TearDown() override { TArrayManager::FreeInstance(); }

  static TArrayManager& Select(int aNuts, int aCrop, int aDekad, int aStart, int aEnd, int aTarget,
                               const std::string& aExcluded, const std::string& aIndicators) {
    TArrayManager& m = TArrayManager::Instance();
    m.SetNutsCode(aNuts);
    m.SetStatCropNo(aCrop);
    m.SetDecade(aDekad);
    m.SetStartYear(aStart);
    m.SetEndYear(aEnd);
    m.SetTargetYear(aTarget);
    m.SetExcludedYears(aExcluded);
    m.SetIncludedIndicators(aIndicators);
    return m;
  }
};

// The value the demo builder stored for an indicator of a region, crop, dekad and calendar year.
double Stored(const std::string& aCode, int aNuts, int aCrop, int aDekad, int aYear) {
  const std::string where = " AND INDICATOR_CODE='" + aCode + "' AND DECADE=" + std::to_string(aDekad) +
                            " AND IND_YEAR=" + std::to_string(aYear) + " AND REG_MAP_ID=" + std::to_string(aNuts);
  const double general = QueryNumber("SELECT INDICATOR_VALUE FROM INDICATOR_DATA WHERE 1=1" + where);
  if (!std::isnan(general)) return general;
  return QueryNumber("SELECT INDICATOR_VALUE FROM CROP_INDICATOR_DATA WHERE STAT_CROP_NO=" +
                     std::to_string(aCrop) + where);
}

TEST_F(ArrayManagerTest, SelectionOfTheDemoDatabaseGivesTheArraysOfTheLibrary) {
  ASSERT_EQ(GetAgriculturalYearStart(), "OCT");
  // Dekad 30 lies after the October start: crop year Y reads calendar year Y - 1. Dekad 27 does not.
  for (const int dekad : {30, 27}) {
    SCOPED_TRACE(dekad);
    TArrayManager& m = Select(8, 1, dekad, 1990, 2019, 2020, "2003", "PBIOM,RAIN,rain");
    const int shift = dekad >= 28 ? 1 : 0;
    const TYearArray years = m.GetCropYears();
    const TYieldArray yields = m.GetYields();
    const TIndicatorMatrix data = m.GetIndicatorData();
    ASSERT_EQ(m.NumObservations(), 30);  // 1990-2019 without 2003, and the target year
    EXPECT_EQ(m.GetIncludedIndicatorNames().CommaText(), "RAIN,PBIOM");  // by indicator number
    for (int i = 1; i <= 30; ++i) {
      const int year = i <= 13 ? 1989 + i : (i <= 29 ? 1990 + i : 2020);
      ASSERT_EQ(years[i], year) << i;
      if (year == 2020)
        EXPECT_EQ(yields[i], MissingValue);
      else
        EXPECT_DOUBLE_EQ(yields[i], QueryNumber("SELECT OFFICIAL_YIELD FROM STAT_REGION WHERE REG_MAP_ID=8 "
                                                "AND STAT_CROP_NO=1 AND CROP_YEAR=" + std::to_string(year)));
      EXPECT_DOUBLE_EQ(data(i, 1), Stored("RAIN", 8, 1, dekad, year - shift)) << year;
      EXPECT_DOUBLE_EQ(data(i, 6), Stored("PBIOM", 8, 1, dekad, year - shift)) << year;
      EXPECT_EQ(data(i, 2), 0);
    }
    for (int i = 31; i <= 33; ++i) EXPECT_EQ(data(i, 1), MissingValue) << i;
    EXPECT_EQ(data(34, 1), 0);
    EXPECT_EQ(years[31], 0);
    TArrayManager::FreeInstance();
  }
}

TEST_F(ArrayManagerTest, MatrixLayoutByObservationsAndByYears) {
  // Region 99: yields for 2000, 2001 and 2003; rainfall at dekad 10 for 2000 and 2003 only.
  TArrayManager& m = Select(99, 1, 10, 2000, 2003, 2003, "1900", "RAIN");
  m.GetCropYears();
  ASSERT_EQ(m.NumObservations(), 3);  // the target year has a yield row: nothing appended
  TIndicatorMatrix byObservations = m.GetIndicatorData();
  const double expectedByObservations[] = {20.5, MissingValue, 23.5, MissingValue, MissingValue, MissingValue, 0};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(byObservations(i, 1), expectedByObservations[i - 1]) << i;

  m.SetIncludeDataWhenYieldMissing(true);
  TIndicatorMatrix byYears = m.GetIndicatorData();
  const double expectedByYears[] = {20.5, MissingValue, MissingValue, 23.5, MissingValue, MissingValue, MissingValue, 0};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(byYears(i, 1), expectedByYears[i - 1]) << i;

  // A new Instance call returns to the layout by observations, and reloads for it.
  EXPECT_EQ(TArrayManager::Instance().GetIndicatorData()(2, 1), MissingValue);
  EXPECT_EQ(TArrayManager::Instance().GetIndicatorData()(3, 1), 23.5);
}

TEST_F(ArrayManagerTest, AtMost45ObservationsAreKept) {
  TCapture capture;
  TArrayManager& m = Select(98, 1, 10, 1950, 1999, 2000, "1900", "");
  const TYearArray years = m.GetCropYears();
  EXPECT_EQ(m.NumObservations(), 45);
  EXPECT_EQ(years[45], 1994);  // no room for the target year
  EXPECT_EQ(capture.Warnings("Cannot handle more than 45 years with observations!"), 1);
}

TEST_F(ArrayManagerTest, DataReloadOnlyWhenTheSelectionChanges) {
  TArrayManager& m = Select(99, 1, 10, 2000, 2003, 2004, "2001", "RAIN");
  EXPECT_EQ(m.GetYields()[2], 5.3);
  Exec("UPDATE STAT_REGION SET OFFICIAL_YIELD = 9.9 WHERE REG_MAP_ID = 99 AND CROP_YEAR = 2003");
  m.SetNutsCode(99);
  m.SetExcludedYears("2001");
  EXPECT_EQ(m.GetYields()[2], 5.3);  // nothing changed: the loaded arrays stay
  m.SetExcludedYears("1900,2001");   // another text, the same years: loaded anew
  EXPECT_EQ(m.GetExcludedYears(), "2001");
  EXPECT_EQ(m.GetYields()[2], 9.9);
  Exec("UPDATE STAT_REGION SET OFFICIAL_YIELD = 5.3 WHERE REG_MAP_ID = 99 AND CROP_YEAR = 2003");
}

// While rows are reused a reload asks no query it asked before: a change in the database stays
// unseen, and the indicator rows keep the crop years of their first load (shifted once, by the
// October start for dekad 30). Clearing the setting drops the kept rows.
TEST_F(ArrayManagerTest, WhileRowsAreReusedAReloadTakesTheRowsOfTheSameQueries) {
  TArrayManager& m = Select(8, 1, 30, 1990, 2019, 2020, "2003", "RAIN");
  m.SetReuseRows(true);
  const TYieldArray yields = m.GetYields();
  const double yield2010 = yields[TArrayManager::IndexOfYear(m.GetCropYears(), 2010)];
  Exec("UPDATE STAT_REGION SET OFFICIAL_YIELD = OFFICIAL_YIELD + 1 WHERE REG_MAP_ID = 8 AND "
       "STAT_CROP_NO = 1 AND CROP_YEAR = 2010");
  m.SetExcludedYears("2003,2005");
  const TYearArray years = m.GetCropYears();
  ASSERT_EQ(m.NumObservations(), 29);
  EXPECT_EQ(m.GetYields()[TArrayManager::IndexOfYear(years, 2010)], yield2010) << "the kept rows";
  const TIndicatorMatrix again = m.GetIndicatorData();
  for (int i = 1; i <= 28; ++i)  // the fitting years
    EXPECT_DOUBLE_EQ(again(i, 1), Stored("RAIN", 8, 1, 30, static_cast<int>(years[i]) - 1)) << years[i];
  m.SetReuseRows(false);
  m.SetExcludedYears("2003");
  EXPECT_EQ(m.GetYields()[TArrayManager::IndexOfYear(m.GetCropYears(), 2010)], yield2010 + 1);
  Exec("UPDATE STAT_REGION SET OFFICIAL_YIELD = OFFICIAL_YIELD - 1 WHERE REG_MAP_ID = 8 AND "
       "STAT_CROP_NO = 1 AND CROP_YEAR = 2010");
}

// An unknown code never reaches a statement; a number that is no code names the indicator at
// that position, whose column then holds missing values (no data stored under "7"), never 0.
TEST_F(ArrayManagerTest, UnknownCodesAndCodesByPosition) {
  TCapture capture;
  TArrayManager& m = Select(99, 1, 10, 2000, 2003, 2003, "1900", "RAIN,RAIN'--,7");
  const TIndicatorMatrix data = m.GetIndicatorData();
  EXPECT_EQ(data(1, 1), 20.5);
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(data(row, 7), MissingValue) << row;
  EXPECT_EQ(data(7, 7), 0);  // beyond the three rows after the last observation
  // Ordering the codes and loading each look the code up: two warnings.
  EXPECT_EQ(capture.Warnings("Indicator with code RAIN'-- not found!"), 2);
  EXPECT_EQ(capture.Warnings("Indicator with code 7 not found!"), 0);
}

TEST_F(ArrayManagerTest, IndicatorListAndLookups) {
  TArrayManager& m = TArrayManager::Instance();
  EXPECT_EQ(m.GetIndicatorNames().Count(), 8);
  EXPECT_EQ(m.GetIndicatorNames()[0], "RAIN=01 Cumulated rainfall");
  TCapture capture;
  const struct {
    std::string code;
    std::string name;
  } names[] = {{"tavg", "02 Average temperature"}, {"SMI \t", "08 Soil moisture index"},
               {"7", "07 Water-limited biomass"}, {"XYZ", "00"}};
  for (const auto& c : names) EXPECT_EQ(TArrayManager::CodeToName(c.code), c.name) << c.code;
  EXPECT_EQ(capture.Warnings("Indicator with code XYZ not found!"), 1);

  EXPECT_EQ(m.GetIndicatorName(3), "03 Global radiation");
  EXPECT_EQ(m.GetIndicatorName(12), "12");
  EXPECT_EQ(m.GetIndicatorName(31), "30 Unknown");
  EXPECT_EQ(m.GetIndicatorName(0), "");
  EXPECT_EQ(m.GetIndicatorCode(4), "CWB");
  EXPECT_EQ(m.GetIndicatorCode(0), "00");
  EXPECT_EQ(m.GetIndicatorCode(9), "09");
  EXPECT_THROW(m.GetIndicatorCode(31), std::runtime_error);
  EXPECT_EQ(m.GetIndicatorNumber("NDVI"), "05");
  EXPECT_EQ(m.GetIndicatorNumber("NONE"), "00");

  EXPECT_EQ(TArrayManager::EnsureTwoDigits(2.5f), "02");
  EXPECT_EQ(TArrayManager::EnsureTwoDigits(3.5f), "04");
  EXPECT_EQ(TArrayManager::EnsureTwoDigits(99.4f), "99");
  EXPECT_THROW(TArrayManager::EnsureTwoDigits(99.6f), std::runtime_error);

  TYearArray years{};
  years[3] = 2001;
  EXPECT_EQ(TArrayManager::IndexOfYear(years, 2001), 3);
  EXPECT_EQ(TArrayManager::IndexOfYear(years, 2002), -1);

  TArrayManager::FreeInstance();
  EXPECT_THROW(TArrayManager::CodeToName("RAIN"), std::runtime_error);
}

class ArrayManagerRenumberTest : public ArrayManagerTest {
 protected:
  void SetUp() override {
    ArrayManagerTest::SetUp();
    if (IsSkipped()) return;
    SetMessageBoxHandler([this](const std::string& t, TUserMessageType) { Boxes.push_back(t); });
    EndRequests = 0;
    SetProgramEndHandler([this] { ++EndRequests; });
    // The names become 01, 02, 04, 05, ... 09: every one from the third on is one too high.
    Exec(kShiftedNames);
  }
  void TearDown() override {
    ArrayManagerTest::TearDown();
    SetMessageBoxHandler(nullptr);
    SetProgramEndHandler(nullptr);
    Exec("DROP TRIGGER IF EXISTS refuse_smi");
    Exec(kOriginalNames);
  }
  static constexpr const char* kShiftedNames =
      "UPDATE INDICATORS SET INDICATOR_NAME = printf('%02d', CAST(substr(INDICATOR_NAME, 1, 2) AS INTEGER) + 1) "
      "|| substr(INDICATOR_NAME, 3) WHERE CAST(substr(INDICATOR_NAME, 1, 2) AS INTEGER) >= 3";
  static constexpr const char* kOriginalNames =
      "UPDATE INDICATORS SET INDICATOR_NAME = CASE INDICATOR_CODE WHEN 'RAD' THEN '03 Global radiation' "
      "WHEN 'CWB' THEN '04 Climatic water balance' WHEN 'NDVI' THEN '05 Vegetation index' "
      "WHEN 'PBIOM' THEN '06 Potential biomass' WHEN 'WBIOM' THEN '07 Water-limited biomass' "
      "WHEN 'SMI' THEN '08 Soil moisture index' ELSE INDICATOR_NAME END";
  std::vector<std::string> Boxes;
  int EndRequests = 0;
};

TEST_F(ArrayManagerRenumberTest, NamesNumbered01_02_04AreRenumberedOnceAndTheProgramAskedToEnd) {
  TArrayManager& m = TArrayManager::Instance();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].rfind("Maintenance needed on table INDICATORS.", 0), 0u);
  EXPECT_EQ(EndRequests, 1);
  EXPECT_EQ(QueryText("SELECT INDICATOR_NAME FROM INDICATORS WHERE INDICATOR_CODE = 'RAD'"), "03 Global radiation");
  EXPECT_EQ(m.GetIndicatorName(3), "03 Global radiation");
  EXPECT_EQ(QueryText("SELECT INDICATOR_NAME FROM INDICATORS WHERE INDICATOR_CODE = 'SMI'"), "08 Soil moisture index");
  TArrayManager::FreeInstance();
  TArrayManager::Instance();  // the renumbered names pass: no second dialog
  EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(ArrayManagerRenumberTest, AFailedRenumberingRollsBackAndRaises) {
  Exec("CREATE TRIGGER refuse_smi BEFORE UPDATE ON INDICATORS WHEN NEW.INDICATOR_CODE = 'SMI' "
       "BEGIN SELECT RAISE(ABORT, 'SMI is locked'); END");
  EXPECT_THROW(TArrayManager::Instance(), std::exception);
  // RAD was renamed before SMI failed; the rollback undid it.
  EXPECT_EQ(QueryText("SELECT INDICATOR_NAME FROM INDICATORS WHERE INDICATOR_CODE = 'RAD'"), "04 Global radiation");
  EXPECT_EQ(QueryText("SELECT INDICATOR_NAME FROM INDICATORS WHERE INDICATOR_CODE = 'SMI'"), "09 Soil moisture index");
  EXPECT_EQ(EndRequests, 0);
}

}  // namespace
