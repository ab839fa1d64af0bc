/*
 * Works out which kinds of database file can be used on this machine, lists the files of a folder,
 * and moves the shared broker from one connection to another. The driver test decides both which
 * file types are offered and which masks a folder is searched with, and a probe set for tests
 * replaces it everywhere. For a switch, CurrentConnection has to be read and CheckConnectable
 * called before ConnectOrRestore, which makes the active broker inactive first and needs the
 * former values to go back to them. Failures of the checks and of the connection are raised as
 * runtime errors with a text for the user.
 */
#include "datamgmt/UDatabaseSwitch.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "framework/UDatabaseBroker.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string aText) {
  std::transform(aText.begin(), aText.end(), aText.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return aText;
}

// Handed out by reference so that the setter can replace the stored function; while it is empty,
// IsDriverInstalled asks the machine.
std::function<bool(TFileBasedDbSystem)>& DriverProbe() {
  static std::function<bool(TFileBasedDbSystem)> probe;
  return probe;
}

bool MachineHasDriver(TFileBasedDbSystem aKind) {
  switch (aKind) {
    case TFileBasedDbSystem::fdAccess: return TDatabaseBroker::ScanForDriver("(*.mdb, *.accdb)");
    case TFileBasedDbSystem::fdSqlite: return true;
    case TFileBasedDbSystem::fdFirebird: {
      // Loading the library is itself the test. RTLD_LOCAL keeps its symbols from being used by
      // libraries loaded later, and the handle is closed at once because only the answer matters.
      void* library = dlopen("libfbclient.so.2", RTLD_LAZY | RTLD_LOCAL);
      if (library == nullptr) return false;
      dlclose(library);
      return true;
    }
    case TFileBasedDbSystem::fdNone: break;
  }
  return false;
}

// The value of a "KEY=value" item of an ODBC connection string (a value in braces with "}}" for
// a brace); empty when absent.
std::string ConnectionStringValue(const std::string& aText, const std::string& aKey) {
  size_t at = 0;
  // Each pass reads one item from position at. For "DSN=x;PWD={a}}b}" and the key "PWD", the first
  // pass reads dsn with x and moves at to 6; the second reads the braced value, turns "}}" into
  // one brace and returns "a}b".
  while (at < aText.size()) {
    const size_t eq = aText.find('=', at);
    if (eq == std::string::npos) break;
    const std::string key = Lower(aText.substr(at, eq - at));
    std::string value;
    size_t next = eq + 1;
    if (next < aText.size() && aText[next] == '{') {
      // Inside braces a semicolon belongs to the value, so the end is found by walking to a single
      // closing brace rather than by searching for ';'.
      for (++next; next < aText.size(); ++next) {
        if (aText[next] == '}') {
          if (next + 1 < aText.size() && aText[next + 1] == '}') {
            value += '}';
            ++next;
            continue;
          }
          ++next;
          break;
        }
        value += aText[next];
      }
      next = aText.find(';', next);
    } else {
      const size_t semicolon = aText.find(';', next);
      value = aText.substr(next, semicolon == std::string::npos ? std::string::npos : semicolon - next);
      next = semicolon;
    }
    // Compared before the test for the end of the text, so that a last item without a closing
    // semicolon is still found. The first item with the key wins, whatever its case.
    if (key == Lower(aKey)) return value;
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return {};
}

void Activate(const TConnectionValues& aValues) {
  TDatabaseBroker::Instance(aValues.Provider, aValues.Username, aValues.Password, aValues.Dbms, aValues.UseDps);
}

}  // namespace

TFileBasedDbSystem KindOfEntry(const std::string& aEntryText) {
  const std::string text = Lower(aEntryText);
  if (text.find("access") != std::string::npos) return TFileBasedDbSystem::fdAccess;
  if (text.find("sqlite") != std::string::npos) return TFileBasedDbSystem::fdSqlite;
  return TFileBasedDbSystem::fdFirebird;
}

TFileBasedDbSystem KindOfDbmsName(const std::string& aName) {
  const std::string name = Lower(aName);
  if (name == "sqlite") return TFileBasedDbSystem::fdSqlite;
  if (name == "access") return TFileBasedDbSystem::fdAccess;
  return TFileBasedDbSystem::fdFirebird;
}

bool IsDriverInstalled(TFileBasedDbSystem aKind) {
  return DriverProbe() ? DriverProbe()(aKind) : MachineHasDriver(aKind);
}

void SetDriverProbeForTesting(std::function<bool(TFileBasedDbSystem)> aProbe) { DriverProbe() = std::move(aProbe); }

std::vector<std::string> FileTypeEntries() {
  std::vector<std::string> entries;
  if (IsDriverInstalled(TFileBasedDbSystem::fdSqlite)) entries.push_back(kSqliteEntry);
  if (IsDriverInstalled(TFileBasedDbSystem::fdAccess)) entries.push_back(kAccessEntry);
  if (IsDriverInstalled(TFileBasedDbSystem::fdFirebird)) entries.push_back(kFirebirdEntry);
  return entries;
}

std::vector<std::string> GetFileMasks(TFileBasedDbSystem aKind) {
  switch (aKind) {
    case TFileBasedDbSystem::fdAccess:
      if (IsDriverInstalled(aKind)) return {"*.mdb", "*.accdb"};
      return {"*.mdb"};
    case TFileBasedDbSystem::fdSqlite:
      if (IsDriverInstalled(aKind)) return {"*.db", "*.db3"};
      return {};
    case TFileBasedDbSystem::fdFirebird:
      if (IsDriverInstalled(aKind)) return {"*.fdb"};
      return {};
    case TFileBasedDbSystem::fdNone: break;
  }
  return {};
}

std::vector<std::string> ListDatabaseFiles(const fs::path& aFolder, TFileBasedDbSystem aKind, bool aShowDsnFiles) {
  std::vector<std::string> names;
  std::error_code ec;
  std::vector<fs::path> files;
  // With the error code a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(aFolder, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  // Sorting once here gives every mask its names in order: a.db3, b.db and c.db are listed as
  // b.db, c.db, a.db3, because "*.db" is gone through before "*.db3".
  std::sort(files.begin(), files.end());
  for (const std::string& mask : GetFileMasks(aKind)) {
    const std::string extension = mask.substr(1);  // ".mdb"
    for (const fs::path& file : files) {
      // Only the file's extension is lowered, so the masks in GetFileMasks must stay in lower case
      // to match.
      if (Lower(file.extension().string()) != extension) continue;
      if (aKind == TFileBasedDbSystem::fdAccess && !aShowDsnFiles) {
        std::string dsn;
        // Only whether a data source exists counts here; its name in dsn is not used.
        if (FindDsnForDbFile(file.string(), dsn)) continue;
      }
      if (IsFileBasedExtension(extension.substr(1))) names.push_back(file.filename().string());
    }
  }
  return names;
}

TStringList IniChanges(bool aPreconfigured, const std::string& aPath, TFileBasedDbSystem aKind,
                       const std::string& aUsername) {
  TStringList lines;
  if (aPreconfigured) {
    lines.Add("UseDps=Y");
    return lines;
  }
  lines.Add("UseDps=N");
  lines.Add("DbQualifier=" + aPath);
  lines.Add("TempDbms=" + DbmsNameOf(aKind));
  if (aKind == TFileBasedDbSystem::fdFirebird) lines.Add("TempUsername=" + aUsername);
  return lines;
}

bool CurrentConnection(TConnectionValues& aValues) {
  TDatabaseBroker* broker = nullptr;
  try {
    // Instance without values can raise; that is taken as having no connection. On both ways out
    // with false, aValues is left unchanged.
    broker = &TDatabaseBroker::Instance();
  } catch (const std::exception&) {
    return false;
  }
  const TSQLConnection* connection = broker->GetSQLConnection();
  if (connection == nullptr) return false;
  aValues.Provider = broker->DbxProviderStr();
  aValues.Username = broker->Username();
  aValues.Dbms = broker->DatabaseMgmtSystem();
  aValues.UseDps = broker->UseDps();
  // The password is looked for first as a parameter of its own, then as the PWD item of an ODBC
  // connection string. It stays empty when neither holds one.
  aValues.Password = connection->HasParam("Password") ? connection->Param("Password") : std::string();
  if (aValues.Password.empty() && connection->HasParam("ConnectionString"))
    aValues.Password = ConnectionStringValue(connection->Param("ConnectionString"), "PWD");
  return true;
}

void CheckConnectable(const TConnectionValues& aTarget) {
  // Names other than sqlite and access count as Firebird, so with UseDps a target such as "Oracle"
  // leaves at the kind test below without a file check.
  const TFileBasedDbSystem kind = KindOfDbmsName(aTarget.Dbms);
  if (aTarget.Dbms == "Access" && !IsDriverInstalled(TFileBasedDbSystem::fdAccess))
    throw std::runtime_error("Microsoft Access Driver (*.mdb, *.accdb) is required!");
  std::error_code ec;
  if (!aTarget.UseDps) {
    // The error code makes a path that cannot be examined count as not found, instead of raising a
    // filesystem error with another text.
    if (!fs::is_regular_file(ConfiguredPath(aTarget.Provider), ec))
      throw std::runtime_error("File " + aTarget.Provider + " not found!");
    return;
  }
  if (kind != TFileBasedDbSystem::fdAccess) return;
  for (const TOdbcDataSource& source : ListOdbcDataSources()) {
    // When no data source has the provider's name, the loop ends without an error and it is left
    // to the connection attempt to fail.
    if (source.Name != aTarget.Provider) continue;
    const std::string file = DataSourceFile(source);
    if (!file.empty() && !fs::is_regular_file(ConfiguredPath(file), ec))
      throw std::runtime_error("File " + file + " not found!");
  }
}

void ConnectOrRestore(const TConnectionValues& aTarget, const TConnectionValues* aPrevious) {
  // An active broker would answer as it is, on its old database.
  try {
    // Whatever this raises is swallowed, for instance when there is no broker yet, and the
    // activation below is tried in any case.
    TDatabaseBroker::Instance().InActivate();
  } catch (const std::exception&) {
  }
  try {
    Activate(aTarget);
  } catch (const std::exception& e) {
    const std::string message = e.what();
    if (aPrevious != nullptr) {
      try {
        TDatabaseBroker::Instance(aPrevious->Provider, aPrevious->Username, aPrevious->Password, aPrevious->Dbms,
                                  aPrevious->UseDps);
      } catch (const std::exception& again) {
        // Both errors go into one text, since the caller has to know that neither the target nor
        // the former database is connected.
        throw std::runtime_error(message + "\nThe former database could not be connected again: " + again.what());
      }
    }
    throw std::runtime_error(message);
  }
}

bool IsWritableDatabaseFile(const std::filesystem::path& aFile) {
  struct stat st {};
  if (stat(aFile.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) == 0) return false;
  // A bare name such as "data.db" has no parent path, and access on an empty path fails, so the
  // current folder is tested instead.
  const std::filesystem::path folder = aFile.has_parent_path() ? aFile.parent_path() : std::filesystem::path(".");
  return access(aFile.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK) == 0;
}
