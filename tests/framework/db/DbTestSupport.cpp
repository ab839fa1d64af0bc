/*
 * Builds and removes what the database tests share. BuildFixture turns the schema files and
 * kFixtureRows into statements, runs them on a connection of its own and returns a TFixtureDb,
 * which Activate hands to the broker. The program folder and the ODBC set-up are made once per
 * process and last until it ends, so tests share their contents. TMessageBoxes and TFailingWrites
 * hook into process-wide handlers while they live; a TFailingWrites has to exist before the broker
 * makes the connection whose writes it counts.
 */
#include "DbTestSupport.h"

#include <dlfcn.h>
#include <ibase.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

// The Firebird client and the SQLite ODBC driver keep allocations for the life of the process;
// the leak checker of the sanitizer build is told so.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  // The sanitizer runtime finds this function by name, hence the C linkage and the attribute that
  // keeps it although nothing here calls it.
  return "leak:libfbclient.so\nleak:libtommath.so\nleak:libsqlite3odbc\nleak:libodbcinst.so\n"
         "leak:libfontconfig.so\n";
}

namespace dbtest {

namespace {

// Only makes up a name; nothing is created. The counter separates calls within a process, the
// process id parallel runs, and the random part runs that get the same id again: process 4711 with
// seed 1234567 gives 4711-34567-0 after the prefix, then 4711-34567-1.
fs::path NewTempPath(const std::string& aPrefix) {
  static std::atomic<int> counter{0};
  static const unsigned seed = std::random_device{}();
  return fs::temp_directory_path() /
         (aPrefix + std::to_string(getpid()) + "-" + std::to_string(seed % 100000) + "-" +
          std::to_string(counter++));
}

std::string Env(const char* aName) {
  const char* v = std::getenv(aName);
  return v ? v : "";
}

// The fixture rows, in SQL that every kind accepts.
const std::vector<std::string> kFixtureRows = {
    "INSERT INTO REGION VALUES (1, 'KV', 'Korvana', 0, NULL)",
    "INSERT INTO REGION VALUES (2, 'KV1', 'Nordmark', 1, 'KV')",
    "INSERT INTO REGION VALUES (3, 'KV11', 'Aalvik', 2, 'KV1')",
    "INSERT INTO STAT_CROP VALUES (1, 'Soft wheat')",
    "INSERT INTO STAT_CROP VALUES (2, 'Grain maize')",
    "INSERT INTO INDICATORS VALUES ('RAIN', '01 Rainfall', 1, 1, 'N')",
    "INSERT INTO INDICATORS VALUES ('TAVG', '02 Temperature', 2, -1, 'N')",
    "INSERT INTO INDICATORS VALUES ('WBIOM', '03 Biomass', 3, 1, 'Y')",
    "INSERT INTO STAT_REGION VALUES (3, 1, 2000, 1, 1200, 5.1)",
    "INSERT INTO STAT_REGION VALUES (3, 1, 2001, 1, 1250, 5.4)",
    "INSERT INTO STAT_REGION VALUES (3, 1, 2002, 1, 1210, NULL)",
    "INSERT INTO STAT_REGION VALUES (3, 1, 2003, 0, 1190, 4.2)",
    "INSERT INTO STAT_REGION VALUES (3, 1, 2004, 1, 1300, 5.9)",
    "INSERT INTO INDICATOR_DATA VALUES (3, 'RAIN', 15, 2000, 1, 20.5)",
    "INSERT INTO INDICATOR_DATA VALUES (3, 'RAIN', 15, 2001, 1, 31.25)",
    "INSERT INTO INDICATOR_DATA VALUES (3, 'RAIN', 15, 2003, 1, 12)",
    "INSERT INTO INDICATOR_DATA VALUES (3, 'RAIN', 15, 2004, 1, 18.5)",
    "INSERT INTO INDICATOR_DATA VALUES (3, 'RAIN', 16, 2000, 1, 8)",
    "INSERT INTO CROP_INDICATOR_DATA VALUES (3, 1, 'WBIOM', 15, 2000, 1, 410)",
    "INSERT INTO CROP_INDICATOR_DATA VALUES (3, 1, 'WBIOM', 15, 2001, 1, 455)",
    "INSERT INTO CROP_INDICATOR_DATA VALUES (3, 2, 'WBIOM', 15, 2001, 1, 300)",
    "INSERT INTO AGRICULTURAL_YEAR VALUES ('JAN')",
    "INSERT INTO CROP_CALENDAR VALUES (3, 1, 29, 15, 20)",
    "INSERT INTO RUN VALUES (1, 3, 1, 15, 'R', 2005, 20050101120000)",
    "INSERT INTO MODEL_SETTINGS VALUES (1, 'StartYear', '', 2000)",
    "INSERT INTO MODEL_SETTINGS VALUES (1, 'Description', 'first run', 0)",
    "INSERT INTO MODEL_EXCL_YEARS VALUES (1, 2002)",
    "INSERT INTO MODEL_INCL_INDICATORS VALUES (1, 'RAIN', 0.5, 2.1, 0.04)",
    "INSERT INTO MODEL_REGR_INDICATIFS VALUES (1, 2000, 2004, 4, 'None', 1965, 1, 80, 75, 0.3, "
    "0.35, 2, 1.1, 0.2, 0.25, 4.5, 0.05, 0)",
    "INSERT INTO FOREYIELD_HIS_REGION VALUES (1, 0, 5.5)",
};

void CreateFirebirdDatabase(const TFirebirdServer& aServer, const fs::path& aFile) {
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  const std::string sql = "CREATE DATABASE 'localhost:" + aFile.string() + "' USER '" +
                          aServer.User + "' PASSWORD '" + aServer.Password +
                          "' DEFAULT CHARACTER SET ISO8859_1";
  // Length 0 means that the text ends at its null character, and 3 is the SQL dialect. A nonzero
  // result is a failure, with the details in status.
  if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), 3, nullptr)) {
    char buffer[512];
    // fb_interpret moves p on to the next message and returns 0 after the last, so the loop joins
    // the whole chain.
    const ISC_STATUS* p = status;
    std::string message;
    while (fb_interpret(buffer, sizeof buffer, &p)) message += std::string(buffer) + " ";
    throw std::runtime_error("Cannot create the Firebird fixture: " + message);
  }
  isc_detach_database(status, &db);
}

// Access fixtures take the SQLite branch too: their file is a SQLite database, filled directly
// here, while the broker reaches it through the ODBC data source.
std::unique_ptr<TSQLConnection> FixtureConnection(const TFixtureDb& aDb) {
  if (aDb.Kind == TDbmsType::Firebird) {
    auto c = DbmsKind(TDbmsType::Firebird).CreateConnection();
    c->SetParam("Database", "localhost:" + aDb.File.string());
    c->SetParam("User_Name", aDb.User);
    c->SetParam("Password", aDb.Password);
    c->SetParam("ServerCharSet", "ISO8859_1");
    return c;
  }
  auto c = DbmsKind(TDbmsType::Sqlite).CreateConnection();
  c->SetParam("Database", aDb.File.string());
  return c;
}

// Debian's SQLite ODBC driver; the multiarch folder is not on the loader's search path.
fs::path SqliteOdbcDriver() {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                          "/usr/lib/odbc", "/usr/local/lib"})
    if (fs::exists(fs::path(dir) / "libsqlite3odbc.so")) return fs::path(dir) / "libsqlite3odbc.so";
  return "libsqlite3odbc.so";
}

// Failing writes: a connection whose prepared statements count their writes.
int gFailAt = 0;
int gWrites = 0;

// Counts before it compares, so the first write is 1 and a gFailAt of 0 never matches. The error
// is raised before the wrapped command runs, so the failing write does not reach the database.
class TCountingCommand : public TPassingCommand {
 public:
  using TPassingCommand::TPassingCommand;
  long long Execute() override {
    if (++gWrites == gFailAt) throw std::runtime_error("Injected failure");
    return TPassingCommand::Execute();
  }
};

// Only statements that go through Prepare are counted; ExecuteDirect passes straight to the
// wrapped connection.
class TCountingConnection : public TPassingConnection {
 public:
  using TPassingConnection::TPassingConnection;

 protected:
  std::unique_ptr<TSQLCommand> Wrap(std::unique_ptr<TSQLCommand> aCommand) override {
    return std::make_unique<TCountingCommand>(std::move(aCommand));
  }
};

}  // namespace

TTempFolder::TTempFolder() : FPath(NewTempPath("korvana-test-")) { fs::create_directories(FPath); }

TTempFolder::~TTempFolder() {
  // With an error code remove_all reports a failed removal instead of throwing, which in a
  // destructor would end the program.
  std::error_code ec;
  fs::remove_all(FPath, ec);
}

std::optional<TFirebirdServer> FirebirdServer() {
  const std::string password = Env("KORVANA_FB_PASSWORD");
  const std::string folder = Env("KORVANA_FB_DIR");
  if (password.empty() || folder.empty()) return std::nullopt;
  return TFirebirdServer{Env("KORVANA_FB_USER").empty() ? "SYSDBA" : Env("KORVANA_FB_USER"),
                         password, folder};
}

bool InCi() { return Env("CI") == "true"; }

const fs::path& ProgramFolder() {
  static const TTempFolder folder;
  return folder.Path();
}

void SetUpProgramFolder() {
  static bool copied = false;
  if (!copied) {
    fs::copy(fs::path(KORVANA_SOURCE_DIR) / "Queries", ProgramFolder() / "Queries",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Set only after the copy, so that a copy that throws is tried again by the next call.
    copied = true;
  }
  platform::SetProgramFolderForTesting(ProgramFolder());
}

// Needs SetUpProgramFolder first, since ofstream creates no folders. A file of the same name is
// replaced, and stays so for later tests of the process because the copy is not repeated.
void WriteQueryFile(const std::string& aName, const std::string& aText) {
  std::ofstream(ProgramFolder() / "Queries" / aName) << aText;
}

const fs::path& OdbcFolder() {
  static const TTempFolder folder;
  return folder.Path();
}

fs::path OdbcDatabase() { return OdbcFolder() / "access-fixture.db"; }

void ConfigureOdbc() {
  static bool done = false;
  if (done) return;
  done = true;
  // Held open for the whole run, so that the allocations of the driver and of the driver
  // manager's set-up library stay attributable to them after the driver manager unloads them.
  // The set-up library keeps what it read of the ini files while it is loaded: the data source
  // therefore always names the same file.
  static void* const driver = dlopen(SqliteOdbcDriver().c_str(), RTLD_NOW | RTLD_LOCAL);
  static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_LOCAL);
  (void)driver;
  (void)installer;
  std::ofstream(OdbcFolder() / "odbcinst.ini")
      << "[Microsoft Access Driver (*.mdb, *.accdb)]\n"
      << "Description=SQLite3 ODBC driver under the Access driver's name\n"
      << "Driver=" << SqliteOdbcDriver().string() << "\n";
  // The Driver value has to repeat the section heading of odbcinst.ini: that is how the driver
  // manager gets from the data source to the library.
  std::ofstream(OdbcFolder() / "odbc.ini") << "[" << kOdbcDsn << "]\n"
                                           << "Driver=Microsoft Access Driver (*.mdb, *.accdb)\n"
                                           << "Database=" << OdbcDatabase().string() << "\n"
                                           << "DBQ=" << OdbcDatabase().string() << "\n";
  // The driver manager looks for odbcinst.ini in the first and reads the user's data sources from
  // the second. The final 1 replaces values that the environment already has.
  setenv("ODBCSYSINI", OdbcFolder().c_str(), 1);
  setenv("ODBCINI", (OdbcFolder() / "odbc.ini").c_str(), 1);
}

// Collects lines until one ends in a semicolon, then cuts from that semicolon on, which also drops
// the added line break: "CREATE TABLE A (" and "X INTEGER);" become one statement without the
// semicolon. Only lines that begin with -- are skipped, and text after the last closing semicolon
// is not returned.
std::vector<std::string> SchemaStatements(const fs::path& aFile) {
  std::ifstream in(aFile);
  std::vector<std::string> result;
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("--", 0) == 0) continue;
    current += line + "\n";
    if (!line.empty() && line.back() == ';') {
      current.erase(current.find_last_of(';'));
      result.push_back(current);
      current.clear();
    }
  }
  return result;
}

// The order of the statements matters: tables, for Firebird the sequences, rows, then the drops.
// Dropping last lets the one list of rows serve every fixture, as each INSERT still finds its
// table.
TFixtureDb BuildFixture(TDbmsType aKind, const fs::path& aFolder,
                        const std::vector<std::string>& aDropTables) {
  TFixtureDb db;
  db.Kind = aKind;
  const fs::path demo = fs::path(KORVANA_SOURCE_DIR) / "demo";
  std::vector<std::string> statements = SchemaStatements(demo / "schema.sql");
  if (aKind == TDbmsType::Firebird) {
    const auto server = FirebirdServer();
    if (!server) throw std::runtime_error("no Firebird test server");
    // Joining a path with an absolute one yields the absolute one, so with an absolute server
    // folder the file lands there and not in the temporary folder.
    db.File = NewTempPath((server->Folder / "fixture-").string()).string() + ".fdb";
    db.Provider = db.File.string();
    db.User = server->User;
    db.Password = server->Password;
    CreateFirebirdDatabase(*server, db.File);
    for (const auto& s : SchemaStatements(demo / "schema-sequences.sql")) statements.push_back(s);
  } else {
    db.File = aFolder / "fixture.db";
    db.Provider = db.File.string();
    if (aKind == TDbmsType::Access) {
      ConfigureOdbc();
      db.File = OdbcDatabase();
      // The Access file has a fixed name, so an earlier fixture has to go before its tables are
      // created again; a file that is not there is no error.
      fs::remove(db.File);
      db.Provider = kOdbcDsn;
      db.UseDps = true;
    }
  }
  statements.insert(statements.end(), kFixtureRows.begin(), kFixtureRows.end());
  for (const auto& t : aDropTables) statements.push_back("DROP TABLE " + t);
  ExecOnFixture(db, statements);
  return db;
}

void ExecOnFixture(const TFixtureDb& aDb, const std::vector<std::string>& aStatements) {
  auto c = FixtureConnection(aDb);
  c->Open();
  for (const auto& s : aStatements) c->ExecuteDirect(s);
  c->Close();
}

TDatabaseBroker& Activate(const TFixtureDb& aDb) {
  return TDatabaseBroker::Instance(aDb.Provider, aDb.User, aDb.Password, DbmsTypeName(aDb.Kind),
                                   aDb.UseDps);
}

TMessageBoxes::TMessageBoxes() {
  SetMessageBoxHandler([this](const std::string& aText, TUserMessageType) { Texts.push_back(aText); });
}

// The handler holds a pointer to this object, so it is taken out before Texts is destroyed.
TMessageBoxes::~TMessageBoxes() { SetMessageBoxHandler(nullptr); }

TFailingWrites::TFailingWrites() {
  gFailAt = 0;
  gWrites = 0;
  TDatabaseBroker::SetConnectionFactoryForTesting(
      [](TDbmsType aType) -> std::unique_ptr<TSQLConnection> {
        return std::make_unique<TCountingConnection>(DbmsKind(aType).CreateConnection());
      });
}

TFailingWrites::~TFailingWrites() {
  TDatabaseBroker::SetConnectionFactoryForTesting(nullptr);
  // Counting commands that outlive this object go on counting but no longer fail.
  gFailAt = 0;
}

// Restarts the count, so writes made while preparing a test do not matter: after Arm(2) the next
// write passes, the second throws and the third passes again.
void TFailingWrites::Arm(int aFailAt) {
  gFailAt = aFailAt;
  gWrites = 0;
}

int TFailingWrites::Writes() { return gWrites; }

}  // namespace dbtest
