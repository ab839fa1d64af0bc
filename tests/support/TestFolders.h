#pragma once
// The folders a test program gives the system: the four folder variables of the platform layer
// pointed below one temporary root, so that no test reads or writes anything of the user's.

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

}  // namespace testfolders
