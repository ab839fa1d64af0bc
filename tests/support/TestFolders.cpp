#include "TestFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace testfolders {

fs::path ProcessRoot(const std::string& aPrefix) {
  return fs::temp_directory_path() / (aPrefix + "-" + std::to_string(getpid()));
}

void PointFoldersAt(const fs::path& aRoot) {
  fs::create_directories(aRoot / "documents");
  setenv("KORVANA_DOCUMENTS", (aRoot / "documents").c_str(), 1);
  setenv("KORVANA_COMMON_DOCUMENTS", (aRoot / "common").c_str(), 1);
  setenv("KORVANA_APPDATA", (aRoot / "appdata").c_str(), 1);
  setenv("KORVANA_COMMON_APPDATA", (aRoot / "commonappdata").c_str(), 1);
}

fs::path IniFileUnder(const fs::path& aRoot) {
  const std::string app = platform::ProgramFile().filename().string();
  const std::string shortName = app.substr(0, app.find('.'));
  return aRoot / "common" / "Moswick" / shortName / (shortName + ".ini");
}

TFolderEnvironment::TFolderEnvironment(fs::path aRoot, fs::path aProgramFolder)
    : FRoot(std::move(aRoot)), FProgramFolder(std::move(aProgramFolder)) {}

// A root named after this process that exists already is what an earlier process of the same id
// left when it was killed or aborted: its files (a fixture database among them) are not ours.
void TFolderEnvironment::SetUp() {
  std::error_code ec;
  fs::remove_all(FRoot, ec);
  fs::create_directories(FRoot / "tmp");
  PointFoldersAt(FRoot);
  setenv("TMP", (FRoot / "tmp").c_str(), 1);
  if (FProgramFolder.empty()) return;
  platform::SetProgramFolderForTesting(FProgramFolder);
  fs::current_path(FProgramFolder);
}

// The working folder leaves aRoot first: a folder in use may not go away. (TMP may name a folder
// a test has removed, so the folder above aRoot is taken, not the temporary folder.)
void TFolderEnvironment::TearDown() {
  platform::SetProgramFolderForTesting({});
  std::error_code ec;
  fs::current_path(FRoot.parent_path(), ec);
  fs::remove_all(FRoot, ec);
}

}  // namespace testfolders
