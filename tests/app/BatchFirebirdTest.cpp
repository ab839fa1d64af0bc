// One headless batch run on a Firebird database of the test server (scripts/test-services): the
// project's schema with its run-number sequence, the reference rows and one selection copied
// from the demo database. A regression item is saved through the Firebird kind with its sequence
// and transactions and read back. Skips without the server, except in CI.
#include <gtest/gtest.h>
#include <ibase.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "framework/UDbConnection.h"
#include "framework/UDbmsKinds.h"
#include "framework/UPersistentObject.h"

namespace fs = std::filesystem;
using namespace batchtest;

// The Firebird client keeps allocations for the life of the process; the leak checker of the
// sanitizer build is told so.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  // The leak checker calls this hook itself. Each line is one pattern matched against the modules
  // and functions in a leak's stack, so leaks elsewhere are still reported.
  return "leak:libfbclient.so\nleak:libtommath.so\n";
}

namespace {

// The statements of a schema file: comment lines dropped, split at semicolons that end a line.
std::vector<std::string> SchemaStatements(const fs::path& aFile) {
  // A statement is returned only once its closing semicolon has been read; text after the last one
  // is not returned.
  std::vector<std::string> result;
  std::string current;
  for (const std::string& line : SplitLines(ReadFile(aFile))) {
    if (line.rfind("--", 0) == 0) continue;
    std::string text = line;
    // SplitLines cuts at the line feed only, so a file with CRLF endings leaves a carriage return
    // here. It would hide the semicolon from the test below.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    current += text + "\n";
    if (!text.empty() && text.back() == ';') {
      // Cuts the terminator and the newline after it, since the API takes one bare statement:
      // "CREATE TABLE A (B INTEGER);\n" becomes "CREATE TABLE A (B INTEGER)". A semicolon in the
      // middle of a line stays in the text.
      current.erase(current.find_last_of(';'));
      result.push_back(current);
      current.clear();
    }
  }
  return result;
}

// INSERT statements for rows of the demo database: aSelect yields one text column, the values.
void DemoRows(const std::string& aTable, const std::string& aSelect, std::vector<std::string>& aStatements) {
  sqlite3* db = nullptr;
  const fs::path file = fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db";
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, aSelect.c_str(), -1, &stmt, nullptr);
  // The column must not be NULL, because its text is appended as a C string. In SQLite one NULL
  // operand makes a whole || chain NULL, so the selects passed in must handle nullable columns
  // themselves. The text is copied before the next step invalidates it.
  while (sqlite3_step(stmt) == SQLITE_ROW)
    aStatements.push_back("INSERT INTO " + aTable + " VALUES (" +
                          reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) + ")");
  // The statement goes first: sqlite3_close refuses to close a connection that still has one open.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// The test server's account and the folder it may create databases in (scripts/test-services).
struct TServer {
  std::string User, Password;
  fs::path Folder;
};

std::string Env(const char* aName) {
  // An unset variable reads as an empty string, so callers test both cases with empty().
  const char* value = std::getenv(aName);
  return value ? value : "";
}

// Returns an empty string on success, otherwise the server's messages joined into one text.
std::string CreateDatabase(const TServer& aServer, const fs::path& aFile) {
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  const std::string sql = "CREATE DATABASE 'localhost:" + aFile.string() + "' USER '" + aServer.User +
                          "' PASSWORD '" + aServer.Password + "' DEFAULT CHARACTER SET ISO8859_1";
  // Both handles are still 0: CREATE DATABASE needs no attachment and leaves db attached to the
  // new file. Length 0 means the text is null-terminated, and 3 is the SQL dialect.
  if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), 3, nullptr)) {
    // fb_interpret moves p along the status vector and returns 0 at its end, so one error may
    // yield several messages.
    char buffer[512];
    const ISC_STATUS* p = status;
    std::string message;
    while (fb_interpret(buffer, sizeof buffer, &p)) message += std::string(buffer) + " ";
    return message.empty() ? "unknown error" : message;
  }
  isc_detach_database(status, &db);
  return "";
}

std::unique_ptr<TSQLConnection> Connect(const TServer& aServer, const fs::path& aFile) {
  auto connection = DbmsKind(TDbmsType::Firebird).CreateConnection();
  connection->SetParam("Database", "localhost:" + aFile.string());
  connection->SetParam("User_Name", aServer.User);
  connection->SetParam("Password", aServer.Password);
  connection->SetParam("ServerCharSet", "ISO8859_1");
  connection->Open();
  return connection;
}

TEST(BatchFirebird, ARegressionItemIsSavedUnderTheSequencesRunNumber) {
  if (!fs::exists(fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db")) GTEST_SKIP() << "the demo database was not built";
  // Only the user name has a default. A missing password or folder counts as no server, which
  // skips the test, or fails it when CI is "true".
  const TServer server{Env("KORVANA_FB_USER").empty() ? "SYSDBA" : Env("KORVANA_FB_USER"),
                       Env("KORVANA_FB_PASSWORD"), Env("KORVANA_FB_DIR")};
  if (server.Password.empty() || server.Folder.empty()) {
    if (Env("CI") == "true") FAIL() << "The Firebird test server is not running (CI=true)";
    GTEST_SKIP() << "The Firebird test server is not running";
  }
  // The process id keeps simultaneous runs apart; a tree left by an earlier process with the same
  // id is removed first.
  const fs::path root = fs::temp_directory_path() / ("korvana_batch_fb_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path file = server.Folder / ("batch-" + std::to_string(::getpid()) + ".fdb");
  const std::string error = CreateDatabase(server, file);
  ASSERT_EQ(error, "") << "the test server cannot create " << file;

  const fs::path demo = fs::path(KORVANA_SOURCE_DIR) / "demo";
  // Order matters from here on: tables, then sequences, then the rows, all executed in list order.
  std::vector<std::string> statements = SchemaStatements(demo / "schema.sql");
  for (const std::string& s : SchemaStatements(demo / "schema-sequences.sql")) statements.push_back(s);
  // The select writes SQL literals itself. Codes X and NULL with the name O'Hara, number 8 and
  // level 1 give 8, 'X', 'O''Hara', 1, NULL: quotes in the name are doubled, and a NULL parent
  // makes its quoted chain NULL, so COALESCE supplies the bare word.
  DemoRows("REGION", "SELECT REG_MAP_ID || ', ''' || NUTS_CODE || ''', ''' || REPLACE(NUTS_NAME, '''', '''''') || "
                     "''', ' || NUTS_LEVEL || ', ' || COALESCE('''' || PARENT_CODE || '''', 'NULL') FROM REGION",
           statements);
  DemoRows("STAT_CROP", "SELECT STAT_CROP_NO || ', ''' || STAT_CROP_NAME || '''' FROM STAT_CROP", statements);
  DemoRows("INDICATORS", "SELECT '''' || INDICATOR_CODE || ''', ''' || INDICATOR_NAME || ''', ' || INDICATOR_RANK || "
                         "', ' || DESIRED_SIGN || ', ''' || WRITE_PROTECTED || '''' FROM INDICATORS",
           statements);
  DemoRows("AGRICULTURAL_YEAR", "SELECT '''' || START_MONTH || '''' FROM AGRICULTURAL_YEAR", statements);
  // The NULL filter is needed although the text would not become NULL: SQLite's printf formats
  // NULL as 0.000000, which would be loaded as a real yield of zero.
  DemoRows("STAT_REGION", "SELECT '8, 1, ' || CROP_YEAR || ', ' || INCLUDED || ', 100, ' || "
                          "printf('%.6f', OFFICIAL_YIELD) FROM STAT_REGION WHERE REG_MAP_ID = 8 AND STAT_CROP_NO = 1 "
                          "AND OFFICIAL_YIELD IS NOT NULL",
           statements);
  // Region 8, dekad 15 and these three indicators match the item run below, whose default
  // FreeIndicators are RAIN, TAVG and CWB.
  DemoRows("INDICATOR_DATA", "SELECT '8, ''' || INDICATOR_CODE || ''', 15, ' || IND_YEAR || ', 1, ' || "
                             "printf('%.6f', INDICATOR_VALUE) FROM INDICATOR_DATA WHERE REG_MAP_ID = 8 AND DECADE = 15 "
                             "AND INDICATOR_CODE IN ('RAIN', 'TAVG', 'CWB') AND INDICATOR_VALUE IS NOT NULL",
           statements);
  {
    // This connection ends with the block, before korvana is started and opens the database for
    // itself.
    auto connection = Connect(server, file);
    for (const std::string& s : statements) connection->ExecuteDirect(s);
    connection->Close();
  }

  std::string ini = ReadFile(demo / "korvana.ini");
  // WithIniValue changes only keys already present, so the demo INI has to contain all four of
  // these.
  ini = WithIniValue(ini, "DbQualifier", file.string());
  ini = WithIniValue(ini, "TempDbms", "Firebird");
  ini = WithIniValue(ini, "TempUsername", server.User);
  ini = WithIniValue(ini, "TempPassword", server.Password);
  // Region 8, crop 1, dekad 15 and no overrides, so the default target year 2020 applies, as the
  // expected log line shows. The file lies in the start folder, where the relative argument s.csv
  // is resolved.
  WriteFile(root / "run" / "s.csv", SettingsFile({{8, 1, 15, {}}}));
  const TRun run = RunKorvana(root / "run", ini, {"/batch", "s.csv"}, root / "run");
  EXPECT_EQ(run.ExitCode, 0) << run.Log << run.Errors;
  EXPECT_NE(run.Log.find("- [100.00%] ForecastRun( FRegMapId=8, FStatCropNo=1, FTargetYear=2020, FDecade=15, FRunId=1 )"),
            std::string::npos)
      << run.Log;

  auto connection = Connect(server, file);
  // Gives the first column of the first row as text, hence the quoted counts below. "<no row>"
  // tells an empty result from an empty value.
  const auto scalar = [&](const std::string& aSql) {
    auto command = connection->Prepare(aSql);
    command->Open();
    TDataRow row;
    return command->Fetch(row) ? FieldValueToStr(row.Values.at(0)) : std::string("<no row>");
  };
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM RUN WHERE RUN_ID = 1 AND NUTS_CODE = 8 AND ANALYSIS = 'R'"), "1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM MODEL_REGR_INDICATIFS WHERE RUN_ID = 1 AND RSQ > 0"), "1");
  EXPECT_NE(scalar("SELECT COUNT(*) FROM MODEL_INCL_INDICATORS WHERE RUN_ID = 1"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM FOREYIELD_HIS_REGION WHERE RUN_ID = 1 AND FORECASTED_YIELD > 0"), "1");
  EXPECT_EQ(scalar("SELECT STRVALUE FROM MODEL_SETTINGS WHERE RUN_ID = 1 AND DESCRIPTION = 'Description'"),
            "Generated by batch mode");
  connection->Close();
  fs::remove_all(root);  // holds the INI with the test server's password
  // With an error code, remove does not throw, so a database file this process may not delete does
  // not fail the test.
  std::error_code ec;
  fs::remove(file, ec);
}

}  // namespace
