#include "TestFolders.h"

#include <unistd.h>

#include <cstdlib>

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

}  // namespace testfolders
