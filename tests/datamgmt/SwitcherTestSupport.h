#pragma once
// The ODBC set-up of the database-switcher tests, made once before any ODBC call of the process:
// the SQLite ODBC driver registered under the Access driver's name in a private odbcinst.ini, and
// data sources registered by brellin in the private odbc.ini: "Crop_DB" on a fixture database
// named crops.mdb, and "Gone_DB" on a file that was removed afterwards. The data sources are as
// brellin wrote them: the SQLite driver finds its file under "Database" beside "DBQ".

#include <filesystem>
#include <string>

namespace swtest {

constexpr const char* kCropDsn = "Crop_DB";
constexpr const char* kGoneDsn = "Gone_DB";

// The folder of the data sources' files.
const std::filesystem::path& DsnFolder();
// The file of Crop_DB (a fixture database) and the removed file of Gone_DB.
std::filesystem::path CropFile();
std::filesystem::path GoneFile();

// Registers a further data source aName on the existing file aFile with brellin (after the
// environment is set up, within a test).
void RegisterDataSource(const std::string& aName, const std::filesystem::path& aFile);

}  // namespace swtest
