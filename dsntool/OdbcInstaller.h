// Registering a data source in the user's or the system's odbc.ini, the file that unixODBC's
// installer library names for the scope.
//
// The driver's own set-up routine is not used (the driver registered under the Access name has
// none here). Nor is the installer's writer: it rewrites the file in place several times per data
// source, so that a kill or a full disk leaves it cut or empty, and it splits lines longer than it
// reads. The file is written whole beside the old one and then takes its place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace brellin {

// One key=value entry of a data source; the entry "DSN" names the data source.
struct TAttribute {
  std::string key;
  std::string value;
};
using TAttributeList = std::vector<TAttribute>;

enum class TDsnScope { User, System };

// The longest value of aKey that the installer and the drivers read from odbc.ini whole: they cut
// a longer line silently.
std::size_t MaxValueLength(const std::string& aKey);

// Section names of odbc.ini that belong to the ODBC configuration itself ("ODBC",
// "ODBC Data Sources", "Default"; compared without regard to case): no data source may take them.
bool IsReservedSectionName(const std::string& aName);

// The longest data-source name the installer takes, and the characters it refuses in one.
inline constexpr std::size_t kMaxDataSourceNameLength = 32;
inline constexpr const char* kRefusedNameCharacters = "[]{}(),;?*=!@\\";

// The odbc.ini that the installer reads and writes for `scope`, as this process's environment
// (ODBCINI, ODBCSYSINI, the home folder) decides.
std::string DataSourceFilePath(TDsnScope scope);

// A data source as the odbc.ini of one scope holds it: its name as spelled there, its driver and its
// database file ("DBQ", else "Database"; empty when it names none).
struct TRegisteredDataSource {
  std::string name;
  std::string driver;
  std::string file;
};
// The data source `name` in the odbc.ini of `scope` (names compared as the installer does), if
// that file has one.
std::optional<TRegisteredDataSource> FindDataSource(TDsnScope scope, const std::string& name);

// The installer's first error after a failed call.
struct TInstallerError {
  unsigned long code = 0;
  std::string message;
};

// Writes the data source named by the "DSN" entry of `attributes` for `driver`, with every other
// entry as a key of its section, into the odbc.ini of `scope`; every other line of the file stays
// as it was. An existing data source of that name is replaced in its place. The entries are read
// back from the file written. On failure (the file is no regular file, cannot be written whole, or
// does not read back as written) fills `error` and answers false; the file is then as it was.
bool AddDataSource(TDsnScope scope, const std::string& driver, const TAttributeList& attributes,
                   TInstallerError& error);

}  // namespace brellin
