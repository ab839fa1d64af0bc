// Registration of an ODBC data source for an Access database file, reported line by line.
#pragma once

#include <exception>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "OdbcInstaller.h"

namespace brellin {

inline constexpr const char* kAccessDriverName = "Microsoft Access Driver (*.mdb, *.accdb)";

// Raised for a name or path that cannot be written into odbc.ini as it stands.
class EDataSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The data-source name without surrounding blanks (every reader of odbc.ini drops them; a note
// on `out` says so). Raises EDataSourceError, naming the rule, for a name that is empty then, that
// is a section name of the ODBC configuration itself, or that the installer refuses: a control
// character, more than 32 characters, or one of []{}(),;?*=!@\.
std::string CheckedName(const std::string& name, std::ostream& out);

// The entries "DSN", "DBQ", "Database" (the same path, for the SQLite ODBC driver under the Access
// driver's name) and "Description" of the data source. Raises EDataSourceError when the
// name or the path holds a control character (a line break would start a new key or section in
// odbc.ini, for instance one naming another driver library), or when the path is longer than
// odbc.ini keeps (it would be cut silently).
TAttributeList BuildAttributes(const std::string& name, const std::string& path, const std::string& description);

// The name with every "_" replaced by a blank.
std::string DescriptionOf(const std::string& name);

// Whether the data source goes to the system's odbc.ini: the effective user is root.
bool IsAdministrator();

// Finds the database file for `path` and registers the data source `name` for it with the Access
// driver, writing every step to `out`: also what a data source of that name that it replaced
// pointed to, and, when the installer fails, what keeps its odbc.ini from being written. Answers whether the data source was registered; an error
// raised on the way is written to `out` as its class name and message.
bool RegisterDataSource(const std::string& name, const std::string& path, std::ostream& out);

// The class name of an exception, without namespaces.
std::string ClassName(const std::exception& error);

}  // namespace brellin
