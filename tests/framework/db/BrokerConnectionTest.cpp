// Activation per kind: the singleton, the kind names, file and connection-section checks, the
// connection values each kind sets, the credentials callback, the pool and the ODBC driver list.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "ExpectError.h"
#include "DbTestSupport.h"
#include "framework/UDbConnection.h"
#include "framework/UDbmsKinds.h"
#include "framework/UDbxConnections.h"
#include "framework/UIniObject.h"
#include "framework/USettingsBroker.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

std::string Backslashed(std::string aPath) {
  for (char& c : aPath)
    if (c == '/') c = '\\';
  return aPath;
}

class BrokerConnection : public testing::Test {
 protected:
  void SetUp() override { SetUpProgramFolder(); }
  void TearDown() override {
    TDatabaseBroker::FreeInstance();
    TDatabaseBroker::SetCredentialsCallback(nullptr);
    unsetenv("KORVANA_COMMON_DOCUMENTS");
  }
  TTempFolder FFolder;
};

// A driver that reports every column under its table's name, not under the statement's alias.
class TNoAliasCommand : public TPassingCommand {
 public:
  using TPassingCommand::TPassingCommand;
  bool Fetch(TDataRow& aRow) override {
    if (!TPassingCommand::Fetch(aRow)) return false;
    for (std::string& name : aRow.Names)
      if (name == "Id") name = "REG_MAP_ID";
    return true;
  }
};

class TNoAliasConnection : public TPassingConnection {
 public:
  using TPassingConnection::TPassingConnection;

 protected:
  std::unique_ptr<TSQLCommand> Wrap(std::unique_ptr<TSQLCommand> aCommand) override {
    return std::make_unique<TNoAliasCommand>(std::move(aCommand));
  }
};

}  // namespace

TEST_F(BrokerConnection, KindNamesAreTheMembersExactly) {
  EXPECT_EQ(TDatabaseBroker::StrToDbmsType("Sqlite"), TDbmsType::Sqlite);
  EXPECT_EQ(TDatabaseBroker::StrToDbmsType("Firebird"), TDbmsType::Firebird);
  EXPECT_EQ(ErrorOf([] { TDatabaseBroker::StrToDbmsType("sqlite"); }),
            "StrToDbmsType: sqlite is not an element of TDbmsType.");
}

// Instance without values needs a created, active broker; with values it activates only an
// inactive one.
TEST_F(BrokerConnection, InstanceActivatesOnlyWhenInactive) {
  EXPECT_EQ(ErrorOf([] { TDatabaseBroker::Instance(); }), "DatabaseBroker was not initialised!");
  const TFixtureDb db = BuildFixture(TDbmsType::Sqlite, FFolder.Path());
  TDatabaseBroker& broker = Activate(db);
  EXPECT_EQ(&TDatabaseBroker::Instance(), &broker);
  TDatabaseBroker::Instance("/elsewhere.db", "", "", "Sqlite", false);
  EXPECT_EQ(broker.GetDataSourceName(), db.File.string()) << "the active broker keeps its database";
  broker.InActivate();
  EXPECT_EQ(ErrorOf([] { TDatabaseBroker::Instance(); }), "DatabaseBroker was not activated!");
  EXPECT_EQ(ErrorOf([] { TDatabaseBroker::Instance("/no/such.db", "", "", "Sqlite", false); }),
            "File /no/such.db not found!");
  EXPECT_FALSE(broker.Active());
}

TEST_F(BrokerConnection, FifthDatasetIsRefused) {
  TDatabaseBroker& broker = Activate(BuildFixture(TDbmsType::Sqlite, FFolder.Path()));
  std::vector<TSQLDataSet*> held;
  for (int i = 0; i < 4; ++i) held.push_back(broker.ReserveTDataset());
  EXPECT_EQ(held[3]->Name(), "SQLDataSet4");
  EXPECT_EQ(ErrorOf([&] { broker.ReserveTDataset(); }), "Not enough dataset components available!");
  broker.ReleaseTDataset(held[1]);
  EXPECT_EQ(held[1], nullptr);
  EXPECT_EQ(broker.ReserveTDataset()->Name(), "SQLDataSet2");
}

// The Access connection string: file mode names the file with DBQ, the key of an Access driver,
// and with Database, the key of the SQLite ODBC driver that stands in for it; user and password go
// in only when both are given. Every value that holds a separator goes in braces, so that no path
// or name adds an attribute of its own. The real ODBC path runs in data-source mode.
TEST_F(BrokerConnection, AccessConnectionStrings) {
  const std::string driver = "DRIVER={Microsoft Access Driver (*.mdb, *.accdb)};";
  const std::string tail = "DriverId=25;FIL=MS Access;coEmptyStrParam=1;coEnableBCD=0;";
  const std::string file = "DBQ=C:\\data\\k.mdb;Database=C:\\data\\k.mdb;";
  struct TCase {
    const char* Provider;
    const char* User;
    const char* Password;
    bool UseDps;
    std::string Expected;
  } cases[] = {
      {"C:\\data\\k.mdb", "analyst", "", false, driver + file + tail},
      {"C:\\data\\k.mdb", "analyst", "secret", false, driver + file + "UID=analyst;PWD=secret;" + tail},
      {"C:\\data\\k.mdb", "analyst", "s;cret", false, driver + file + "UID=analyst;PWD={s;cret};" + tail},
      {"C:\\data\\k.mdb", "", "", true, "DSN=C:\\data\\k.mdb;" + driver + tail},
      {"/d/k;Database=/d/other.db", "", "", false,
       driver + "DBQ={/d/k;Database=/d/other.db};Database={/d/k;Database=/d/other.db};" + tail},
      {"Crops}DB;DRIVER=x", "", "", true, "DSN={Crops}}DB;DRIVER=x};" + driver + tail},
  };
  for (const auto& c : cases) {
    const std::string s = TDatabaseBroker::AccessConnectionString(c.Provider, c.User, c.Password, c.UseDps);
    EXPECT_EQ(s, c.Expected);
    EXPECT_EQ(OdbcAttributeOf(s, c.UseDps ? "DSN" : "DBQ"), c.Provider) << "read back as it was given";
  }

  const TFixtureDb db = BuildFixture(TDbmsType::Access, FFolder.Path());
  EXPECT_TRUE(TDatabaseBroker::ScanForDriver("(*.mdb, *.accdb)"));
  EXPECT_FALSE(TDatabaseBroker::ScanForDriver("(*.MDB, *.ACCDB)")) << "compared with regard to case";
  EXPECT_NE(TDatabaseBroker::GetOdbcDriverList().find("\"Microsoft Access Driver (*.mdb, *.accdb)\""),
            std::string::npos);
  TDatabaseBroker& broker = Activate(db);
  EXPECT_TRUE(broker.Connected());
  EXPECT_EQ(broker.GetDataSourceName(), kOdbcDsn);
  EXPECT_EQ(ErrorOf([&] { TDatabaseBroker::FreeInstance();
                          TDatabaseBroker::Instance("/no/such.mdb", "", "", "Access", false); }),
            "File /no/such.mdb not found!");
}

// Firebird in file mode: "\" becomes "/", the server is localhost, and the data source name
// drops the host.
TEST_F(BrokerConnection, FirebirdFileMode) {
  REQUIRE_FIREBIRD();
  const TFixtureDb db = BuildFixture(TDbmsType::Firebird, FFolder.Path());
  TDatabaseBroker& broker =
      TDatabaseBroker::Instance(Backslashed(db.File.string()), db.User, db.Password, "Firebird", false);
  EXPECT_TRUE(broker.Connected());
  EXPECT_EQ(broker.GetSQLConnection()->Param("Database"), "localhost:" + db.File.string());
  EXPECT_EQ(broker.GetDataSourceName(), db.File.string());
  EXPECT_EQ(broker.GetServerCharSet(), "ISO8859_1");
  TDatabaseBroker::FreeInstance();
  std::error_code ec;
  fs::remove(db.File, ec);
}

// Incomplete Firebird credentials ask the callback; what it answers connects. A wrong password
// never shows in the error.
TEST_F(BrokerConnection, FirebirdCredentials) {
  REQUIRE_FIREBIRD();
  const TFixtureDb db = BuildFixture(TDbmsType::Firebird, FFolder.Path());
  int asked = 0;
  TDatabaseBroker::SetCredentialsCallback([&](TDatabaseLogin& aLogin) {
    ++asked;
    EXPECT_EQ(aLogin.Username, "PLV_USER");
    aLogin.Username = db.User;
    aLogin.Password = db.Password;
    return true;
  });
  EXPECT_TRUE(TDatabaseBroker::Instance(db.File.string(), db.User, "", "Firebird", false).Connected());
  EXPECT_EQ(asked, 1);
  TDatabaseBroker::FreeInstance();
  const std::string error = ErrorOf(
      [&] { TDatabaseBroker::Instance(db.File.string(), db.User, "Wrong-Secret-4711", "Firebird", false); });
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("Wrong-Secret-4711"), std::string::npos) << error;
  EXPECT_EQ(asked, 1);
  TDatabaseBroker::FreeInstance();
  std::error_code ec;
  fs::remove(db.File, ec);
}

// Named connections of "dbxconnections.ini" beside the main INI file.
TEST_F(BrokerConnection, ConnectionSections) {
  setenv("KORVANA_COMMON_DOCUMENTS", FFolder.Path().c_str(), 1);
  const TFixtureDb db = BuildFixture(TDbmsType::Sqlite, FFolder.Path());
  const fs::path ini = fs::path(TSettingsBroker::GetAppDataFolder()) / TIniObject::getIniName();
  fs::create_directories(ini.parent_path());
  std::ofstream(ini) << "[Database]\nUseDps=Y\n";
  std::ofstream(DbxConnectionsFile()) << "[NoFile]\nDriverName=Sqlite\n\n"
                                      << "[Remote]\nDriverName=Firebird\nDatabase=server:/no/such/db.fdb\n\n"
                                      << "[Bad]\nDriverName=Paradox\nDatabase=x.db\n\n"
                                      << "[Demo]\nDriverName=Sqlite\nDatabase=" << db.File.string() << "\n";
  struct TCase {
    const char* Section;
    const char* Kind;
    std::string Error;
  } cases[] = {
      {"NoFile", "Sqlite", "Section NoFile of file dbxconnections.ini does not contain name of database file!"},
      {"Remote", "Firebird", "File /no/such/db.fdb not found!"},
      {"Bad", "Sqlite", "StrToDbmsType: Paradox is not an element of TDbmsType."},
      {"Demo", "Sqlite", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Section);
    TDatabaseBroker::FreeInstance();
    EXPECT_EQ(ErrorOf([&] { TDatabaseBroker::Instance(c.Section, "", "", c.Kind, true); }), c.Error);
  }
  TDatabaseBroker& broker = TDatabaseBroker::Instance();
  EXPECT_EQ(broker.GetSQLConnection()->ConnectionName(), "Demo");
  EXPECT_EQ(broker.GetDataSourceName(), "NoFile") << "the first section of the kind's driver";
}

// The SQLite probe of column aliases: a driver without them switches to positional filling, also
// when REGION has no row to answer with; a probe that fails is reported and changes nothing.
TEST_F(BrokerConnection, SqliteAliasProbe) {
  struct TCase {
    const char* Why;
    bool Aliases;
    std::vector<std::string> Statements;
    std::vector<std::string> Dropped;
    bool ByName;
    bool Reported;
  } cases[] = {
      {"a driver with aliases", true, {}, {}, true, false},
      {"a driver without aliases", false, {}, {}, false, false},
      {"without aliases on an empty REGION", false, {"DELETE FROM REGION"}, {}, false, false},
      {"with aliases on an empty REGION", true, {"DELETE FROM REGION"}, {}, true, false},
      {"no REGION to probe", false, {}, {"REGION"}, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const TTempFolder folder;
    const TFixtureDb db = BuildFixture(TDbmsType::Sqlite, folder.Path(), c.Dropped);
    if (!c.Statements.empty()) ExecOnFixture(db, c.Statements);
    if (!c.Aliases)
      TDatabaseBroker::SetConnectionFactoryForTesting([](TDbmsType aType) -> std::unique_ptr<TSQLConnection> {
        return std::make_unique<TNoAliasConnection>(DbmsKind(aType).CreateConnection());
      });
    TMessageBoxes boxes;
    TDatabaseBroker& broker = Activate(db);
    TDatabaseBroker::SetConnectionFactoryForTesting(nullptr);
    EXPECT_EQ(broker.ReadFromRecs(), c.ByName);
    ASSERT_EQ(boxes.Texts.size(), c.Reported ? 1u : 0u);
    if (c.Reported) {
      EXPECT_EQ(boxes.Texts[0].rfind("The probe of column aliases failed: ", 0), 0u) << boxes.Texts[0];
    }
    TDatabaseBroker::FreeInstance();
  }
}
