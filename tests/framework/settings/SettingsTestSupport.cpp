/*
 * Gives the settings tests a private folder tree, an INI file and a copy of the demo database, and
 * takes them away again after the last test. A global Google Test environment, registered while
 * static objects are initialised, builds everything under TestRoot before the first test runs. The
 * SQL helpers open that database copy directly, each call with its own connection, so they share
 * nothing but the file. The fixed clock and the message capture are separate helpers whose effect
 * a test limits by their scope.
 */
#include "SettingsTestSupport.h"
#include "TestFiles.h"
#include "TestFolders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "framework/USqlTimeStamp.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace settings_test {
namespace {

// The INI file of the test program: the keys the settings classes, the broker, the managers and
// the connection read. The database is the demo database, as a file.
std::string IniText() {
  // These values are the defaults the settings tests expect to read back: with MaxVifMeasure=5,
  // writing -1 to that setting gives 5. Change a value here and the expectations there must
  // follow.
  return "[Database]\r\n"
         "UseDps=N\r\n"
         "DbQualifier=" + TestDatabase().string() + "\r\n"
         "TempDbms=Sqlite\r\n"
         "TempUsername=\r\n"
         "TempPassword=\r\n"
         "Dbms=Oracle\r\n"
         "[Settings]\r\n"
         "Fields=REG_MAP_ID,STAT_CROP_NO,DECADE,ANALYSIS,SETTING_NAME,VALUE\r\n"
         "FieldSizes=10,10,10,1,50,255\r\n"
         "FieldTypes=Integer,Integer,Integer,String,String,String\r\n"
         "SettingsFileExt=csv\r\n"
         "DefaultTimetrendSignificanceLevel=0.1\r\n"
         "DefaultTermSignificanceLevel=0.05\r\n"
         "TrendModelType=Linear\r\n"
         "MaxVifMeasure=5\r\n"
         "YearOffset=1960\r\n"
         "MaxWeight=2.5\r\n"
         "DebugLevel=0\r\n";
}

// Small selections of their own beside the demo data: region 99 with yields for 2000, 2001 and
// 2003 and rainfall at dekad 10 for 2000 and 2003; region 98 with fifty years of yields; region
// 97 with rainfall at dekad 10 for 2000, 2001, 2003 and 2005 and at dekad 31 for 1999, 2000,
// 2002 and 2004 (crop years 2000, 2001, 2003, 2005); region 96 with an accented name.
constexpr const char* kFixtureRows = R"(
INSERT INTO STAT_REGION VALUES (99, 1, 2000, 1, 100, 5.0), (99, 1, 2001, 1, 100, 5.1),
  (99, 1, 2003, 1, 100, 5.3);
INSERT INTO INDICATOR_DATA VALUES (99, 'RAIN', 10, 2000, 1, 20.5), (99, 'RAIN', 10, 2003, 1, 23.5);
WITH RECURSIVE y(v) AS (SELECT 1950 UNION ALL SELECT v + 1 FROM y WHERE v < 1999)
  INSERT INTO STAT_REGION SELECT 98, 1, v, 1, 100, v / 1000.0 FROM y;
INSERT INTO INDICATOR_DATA VALUES (97, 'RAIN', 10, 2000, 1, 1), (97, 'RAIN', 10, 2001, 1, 1),
  (97, 'RAIN', 10, 2003, 1, 1), (97, 'RAIN', 10, 2005, 1, 1), (97, 'RAIN', 31, 1999, 1, 1),
  (97, 'RAIN', 31, 2000, 1, 1), (97, 'RAIN', 31, 2002, 1, 1), (97, 'RAIN', 31, 2004, 1, 1);
INSERT INTO REGION VALUES (96, 'KV9', 'Écija del Río', 1, 'KV');
)";

class TSettingsEnvironment : public ::testing::Environment {
 public:
  // The order matters: the folders are redirected before the INI path is derived from them, and
  // the database is copied before the fixture rows go in. Without a demo database no copy is made,
  // which HaveTestDatabase reports.
  void SetUp() override {
    testfolders::PointFoldersAt(TestRoot());
    unsetenv("Home");
    const fs::path program = ProgramFolder();
    fs::create_directories(program);
    fs::copy(fs::path(KORVANA_SOURCE_DIR) / "resources", program / "resources",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(fs::path(KORVANA_SOURCE_DIR) / "Queries", program / "Queries",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    platform::SetProgramFolderForTesting(program);
    WriteFile(testfolders::IniFileUnder(TestRoot()), IniText());
    if (!DemoDatabase().empty()) {
      // Overwriting starts from the plain demo data, so the fixture rows are not added on top of
      // an earlier copy's rows.
      fs::copy_file(DemoDatabase(), TestDatabase(), fs::copy_options::overwrite_existing);
      Exec(kFixtureRows);
    }
  }
  void TearDown() override {
    platform::SetProgramFolderForTesting({});
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing, so leftover
    // files do not fail the run.
    fs::remove_all(TestRoot(), ec);
  }
};

// Google Test takes ownership of the environment and deletes it, so it must come from new and must
// not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TSettingsEnvironment);

}  // namespace

const fs::path& TestRoot() {
  // Computed on the first call and kept, so every path derived from it agrees for the whole run.
  static const fs::path root = testfolders::ProcessRoot("korvana-settings-tests");
  return root;
}

fs::path ProgramFolder() { return TestRoot() / "program"; }

fs::path DemoDatabase() {
  const fs::path db = fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db";
  return fs::exists(db) ? db : fs::path();
}

fs::path TestDatabase() { return TestRoot() / "demo-copy.db"; }

bool HaveTestDatabase() { return fs::exists(TestDatabase()); }

namespace {

// One connection for the length of a scope. SQLite creates a missing file when it is used, so
// check HaveTestDatabase first: otherwise a stray query would leave an empty database that looks
// like the copy.
struct TDb {
  TDb() {
    if (sqlite3_open(TestDatabase().c_str(), &Handle) != SQLITE_OK) throw std::runtime_error("cannot open test database");
    // Waits up to 5 seconds for a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(Handle, 5000);
  }
  ~TDb() { sqlite3_close(Handle); }
  sqlite3* Handle = nullptr;
};

}  // namespace

// Runs all statements in the text in order and stops at the first that fails; those before it stay
// in effect unless the text opened a transaction.
void Exec(const std::string& aSql) {
  TDb db;
  char* error = nullptr;
  if (sqlite3_exec(db.Handle, aSql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message belongs to SQLite, so it is copied before it is freed.
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(message + " in " + aSql);
  }
}

double QueryNumber(const std::string& aSql) {
  TDb db;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.Handle, aSql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db.Handle));
  double value = std::nan("");
  if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
    value = sqlite3_column_double(stmt, 0);
  // Finalized before db goes out of scope, because sqlite3_close refuses to close a connection
  // that still has open statements.
  sqlite3_finalize(stmt);
  return value;
}

// No row, a null and an empty text all give an empty string, so a caller cannot tell them apart.
std::string QueryText(const std::string& aSql) {
  TDb db;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.Handle, aSql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db.Handle));
  std::string value;
  // The text pointer dies with the statement, so it is copied into value before the finalize.
  if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
    value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  return value;
}

void WriteFile(const fs::path& aPath, const std::string& aText) { testfiles::WriteFile(aPath, aText); }

std::string ReadFile(const fs::path& aPath) { return testfiles::ReadFile(aPath); }

TFixedClock::TFixedClock(int aYear, int aMonth, int aDay) {
  TDateTime moment;
  TryEncodeDateTime(aYear, aMonth, aDay, 12, 0, 0, 0, moment);
  // The moment is captured by value because the clock function outlives this constructor.
  SetClockForTesting([moment] { return moment; });
}

// Clears the override rather than restoring an earlier one, so two fixed clocks must not overlap.
TFixedClock::~TFixedClock() { SetClockForTesting(nullptr); }

int TCapture::Count(TUserMessageType aKind, const std::string& aPart) const {
  int n = 0;
  for (const auto& [text, kind] : Messages)
    if (kind == aKind && text.find(aPart) != std::string::npos) ++n;
  return n;
}

std::string TCapture::All() const {
  std::string s;
  for (const auto& m : Messages) s += m.first + "\n";
  return s;
}

}  // namespace settings_test
