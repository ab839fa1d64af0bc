// The broker on real databases: an SQLite file, the ODBC path (the SQLite ODBC driver registered
// under the Access driver's name) and the Firebird test server, each on a small fixture.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "DbTestSupport.h"
#include "framework/UDbmsKinds.h"
#include "framework/UEntities.h"
#include "framework/UUserMessage.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

constexpr double kMissing = -99999999999.0;

// Runs aSql on a pooled dataset of the broker and answers its rows.
std::vector<TDataRow> Rows(TDatabaseBroker& aBroker, const std::string& aSql,
                           const std::vector<std::pair<std::string, long long>>& aInts = {},
                           const std::vector<std::pair<std::string, std::string>>& aTexts = {}) {
  TSQLDataSet* ds = aBroker.ReserveTDataset();
  ds->SetCommandText(aSql);
  ds->Prepare();
  for (const auto& [name, value] : aInts) ds->BindInteger(name, value);
  for (const auto& [name, value] : aTexts) ds->BindText(name, value);
  ds->Open();
  std::vector<TDataRow> rows;
  TDataRow row;
  while (ds->Next(row)) rows.push_back(row);
  ds->Close();
  aBroker.ReleaseTDataset(ds);
  return rows;
}

long long Count(TDatabaseBroker& aBroker, const std::string& aSql) {
  const auto rows = Rows(aBroker, aSql);
  long long n = 0;
  TryStrToIntFixed(FieldValueToStr(rows.at(0).Values.at(0)), n);
  return n;
}

TStringList Lines(std::initializer_list<std::string> aLines) {
  TStringList list;
  for (const auto& l : aLines) list.Add(l);
  return list;
}

std::unique_ptr<TAggregationList> Parameters(std::initializer_list<std::array<std::string, 3>> aParams) {
  auto list = std::make_unique<TAggregationList>();
  for (const auto& p : aParams) (new TSqlParameter(p[0], p[1], p[2]))->addTo(*list);
  return list;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string KindName(const testing::TestParamInfo<TDbmsType>& aInfo) {
  return DbmsTypeName(aInfo.param);
}

}  // namespace

class BrokerOnKind : public testing::TestWithParam<TDbmsType> {
 protected:
  void SetUp() override {
    if (GetParam() == TDbmsType::Firebird) REQUIRE_FIREBIRD();
    SetUpProgramFolder();
    FDb = BuildFixture(GetParam(), FFolder.Path());
    FBroker = &Activate(FDb);
  }
  void TearDown() override {
    TDatabaseBroker::FreeInstance();
    std::error_code ec;
    if (GetParam() == TDbmsType::Firebird) fs::remove(FDb.File, ec);
  }
  TDatabaseBroker& Broker() { return *FBroker; }
  // Reactivates the broker on the same fixture.
  void Reactivate() {
    Broker().InActivate();
    FBroker = &Activate(FDb);
  }

  TTempFolder FFolder;
  TFixtureDb FDb;
  TDatabaseBroker* FBroker = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Kinds, BrokerOnKind,
                         testing::Values(TDbmsType::Sqlite, TDbmsType::Access, TDbmsType::Firebird),
                         KindName);

// Every query file of the program runs on each kind and answers the columns of its entity.
TEST_P(BrokerOnKind, QueryFilesAnswerTheColumnsTheirEntitiesRead) {
  const TStringList placeholders =
      Lines({"NutsCode=3", "StatCropNo=1", "StartYear=2000", "EndYear=2004", "IndicatorCode=RAIN",
             "DekadInYear=15", "ExcludedYears=1900", "WriteProtected='TRUE', 'T', 'Y', 'FALSE', 'F', 'N'"});
  struct TCase {
    const char* File;
    const char* Columns;
    size_t Rows;
  };
  const TCase cases[] = {
      {"AllNutsAreas", "Id,NutsCode,NutsName,RegCode", 3},
      {"AllStatCrops", "StatCropNo,StatCropName", 2},
      {"CalendarStart", "START_MONTH", 1},
      {"CropStatistics", "StatCropNo,NutsCode,Included,Year,CultivatedArea,OfficialYield", 5},
      {"DuplicateIndicatorValues", "", 0},
      {"IndicatorDataAvailability",
       "NutsCode,StatCropNo,IndicatorCode,IndicatorName,DekadInYear,StartYear,EndYear,NumYears", 3},
      {"IndicatorValues", "NutsCode,StatCropNo,IndicatorCode,Decade,Included,Year,IndicatorValue", 4},
      {"Indicators", "IndicatorCode,IndicatorName,IndicatorRank,DesiredSign", 3},
      {"ModelSettings",
       "RUN_ID,REG_MAP_ID,STAT_CROP_NO,DECADE,ANALYSIS,DESCRIPTION,STRVALUE,NUMVALUE", 2},
      {"ModelSetting", "RUN_ID,REG_MAP_ID,STAT_CROP_NO,DECADE,ANALYSIS,DESCRIPTION,STRVALUE,NUMVALUE",
       2},
      {"ModelExclYears", "RUN_ID,EXCLUDED_YEAR", 1},
      {"ModelInclIndicators", "RUN_ID,INDICATOR_CODE,MODEL_COEF,COEF_TVALUE,COEF_PVALUE", 1},
      {"ModelScenSimYears", "", 0},
      {"ModelRegrIndicatifs",
       "RUN_ID,START_YEAR,END_YEAR,NUMBER_OF_YEARS,TRANSFORM_YEARS,YEAR_OFFSET,ORDER_OF_TIMETREND,"
       "RSQ,RSQ_ADJ,RES_STD_DEV,RMSQ_ERR_PRED,MALLOWS_CP,MAX_VAR_INFL_FACT,STD_ERR_PRED_MEAN,"
       "STD_ERR_PRED_NEW,CONST_COEF,TIMETREND_LIN,TIMETREND_QUAD",
       1},
      {"ModelScenIndicatifs", "", 0},
      {"ResultMovingAvgIndicatifs", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    std::ifstream in(ProgramFolder() / "Queries" / (std::string(c.File) + ".sql"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(text.rfind("--", 0), 0u) << "each query file begins with a comment line";
    text = text.substr(text.find('\n') + 1);
    std::smatch m;
    const std::regex placeholder("#([A-Za-z0-9_()]+)#");
    while (std::regex_search(text, m, placeholder))
      text = m.prefix().str() + placeholders.Values(m[1].str()) + m.suffix().str();
    std::vector<std::pair<std::string, long long>> ints;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& name : FindStatementParams(text)) {
      if (name == "Analysis")
        texts.emplace_back(name, "R");
      else
        ints.emplace_back(name, name == "RunId" ? 1 : name == "NutsCode" ? 3 : 1);
    }
    const auto rows = Rows(Broker(), text, ints, texts);
    ASSERT_EQ(rows.size(), c.Rows);
    if (rows.empty()) continue;
    std::string names;
    for (const auto& n : rows[0].Names) names += (names.empty() ? "" : ",") + n;
    EXPECT_EQ(Upper(names), Upper(c.Columns));
  }
}

// Fill by name: null columns keep the constructor's values; the single read copies the first row.
TEST_P(BrokerOnKind, FillsEntitiesByColumnName) {
  const TStringList where = Lines({"StartYear=2000", "EndYear=2004", "StatCropNo=1", "NutsCode=3"});
  auto stats = Broker().GetObjects(TCropStatistic::ClassType(), ".\\Queries\\CropStatistics.sql", &where);
  ASSERT_EQ(stats->size(), 5);
  const auto* y2001 = stats->getItemAs<TCropStatistic>(2);
  const auto* y2002 = stats->getItemAs<TCropStatistic>(3);
  EXPECT_EQ(y2001->GetYear(), 2001);
  EXPECT_EQ(y2001->GetNutsCode(), "3");
  EXPECT_DOUBLE_EQ(y2001->GetOfficialYield(), 5.4);
  EXPECT_EQ(y2002->GetOfficialYield(), kMissing) << "a null yield stays the missing value";
  EXPECT_EQ(stats->getItemAs<TCropStatistic>(4)->GetIncluded(), 0);

  auto crop = Broker().GetObject(TStatCrop::ClassType(), ".\\Queries\\AllStatCrops.sql",
                                 static_cast<const TIndexedCollection*>(nullptr));
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(static_cast<TStatCrop&>(*crop).GetStatCropName(), "Soft wheat");
}

// A row that fills nothing by name switches the broker to the SELECT-list positions until the
// next activation.
TEST_P(BrokerOnKind, SwitchesToPositionalFillingUntilTheNextActivation) {
  WriteQueryFile("RegionParents.sql",
                 "-- parents of the regions\nSELECT r.PARENT_CODE AS ParentCode FROM REGION r "
                 "ORDER BY r.REG_MAP_ID");
  auto areas = Broker().GetObjects(TNutsArea::ClassType(), ".\\Queries\\RegionParents.sql",
                                   static_cast<const TStringList*>(nullptr));
  ASSERT_EQ(areas->size(), 3);
  EXPECT_FALSE(Broker().ReadFromRecs());
  EXPECT_EQ(areas->getItemAs<TNutsArea>(1)->GetParentCode(), "");
  EXPECT_EQ(areas->getItemAs<TNutsArea>(2)->GetParentCode(), "KV");
  EXPECT_EQ(areas->getItemAs<TNutsArea>(3)->GetParentCode(), "KV1");

  auto crops = Broker().GetObjects(TStatCrop::ClassType(), ".\\Queries\\AllStatCrops.sql",
                                   static_cast<const TStringList*>(nullptr));
  EXPECT_EQ(crops->getItemAs<TStatCrop>(2)->GetStatCropName(), "Grain maize") << "by position";
  Reactivate();
  EXPECT_TRUE(Broker().ReadFromRecs());
}

// Placeholders: GetObjects empties a name the list lacks and fills repeats; UseParams keeps it,
// and the failing statement is now an error instead of 0 rows.
TEST_P(BrokerOnKind, FillsPlaceholdersAndReportsFailingWrites) {
  WriteQueryFile("RegionsFrom.sql",
                 "-- regions from a number on\nSELECT r.REG_MAP_ID AS NutsCode FROM REGION r\n"
                 "WHERE r.REG_MAP_ID >= #Lowest# AND r.REG_MAP_ID + 0 >= #Lowest# #Extra#\n"
                 "ORDER BY r.REG_MAP_ID");
  const TStringList lowest = Lines({"lowest=2"});
  auto areas = Broker().GetObjects(TNutsArea::ClassType(), ".\\Queries\\RegionsFrom.sql", &lowest);
  EXPECT_EQ(areas->size(), 2);

  WriteQueryFile("RenameRegion.sql",
                 "-- renames a region\nUPDATE REGION SET NUTS_NAME = 'Renamed' WHERE REG_MAP_ID = #Id# #Extra#");
  const TStringList id = Lines({"Id=3"});
  try {
    Broker().PersistObjects(TNutsArea::ClassType(), ".\\Queries\\RenameRegion.sql", &id);
    FAIL() << "a statement that fails must not answer 0 rows";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Execution of .\\Queries\\RenameRegion.sql failed; ", 0), 0u)
        << e.what();
  }
  const TStringList both = Lines({"Id=3", "Extra="});
  EXPECT_EQ(Broker().PersistObjects(TNutsArea::ClassType(), ".\\Queries\\RenameRegion.sql", &both), 1);
  EXPECT_EQ(Broker().DeleteObjects(TNutsArea::ClassType(), ".\\Queries\\NoSuchFile.sql", &both), 0)
      << "a missing file runs nothing";
}

TEST_P(BrokerOnKind, EmptyResults) {
  WriteQueryFile("NoCrop.sql",
                 "-- no crop\nSELECT c.STAT_CROP_NO AS StatCropNo FROM STAT_CROP c WHERE c.STAT_CROP_NO < 0");
  const auto* none = static_cast<const TIndexedCollection*>(nullptr);
  EXPECT_EQ(Broker().GetObjects(TStatCrop::ClassType(), ".\\Queries\\NoCrop.sql", none)->size(), 0);
  EXPECT_EQ(Broker().GetObject(TStatCrop::ClassType(), ".\\Queries\\NoCrop.sql", none), nullptr);
  EXPECT_EQ(std::get<long long>(Broker().GetScalarResult(".\\Queries\\NoCrop.sql", none)), 0);
}

// Bound parameters: "Integer" must be a whole number (no substitute value is bound); the scalar
// read skips entries the statement does not name and binds "Float" in the fixed format.
TEST_P(BrokerOnKind, BindsParametersByNameAndType) {
  WriteQueryFile("CropByNo.sql",
                 "-- one crop\nSELECT c.STAT_CROP_NO AS StatCropNo, c.STAT_CROP_NAME AS StatCropName\n"
                 "FROM STAT_CROP c WHERE c.STAT_CROP_NO = :StatCropNo");
  struct TCase {
    const char* Value;
    const char* Error;  // nullptr: binds
  } cases[] = {{"2", nullptr}, {"abc", "'abc' is not a valid integer value"}, {"2.5", "'2.5'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    auto params = Parameters({{"StatCropNo", c.Value, "Integer"}});
    if (c.Error == nullptr) {
      auto crops = Broker().GetObjects(TStatCrop::ClassType(), ".\\Queries\\CropByNo.sql", params.get());
      ASSERT_EQ(crops->size(), 1);
      EXPECT_EQ(crops->getItemAs<TStatCrop>(1)->GetStatCropName(), "Grain maize");
    } else {
      try {
        Broker().GetObjects(TStatCrop::ClassType(), ".\\Queries\\CropByNo.sql", params.get());
        FAIL();
      } catch (const std::runtime_error& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg.rfind("Reading of TStatCrop data failed; ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.Error), std::string::npos) << msg;
      }
    }
  }
  WriteQueryFile("CountGoodYields.sql",
                 "-- yields above a level\nSELECT COUNT(*) FROM STAT_REGION s WHERE s.OFFICIAL_YIELD > :MinYield");
  auto params = Parameters({{"MinYield", "5.2", "Float"}, {"Unused", "x", "String"}});
  EXPECT_EQ(FieldValueToStr(Broker().GetScalarResult(".\\Queries\\CountGoodYields.sql", params.get())), "2");
}

// Writes with objects: the whole file is the statement, each object binds its own parameters, the
// answer is the rows of the last execution, and objects of another class are refused.
TEST_P(BrokerOnKind, WritesObjectsOneExecutionEach) {
  WriteQueryFile("DeleteYieldsOfCrop.sql",
                 "-- deletes the yields of a crop\nDELETE FROM STAT_REGION WHERE STAT_CROP_NO = :StatCropNo");
  const fs::path before = fs::current_path();
  fs::current_path(ProgramFolder());
  TAggregationList crops;
  for (int no : {2, 1}) {
    auto* c = new TStatCrop();
    c->SetStatCropNo(no);
    crops.add(c);
  }
  EXPECT_EQ(Broker().DeleteObjects(TStatCrop::ClassType(), ".\\Queries\\DeleteYieldsOfCrop.sql", crops), 5);
  EXPECT_THROW(Broker().DeleteObjects(TNutsArea::ClassType(), ".\\Queries\\DeleteYieldsOfCrop.sql", crops),
               EInvalidCast);
  TAggregationList none;
  EXPECT_EQ(Broker().PersistObjects(TStatCrop::ClassType(), ".\\Queries\\DeleteYieldsOfCrop.sql", none), 0);
  fs::current_path(before);
  EXPECT_EQ(Broker().DeleteRecord("DELETE FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'RAIN'"), 5);
}

// Commands of one writing statement, one after another and across commits (on SQLite they share
// the statement the connection keeps prepared): each writes its own values, also when a value
// comes bound as another kind; a rollback discards; the connection closes and opens again.
TEST_P(BrokerOnKind, AWritingStatementRunAgainTakesTheValuesOfEachCommand) {
  TSQLConnection& connection = *Broker().GetSQLConnection();
  const std::string insert = "INSERT INTO STAT_CROP (STAT_CROP_NO, STAT_CROP_NAME) VALUES (:No, :Name)";
  auto write = [&](long long aNo, const std::string& aName, bool aAsFloat = false) {
    std::unique_ptr<TSQLCommand> command = connection.Prepare(insert);
    if (aAsFloat)
      command->BindFloat("No", static_cast<double>(aNo));
    else
      command->BindInteger("No", aNo);
    command->BindText("Name", aName);
    EXPECT_EQ(command->Execute(), 1);
  };
  for (int round = 0; round < 2; ++round) {
    Broker().BeginTran();
    write(11 + 2 * round, "crop a" + std::to_string(round));
    // (SOCI's Firebird backend refuses a float for an integer column.)
    write(12 + 2 * round, "crop b" + std::to_string(round), round == 1 && GetParam() != TDbmsType::Firebird);
    Broker().Commit();
  }
  if (GetParam() != TDbmsType::Access) {  // the Access driver here keeps no transactions
    Broker().BeginTran();
    write(20, "rolled back");
    Broker().Rollback();
  }
  Reactivate();
  const auto rows = Rows(Broker(), "SELECT STAT_CROP_NO, STAT_CROP_NAME FROM STAT_CROP WHERE STAT_CROP_NO > 10 "
                                   "ORDER BY STAT_CROP_NO");
  ASSERT_EQ(rows.size(), 4u);
  const char* names[] = {"crop a0", "crop b0", "crop a1", "crop b1"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FieldValueToStr(rows[i].Values[0]), std::to_string(11 + i));
    EXPECT_EQ(FieldValueToStr(rows[i].Values[1]), names[i]);
  }
}

// The schema check names missing tables in check order and runs once per activation.
TEST_P(BrokerOnKind, TestDatabaseChecksOncePerActivation) {
  TMessageBoxes boxes;
  EXPECT_TRUE(Broker().TestDatabase(GetParam()));
  Broker().InActivate();
  EXPECT_TRUE(Broker().TestDatabase(GetParam())) << "a passed check runs no statement";
  ExecOnFixture(FDb, {"INSERT INTO CROP_INDICATOR_DATA VALUES (3, 1, 'RAIN', 15, 2000, 1, 20.5)"});
  FBroker = &Activate(FDb);
  EXPECT_FALSE(Broker().TestDatabase(GetParam()));
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0].rfind("Tables CROP_INDICATOR_DATA and INDICATOR_DATA have duplicates. ", 0), 0u);
}

TEST_P(BrokerOnKind, TestDatabaseNamesMissingTables) {
  TDatabaseBroker::FreeInstance();
  TTempFolder other;
  const TFixtureDb db = BuildFixture(GetParam(), other.Path(), {"RUN", "MODEL_SETTINGS"});
  TMessageBoxes boxes;
  EXPECT_FALSE(Activate(db).TestDatabase(GetParam()));
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Table(s) RUN, MODEL_SETTINGS not found!"});
  TDatabaseBroker::FreeInstance();
  std::error_code ec;
  if (GetParam() == TDbmsType::Firebird) fs::remove(db.File, ec);
}

// Next run number: MAX + 1 (1 on an empty table) where runs are counted, the sequence elsewhere.
TEST_P(BrokerOnKind, NextRunNumber) {
  if (GetParam() == TDbmsType::Firebird) {
    EXPECT_EQ(Broker().GetNextValueFor("RUNGEN"), 1);
    EXPECT_EQ(Broker().GetNextValueFor("RUNGEN"), 2);
    EXPECT_THROW(Broker().GetNextValueFor("NOSUCHSEQUENCE"), std::runtime_error);
    return;
  }
  EXPECT_EQ(Broker().GetNextValueFor("RUN\\RUN_ID"), 2);
  Broker().DeleteRecord("DELETE FROM RUN");
  EXPECT_EQ(Broker().GetNextValueFor("RUN\\RUN_ID"), 1);
  try {
    Broker().GetNextValueFor("NOSUCHTABLE\\ID");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Retrieval of sequence value from database failed; ", 0), 0u);
  }
}

// Rollback discards the writes since BeginTran; Access takes no transaction statements, so there
// the write stays.
TEST_P(BrokerOnKind, RollbackDiscardsAndCommitKeeps) {
  const std::string count = "SELECT COUNT(*) FROM STAT_CROP";
  Broker().BeginTran();
  Broker().GetSQLConnection()->ExecuteDirect("DELETE FROM STAT_CROP WHERE STAT_CROP_NO = 2");
  Broker().Rollback();
  EXPECT_EQ(Count(Broker(), count), GetParam() == TDbmsType::Access ? 1 : 2);
  Broker().BeginTran();
  Broker().GetSQLConnection()->ExecuteDirect("DELETE FROM STAT_CROP");
  Broker().Commit();
  Reactivate();
  EXPECT_EQ(Count(Broker(), count), 0);
}

// The transaction guard commits only when asked; leaving its scope by an error or without a
// commit rolls back (Access, which takes no transaction statements, keeps the write).
TEST_P(BrokerOnKind, TransactionGuardRollsBackUnlessCommitted) {
  const std::string count = "SELECT COUNT(*) FROM STAT_CROP";
  const long long kept = GetParam() == TDbmsType::Access ? 1 : 2;
  try {
    TBrokerTransaction transaction(Broker());
    Broker().GetSQLConnection()->ExecuteDirect("DELETE FROM STAT_CROP WHERE STAT_CROP_NO = 2");
    throw std::runtime_error("write failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Count(Broker(), count), kept);
  {
    TBrokerTransaction transaction(Broker());
    Broker().GetSQLConnection()->ExecuteDirect("DELETE FROM STAT_CROP WHERE STAT_CROP_NO = 1");
  }
  EXPECT_EQ(Count(Broker(), count), GetParam() == TDbmsType::Access ? 0 : 2);
  {
    TBrokerTransaction transaction(Broker());
    Broker().GetSQLConnection()->ExecuteDirect("DELETE FROM STAT_CROP");
    transaction.Commit();
  }
  Reactivate();
  EXPECT_EQ(Count(Broker(), count), 0);
}

// --- kind-independent behaviour, on an SQLite file ---------------------------------------------

class BrokerOnSqlite : public testing::Test {
 protected:
  void SetUp() override {
    SetUpProgramFolder();
    FDb = BuildFixture(TDbmsType::Sqlite, FFolder.Path());
  }
  void TearDown() override { TDatabaseBroker::FreeInstance(); }
  TTempFolder FFolder;
  TFixtureDb FDb;
};

// A write lock that another program holds is waited for, up to the busy timeout; held longer, the
// write fails saying that the database is busy.
TEST_F(BrokerOnSqlite, AWriteWaitsForAnotherProgramsLockThenFailsAsBusy) {
  SetSqliteBusyTimeoutForTesting(1);
  struct TRestore {
    ~TRestore() { SetSqliteBusyTimeoutForTesting(-1); }
  } restore;
  TDatabaseBroker& broker = Activate(FDb);
  auto other = DbmsKind(TDbmsType::Sqlite).CreateConnection();  // another program's connection
  other->SetParam("Database", FDb.File.string());
  other->Open();
  other->ExecuteDirect("BEGIN IMMEDIATE;");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other->ExecuteDirect("COMMIT");
  });
  std::string waited;
  try {
    broker.BeginTran();
    broker.GetSQLConnection()->ExecuteDirect("DELETE FROM STAT_CROP WHERE STAT_CROP_NO = 2");
    broker.Commit();
  } catch (const std::exception& e) {
    waited = e.what();
  }
  release.join();
  EXPECT_EQ(waited, "") << "the write waits for the lock";
  EXPECT_EQ(Count(broker, "SELECT COUNT(*) FROM STAT_CROP"), 1);

  other->ExecuteDirect("BEGIN IMMEDIATE;");
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  try {
    broker.BeginTran();
    broker.GetSQLConnection()->ExecuteDirect("DELETE FROM STAT_CROP");
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_NE(error.find("The database is busy: another program kept it locked for longer than 1 seconds"),
            std::string::npos)
      << error;
  other->ExecuteDirect("ROLLBACK;");
}

// A reserved dataset goes back to the pool on every way out of its scope: after many scopes
// ended by errors all four can still be had at once.
TEST_F(BrokerOnSqlite, ReservedDatasetReturnsToThePoolOnEveryPath) {
  TDatabaseBroker& broker = Activate(FDb);
  for (int i = 0; i < 6; ++i) {
    try {
      const TReservedDataset ds(broker);
      ds->SetCommandText("SELECT * FROM NO_SUCH_TABLE");
      ds->Prepare();
      ds->Open();
    } catch (const std::exception&) {
    }
  }
  std::vector<std::unique_ptr<TReservedDataset>> held;
  for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<TReservedDataset>(broker));
  EXPECT_THROW(TReservedDataset{broker}, std::runtime_error);
  held.clear();
  EXPECT_NO_THROW(TReservedDataset{broker});
}

TEST_F(BrokerOnSqlite, MissingQueryFileNamesThePathPassed) {
  try {
    Activate(FDb).GetObjects(TNutsArea::ClassType(), ".\\Queries\\Absent.sql",
                             static_cast<const TStringList*>(nullptr));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Reading of TNutsArea data failed; filename does not exist: " +
                                         TDatabaseBroker::GetAppDir() + ".\\Queries\\Absent.sql");
  }
}

// Values spliced into SQL text are what the program builds itself; anything else is refused.
// Within quotes any text is taken as text: its quotes are doubled, so it cannot end the quotes.
TEST_F(BrokerOnSqlite, RefusesPlaceholderValuesThatChangeTheStatement) {
  WriteQueryFile("CropsIn.sql",
                 "-- crops of a condition\nSELECT c.STAT_CROP_NO AS StatCropNo FROM STAT_CROP c WHERE #Condition#");
  WriteQueryFile("CropsNo.sql",
                 "-- crops by number\nSELECT c.STAT_CROP_NO AS StatCropNo FROM STAT_CROP c WHERE c.STAT_CROP_NO IN (#List#)");
  WriteQueryFile("CropsNamed.sql",
                 "-- crops by name\nSELECT c.STAT_CROP_NO AS StatCropNo FROM STAT_CROP c WHERE c.STAT_CROP_NAME = '#Name#'");
  WriteQueryFile("CropsSoft.sql",
                 "-- crops by the rest of a name\nSELECT c.STAT_CROP_NO AS StatCropNo FROM STAT_CROP c "
                 "WHERE c.STAT_CROP_NAME = 'Soft #Rest#'");
  TDatabaseBroker& broker = Activate(FDb);
  struct TCase {
    const char* File;
    const char* Name;
    const char* Value;
    int Rows;  // -1: refused
  } cases[] = {
      {"CropsNo", "List", "1", 1},
      {"CropsNo", "List", "1, 2", 2},  // a list of integers
      {"CropsIn", "Condition", "(STAT_CROP_NO IN (1,2)) OR (STAT_CROP_NO IN (3))", 2},  // IN groups
      {"CropsNo", "List", "1) OR (1=1", -1},
      {"CropsNo", "List", "1; DELETE FROM STAT_CROP", -1},
      {"CropsIn", "Condition", "1=1", -1},
      {"CropsIn", "Condition", "STAT_CROP_NO IN (SELECT STAT_CROP_NO FROM RUN)", -1},
      {"CropsNamed", "Name", "Soft wheat", 1},
      {"CropsNamed", "Name", "ND-VI", 0},  // a code with a hyphen
      {"CropsNamed", "Name", "x' OR 'a'='a", 0},
      {"CropsSoft", "Rest", "wheat", 1},  // spliced within the quotes, not bound
      {"CropsSoft", "Rest", "x' OR 'a'='a", 0},
      {"CropsSoft", "Rest", "x'; DELETE FROM STAT_CROP; --", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    const TStringList params = Lines({std::string(c.Name) + "=" + c.Value});
    const std::string file = std::string(".\\Queries\\") + c.File + ".sql";
    if (c.Rows < 0) {
      try {
        broker.GetObjects(TStatCrop::ClassType(), file, &params);
        FAIL();
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid value for placeholder #"), std::string::npos);
      }
    } else {
      EXPECT_EQ(broker.GetObjects(TStatCrop::ClassType(), file, &params)->size(), c.Rows);
    }
  }
  const TStringList flags = Lines({"WriteProtected='TRUE', 'T', 'Y'"});
  EXPECT_EQ(broker.GetObjects(TIndicator::ClassType(), ".\\Queries\\Indicators.sql", &flags)->size(), 1)
      << "a list of quoted flags";
  EXPECT_EQ(Count(broker, "SELECT COUNT(*) FROM STAT_CROP"), 2);
}

// On SQLite the placeholders that stand for one value of a comparison, of BETWEEN or of a named
// column are bound, so that the statement, kept prepared, serves the next values too; lists, the
// column numbers of ORDER BY and values within other text are spliced. Each file runs with two sets
// of values, and each answers the rows its text means.
TEST_F(BrokerOnSqlite, PlaceholdersBoundOrSplicedMeanWhatTheirTextSays) {
  const std::string regions = "SELECT r.REG_MAP_ID AS NutsCode, r.NUTS_NAME AS NutsName FROM REGION r ";
  struct TCase {
    const char* Where;  // after the select list of regions
    const char* Values[2];
    std::vector<int> Rows[2];
  } cases[] = {
      {"WHERE r.REG_MAP_ID = #Id#", {"Id=2", "Id=3"}, {{2}, {3}}},
      {"WHERE r.REG_MAP_ID BETWEEN #Low# AND #High# ORDER BY 1", {"Low=1|High=2", "Low=2|High=3"}, {{1, 2}, {2, 3}}},
      {"WHERE r.NUTS_CODE = '#Code#'", {"Code=KV1", "Code=KV11"}, {{2}, {3}}},
      {"WHERE r.NUTS_CODE = '#Code#' OR r.NUTS_CODE = 'KV-#Code#'", {"Code=KV", "Code=KV1"}, {{1}, {2}}},
      {"ORDER BY #Column#", {"Column=2", "Column=1"}, {{3, 1, 2}, {1, 2, 3}}},  // by name, by number
      {"WHERE r.REG_MAP_ID IN (#List#) ORDER BY 1", {"List=1, 3", "List=2"}, {{1, 3}, {2}}},
      {"WHERE r.REG_MAP_ID = 4-#Id#", {"Id=1", "Id=2"}, {{3}, {2}}},
      {"WHERE r.REG_MAP_ID >= #Id# AND r.REG_MAP_ID < #Id# + 1", {"Id=1", "Id=3"}, {{1}, {3}}},
      // Within a quoted text and after a comment mark a placeholder is text, not a parameter.
      {"WHERE r.NUTS_NAME <> 'id = #Id# ' AND r.REG_MAP_ID = #Id# -- = #Id# ", {"Id=1", "Id=2"}, {{1}, {2}}},
  };
  TDatabaseBroker& broker = Activate(FDb);
  for (const auto& c : cases) {
    WriteQueryFile("Placed.sql", "-- regions\n" + regions + c.Where);
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(std::string(c.Where) + " with " + c.Values[run]);
      TStringList params;
      for (std::string rest = c.Values[run];;) {
        const std::size_t bar = rest.find('|');
        params.Add(rest.substr(0, bar));
        if (bar == std::string::npos) break;
        rest.erase(0, bar + 1);
      }
      const auto areas = broker.GetObjects(TNutsArea::ClassType(), ".\\Queries\\Placed.sql", &params);
      std::vector<int> numbers;
      for (int i = 1; i <= areas->size(); ++i) numbers.push_back(areas->getItemAs<TNutsArea>(i)->GetNutsCode());
      EXPECT_EQ(numbers, c.Rows[run]);
    }
  }
  // A placeholder that names a result column keeps its value and the column's name.
  WriteQueryFile("Named.sql", "-- a number as a region\nSELECT #Id# AS NutsCode FROM REGION r WHERE r.REG_MAP_ID = 1");
  for (const int id : {7, 8}) {
    const TStringList params = Lines({"Id=" + std::to_string(id)});
    const auto areas = broker.GetObjects(TNutsArea::ClassType(), ".\\Queries\\Named.sql", &params);
    ASSERT_EQ(areas->size(), 1);
    EXPECT_EQ(areas->getItemAs<TNutsArea>(1)->GetNutsCode(), id);
  }
}

// A reading statement the connection keeps prepared: two commands of its text read at once each
// get their rows, and one left before its last row holds no lock that keeps another connection
// from writing.
TEST_F(BrokerOnSqlite, AKeptReadingStatementServesOneReaderAtATimeAndHoldsNoLock) {
  TDatabaseBroker& broker = Activate(FDb);
  TSQLConnection& connection = *broker.GetSQLConnection();
  const std::string sql = "SELECT REG_MAP_ID FROM REGION WHERE REG_MAP_ID >= :Low ORDER BY REG_MAP_ID";
  auto first = [&](TSQLCommand& aCommand) {
    TDataRow row;
    return aCommand.Fetch(row) ? std::get<long long>(row.Values.at(0)) : -1;
  };
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<TSQLCommand> a = connection.Prepare(sql);
    std::unique_ptr<TSQLCommand> b = connection.Prepare(sql);
    a->BindInteger("Low", 1);
    b->BindInteger("Low", 2);
    a->Open();
    b->Open();
    EXPECT_EQ(first(*a), 1);
    EXPECT_EQ(first(*b), 2);
    EXPECT_EQ(first(*a), 2);
    EXPECT_EQ(first(*b), 3);
    EXPECT_EQ(first(*b), -1);
    a.reset();  // before its last row
    b.reset();
    EXPECT_NO_THROW(ExecOnFixture(FDb, {"UPDATE REGION SET NUTS_NAME = 'Written' WHERE REG_MAP_ID = 1"}));
  }
}

// The first line of a query file is dropped when it begins with "--": a placeholder there is
// never filled (its value would be refused), while the same placeholder in the statement is.
TEST_F(BrokerOnSqlite, DropsTheCommentLineBeforeFillingPlaceholders) {
  WriteQueryFile("CommentedCrops.sql",
                 "-- crops; #Filter# stands in this line only\n"
                 "SELECT c.STAT_CROP_NO AS StatCropNo FROM STAT_CROP c");
  WriteQueryFile("UncommentedCrops.sql",
                 "SELECT c.STAT_CROP_NO AS StatCropNo FROM STAT_CROP c -- #Filter#");
  TDatabaseBroker& broker = Activate(FDb);
  const TStringList filter = Lines({"Filter=1 OR 1=1"});
  EXPECT_EQ(broker.GetObjects(TStatCrop::ClassType(), ".\\Queries\\CommentedCrops.sql", &filter)->size(), 2);
  EXPECT_THROW(broker.GetObjects(TStatCrop::ClassType(), ".\\Queries\\UncommentedCrops.sql", &filter),
               std::runtime_error);
}

// Query files are kept in memory, yet an edited file is read anew: one of another length, one of
// the same length with a later write time, and one removed.
TEST_F(BrokerOnSqlite, AnEditedQueryFileIsReadAnew) {
  TDatabaseBroker& broker = Activate(FDb);
  const std::string file = ".\\Queries\\Edited.sql";
  const fs::path path = ProgramFolder() / "Queries" / "Edited.sql";
  WriteQueryFile("Edited.sql", "-- first\nSELECT 1");
  EXPECT_EQ(broker.GetStatementText(file), "SELECT 1");
  WriteQueryFile("Edited.sql", "-- second\nSELECT 22");
  EXPECT_EQ(broker.GetStatementText(file), "SELECT 22");
  const auto written = fs::last_write_time(path);
  WriteQueryFile("Edited.sql", "-- second\nSELECT 33");
  fs::last_write_time(path, written + std::chrono::seconds(1));
  EXPECT_EQ(broker.GetStatementText(file, true), "-- second\nSELECT 33");
  fs::remove(path);
  EXPECT_THROW(broker.GetStatementText(file), std::runtime_error);
}

namespace {

// Another program writing to the same file: its own connection, without the broker.
void OtherProgram(const fs::path& aFile, const std::vector<std::string>& aStatements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(aFile.c_str(), &db), SQLITE_OK);
  for (const auto& s : aStatements) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, &error), SQLITE_OK) << s << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  sqlite3_close(db);
}

// One start's check, as the window program runs it after activating.
bool StartChecks(const TFixtureDb& aDb) {
  TDatabaseBroker::FreeInstance();
  return Activate(aDb).TestDatabase(TDbmsType::Sqlite);
}

long long Recorded(const TFixtureDb& aDb) {
  return Count(Activate(aDb), "SELECT COUNT(*) FROM INDICATOR_WRITES_SINCE_CHECK");
}

}  // namespace

// The start-up check reads only the indicator keys written since the last clean check, yet still
// finds every value that came to stand in both tables, however it was written and by whom.
TEST_F(BrokerOnSqlite, TheDuplicateCheckFindsEveryWriteSinceTheLastCleanStart) {
  struct TCase {
    const char* Why;
    std::vector<std::string> Writes;
  };
  const std::vector<TCase> cases = {
      {"a crop value under a general value's key",
       {"INSERT INTO CROP_INDICATOR_DATA VALUES (3, 2, 'RAIN', 15, 2001, 1, 1)"}},
      {"a general value under a crop value's key (of the second crop)",
       {"INSERT INTO INDICATOR_DATA VALUES (3, 'WBIOM', 15, 2001, 1, 1)"}},
      {"a crop value moved onto a general value's key",
       {"UPDATE CROP_INDICATOR_DATA SET INDICATOR_CODE = 'RAIN' WHERE STAT_CROP_NO = 1 AND IND_YEAR = 2000"}},
      {"a general value moved onto a crop value's key",
       {"UPDATE INDICATOR_DATA SET INDICATOR_CODE = 'WBIOM' WHERE DECADE = 15 AND IND_YEAR = 2001"}},
      {"a value replaced in place by INSERT OR REPLACE",
       {"INSERT OR REPLACE INTO CROP_INDICATOR_DATA VALUES (3, 1, 'RAIN', 16, 2000, 1, 2)"}},
      {"the record's trigger dropped before the write",
       {"DROP TRIGGER INDICATOR_WRITES_CROP_INSERT",
        "INSERT INTO CROP_INDICATOR_DATA VALUES (3, 2, 'RAIN', 15, 2001, 1, 1)"}},
      {"the record emptied after the write",
       {"INSERT INTO CROP_INDICATOR_DATA VALUES (3, 2, 'RAIN', 15, 2001, 1, 1)",
        "DROP TABLE INDICATOR_WRITES_SINCE_CHECK",
        "CREATE TABLE INDICATOR_WRITES_SINCE_CHECK (REG_MAP_ID INTEGER NOT NULL, INDICATOR_CODE VARCHAR(20) NOT NULL, "
        "DECADE SMALLINT NOT NULL, IND_YEAR INTEGER NOT NULL, PRIMARY KEY (REG_MAP_ID, INDICATOR_CODE, DECADE, "
        "IND_YEAR))"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TTempFolder folder;
    const TFixtureDb db = BuildFixture(TDbmsType::Sqlite, folder.Path());
    TMessageBoxes boxes;
    ASSERT_TRUE(StartChecks(db));
    OtherProgram(db.File, c.Writes);
    EXPECT_FALSE(StartChecks(db));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0].rfind("Tables CROP_INDICATOR_DATA and INDICATOR_DATA have duplicates. ", 0), 0u);
    EXPECT_FALSE(StartChecks(db)) << "a found duplicate is found again at the next start";
    TDatabaseBroker::FreeInstance();
  }
}

// A clean check empties the record, so that the next start reads nothing; a duplicate found at
// the first start (before the record exists) is found at every start until one value goes, and
// the start after that makes the record.
TEST_F(BrokerOnSqlite, TheRecordHoldsOnlyWhatWasWrittenSinceTheLastCleanCheck) {
  TMessageBoxes boxes;
  OtherProgram(FDb.File, {"INSERT INTO CROP_INDICATOR_DATA VALUES (3, 1, 'RAIN', 15, 2003, 1, 7)"});
  EXPECT_FALSE(StartChecks(FDb));
  EXPECT_FALSE(StartChecks(FDb));
  EXPECT_EQ(Count(Activate(FDb), "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'INDICATOR_WRITES%'"), 0)
      << "no record is made over a database that holds a duplicate";
  OtherProgram(FDb.File, {"DELETE FROM CROP_INDICATOR_DATA WHERE INDICATOR_CODE = 'RAIN'"});
  EXPECT_TRUE(StartChecks(FDb));
  EXPECT_EQ(boxes.Texts.size(), 2u);

  OtherProgram(FDb.File, {"INSERT INTO INDICATOR_DATA VALUES (3, 'RAIN', 17, 2000, 1, 1)",
                          "INSERT INTO INDICATOR_DATA VALUES (3, 'RAIN', 18, 2000, 1, 1)",
                          "INSERT INTO CROP_INDICATOR_DATA VALUES (3, 1, 'WBIOM', 16, 2000, 1, 1)"});
  EXPECT_EQ(Recorded(FDb), 2) << "general values always, a crop value only under a general key";
  EXPECT_TRUE(StartChecks(FDb));
  EXPECT_EQ(Recorded(FDb), 0);
  EXPECT_EQ(boxes.Texts.size(), 2u);
}

// Where the write lock cannot be had (here: a transaction is already open, as when a frame checks
// in the middle of its writes) the check reads without changing the record, and still answers.
TEST_F(BrokerOnSqlite, TheCheckWithoutTheWriteLockReadsAndChangesNothing) {
  TMessageBoxes boxes;
  ASSERT_TRUE(StartChecks(FDb));
  TDatabaseBroker& broker = Activate(FDb);
  broker.BeginTran();
  broker.DeleteRecord("INSERT INTO INDICATOR_DATA VALUES (3, 'RAIN', 17, 2000, 1, 1)");
  EXPECT_TRUE(broker.CheckForDuplicatesOk());
  broker.DeleteRecord("INSERT INTO CROP_INDICATOR_DATA VALUES (3, 1, 'RAIN', 17, 2000, 1, 1)");
  EXPECT_FALSE(broker.CheckForDuplicatesOk());
  broker.Commit();
  EXPECT_EQ(Recorded(FDb), 1);
  EXPECT_FALSE(StartChecks(FDb));
  EXPECT_EQ(boxes.Texts.size(), 2u);
}

// Behind another program that keeps the write lock (a long import), the start waits a moment,
// not the whole busy timeout, and then checks without the lock.
TEST_F(BrokerOnSqlite, TheCheckDoesNotWaitOutAnotherProgramsWrite) {
  TMessageBoxes boxes;
  ASSERT_TRUE(StartChecks(FDb));
  OtherProgram(FDb.File, {"INSERT INTO CROP_INDICATOR_DATA VALUES (3, 2, 'RAIN', 15, 2001, 1, 1)"});
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(FDb.File.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(StartChecks(FDb));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(boxes.Texts.size(), 1u);
}
