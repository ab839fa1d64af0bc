// The program folders of the settings broker: the short program name, the application-data
// folder below the common documents, and the home folder for saved files with its fallbacks for
// a documents folder on a network share.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "framework/UApplication.h"
#include "framework/USettingsBroker.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"

namespace {

namespace fs = std::filesystem;
using namespace settings_test;

// Sets an environment variable for the scope and restores the former value.
class TEnvVar {
 public:
  TEnvVar(const char* aName, const std::optional<std::string>& aValue) : FName(aName), FOld(platform::GetEnvVar(aName)) {
    if (aValue) setenv(aName, aValue->c_str(), 1); else unsetenv(aName);
  }
  ~TEnvVar() {
    if (FOld) setenv(FName, FOld->c_str(), 1); else unsetenv(FName);
  }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

TEST(Folders, ShortNameAndApplicationDataFolder) {
  EXPECT_EQ(TSettingsBroker::GetAppName(), "framework_settings_tests");
  const std::string common = (TestRoot() / "common").string() + "/";
  EXPECT_EQ(TSettingsBroker::GetCommonDocumentsFolder(), common);
  EXPECT_EQ(TSettingsBroker::GetAppDataFolder(), common + "Moswick/framework_settings_tests/");
  EXPECT_EQ(TSettingsBroker::GetUserAppDataFolder(), (TestRoot() / "appdata").string() + "/");
  EXPECT_EQ(TSettingsBroker::GetCommonAppDataFolder(), (TestRoot() / "commonappdata").string() + "/");
}

TEST(Folders, HomeFolderIsTheLocalDocumentsFolderElseHomeElseApplicationData) {
  const std::string documents = (TestRoot() / "documents").string();
  {
    TEnvVar home("Home", "/srv/home/h7");
    EXPECT_EQ(TSettingsBroker::GetHomeFolder(), documents + "/");  // local documents: Home ignored
  }
  // "//" names a network share; this one exists (POSIX reads a leading "//" as the root).
  TEnvVar share("KORVANA_DOCUMENTS", "/" + documents);
  {
    TEnvVar home("Home", "H:\\");
    EXPECT_EQ(TSettingsBroker::GetHomeFolder(), "H:\\");  // returned unchanged
  }
  {
    TEnvVar home("Home", std::nullopt);
    EXPECT_EQ(TSettingsBroker::GetHomeFolder(), (TestRoot() / "appdata").string() + "/Moswick/");
  }
  EXPECT_TRUE(TSettingsBroker::IsUncPath("/" + documents));
  EXPECT_FALSE(TSettingsBroker::IsUncPath("//no/such/share"));
  EXPECT_FALSE(TSettingsBroker::IsRemoteDrive(documents));
  EXPECT_THROW(TSettingsBroker::IsRemoteDrive("/"), std::runtime_error);
}

TEST(Folders, ApplicationDataFolderIsMadeAndBecomesTheCurrentLocation) {
  TSettingsBroker broker;
  broker.CheckAppDataFolder();
  EXPECT_EQ(broker.GetCurrentLocation(), TSettingsBroker::GetAppDataFolder());
  EXPECT_TRUE(fs::is_directory(TSettingsBroker::GetAppDataFolder()));

  // A folder that cannot be made (a file stands in its way) is fatal; the location is set still.
  WriteFile(TestRoot() / "blocked", "");
  TEnvVar common("KORVANA_COMMON_DOCUMENTS", (TestRoot() / "blocked").string());
  std::vector<std::string> boxes;
  SetMessageBoxHandler([&](const std::string& t, TUserMessageType) { boxes.push_back(t); });
  ClearProgramEndRequest();
  broker.CheckAppDataFolder();
  SetMessageBoxHandler(nullptr);
  const std::string folder = (TestRoot() / "blocked").string() + "/Moswick/framework_settings_tests/";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Fatal error! Directory " + folder + " not found!");
  EXPECT_TRUE(ProgramEndRequested());
  ClearProgramEndRequest();
  EXPECT_EQ(broker.GetCurrentLocation(), folder);
}

}  // namespace
