// The derived-indicator operations (accumulated, copied, moving sums and averages) on a fixture
// database, SQLite and the Firebird test server. The stored results are compared with the same
// sums and means computed independently as SQL window queries by SQLite over the same source
// values: across the year end, with a leap-year February, with gaps and per day. Further: what
// overwriting replaces and what it leaves, a second run, and a statement failing in the middle.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <cmath>
#include <sstream>
#include <tuple>

#include "DataMgmtTestSupport.h"
#include "datamgmt/UAccumulateData.h"
#include "datamgmt/UAverageData.h"
#include "datamgmt/UCopyData.h"

using dmtest::Rows;
using dmtest::TCollector;

namespace {

const auto kYes = [](const std::string&) { return true; };

// Source values of SRC for all crops: regions 2 and 3, years 2003 to 2005 (2004 a leap year),
// every dekad but a few gaps. Values are multiples of 0.25 so that sums are exact.
struct TSource {
  int Region, Year, Dekad;
  double Value;
};
bool IsGap(int aRegion, int aYear, int aDekad) {
  static const std::tuple<int, int, int> kGaps[] = {{3, 2004, 2}, {2, 2003, 35}, {3, 2005, 12}, {2, 2004, 20}};
  for (const auto& [r, y, d] : kGaps)
    if (r == aRegion && y == aYear && d == aDekad) return true;
  return false;
}
std::vector<TSource> Sources() {
  std::vector<TSource> result;
  for (int region : {2, 3})
    for (int year = 2003; year <= 2005; ++year)
      for (int dekad = 1; dekad <= 36; ++dekad)
        if (!IsGap(region, year, dekad))
          result.push_back({region, year, dekad, region + (year - 2003) * 2 + dekad * 0.25 + (dekad % 5) * 0.5});
  return result;
}

// One stored or expected result: region, year, dekad, value.
struct TRowOut {
  int Region, Year, Dekad;
  double Value;
};
std::string Show(const std::vector<TRowOut>& aRows) {
  std::ostringstream out;
  for (const TRowOut& r : aRows) out << r.Region << "|" << r.Year << "|" << r.Dekad << "|" << r.Value << "\n";
  return out.str();
}
void ExpectSame(const std::vector<TRowOut>& aActual, const std::vector<TRowOut>& aExpected) {
  ASSERT_EQ(aActual.size(), aExpected.size()) << "actual:\n" << Show(aActual) << "expected:\n" << Show(aExpected);
  for (size_t i = 0; i < aActual.size(); ++i) {
    const TRowOut &a = aActual[i], &e = aExpected[i];
    EXPECT_TRUE(a.Region == e.Region && a.Year == e.Year && a.Dekad == e.Dekad && std::abs(a.Value - e.Value) < 1e-9)
        << "row " << i << ": " << Show({a}) << " expected " << Show({e});
  }
}

double Number(const std::string& aText) {
  double value = 0;
  std::from_chars(aText.data(), aText.data() + aText.size(), value);
  return value;
}

// The stored rows of a code in INDICATOR_DATA, by region, year and dekad.
std::vector<TRowOut> Stored(const std::string& aCode, const std::string& aTable = "INDICATOR_DATA") {
  std::vector<TRowOut> result;
  for (const std::string& row : Rows("SELECT REG_MAP_ID, IND_YEAR, DECADE, INDICATOR_VALUE FROM " + aTable +
                                     " WHERE INDICATOR_CODE = '" + aCode + "' ORDER BY 1, 2, 3")) {
    std::vector<std::string> f;
    std::stringstream in(row);
    for (std::string part; std::getline(in, part, '|');) f.push_back(part);
    result.push_back({std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), Number(f[3])});
  }
  return result;
}

// The independent computation: the source values in an SQLite memory database with the days of
// each dekad (DAYS: a leap year's February third dekad counting 9, as the per-day accumulation
// counts it; DAYS8: always 8, as the moving sums count it), queried with window functions.
// A number as SQL text with '.' whatever the locale, exact to the last bit.
std::string SqlNumber(double aValue) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, aValue).ptr;
  return std::string(text, end);
}

class TOracle {
 public:
  TOracle() {
    sqlite3_open(":memory:", &FDb);
    Exec("CREATE TABLE SRC (REGION INTEGER, YEAR INTEGER, DEKAD INTEGER, VALUE DOUBLE)");
    for (const TSource& s : Sources()) {
      Exec("INSERT INTO SRC VALUES (" + std::to_string(s.Region) + ", " + std::to_string(s.Year) + ", " +
           std::to_string(s.Dekad) + ", " + SqlNumber(s.Value) + ")");
    }
    // The full grid, so that ROWS windows see a gap as a row without a value.
    Exec("CREATE VIEW GRID AS WITH RECURSIVE D(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM D WHERE N < 36) "
         "SELECT R.REGION, Y.YEAR, D.N AS DEKAD, S.VALUE, "
         "CASE WHEN D.N % 3 <> 0 THEN 10 WHEN D.N = 6 THEN "
         "  CASE WHEN Y.YEAR % 4 = 0 AND (Y.YEAR % 100 <> 0 OR Y.YEAR % 400 = 0) THEN 9 ELSE 8 END "
         "WHEN D.N IN (12, 18, 27, 33) THEN 10 ELSE 11 END AS DAYS, "
         "CASE WHEN D.N % 3 <> 0 THEN 10 WHEN D.N = 6 THEN 8 WHEN D.N IN (12, 18, 27, 33) THEN 10 ELSE 11 END AS DAYS8 "
         "FROM (SELECT DISTINCT REGION FROM SRC) R, (SELECT DISTINCT YEAR FROM SRC) Y, D "
         "LEFT JOIN SRC S ON S.REGION = R.REGION AND S.YEAR = Y.YEAR AND S.DEKAD = D.N");
  }
  ~TOracle() { sqlite3_close(FDb); }
  std::vector<TRowOut> Query(const std::string& aSql) {
    std::vector<TRowOut> result;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(FDb, aSql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(FDb);
    while (sqlite3_step(st) == SQLITE_ROW)
      result.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                        sqlite3_column_double(st, 3)});
    sqlite3_finalize(st);
    return result;
  }

 private:
  void Exec(const std::string& aSql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(FDb, aSql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  }
  sqlite3* FDb = nullptr;
};

// Season year of a window from dekad 31 to dekad 9: the autumn's year.
const char* const kSeason = "(YEAR - CASE WHEN DEKAD <= 9 THEN 1 ELSE 0 END)";

// The count each "Yes, N records were inserted" report gives, by the dekad it belongs to: the one
// it names, or the one of the moving sums' line before it.
std::map<int, int> ReportedByDekad(const TCollector& aLog) {
  std::map<int, int> reported;
  int dekad = 0;
  for (const auto& [text, type] : aLog.Messages) {
    if (text.rfind("About to calculate moving sums for dekad ", 0) == 0) dekad = std::stoi(text.substr(41));
    if (text.rfind("Yes, ", 0) != 0) continue;
    if (const size_t at = text.find("for dekad "); at != std::string::npos) dekad = std::stoi(text.substr(at + 10));
    reported[dekad] += std::stoi(text.substr(5));
  }
  return reported;
}

class DerivationTest : public ::testing::TestWithParam<TDbmsType> {
 protected:
  void SetUp() override {
    if (GetParam() == TDbmsType::Firebird) REQUIRE_FIREBIRD();
    FDb = dmtest::UseFixture(GetParam());
    std::vector<std::string> inserts;
    for (const TSource& s : Sources()) {
      inserts.push_back("INSERT INTO INDICATOR_DATA VALUES (" + std::to_string(s.Region) + ", 'SRC', " +
                        std::to_string(s.Dekad) + ", " + std::to_string(s.Year) + ", 1, " + SqlNumber(s.Value) + ")");
    }
    Exec(inserts);
  }
  void TearDown() override { dmtest::FreeSingletons(); }
  // Statements on the broker's connection, committed.
  static void Exec(const std::vector<std::string>& aStatements) {
    TDatabaseBroker& broker = TDatabaseBroker::Instance();
    broker.BeginTran();
    for (const std::string& sql : aStatements) broker.DeleteRecord(sql);
    broker.Commit();
  }
  dbtest::TFixtureDb FDb;
  TOracle FOracle;
};

}  // namespace

TEST_P(DerivationTest, AccumulatedValuesMatchRunningSumsWithinAndAcrossTheYearEndAndPerDay) {
  struct TCase {
    const char* Code;
    int Start, End;
    bool PerDay;
    std::string Expected;
  };
  const std::string perDayAcross = std::string("SELECT REGION, YEAR, DEKAD, SUM(VALUE * DAYS) OVER (PARTITION BY REGION, ") +
                                   kSeason + " ORDER BY YEAR, DEKAD ROWS UNBOUNDED PRECEDING) FROM GRID "
                                   "WHERE (DEKAD >= 31 OR DEKAD <= 9) AND VALUE IS NOT NULL ORDER BY 1, 2, 3";
  const TCase cases[] = {
      {"ACW", 10, 20, false,
       "SELECT REGION, YEAR, DEKAD, SUM(VALUE) OVER (PARTITION BY REGION, YEAR ORDER BY DEKAD ROWS UNBOUNDED "
       "PRECEDING) FROM SRC WHERE DEKAD BETWEEN 10 AND 20 ORDER BY 1, 2, 3"},
      // Across the year end the last year starts no season and the first year's spring belongs to none.
      {"ACX", 31, 9, false,
       std::string("SELECT * FROM (SELECT REGION, YEAR, DEKAD, SUM(VALUE) OVER (PARTITION BY REGION, ") + kSeason +
           " ORDER BY YEAR, DEKAD ROWS UNBOUNDED PRECEDING) AS S, " + kSeason +
           " AS SEASON FROM SRC WHERE DEKAD >= 31 OR DEKAD <= 9) WHERE SEASON BETWEEN 2003 AND 2004 ORDER BY 1, 2, 3"},
      {"ACD", 4, 9, true,
       "SELECT REGION, YEAR, DEKAD, SUM(VALUE * DAYS) OVER (PARTITION BY REGION, YEAR ORDER BY DEKAD ROWS "
       "UNBOUNDED PRECEDING) FROM GRID WHERE DEKAD BETWEEN 4 AND 9 AND VALUE IS NOT NULL ORDER BY 1, 2, 3"},
      {"ACDX", 31, 9, true, perDayAcross},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    TCollector log;
    AccumulateIndicator(0, "SRC", false, c.Start, c.End, c.Code, c.PerDay, log, kYes);
    EXPECT_FALSE(log.Has("", umtError)) << log.Text();
    ExpectSame(Stored(c.Code), FOracle.Query(c.Expected));
    EXPECT_EQ(log.Messages.back().first, "Done!");
    // The window of the last run stays in SEASON_INFO.
    EXPECT_EQ(Rows("SELECT COUNT(*), SUM(NUMDAYS) FROM SEASON_INFO"), std::vector<std::string>{"36|365"});
    EXPECT_EQ(Rows("SELECT MIN(DEKAD_NO), MAX(DEKAD_NO) FROM SEASON_INFO WHERE EFFECTIVE = 1"),
              std::vector<std::string>{c.Start < c.End ? std::to_string(c.Start) + "|" + std::to_string(c.End) : "1|36"});
  }
}

TEST_P(DerivationTest, MovingSumsAndAveragesMatchWindowSumsOverFullPeriods) {
  struct TCase {
    const char* Code;
    int Period, Start, End;
    bool Multiply, PerDay;
    const char* Value;  // over the window of the period's dekads
  };
  const TCase cases[] = {
      {"MS3", 3, 1, 12, true, false, "SUM(VALUE) OVER W"},
      {"MA4", 4, 30, 5, false, false, "SUM(VALUE) OVER W / 4.0"},
      {"MSD2", 2, 5, 7, true, true, "SUM(VALUE * DAYS8) OVER W"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    TCollector log;
    CalcMovingSums(0, "SRC", true, c.Multiply, c.Period, c.Start, c.End, c.Code, c.PerDay, log, kYes);
    EXPECT_FALSE(log.Has("", umtError)) << log.Text();
    const std::string rows = "ROWS BETWEEN " + std::to_string(c.Period - 1) + " PRECEDING AND CURRENT ROW";
    const std::string in = c.Start <= c.End ? "DEKAD BETWEEN " + std::to_string(c.Start) + " AND " + std::to_string(c.End)
                                            : "(DEKAD >= " + std::to_string(c.Start) + " OR DEKAD <= " + std::to_string(c.End) + ")";
    ExpectSame(Stored(c.Code),
               FOracle.Query("SELECT REGION, YEAR, DEKAD, V FROM (SELECT REGION, YEAR, DEKAD, " + std::string(c.Value) +
                             " AS V, COUNT(VALUE) OVER W AS N FROM GRID WINDOW W AS (PARTITION BY REGION "
                             "ORDER BY YEAR, DEKAD " + rows + ")) WHERE N = " + std::to_string(c.Period) + " AND " +
                             in + " ORDER BY 1, 2, 3"));
    // Included counts the period's dekads with a value.
    EXPECT_EQ(Rows(std::string("SELECT DISTINCT INCLUDED FROM INDICATOR_DATA WHERE INDICATOR_CODE = '") + c.Code + "'"),
              std::vector<std::string>{std::to_string(c.Period)});
    // Each result dekad reports its own count after its own line, and nothing else counts rows.
    std::map<int, int> stored;
    for (const TRowOut& r : Stored(c.Code)) ++stored[r.Dekad];
    EXPECT_EQ(ReportedByDekad(log), stored) << log.Text();
    for (const auto& [text, type] : log.Messages) {
      if (text.rfind("Yes, ", 0) == 0) {
        EXPECT_NE(text.find(" records were inserted with moving sum values"), std::string::npos);
      }
    }
    EXPECT_TRUE(log.Progresses.empty());
  }
}

TEST_P(DerivationTest, CopiesKeepOrRaiseTheYearAndGoToTheCropTableForACrop) {
  TCollector log;
  // Reference dekad 30, range 34..2: dekads 34..36 keep the year, 1 and 2 get the next one.
  CopyDekadValues(1, "SRC", false, 30, 34, 2, "XSRC", log, kYes);
  EXPECT_FALSE(log.Has("", umtError)) << log.Text();
  std::vector<TRowOut> expected;
  for (const TSource& s : Sources())
    if (s.Dekad == 30)
      for (int d : {34, 35, 36, 1, 2}) expected.push_back({s.Region, s.Year + (d <= 2 ? 1 : 0), d, s.Value});
  std::sort(expected.begin(), expected.end(),
            [](const TRowOut& a, const TRowOut& b) { return std::tie(a.Region, a.Year, a.Dekad) < std::tie(b.Region, b.Year, b.Dekad); });
  ExpectSame(Stored("XSRC", "CROP_INDICATOR_DATA"), expected);
  EXPECT_EQ(Rows("SELECT DISTINCT STAT_CROP_NO FROM CROP_INDICATOR_DATA WHERE INDICATOR_CODE = 'XSRC'"),
            std::vector<std::string>{"1"});
  EXPECT_TRUE(log.Has("About to copy data from table INDICATOR_DATA and to store the results in table "
                      "CROP_INDICATOR_DATA.", umtInfo));
  // One report per dekad, in the order of the range, and no count of written rows besides.
  std::vector<std::string> reports;
  for (const auto& [text, type] : log.Messages)
    if (text.rfind("Yes, ", 0) == 0) reports.push_back(text);
  EXPECT_EQ(reports, (std::vector<std::string>{"Yes, 6 records were inserted with copied values for dekad 34",
                                               "Yes, 6 records were inserted with copied values for dekad 35",
                                               "Yes, 6 records were inserted with copied values for dekad 36",
                                               "Yes, 6 records were inserted with copied values for dekad 1",
                                               "Yes, 6 records were inserted with copied values for dekad 2"}))
      << log.Text();
  EXPECT_TRUE(log.Progresses.empty());
}

TEST_P(DerivationTest, OverwriteReplacesOnlyTheRowsOfNewValuesAndASecondRunChangesNothing) {
  // Stored rows of the new code: one the results replace, one outside the range, one where the
  // period has a gap (region 3, 2004, dekad 3: dekad 2 is missing) so no result is computed.
  Exec({"INSERT INTO INDICATOR_DATA VALUES (3, 'MS3', 10, 2004, 1, 999)",
        "INSERT INTO INDICATOR_DATA VALUES (3, 'MS3', 30, 2004, 1, 777)",
        "INSERT INTO INDICATOR_DATA VALUES (3, 'MS3', 3, 2004, 1, 555)"});
  const std::vector<TRowOut> oracle = FOracle.Query(
      "SELECT REGION, YEAR, DEKAD, V FROM (SELECT REGION, YEAR, DEKAD, SUM(VALUE) OVER W AS V, COUNT(VALUE) OVER W "
      "AS N FROM GRID WINDOW W AS (PARTITION BY REGION ORDER BY YEAR, DEKAD ROWS BETWEEN 2 PRECEDING AND CURRENT "
      "ROW)) WHERE N = 3 AND DEKAD BETWEEN 1 AND 12 ORDER BY 1, 2, 3");
  auto withStored = [&](bool aKeep999) {
    std::vector<TRowOut> rows = oracle;
    for (TRowOut& r : rows)
      if (aKeep999 && r.Region == 3 && r.Year == 2004 && r.Dekad == 10) r.Value = 999;
    rows.push_back({3, 2004, 3, 555});
    rows.push_back({3, 2004, 30, 777});
    std::sort(rows.begin(), rows.end(),
              [](const TRowOut& a, const TRowOut& b) { return std::tie(a.Region, a.Year, a.Dekad) < std::tie(b.Region, b.Year, b.Dekad); });
    return rows;
  };
  for (int run = 1; run <= 2; ++run) {
    TCollector log;
    CalcMovingSums(0, "SRC", false, true, 3, 1, 12, "MS3", false, log, kYes);
    EXPECT_FALSE(log.Has("", umtError)) << log.Text();
    ExpectSame(Stored("MS3"), withStored(true));
    if (run == 2) {
      EXPECT_TRUE(log.Has("No records were inserted.", umtInfo)) << log.Text();
    }
  }
  for (int run = 1; run <= 2; ++run) {
    TCollector log;
    CalcMovingSums(0, "SRC", true, true, 3, 1, 12, "MS3", false, log, kYes);
    EXPECT_FALSE(log.Has("", umtError)) << log.Text();
    ExpectSame(Stored("MS3"), withStored(false));
  }
  // Without overwrite a stored accumulation leaves no hole in the running sums after it.
  Exec({"INSERT INTO INDICATOR_DATA VALUES (3, 'ACW', 12, 2004, 1, 999)"});
  TCollector log;
  AccumulateIndicator(0, "SRC", false, 10, 20, "ACW", false, log, kYes);
  std::vector<TRowOut> expected = FOracle.Query(
      "SELECT REGION, YEAR, DEKAD, SUM(VALUE) OVER (PARTITION BY REGION, YEAR ORDER BY DEKAD ROWS UNBOUNDED "
      "PRECEDING) FROM SRC WHERE DEKAD BETWEEN 10 AND 20 ORDER BY 1, 2, 3");
  for (TRowOut& r : expected)
    if (r.Region == 3 && r.Year == 2004 && r.Dekad == 12) r.Value = 999;
  ExpectSame(Stored("ACW"), expected);
  EXPECT_TRUE(log.Has("In total, 1 records were not inserted because of already existing ones ...", umtInfo))
      << log.Text();
}

TEST_P(DerivationTest, AStatementFailingInTheMiddleKeepsOnlyWhatWasCommittedBefore) {
  TCollector first;
  AccumulateIndicator(0, "SRC", false, 10, 20, "ACW", false, first, kYes);
  const auto before = Rows("SELECT * FROM INDICATOR_DATA ORDER BY 1, 2, 3, 4");
  const auto seasonBefore = Rows("SELECT * FROM SEASON_INFO ORDER BY 1");
  dmtest::FreeSingletons();
  dmtest::TFailingWrites failing;
  dbtest::Activate(FDb);
  {
    // The accumulation writes in one transaction: nothing of it stays.
    failing.Arm(60);
    TCollector log;
    AccumulateIndicator(0, "SRC", true, 31, 9, "ACW", true, log, kYes);
    EXPECT_TRUE(log.Has("Injected failure", umtError)) << log.Text();
    failing.Arm(0);
    EXPECT_EQ(Rows("SELECT * FROM INDICATOR_DATA ORDER BY 1, 2, 3, 4"), before);
    EXPECT_EQ(Rows("SELECT * FROM SEASON_INFO ORDER BY 1"), seasonBefore);
  }
  // Copies and moving sums commit dekad by dekad: the dekads reported before the failure stay
  // whole, the failing dekad leaves nothing, and no other code changes.
  struct TRun {
    const char* Code;
    int FailAt;
    std::function<void(TCollector&)> Run;
  };
  const TRun runs[] = {
      {"XF", 40, [](TCollector& l) { CopyDekadValues(0, "SRC", true, 10, 11, 20, "XF", l, kYes); }},
      {"MF", 60, [](TCollector& l) { CalcMovingSums(0, "SRC", true, true, 3, 31, 9, "MF", true, l, kYes); }},
  };
  for (const TRun& run : runs) {
    SCOPED_TRACE(run.Code);
    failing.Arm(run.FailAt);
    TCollector log;
    run.Run(log);
    EXPECT_TRUE(log.Has("Injected failure", umtError)) << log.Text();
    failing.Arm(0);
    std::map<int, int> stored;
    for (const TRowOut& r : Stored(run.Code)) ++stored[r.Dekad];
    EXPECT_FALSE(stored.empty()) << log.Text();
    EXPECT_EQ(stored, ReportedByDekad(log)) << log.Text();
    EXPECT_EQ(Rows("SELECT * FROM INDICATOR_DATA WHERE INDICATOR_CODE NOT IN ('XF', 'MF') ORDER BY 1, 2, 3, 4"),
              before);
  }
}

TEST_P(DerivationTest, RefusedArgumentsWriteNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TCollector&)> Run;
    const char* Error;
  };
  const TCase cases[] = {
      {"same codes", [](TCollector& l) { AccumulateIndicator(0, "SRC", true, 1, 9, "SRC", false, l, kYes); },
       "You cannot accumulate data for an indicator and store the results under the same code!"},
      {"same dekads", [](TCollector& l) { AccumulateIndicator(0, "SRC", true, 5, 5, "ACW", false, l, kYes); },
       "Start and end dekad cannot be the same!"},
      {"copy same codes", [](TCollector& l) { CopyDekadValues(0, "SRC", true, 1, 2, 3, "SRC", l, kYes); },
       "You cannot copy data for an indicator and store the results under the same code!"},
      {"moving same codes", [](TCollector& l) { CalcMovingSums(0, "SRC", true, true, 3, 1, 9, "SRC", false, l, kYes); },
       "Overwriting of source data records with resulting ones not permitted!"},
      {"quote in code", [](TCollector& l) { CopyDekadValues(0, "SRC' OR '1'='1", true, 1, 2, 3, "X", l, kYes); },
       "Invalid indicator code: SRC' OR '1'='1"},
      {"period", [](TCollector& l) { CalcMovingSums(0, "SRC", true, true, 10, 1, 9, "M", false, l, kYes); },
       "Invalid period length!"},
  };
  const auto before = Rows("SELECT COUNT(*) FROM INDICATOR_DATA");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCollector log;
    c.Run(log);
    EXPECT_TRUE(log.Has(c.Error, umtError)) << log.Text();
    EXPECT_EQ(log.Messages.back().first, "Done!");
  }
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATOR_DATA"), before);
  // Cancel at the question.
  TCollector log;
  AccumulateIndicator(1, "SRC", true, 1, 9, "ACW", false, log, [](const std::string& q) {
    EXPECT_EQ(q, "About to accumulate available SRC values for Soft wheat (crop number 1). Continue?");
    return false;
  });
  EXPECT_TRUE(log.Has("About to accumulate selected values. Canceled.\r\nOperation aborted by the user", umtInfo));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATOR_DATA"), before);
}

// --- the computations alone ------------------------------------------------------------------

TEST(DerivationRules, PeriodsCopyYearsAndPerDaySums) {
  struct TPeriodCase {
    int Dekad, Period;
    std::vector<int> Previous, Same;
  };
  for (const TPeriodCase& c : std::vector<TPeriodCase>{
           {2, 3, {36}, {1, 2}}, {3, 3, {}, {1, 2, 3}}, {1, 9, {29, 30, 31, 32, 33, 34, 35, 36}, {1}}, {20, 4, {}, {17, 18, 19, 20}}}) {
    const TPeriodDekads p = PeriodDekads(c.Dekad, c.Period);
    EXPECT_EQ(p.PreviousYear, c.Previous) << c.Dekad << "/" << c.Period;
    EXPECT_EQ(p.SameYear, c.Same) << c.Dekad << "/" << c.Period;
  }
  struct TYearCase {
    int Ref, Start, End, Target;
    bool Next;
  };
  for (const TYearCase& c : std::vector<TYearCase>{{28, 31, 6, 33, false}, {28, 31, 6, 2, true},
                                                   {30, 3, 9, 5, true}, {10, 12, 20, 15, false}}) {
    EXPECT_EQ(CopyToNextYear(c.Ref, c.Start, c.End, c.Target), c.Next) << c.Ref << " " << c.Start << " " << c.Target;
  }
  // The reference dekad gets no copies of its own values.
  EXPECT_TRUE(CopyRows({{3, 1, "X", 10, 1, 2001, 4.5}}, 10, 9, 11, 10).empty());
  const auto copies = CopyRows({{3, 1, "X", 10, 1, 2001, 4.5}}, 10, 9, 11, 11);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].Decade, 11);
  EXPECT_EQ(copies[0].Year, 2002);  // a reference after the start of a range within the year

  // Per day, a daily 1.0 in dekads 4..9: the totals are the dekads' days, February's third dekad
  // counting 9 days in a leap year; a season without its start dekad continues the previous sum.
  auto totals = [](int aYear, int aFirst) {
    std::vector<TValueRow> rows;
    for (int d = aFirst; d <= 9; ++d) rows.push_back({3, 1, "C", d, 1, aYear, 1.0 * DekadDays(d)});
    return rows;
  };
  auto sums = [](const std::vector<TValueRow>& aRows) {
    std::vector<double> result;
    for (const TValueRow& r : aRows) result.push_back(r.Value);
    return result;
  };
  EXPECT_EQ(sums(AccumulatePerDay(totals(2001, 4), 4, 9)), (std::vector<double>{10, 20, 28, 38, 48, 59}));
  EXPECT_EQ(sums(AccumulatePerDay(totals(2004, 4), 4, 9)), (std::vector<double>{10, 20, 29, 39, 49, 60}));
  auto twoYears = totals(2001, 4);
  for (const TValueRow& r : totals(2002, 5)) twoYears.push_back(r);
  EXPECT_EQ(sums(AccumulatePerDay(twoYears, 4, 9)),
            (std::vector<double>{10, 20, 28, 38, 48, 59, 69, 77, 87, 97, 108}));
}

TEST(DerivationRules, MovingSumsNeedEveryDekadOfThePeriod) {
  const TPeriodDekads across = PeriodDekads(2, 3);
  // Region 3 has all of 2001's period; region 4 lacks dekad 36 of 2000; region 5 lacks dekad 1.
  const std::vector<TValueRow> same = {{3, 1, "S", 2, 2, 2001, 4.0}, {4, 1, "S", 2, 2, 2001, 4.0}, {5, 1, "S", 2, 1, 2001, 4.0}};
  const std::vector<TValueRow> previous = {{3, 1, "S", 2, 1, 2000, 1.0}, {4, 1, "S", 2, 0, 2000, 0.0}};
  const auto sums = CombinePeriodMeans(same, previous, across, true);
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_EQ(sums[0].NutsCode, 3);
  EXPECT_DOUBLE_EQ(sums[0].Value, 9.0);
  EXPECT_EQ(sums[0].Included, 3);
  EXPECT_DOUBLE_EQ(CombinePeriodMeans(same, previous, across, false)[0].Value, 3.0);
  // Within the year a mean of 2.0 over three dekads is a sum of 6.0.
  const auto within = CombinePeriodMeans({{3, 1, "S", 3, 3, 2001, 2.0}}, {}, PeriodDekads(3, 3), true);
  ASSERT_EQ(within.size(), 1u);
  EXPECT_DOUBLE_EQ(within[0].Value, 6.0);
}

// Across the year end the first of two values of one region, year and dekad is taken, and
// that is said once.
TEST(DerivationRules, AcrossTheYearEndADuplicateIsTakenFirstAndSaid) {
  const std::vector<TValueRow> totals = {{3, 1, "C", 35, 0, 2000, 1.0}, {3, 1, "C", 36, 0, 2000, 3.0},
                                         {3, 1, "C", 36, 0, 2000, 100.0}, {3, 1, "C", 1, 0, 2001, 2.0}};
  TCollector log;
  std::vector<double> values;
  for (const TValueRow& r : AccumulateAcrossYearEnd(totals, 35, 1, log)) values.push_back(r.Value);
  EXPECT_EQ(values, (std::vector<double>{1, 3, 5}));
  std::vector<std::string> texts;
  for (const auto& m : log.Messages) texts.push_back(m.first);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Method Filter returned unexpected number of results for area 3, year 2000, dekad 36: 2",
                       "In total 3 indicator values could be calculated"}));
}

// Without source values nothing but that is said between the question and "Done!".
TEST(DerivationNoValues, NoValuesToAccumulateStandsAlone) {
  dmtest::UseFixture(TDbmsType::Sqlite);
  for (const auto& [start, end, perDay] : {std::tuple{31, 9, false}, std::tuple{10, 20, false}, std::tuple{31, 9, true}}) {
    SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end) + (perDay ? " per day" : ""));
    TCollector log;
    AccumulateIndicator(0, "TAVG", false, start, end, "XR", perDay, log, kYes);
    ASSERT_GE(log.Messages.size(), 3u);
    const auto last = log.Messages.end();
    EXPECT_EQ(std::prev(last, 3)->first, "About to accumulate TAVG values. Ok") << log.Text();
    EXPECT_EQ(std::prev(last, 2)->first, "No values available to accumulate!");
    EXPECT_EQ(std::prev(last, 1)->first, "Done!");
  }
  dmtest::FreeSingletons();
}

// Codes with hyphens, which the new-indicator dialog accepts, are read and written by the queries
// that splice them into their text.
TEST(DerivationCodes, CodesWithHyphensAreReadAndWritten) {
  dmtest::UseFixture(TDbmsType::Sqlite);
  TCollector copy, accumulate;
  CopyDekadValues(0, "RAIN", false, 15, 16, 16, "R-16", copy, kYes);
  EXPECT_TRUE(copy.Has("Yes, 4 records were inserted with copied values for dekad 16", umtInfo)) << copy.Text();
  AccumulateIndicator(0, "R-16", false, 10, 20, "A-16", false, accumulate, kYes);
  EXPECT_TRUE(accumulate.Has("Yes, 4 records were inserted with cumulative values", umtInfo)) << accumulate.Text();
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'A-16'"), std::vector<std::string>{"4"});
  dmtest::FreeSingletons();
}

TEST(DerivationDebugListing, EveryWrittenValueIsListedWithADebugLevelAboveZero) {
  for (const char* level : {"0", "1"}) {
    SCOPED_TRACE(level);
    dmtest::UseFixture(TDbmsType::Sqlite, std::string("[Debug]\r\nDebugLevel=") + level + "\r\n");
    TCollector log;
    // RAIN has values in dekad 15 of 2000, 2001, 2003 and 2004 in region 3: four copies to dekad 16.
    CopyDekadValues(0, "RAIN", false, 15, 16, 16, "XR", log, kYes);
    int listed = 0;
    for (const auto& [text, type] : log.Messages)
      if (text.rfind("IndicatorValue( NutsCode=3, StatCropNo=1, IndicatorCode=XR, DekadInYear=16", 0) == 0) ++listed;
    EXPECT_EQ(listed, std::string(level) == "1" ? 4 : 0) << log.Text();
    EXPECT_TRUE(log.Has("Yes, 4 records were inserted with copied values", umtInfo)) << log.Text();
    dmtest::FreeSingletons();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DerivationTest, ::testing::Values(TDbmsType::Sqlite, TDbmsType::Firebird),
                         [](const auto& aInfo) { return DbmsTypeName(aInfo.param); });
