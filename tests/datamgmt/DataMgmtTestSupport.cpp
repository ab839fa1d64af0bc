/*
 * Gives the data-management tests one root folder per process, fresh fixture databases below it
 * and query rows as text. The environment registers itself during static initialization, so its
 * SetUp prepares the folders before the first test runs. A test then calls UseFixture, which drops
 * the singletons, builds the database, writes the INI file and activates the database, in that
 * order. Rows reads through the broker's connection and therefore needs an activated fixture.
 */
#include "DataMgmtTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestFiles.h"
#include "TestFolders.h"
#include "framework/UArrayManager.h"
#include "framework/UIniObject.h"
#include "framework/USettingsManager.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace dmtest {

// The static inside the function is made at the first call, so the environment below can use it
// during static initialization.
const fs::path& Root() {
  static const fs::path root = testfolders::ProcessRoot("korvana-datamgmt-tests");
  return root;
}

namespace {

class TEnvironment : public testfolders::TFolderEnvironment {
 public:
  TEnvironment() : TFolderEnvironment(Root()) {}
  void SetUp() override {
    TFolderEnvironment::SetUp();
    dbtest::SetUpProgramFolder();
    fs::current_path(dbtest::ProgramFolder());
  }
  void TearDown() override {
    // The broker and its connection go before the base class finishes with the folders that hold
    // the databases.
    FreeSingletons();
    TFolderEnvironment::TearDown();
  }
};

// GoogleTest takes ownership of the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TEnvironment);

}  // namespace

fs::path NewFolder(const std::string& aName) {
  // One counter serves all names, so a second call with the same name gets another folder.
  static int counter = 0;
  const fs::path folder = Root() / "work" / (aName + "-" + std::to_string(++counter));
  fs::create_directories(folder);
  return folder;
}

void FreeSingletons() {
  TArrayManager::FreeInstance();
  TSettingsManager::FreeInstance();
  TDatabaseBroker::FreeInstance();
  TIniObject::FreeInstance();
}

dbtest::TFixtureDb UseFixture(TDbmsType aKind, const std::string& aExtraIni) {
  // Singletons left from an earlier test would still hold its settings and connection.
  FreeSingletons();
  const dbtest::TFixtureDb db = dbtest::BuildFixture(aKind, NewFolder("db"));
  // aExtraIni follows the database keys, so lines without a section header of their own fall under
  // [Database].
  testfiles::WriteFile(testfolders::IniFileUnder(Root()),
                       "[Database]\r\nUseDps=N\r\nDbQualifier=" + db.Provider +
                           "\r\nTempDbms=" + DbmsTypeName(aKind) + "\r\nTempUsername=" + db.User +
                           "\r\nTempPassword=" + db.Password + "\r\n" +
                           aExtraIni);
  dbtest::Activate(db);
  return db;
}

std::vector<std::string> Rows(const std::string& aSql) {
  auto command = TDatabaseBroker::Instance().GetSQLConnection()->Prepare(aSql);
  command->Open();
  std::vector<std::string> rows;
  TDataRow row;
  while (command->Fetch(row)) {
    std::string text;
    for (std::size_t i = 0; i < row.Values.size(); ++i) {
      if (i > 0) text += "|";
      text += IsNull(row.Values[i]) ? "NULL" : FieldValueToStr(row.Values[i]);
    }
    rows.push_back(text);
  }
  return rows;
}

bool TCollector::Has(const std::string& aPart, TUserMessageType aType) const {
  // Text and type must match in the same message.
  for (const auto& [text, type] : Messages)
    if (type == aType && text.find(aPart) != std::string::npos) return true;
  return false;
}

std::string TCollector::Text() const {
  std::string all;
  for (const auto& m : Messages) all += m.first + "\n";
  return all;
}


}  // namespace dmtest
