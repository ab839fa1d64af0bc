// The per-user preference file: seeding from the template, reading and rewriting keys, the reset
// after a change of database, and whether the preferences belong to the database in use.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ExpectError.h"
#include "DbTestSupport.h"
#include "framework/UCookieTool.h"
#include "framework/UIniObject.h"
#include "framework/USettingsBroker.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// Each test runs against its own preference folder, a fresh copy of the template and a main INI
// file that names a small SQLite database. TCookieTool opens the preference file or creates it
// from the template, and then reads, changes or resets it; its relevance depends on the active
// broker and the INI file. This class only supplies a class name, from which getSectionName drops
// the leading T. The broker, the INI object and the environment variables outlive a test unless
// TearDown releases them.
class TOptionsFrameScen : public TObject {
 public:
  std::string ClassName() const override { return "TOptionsFrameScen"; }
};

class CookieTool : public testing::Test {
 protected:
  void SetUp() override {
    SetUpProgramFolder();
    fs::create_directories(ProgramFolder() / "resources");
    // Copied for every test, with overwriting, because one test deletes the template from the
    // shared program folder.
    fs::copy_file(fs::path(KORVANA_SOURCE_DIR) / "resources" / "Cookie.ini",
                  ProgramFolder() / "resources" / "Cookie.ini", fs::copy_options::overwrite_existing);
    // Both variables have to be set before the INI path is worked out below, so that the file
    // lands in the temporary folder.
    setenv("KORVANA_APPDATA", (FFolder.Path() / "appdata").c_str(), 1);
    setenv("KORVANA_COMMON_DOCUMENTS", (FFolder.Path() / "common").c_str(), 1);
    FDb = BuildFixture(TDbmsType::Sqlite, FFolder.Path());
    const fs::path ini = fs::path(TSettingsBroker::GetAppDataFolder()) / TIniObject::getIniName();
    fs::create_directories(ini.parent_path());
    std::ofstream(ini) << "[Database]\nUseDps=N\nDbQualifier=" << FDb.File.string()
                       << "\nTempDbms=Sqlite\nDebugLevel=0\n";
    // Drops an INI object that may already be loaded, so that the next use reads the file just
    // written.
    TIniObject::FreeInstance();
  }
  void TearDown() override {
    TDatabaseBroker::FreeInstance();
    TIniObject::FreeInstance();
    unsetenv("KORVANA_APPDATA");
    unsetenv("KORVANA_COMMON_DOCUMENTS");
  }
  // getIniDir ends with a slash, so the file name can be appended directly.
  static std::string CookieFile() { return TCookieTool::getIniDir() + "Cookie.ini"; }

  TTempFolder FFolder;
  TFixtureDb FDb;
};

}  // namespace

// The first use seeds the file from the template, creating the preference folder; later uses
// open the file as it is. A rewrite changes only keys the file holds.
TEST_F(CookieTool, SeedsOnceAndRewritesExistingKeysOnly) {
  // The folder must be missing at first, otherwise the test would not show that the tool creates
  // it.
  ASSERT_FALSE(fs::exists(TCookieTool::getIniDir()));
  EXPECT_EQ(TCookieTool::getIniDir(),
            (FFolder.Path() / "appdata" / "Moswick" / TSettingsBroker::GetAppName()).string() + "/");
  {
    TCookieTool tool(CookieFile());
    ASSERT_TRUE(tool.HasFile());
    EXPECT_EQ(tool.getSetting("OptionsFrameScen", "CutoffOptimisation"), "N");
    tool.updateSetting("LeftFrame", "DekadNo", "12");
    // The key is not in the file, so the call changes nothing and raises nothing.
    tool.updateSetting("LeftFrame", "NoSuchKey", "x");
    EXPECT_EQ(tool.getSetting("LeftFrame", "DekadNo"), "12");
  }
  // The first tool is gone by now, so this one reads the values back from the file.
  TCookieTool again(CookieFile());
  EXPECT_EQ(again.getSetting("LeftFrame", "DekadNo"), "12") << "not seeded again";
  // An absent key reads as empty text, not as an error.
  EXPECT_EQ(again.getSetting("LeftFrame", "NoSuchKey"), "");
  EXPECT_EQ(again.getSetting("LeftFrame", "RegMapId"), "");
  EXPECT_EQ(again.getSetting("leftframe", "DekadNo"), "") << "sections compared with regard to case";
  EXPECT_EQ(TCookieTool::getSectionName(TOptionsFrameScen()), "OptionsFrameScen");
}

TEST_F(CookieTool, WithoutTemplateWarnsAndHasNoFile) {
  fs::remove(ProgramFolder() / "resources" / "Cookie.ini");
  // Has to exist before the tool, since the warning comes from the constructor.
  TMessageBoxes boxes;
  TCookieTool tool(CookieFile());
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Could not initiate cookie meant for storing preferences."});
  EXPECT_FALSE(tool.isRelevant());
  // Without a file, reading, writing and resetting all raise, whereas isRelevant just answers
  // false.
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { tool.getSetting("LeftFrame", "DekadNo"); },
           [&] { tool.updateSetting("LeftFrame", "DekadNo", "3"); }, [&] { tool.resetFile(); }})
    EXPECT_EQ(ErrorOf(call), "CookieTool was not properly initialised!");
}

// The reset turns Y into N, keeps N and empties everything else; an earlier backup is no obstacle.
TEST_F(CookieTool, ResetAfterAChangeOfDatabase) {
  {
    TCookieTool tool(CookieFile());
    // The values cover the kinds of entry the reset treats differently: a Y, a number, an id and a
    // path.
    tool.updateSetting("OptionsFrameScen", "CutoffOptimisation", "Y");
    tool.updateSetting("OptionsFrameScen", "CutoffScore", "0.75");
    tool.updateSetting("LeftFrame", "RegMapId", "17");
    tool.updateSetting("FormMain", "FolderWithSettingsFiles", "/home/analyst/settings");
  }
  fs::path backup = CookieFile();
  backup.replace_extension(".bak");
  // A backup left from earlier lies in the way; the reset has to cope with it and leave none
  // behind.
  std::ofstream(backup) << "old";
  TCookieTool tool(CookieFile());
  tool.resetFile();
  // The tool has let go of its file after the reset, so the results are read through a new one.
  EXPECT_FALSE(tool.HasFile());
  EXPECT_FALSE(fs::exists(backup));
  TCookieTool after(CookieFile());
  struct TCase {
    const char* Section;
    const char* Key;
    // OverwriteRecs was not changed above, so its N shows that an existing N survives.
    const char* Value;
  } cases[] = {{"OptionsFrameScen", "CutoffOptimisation", "N"}, {"ImportVoskFrame", "OverwriteRecs", "N"},
               {"OptionsFrameScen", "CutoffScore", ""},         {"LeftFrame", "RegMapId", ""},
               {"FormMain", "FolderWithSettingsFiles", ""}};
  for (const auto& c : cases) EXPECT_EQ(after.getSetting(c.Section, c.Key), c.Value) << c.Key;
}

// Preferences belong to the database that the main INI file configures.
TEST_F(CookieTool, RelevantOnlyForTheConfiguredDatabase) {
  TCookieTool tool(CookieFile());
  EXPECT_FALSE(tool.isRelevant()) << "no broker yet";
  TDatabaseBroker::Instance(FDb.File.string(), "", "", "Sqlite", false);
  EXPECT_TRUE(tool.isRelevant());
  TTempFolder other;
  const TFixtureDb otherDb = BuildFixture(TDbmsType::Sqlite, other.Path());
  // Needed because Instance with values activates only an inactive broker; without this call the
  // first database would stay in use.
  TDatabaseBroker::Instance().InActivate();
  TDatabaseBroker::Instance(otherDb.File.string(), "", "", "Sqlite", false);
  // The INI file still names the first database, so the preferences do not apply to the second.
  EXPECT_FALSE(tool.isRelevant()) << "switched without saving it to the INI file";
}
