/*
 * Names the kinds of file database and finds the ODBC data source that already points at a given
 * file. In the search, FindDsnForDbFile lists the sources through ListSources, reads each
 * candidate's file with DataSourceFile, passes both paths through ConfiguredPath and lets
 * IsSameFile compare them on disk. No state outlives a call: each listing allocates its own ODBC
 * environment and frees it on return.
 */
#include "datamgmt/UOdbcHelpers.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <stdexcept>

#include "framework/UTextUtilities.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string aText) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 would be where char is signed.
  std::transform(aText.begin(), aText.end(), aText.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return aText;
}

// An ODBC environment for one search; freed on every path out.
class TOdbcEnvironment {
 public:
  TOdbcEnvironment() {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv))) {
      FEnv = SQL_NULL_HENV;
      return;
    }
    // The ODBC version has to be declared before the environment is used; without it the driver
    // manager refuses SQLDataSources with a sequence error.
    SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  ~TOdbcEnvironment() {
    if (FEnv != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
  }
  // A copy would own the same handle, and the second destructor would free it again.
  TOdbcEnvironment(const TOdbcEnvironment&) = delete;
  TOdbcEnvironment& operator=(const TOdbcEnvironment&) = delete;
  SQLHENV Handle() const { return FEnv; }

 private:
  SQLHENV FEnv = SQL_NULL_HENV;
};

bool ListSources(std::vector<TOdbcDataSource>& aSources) {
  const TOdbcEnvironment env;
  if (env.Handle() == SQL_NULL_HENV) return false;
  SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
  SQLCHAR driver[257];
  SQLSMALLINT nameLength = 0, driverLength = 0;
  // SQL_FETCH_FIRST starts the enumeration over user and system sources; repeating it would
  // restart the list, so the loop switches to SQL_FETCH_NEXT after the first source. The end of
  // the list and an error both end the loop, so true means only that an environment was had.
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDataSources(env.Handle(), direction, name, sizeof name, &nameLength, driver,
                                      sizeof driver, &driverLength))) {
    aSources.push_back({reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(driver)});
    direction = SQL_FETCH_NEXT;
  }
  return true;
}

}  // namespace

std::string DbSystemName(TFileBasedDbSystem aKind) {
  switch (aKind) {
    case TFileBasedDbSystem::fdAccess: return "access";
    case TFileBasedDbSystem::fdSqlite: return "sqlite";
    case TFileBasedDbSystem::fdFirebird: return "firebird";
    case TFileBasedDbSystem::fdNone: break;
  }
  return "none";
}

std::string DbmsNameOf(TFileBasedDbSystem aKind) {
  std::string name = DbSystemName(aKind);
  // The first character exists for every kind, since DbSystemName falls back to "none".
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

std::string ExtensionName(TFileBasedExtension aExtension) {
  switch (aExtension) {
    case TFileBasedExtension::feMdb: return "mdb";
    case TFileBasedExtension::feAccdb: return "accdb";
    case TFileBasedExtension::feDb: return "db";
    case TFileBasedExtension::feDb3: return "db3";
    case TFileBasedExtension::feFdb: return "fdb";
  }
  return {};
}

bool IsFileBasedExtension(const std::string& aLowerCaseName) {
  for (auto e : {TFileBasedExtension::feMdb, TFileBasedExtension::feAccdb, TFileBasedExtension::feDb,
                 TFileBasedExtension::feDb3, TFileBasedExtension::feFdb})
    if (ExtensionName(e) == aLowerCaseName) return true;
  return false;
}

fs::path ConfiguredPath(const std::string& aText) {
  std::string text = aText;
  std::replace(text.begin(), text.end(), '\\', '/');
  return fs::path(text);
}

bool IsSameFile(const fs::path& aFirst, const fs::path& aSecond) {
  std::error_code ec;
  // The error_code overloads make a missing or unreachable file answer false instead of throwing,
  // so one stale data source does not end the search.
  if (!fs::is_regular_file(aFirst, ec) || !fs::is_regular_file(aSecond, ec)) return false;
  const bool same = fs::equivalent(aFirst, aSecond, ec);
  return !ec && same;
}

std::vector<TOdbcDataSource> ListOdbcDataSources() {
  std::vector<TOdbcDataSource> sources;
  ListSources(sources);
  return sources;
}

std::string DataSourceFile(const TOdbcDataSource& aSource) {
  const char* key = Lower(aSource.Driver).find("access") != std::string::npos ? "DBQ" : "Database";
  // The driver manager cuts a value to the buffer without saying so: a value that fills the buffer
  // is read again with a larger one, so that a long path is never taken for another file.
  std::vector<char> buffer(1024);
  for (;;) {
    const int length = SQLGetPrivateProfileString(aSource.Name.c_str(), key, "", buffer.data(),
                                                   static_cast<int>(buffer.size()), "odbc.ini");
    if (length < 0) return {};
    // A value is accepted only when it leaves room to spare: with 1024 bytes, a length of 1022 is
    // returned, while 1023 may be a cut value and is read again with 2048.
    if (static_cast<std::size_t>(length) + 1 < buffer.size()) return Trim(std::string(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

bool FindDsnForDbFile(const std::string& aFile, std::string& aDsn) {
  try {
    std::vector<TOdbcDataSource> sources;
    if (!ListSources(sources)) return false;
    const fs::path file = ConfiguredPath(aFile);
    for (const TOdbcDataSource& source : sources) {
      const std::string driver = Lower(source.Driver);
      // Other drivers are passed over before odbc.ini is read for them. The first match in the
      // driver manager's order wins, and aDsn keeps its old value when there is none.
      if (driver.find("access") == std::string::npos && driver.find("sqlite") == std::string::npos) continue;
      const std::string path = DataSourceFile(source);
      if (!path.empty() && IsSameFile(ConfiguredPath(path), file)) {
        aDsn = source.Name;
        return true;
      }
    }
    return false;
  } catch (const std::exception& e) {
    // Callers see one exception type with the original message; the concrete type, such as a
    // filesystem error, is dropped here.
    throw std::runtime_error(e.what());
  }
}
