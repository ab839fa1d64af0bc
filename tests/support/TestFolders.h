#pragma once
// The folders a test program gives the system: the four folder variables of the platform layer
// pointed below one temporary root, so that no test reads or writes anything of the user's.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testfolders {

// A root folder of this test process under the system's temporary folder ("<aPrefix>-<pid>").
std::filesystem::path ProcessRoot(const std::string& aPrefix);

// KORVANA_DOCUMENTS, KORVANA_COMMON_DOCUMENTS, KORVANA_APPDATA and KORVANA_COMMON_APPDATA point at
// documents/, common/, appdata/ and commonappdata/ below aRoot (documents/ is created).
void PointFoldersAt(const std::filesystem::path& aRoot);

// Where the program reads its INI file when the folders point at aRoot:
// common/Moswick/<short program name>/<short program name>.ini.
std::filesystem::path IniFileUnder(const std::filesystem::path& aRoot);

// A test program's own folder tree, made when the program starts and removed when it ends: the
// folder variables point below aRoot, TMP at aRoot/tmp, and the program folder and the working
// folder are aProgramFolder (when one is given; a derived environment may set them itself).
class TFolderEnvironment : public ::testing::Environment {
 public:
  explicit TFolderEnvironment(std::filesystem::path aRoot, std::filesystem::path aProgramFolder = {});
  void SetUp() override;
  void TearDown() override;

 private:
  std::filesystem::path FRoot;
  std::filesystem::path FProgramFolder;
};

}  // namespace testfolders
