// The demo database that the build makes: it passes the schema check and holds what the
// analyses need.

#include <gtest/gtest.h>

#include <cmath>

#include "DbTestSupport.h"
#include "framework/UEntities.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// Returns the first column of the first row as a number. Without a row the result stays -1, which
// no expected count below can equal.
long long Scalar(TDatabaseBroker& aBroker, const std::string& aSql) {
  TSQLDataSet* ds = aBroker.ReserveTDataset();
  ds->SetCommandText(aSql);
  ds->Prepare();
  ds->Open();
  TDataRow row;
  long long n = -1;
  if (ds->Next(row)) TryStrToIntFixed(FieldValueToStr(row.Values.at(0)), n);
  ds->Close();
  // The data set came from ReserveTDataset, so it goes back to the broker and is not deleted here.
  aBroker.ReleaseTDataset(ds);
  return n;
}

}  // namespace

TEST(DemoDatabase, HoldsACountryWithYieldsIndicatorsAndATargetYear) {
  const fs::path demo = fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db";
  ASSERT_TRUE(fs::exists(demo)) << "the build makes " << demo;
  // A copy: the check writes its record into the database, and other tests copy the demo's file.
  const TTempFolder folder;
  const fs::path file = folder.Path() / "Korvana.db";
  fs::copy_file(demo, file);
  SetUpProgramFolder();
  TDatabaseBroker& broker = TDatabaseBroker::Instance(file.string(), "", "", "Sqlite", false);
  EXPECT_TRUE(broker.TestDatabase(TDbmsType::Sqlite));
  // Two cases pack several facts into one number. The one on both indicator tables multiplies the
  // first count by 10 and adds the second, so 53 means 5 codes in INDICATOR_DATA and 3 in
  // CROP_INDICATOR_DATA. The one on the target year expects 15 regions times 5 indicators times 36
  // dekads, which is 2700 rows.
  struct TCase {
    const char* What;
    const char* Sql;
    long long Expected;
  } cases[] = {
      {"one country", "SELECT COUNT(*) FROM REGION WHERE NUTS_LEVEL = 0", 1},
      {"regions at every level", "SELECT COUNT(DISTINCT NUTS_LEVEL) FROM REGION", 4},
      {"two crops", "SELECT COUNT(*) FROM STAT_CROP", 2},
      {"eight indicators", "SELECT COUNT(*) FROM INDICATORS", 8},
      {"both indicator tables",
       "SELECT (SELECT COUNT(DISTINCT INDICATOR_CODE) FROM INDICATOR_DATA) * 10 + "
       "(SELECT COUNT(DISTINCT INDICATOR_CODE) FROM CROP_INDICATOR_DATA)", 53},
      {"at least 25 years of yields in every region and crop",
       "SELECT MIN(n) FROM (SELECT COUNT(*) AS n FROM STAT_REGION WHERE OFFICIAL_YIELD IS NOT NULL "
       "GROUP BY REG_MAP_ID, STAT_CROP_NO)", 30},
      {"no yield in the target year", "SELECT COUNT(*) FROM STAT_REGION WHERE CROP_YEAR = 2020", 0},
      {"all 36 dekads of the target year",
       "SELECT COUNT(DISTINCT DECADE) FROM INDICATOR_DATA WHERE IND_YEAR = 2020", 36},
      {"values of every region, indicator and dekad of the target year",
       "SELECT COUNT(*) FROM INDICATOR_DATA WHERE IND_YEAR = 2020", 15 * 5 * 36},
      {"crop calendars", "SELECT COUNT(*) FROM CROP_CALENDAR", 30},
      {"the calendar start", "SELECT COUNT(*) FROM AGRICULTURAL_YEAR WHERE START_MONTH = 'OCT'", 1},
      {"no saved runs", "SELECT COUNT(*) FROM RUN", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Scalar(broker, c.Sql), c.Expected) << c.What;

  // Yields respond to the indicators: wetter seasons (water balance at flowering) bring more.
  TStringList where;
  // Both queries get the same list. The years 1990 to 2019 are 30 seasons, hence the 30 entries
  // expected of each.
  for (const char* l : {"NutsCode=1", "StatCropNo=1", "StartYear=1990", "EndYear=2019",
                        "IndicatorCode=CWB", "DekadInYear=15"})
    where.Add(l);
  auto yields = broker.GetObjects(TCropStatistic::ClassType(), ".\\Queries\\CropStatistics.sql", &where);
  auto water = broker.GetObjects(TIndicatorValue::ClassType(), ".\\Queries\\IndicatorValues.sql", &where);
  // Asserted, not just expected, because the loop below reads entries 1 to 30 of both lists.
  ASSERT_EQ(yields->size(), 30);
  ASSERT_EQ(water->size(), 30);
  double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
  const int n = 30;
  // Entry i of one list is paired with entry i of the other, which relies on both coming in the
  // same order of years.
  for (int i = 1; i <= n; ++i) {
    const double x = water->getItemAs<TIndicatorValue>(i)->GetIndicatorValue();
    const double y = yields->getItemAs<TCropStatistic>(i)->GetOfficialYield();
    sx += x, sy += y, sxy += x * y, sxx += x * x, syy += y * y;
  }
  // Pearson's correlation from the running sums. The pairs (1,2), (2,4), (3,6) would give (3*28 -
  // 6*12) / sqrt(6 * 24) = 12 / 12 = 1.
  const double r = (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
  EXPECT_GT(r, 0.5);
  // Lets go of the broker before the temporary folder, and the database copy in it, is removed at
  // the end of the scope.
  TDatabaseBroker::FreeInstance();
}
