/*
 * Prepares the folders, database and settings that the model tests run on, and turns query results
 * into texts they can compare. A global environment builds these once before the first test:
 * program folder, resources, current folder, SQLite fixture and last the INI file. The INI file
 * and the database lie under one root folder, and WriteIni can be called again to change the
 * settings between tests.
 */
#include "ResultsTestSupport.h"
#include "TestFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "../framework/db/DbTestSupport.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace results_test {
namespace {

const fs::path& Root() {
  static const fs::path root = testfolders::ProcessRoot("korvana-models-tests");
  return root;
}

fs::path IniFile() { return testfolders::IniFileUnder(Root()); }

class TEnvironment : public testfolders::TFolderEnvironment {
 public:
  TEnvironment() : TFolderEnvironment(Root()) {}
  void SetUp() override {
    TFolderEnvironment::SetUp();
    // The query files and the statistics names, as the program folder holds them.
    dbtest::SetUpProgramFolder();
    fs::copy(fs::path(KORVANA_SOURCE_DIR) / "resources", dbtest::ProgramFolder() / "resources",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::current_path(dbtest::ProgramFolder());
    fs::create_directories(Root() / "db");
    dbtest::BuildFixture(TDbmsType::Sqlite, Root() / "db");
    WriteIni();
  }
  void TearDown() override {
    TIniObject::FreeInstance();
    TDatabaseBroker::FreeInstance();
    TFolderEnvironment::TearDown();
  }
};

// Initialising this constant registers the environment before main runs; GoogleTest owns the
// object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TEnvironment);

}  // namespace

void WriteIni(const std::string& aExtraLines) {
  fs::create_directories(IniFile().parent_path());
  // The unnamed stream closes at the end of this statement, so the file is complete before
  // FreeInstance drops the settings read earlier. Extra lines follow the [Settings] keys and
  // belong to that section unless they open another.
  std::ofstream(IniFile(), std::ios::binary)
      << "[Database]\r\nUseDps=N\r\nDbQualifier=" << IniDatabase().string()
      << "\r\nTempDbms=Sqlite\r\nTempUsername=\r\nTempPassword=\r\nDbms=Sqlite\r\n"
      << "[Settings]\r\nDefaultTimetrendSignificanceLevel=0.1\r\nDefaultTermSignificanceLevel=0.05\r\n"
      << "TrendModelType=Linear\r\nMaxVifMeasure=5\r\nYearOffset=1960\r\nMaxWeight=2.5\r\nDebugLevel=0\r\n"
      << aExtraLines;
  TIniObject::FreeInstance();
}

const fs::path& IniDatabase() {
  static const fs::path db = Root() / "db" / "fixture.db";
  return db;
}

int TCapture::Count(TUserMessageType aKind, const std::string& aPart) const {
  // An empty aPart is found at position 0 of any text, so the default argument counts all messages
  // of the kind.
  return static_cast<int>(std::count_if(Messages.begin(), Messages.end(), [&](const auto& m) {
    return m.second == aKind && m.first.find(aPart) != std::string::npos;
  }));
}


std::vector<std::string> Rows(TDatabaseBroker& aBroker, const std::string& aSql) {
  auto command = aBroker.GetSQLConnection()->Prepare(aSql);
  command->Open();
  std::vector<std::string> rows;
  TDataRow row;
  while (command->Fetch(row)) {
    std::string text;
    for (std::size_t i = 0; i < row.Values.size(); ++i) {
      if (i > 0) text += "|";
      // A null is spelled out: a row of x, null and y reads x|NULL|y.
      text += IsNull(row.Values[i]) ? "NULL" : FieldValueToStr(row.Values[i]);
    }
    rows.push_back(text);
  }
  return rows;
}

std::vector<std::string> DumpRunTables(TDatabaseBroker& aBroker) {
  std::vector<std::string> all;
  for (const char* table : {"RUN", "MODEL_SETTINGS", "MODEL_EXCL_YEARS", "MODEL_INCL_INDICATORS",
                            "MODEL_REGR_INDICATIFS", "MODEL_SCEN_INDICATIFS", "MODEL_MAVG_INDICATIFS",
                            "MODEL_SCEN_SIM_YEARS", "FOREYIELD_HIS_REGION"}) {
    for (const std::string& row : Rows(aBroker, std::string("SELECT * FROM ") + table))
      all.push_back(std::string(table) + ":" + row);
  }
  // SELECT without ORDER BY promises no row order; sorting makes two dumps comparable, and
  // repeated rows stay in.
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace results_test
