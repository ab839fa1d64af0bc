/*
 * Runs the program's SQL, mostly read from query files, against one active database of four kinds.
 * Activate prepares the connection of the chosen kind and opens it; after that each query reserves
 * one of four pooled datasets, sets its text, prepares, binds, opens and fetches, and a scope
 * guard gives the dataset back. Placeholders in query files are checked and spliced into the text,
 * or bound as parameters where that keeps the meaning. Query texts are cached by file stamp, and a
 * connection generation tells other code when its cached answers are out of date.
 */
#include "framework/UDatabaseBroker.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "framework/UApplication.h"
#include "framework/UBoundValue.h"
#include "framework/UDbxConnections.h"
#include "framework/UEntities.h"
#include "framework/UIndicatorWriteRecord.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

// --- the pooled dataset ---------------------------------------------------------------------

void TSQLDataSet::SetSQLConnection(TSQLConnection* aConnection) {
  // The prepared command belongs to the old connection, so it is dropped before the pointer
  // changes.
  Close();
  FCommand.reset();
  FConnection = aConnection;
}

void TSQLDataSet::SetCommandText(const std::string& aText) {
  Close();
  FCommand.reset();
  FCommandText = aText;
}

// Builds a new command from the current text, so values bound before this call are gone: set the
// text, prepare, bind, then open or execute.
void TSQLDataSet::Prepare() {
  if (FConnection == nullptr) throw std::runtime_error(FName + ": no connection");
  FCommand = FConnection->Prepare(FCommandText);
}

// Binding, opening and executing all come through here, which turns a forgotten Prepare into an
// error that names the dataset.
TSQLCommand& TSQLDataSet::Command() const {
  if (!FCommand) throw std::runtime_error(FName + ": statement not prepared");
  return *FCommand;
}

const std::vector<std::string>& TSQLDataSet::ParamNames() const { return Command().ParamNames(); }

// Lets callers offer more parameters than a statement uses: GetScalarResult and UseObjects bind
// just those found here. Letter case does not count.
bool TSQLDataSet::HasParam(const std::string& aName) const {
  for (const auto& n : ParamNames())
    if (SameText(n, aName)) return true;
  return false;
}

void TSQLDataSet::BindText(const std::string& aName, const std::string& aValue) {
  Command().BindText(aName, aValue);
}
void TSQLDataSet::BindInteger(const std::string& aName, long long aValue) {
  Command().BindInteger(aName, aValue);
}
void TSQLDataSet::BindFloat(const std::string& aName, double aValue) {
  Command().BindFloat(aName, aValue);
}
void TSQLDataSet::Bind(const TBoundValue& aValue) { aValue.BindTo(Command()); }

void TSQLDataSet::Open() {
  Command().Open();
  // Set after Open has succeeded; after a failed one Next answers false instead of fetching.
  FActive = true;
}

bool TSQLDataSet::Next(TDataRow& aRow) { return FActive && Command().Fetch(aRow); }

long long TSQLDataSet::ExecSQL() { return Command().Execute(); }

// Drops the prepared command as well as the rows, so the dataset needs Prepare again before its
// next use. The command text and the connection stay.
void TSQLDataSet::Close() {
  FCommand.reset();
  FActive = false;
}

// --- the singleton --------------------------------------------------------------------------

namespace {

// Runs a clean-up when the scope ends, however it ends; a failing clean-up is dropped so that it
// never hides the error that ended the scope.
template <class F>
struct TOnScopeExit {
  F Fn;
  ~TOnScopeExit() {
    try {
      Fn();
    } catch (...) {
    }
  }
};

std::unique_ptr<TDatabaseBroker>& TheBroker() {
  static std::unique_ptr<TDatabaseBroker> broker;
  return broker;
}

TCredentialsCallback& TheCredentialsCallback() {
  static TCredentialsCallback callback;
  return callback;
}

std::function<void()>& TheMessagePump() {
  static std::function<void()> pump;
  return pump;
}

TDatabaseBroker::TConnectionFactory& TheConnectionFactory() {
  static TDatabaseBroker::TConnectionFactory factory;
  return factory;
}

constexpr const char* kAccessDriver = "Microsoft Access Driver (*.mdb, *.accdb)";
constexpr const char* kPlaceholderPattern = "#[A-Za-z0-9_()]+#";

std::string FileNotFound(const std::string& aPath) { return "File " + aPath + " not found!"; }

std::string Replaced(std::string aText, char aFrom, char aTo) {
  std::replace(aText.begin(), aText.end(), aFrom, aTo);
  return aText;
}

// A path from a configuration or a caller, with '\' as the platform's separator.
fs::path LocalPath(const std::string& aPath) { return fs::path(Replaced(aPath, '\\', '/')); }

bool FileExists(const std::string& aPath) {
  std::error_code ec;
  return fs::is_regular_file(LocalPath(aPath), ec);
}

// The file itself, else a file of its folder whose name differs only in letter case.
std::optional<fs::path> FindFile(const fs::path& aPath) {
  std::error_code ec;
  if (fs::is_regular_file(aPath, ec)) return aPath;
  // A bare file name has an empty parent path, which cannot be listed; "." stands in for it.
  const fs::path folder = aPath.parent_path().empty() ? fs::path(".") : aPath.parent_path();
  const std::string name = aPath.filename().string();
  // With the error code a folder that cannot be read gives an empty listing, and so the answer
  // "not found" instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && SameText(entry.path().filename().string(), name))
      return entry.path();
  return std::nullopt;
}

std::vector<std::string> ReadLines(const fs::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file \"" + aFile.string() + "\"");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary mode, so a CR LF line end leaves its CR on the line; it is
    // removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& aLines, size_t aFirst) {
  std::string text;
  for (size_t i = aFirst; i < aLines.size(); ++i) {
    if (i > aFirst) text += "\n";
    text += aLines[i];
  }
  return text;
}

// Values spliced into SQL text must be what the program itself builds: a number or a list of
// numbers, a code or a list of quoted codes, or the IN groups of an integer list.
class TPlaceholderValueCheck {
 public:
  // The pattern is anchored at both ends, so the whole value must have one of the forms: 12, 15 or
  // 'A-1', 'B' or (R.ID IN (1, 2)) OR (R.ID IN (3)) pass, while 1 OR 1=1 is refused. The last ?
  // also lets blank text through.
  TPlaceholderValueCheck() {
    const std::string num = R"([+-]?[0-9]+(\.[0-9]+)?)";
    const std::string nums = num + R"((\s*,\s*)" + num + ")*";
    const std::string code = "[A-Za-z0-9_]+";
    // Indicator codes may hold hyphens; within quotes they cannot start a comment.
    const std::string quoted = "'[A-Za-z0-9_-]*'";
    const std::string group =
        R"(\(\s*[A-Za-z_][A-Za-z0-9_.]*\s+IN\s*\(\s*)" + nums + R"(\s*\)\s*\))";
    FCheck.SetRegExp("^\\s*(" + nums + "|" + code + "|" + quoted + "(\\s*,\\s*" + quoted +
                     ")*|" + group + "(\\s*OR\\s*" + group + ")*)?\\s*$");
  }
  void Validate(const std::string& aName, const std::string& aValue) {
    int pos = 0;
    if (!aValue.empty() && !FCheck.MatchString(aValue, pos))
      throw std::runtime_error("Invalid value for placeholder #" + aName + "#: " + aValue);
  }

 private:
  TGrep FCheck;
};

TPlaceholderValueCheck& PlaceholderValueCheck() {
  static TPlaceholderValueCheck check;
  return check;
}

// Rises in Activate and InActivate. Readers compare it for equality with a number they kept, so a
// reconnection that raises it twice does no harm.
std::atomic<unsigned long long> gConnectionGeneration{0};

}  // namespace

unsigned long long TDatabaseBroker::ConnectionGeneration() { return gConnectionGeneration.load(); }

TDatabaseBroker::TDatabaseBroker() {
  // Four is the limit on reservations held at the same time. The names SQLDataSet1 to SQLDataSet4
  // must differ, because ReleaseTDataset finds the slot by name.
  for (int i = 0; i < 4; ++i)
    FDatasetList[i] = std::make_unique<TSQLDataSet>("SQLDataSet" + std::to_string(i + 1));
}

TDatabaseBroker::~TDatabaseBroker() {
  try {
    InActivate();
  } catch (...) {
    // The connection would not close: the program is told to end.
    RequestProgramEnd();
  }
}

// The arguments count just while the broker is inactive; an active one is returned on its present
// connection, whatever is passed. To change the database, inactivate or free the broker first. If
// Activate raises, the broker stays inactive and the next call tries again.
TDatabaseBroker& TDatabaseBroker::Instance(const std::string& aDbxProviderStr,
                                           const std::string& aUserName,
                                           const std::string& aPassword,
                                           const std::string& aDbmsString, bool aUseDps) {
  auto& broker = TheBroker();
  if (!broker) broker.reset(new TDatabaseBroker());
  if (!broker->FActive) {
    broker->Activate(aDbxProviderStr, aUserName, aPassword, aDbmsString, aUseDps);
    // A new connection may lead to another database, so TestDatabase has to look again.
    broker->FTested = false;
  }
  return *broker;
}

TDatabaseBroker& TDatabaseBroker::Instance() {
  auto& broker = TheBroker();
  if (!broker) throw std::runtime_error("DatabaseBroker was not initialised!");
  if (!broker->FActive) throw std::runtime_error("DatabaseBroker was not activated!");
  return *broker;
}

// Destroying the broker runs InActivate. References obtained from Instance are dangling
// afterwards; the five-argument Instance creates a new broker.
void TDatabaseBroker::FreeInstance() { TheBroker().reset(); }

void TDatabaseBroker::SetCredentialsCallback(TCredentialsCallback aCallback) {
  TheCredentialsCallback() = std::move(aCallback);
}

void TDatabaseBroker::SetMessagePump(std::function<void()> aPump) {
  TheMessagePump() = std::move(aPump);
}

void TDatabaseBroker::SetConnectionFactoryForTesting(TConnectionFactory aFactory) {
  TheConnectionFactory() = std::move(aFactory);
}

// Gives the program a chance to handle its events between database steps; without a pump set it
// does nothing.
void TDatabaseBroker::ProcessMessages() {
  if (TheMessagePump()) TheMessagePump()();
}

// --- connections ------------------------------------------------------------------------------

TDbmsType TDatabaseBroker::StrToDbmsType(const std::string& aStr) {
  // The comparison is exact, letter case included, against the names that DbmsTypeName gives.
  for (TDbmsType t : {TDbmsType::Oracle, TDbmsType::Access, TDbmsType::Sqlite, TDbmsType::Firebird})
    if (DbmsTypeName(t) == aStr) return t;
  throw std::runtime_error("StrToDbmsType: " + aStr + " is not an element of TDbmsType.");
}

// Creates the connection of a kind at its first use and keeps it, so a later activation of the
// same kind meets the same object with its earlier parameters. A factory set after that has no
// effect on the kind.
TSQLConnection& TDatabaseBroker::ConnectionOf(TDbmsType aType) {
  auto& slot = FConnections[static_cast<int>(aType)];
  if (!slot)
    slot = TheConnectionFactory() ? TheConnectionFactory()(aType)
                                  : DbmsKind(aType).CreateConnection();
  return *slot;
}

void TDatabaseBroker::Activate(const std::string& aDbxProviderStr, const std::string& aUsername,
                               const std::string& aPassword, const std::string& aDbmsString,
                               bool aUseDps) {
  FReadFromRecs = true;
  FUseDps = aUseDps;
  FDbmsString = aDbmsString;
  FDbxProviderStr = aDbxProviderStr;
  FUsername = aUsername;
  // Resolved before the old connection is closed, so an unknown name raises while that connection
  // is still open.
  const TDbmsType kind = StrToDbmsType(aDbmsString);
  if (FDatabase != nullptr && FDatabase->Connected()) InActivate();
  // Stays false until Open has succeeded; a failure in any step between leaves a broker that the
  // argumentless Instance refuses.
  FActive = false;
  ++gConnectionGeneration;
  FDbmsType = kind;
  switch (kind) {
    case TDbmsType::Access:
      ActivateAccess(aDbxProviderStr, aUsername, aPassword);
      break;
    case TDbmsType::Sqlite:
      ActivateSqlite(aDbxProviderStr);
      break;
    case TDbmsType::Firebird:
      ActivateFirebird(aDbxProviderStr, aUsername, aPassword);
      break;
    case TDbmsType::Oracle:
      ActivateOracle(aDbxProviderStr, aUsername, aPassword);
      break;
  }
  // Set once the parameters have been accepted. The helpers above reach the connection through
  // ConnectionOf, since FDatabase may still point to that of another kind.
  FDatabase = &ConnectionOf(kind);
  FDatabase->Open();
  FActive = true;
  // Comes last because the probe runs real queries and needs the open connection.
  if (kind == TDbmsType::Sqlite) ProbeColumnAliases();
}

void TDatabaseBroker::ActivateAccess(const std::string& aProvider, const std::string& aUsername,
                                     const std::string& aPassword) {
  TSQLConnection& c = ConnectionOf(TDbmsType::Access);
  c.SetParam("Database", FUseDps ? aProvider : LocalPath(aProvider).filename().string());
  c.SetParam("IsolationLevel", "ReadCommitted");
  c.SetParam("RowSetSize", "20");
  // Tested before the file, so a machine without the driver is told about the driver and not about
  // a path.
  if (!ScanForDriver("(*.mdb, *.accdb)"))
    throw std::runtime_error(std::string(kAccessDriver) + " is required!");
  if (!FUseDps && !FileExists(aProvider)) throw std::runtime_error(FileNotFound(aProvider));
  const std::string s = AccessConnectionString(aProvider, aUsername, aPassword, FUseDps);
  c.SetParam("ConnectionString", s);
}

std::string TDatabaseBroker::AccessConnectionString(const std::string& aProvider,
                                                    const std::string& aUsername,
                                                    const std::string& aPassword, bool aUseDps) {
  // Every value goes in braces where it holds a character that would split the string, so that a
  // path or name can never add an attribute of its own. A file is named twice: an Access driver
  // reads DBQ, the SQLite ODBC driver that stands in for it on Linux reads Database.
  const std::string value = OdbcAttributeValue(aProvider);
  std::string s = aUseDps ? "DSN=" + value + ";" + "DRIVER={" + kAccessDriver + "};"
                          : "DRIVER={" + std::string(kAccessDriver) + "};DBQ=" + value + ";Database=" + value + ";";
  // A user name without a password, or the reverse, adds neither attribute.
  if (!aUsername.empty() && !aPassword.empty())
    s += "UID=" + OdbcAttributeValue(aUsername) + ";PWD=" + OdbcAttributeValue(aPassword) + ";";
  s += "DriverId=25;FIL=MS Access;";
  s += "coEmptyStrParam=1;";
  s += "coEnableBCD=0;";
  return s;
}

void TDatabaseBroker::ActivateSqlite(const std::string& aProvider) {
  TSQLConnection& c = ConnectionOf(TDbmsType::Sqlite);
  // Without a data source name the provider is the path of the database file; with one it is the
  // name of a section of connection settings, which is checked first and then loaded into the
  // connection.
  if (!FUseDps) {
    if (!FileExists(aProvider)) throw std::runtime_error(FileNotFound(aProvider));
    c.SetParam("Database", Replaced(aProvider, '\\', '/'));
  } else {
    CheckDbxConnectionSection(aProvider);
    ProcessMessages();
    c.SetConnectionName(aProvider);
    LoadDbxSection(c, aProvider);
  }
}

void TDatabaseBroker::ActivateFirebird(std::string aProvider, std::string aUsername,
                                       std::string aPassword) {
  TSQLConnection& c = ConnectionOf(TDbmsType::Firebird);
  aProvider = Replaced(aProvider, '\\', '/');
  if (!FUseDps) {
    if (!FileExists(aProvider)) throw std::runtime_error(FileNotFound(aProvider));
    // The host prefix goes to the connection; GetDataSourceName takes it off again, so that
    // callers see the plain path.
    c.SetParam("Database", "localhost:" + aProvider);
    c.SetParam("ServerCharSet", "ISO8859_1");
    if (!c.HasParam("User_Name")) c.SetParam("User_Name", "");
    if (!c.HasParam("Password")) c.SetParam("Password", "");
  } else {
    CheckDbxConnectionSection(aProvider);
    c.SetConnectionName(aProvider);
    LoadDbxSection(c, aProvider);
    // The section's login replaces the one passed in, and the user is asked just when one of its
    // two parts is empty.
    aUsername = c.Param("User_Name");
    aPassword = c.Param("Password");
  }
  AskCredentials(aUsername, aPassword);
  c.SetParam("User_Name", aUsername);
  c.SetParam("Password", aPassword);
}

void TDatabaseBroker::ActivateOracle(const std::string& aProvider, std::string aUsername,
                                     std::string aPassword) {
  TSQLConnection& c = ConnectionOf(TDbmsType::Oracle);
  c.SetParam("Database", aProvider);
  AskCredentials(aUsername, aPassword);
  c.SetParam("User_Name", aUsername);
  c.SetParam("Password", aPassword);
  c.SetParam("ServerCharSet", "UTF8");
}

// Asks when either part is missing, and then replaces both. Without a callback, or when it answers
// false, the values stay as they were and the connection is tried with them. The callers pass
// their own copies, so FUsername keeps the name given to Activate and not the one entered.
void TDatabaseBroker::AskCredentials(std::string& aUsername, std::string& aPassword) {
  if (!aUsername.empty() && !aPassword.empty()) return;
  const auto& callback = TheCredentialsCallback();
  if (!callback) return;
  TDatabaseLogin login;
  if (callback(login)) {
    aUsername = login.Username;
    aPassword = login.Password;
  }
}

void TDatabaseBroker::LoadDbxSection(TSQLConnection& aConnection, const std::string& aSection) {
  // The connection object is reused between activations; clearing it keeps settings of an earlier
  // section from mixing with this one.
  aConnection.Params().Clear();
  for (const auto& line : ReadDbxConnectionSection(aSection)) aConnection.Params().Add(line);
}

// Checks a section before its settings reach the connection: it must name a database, the file
// must exist, and a driver name, if given, must be a known kind. The answer is true or an
// exception, so callers can ignore it.
bool TDatabaseBroker::CheckDbxConnectionSection(const std::string& aSection) const {
  TStringList lines;
  for (const auto& line : ReadDbxConnectionSection(aSection)) lines.Add(line);
  const int driver = lines.IndexOfName("DriverName");
  TDbmsType kind = TDbmsType::Sqlite;
  if (driver >= 0) kind = StrToDbmsType(lines.ValueFromIndex(driver));
  const int database = lines.IndexOfName("Database");
  if (database < 0)
    throw std::runtime_error("Section " + aSection +
                             " of file dbxconnections.ini does not contain name of database file!");
  std::string file = lines.ValueFromIndex(database);
  // A Firebird entry may start with a host: localhost:/data/a.fdb is tested as /data/a.fdb.
  // Without a DriverName the whole text is taken as the path.
  if (driver >= 0 && kind == TDbmsType::Firebird) {
    const size_t colon = file.find(':');
    if (colon != std::string::npos) file = file.substr(colon + 1);
  }
  if (!FileExists(file)) throw std::runtime_error(FileNotFound(file));
  return true;
}

// Drivers that do not report the aliases of a statement's columns make every later query of
// this activation fill its objects by position. An empty REGION answers the probe with no row, and
// so no column names: the same alias is then read from a row that a left join always gives. A
// probe that fails (a database without the table REGION) is reported and leaves the filling by
// name, so that the schema check can name what is missing.
void TDatabaseBroker::ProbeColumnAliases() {
  ProcessMessages();
  if (FDatabase == nullptr) return;
  const TReservedDataset ds(*this);
  try {
    TDataRow row;
    bool answered = false;
    for (const char* probe : {"SELECT REG_MAP_ID AS Id FROM REGION LIMIT 1",
                              "SELECT REG_MAP_ID AS Id FROM (SELECT 1) LEFT JOIN REGION ON 1 = 1 LIMIT 1"}) {
      ds->SetCommandText(probe);
      ds->Prepare();
      ds->Open();
      answered = ds->Next(row);
      // Closed after each probe, because the second one needs a fresh statement on the same
      // dataset.
      ds->Close();
      if (answered) break;
    }
    // A row without a column called Id shows that the alias is not reported. With no row at all
    // nothing is known and filling by name stays on.
    if (answered && row.IndexOfColumn("Id") < 0) FReadFromRecs = false;
  } catch (const std::exception& e) {
    GetUserMessage().setText(std::string("The probe of column aliases failed: ") + e.what(), umtError);
  }
}

void TDatabaseBroker::InActivate() {
  struct TDeactivate {
    bool& Active;
    ~TDeactivate() { Active = false; }
  } deactivate{FActive};
  // The guard above is declared first, so FActive becomes false even when closing raises.
  ++gConnectionGeneration;
  // The datasets hold statements of this connection and are closed before it.
  for (auto& ds : FDatasetList) ds->Close();
  if (FDatabase != nullptr && FDatabase->Connected()) FDatabase->Close();
}

// Closes and reopens the same connection with its present parameters. Prepared statements are
// lost, even those of datasets still reserved, so whoever holds one has to prepare again. FActive
// is not touched.
void TDatabaseBroker::Reconnect() {
  if (FDatabase == nullptr) return;
  for (auto& ds : FDatasetList) ds->Close();
  FDatabase->Close();
  FDatabase->Open();
}

bool TDatabaseBroker::GetConnected() const { return FDatabase != nullptr && FDatabase->Connected(); }

std::string TDatabaseBroker::GetServerCharSet() const {
  return FDatabase ? FDatabase->Param("ServerCharSet") : std::string();
}

// Names the current database in the form the configuration uses, which is what TCookieTool
// compares: a data source or section name when FUseDps is set, otherwise the file path. Oracle and
// a broker without a connection give empty text.
std::string TDatabaseBroker::GetDataSourceName() const {
  if (FDatabase == nullptr) return {};
  std::string result;
  switch (FDbmsType) {
    case TDbmsType::Access: {
      return OdbcAttributeOf(FDatabase->Param("ConnectionString"), FUseDps ? "DSN" : "DBQ");
    }
    case TDbmsType::Sqlite:
    case TDbmsType::Firebird:
      if (FUseDps) {
        for (const auto& section : DbxConnectionSections()) {
          // Not empty at the start: an empty text is a prefix of every text, so a section without
          // a DriverName would be taken as a match.
          std::string driver = "X";
          for (const auto& line : ReadDbxConnectionSection(section)) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos && SameText(line.substr(0, eq), "DriverName")) {
              driver = line.substr(eq + 1);
              break;
            }
          }
          // The driver has to be a prefix of the DBMS name, and the first section that fits is the
          // answer.
          if (FDbmsString.rfind(driver, 0) == 0) {
            result = section;
            break;
          }
        }
      } else {
        result = FDatabase->Param("Database");
      }
      break;
    case TDbmsType::Oracle:
      return {};
  }
  if (FDbmsType == TDbmsType::Firebird) {
    // Takes off the host: localhost:/data/a.fdb becomes /data/a.fdb. A result without a colon
    // stays whole.
    const size_t colon = result.find(':');
    if (colon != std::string::npos) result = result.substr(colon + 1);
  }
  return result;
}

std::string TDatabaseBroker::GetAppDir() {
  std::string dir = platform::ProgramFolder().string();
  // Callers append names such as .\Queries\X.sql directly, so the separator must be there;
  // LocalPath turns the backslashes round afterwards.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Hands out the first free dataset, attached to the current connection. Without a connection the
// answer is null, which TReservedDataset turns into an error; with all four taken it raises. Each
// reservation needs a ReleaseTDataset, so nested reads must stay within four.
TSQLDataSet* TDatabaseBroker::ReserveTDataset() {
  if (FDatabase == nullptr) return nullptr;
  for (int i = 0; i < 4; ++i)
    if (!FInUse[i]) {
      FInUse[i] = true;
      FDatasetList[i]->SetSQLConnection(FDatabase);
      return FDatasetList[i].get();
    }
  throw std::runtime_error("Not enough dataset components available!");
}

void TDatabaseBroker::ReleaseTDataset(TSQLDataSet*& aDataSet) {
  if (aDataSet == nullptr) return;
  for (int i = 0; i < 4; ++i)
    if (FDatasetList[i]->Name() == aDataSet->Name()) {
      // Taking the connection away closes the dataset, so the next user gets it without a
      // statement of this one.
      FDatasetList[i]->SetSQLConnection(nullptr);
      FInUse[i] = false;
    }
  aDataSet = nullptr;
}

// --- the ODBC driver list -----------------------------------------------------------------------

namespace {

// The driver manager's few calls, bound at run time from the system's driver manager (the one
// the ODBC connections use; found on the loader's search path).
struct TOdbcApi {
  void* Library = nullptr;
  decltype(&SQLAllocHandle) AllocHandle = nullptr;
  decltype(&SQLSetEnvAttr) SetEnvAttr = nullptr;
  decltype(&SQLDrivers) Drivers = nullptr;
  decltype(&SQLFreeHandle) FreeHandle = nullptr;

  ~TOdbcApi() {
    // Unloading makes the four pointers invalid, so the object must outlive every handle obtained
    // through them.
    if (Library != nullptr) dlclose(Library);
  }
  bool Load() {
    // Loading at run time lets the program start without an ODBC driver manager; its absence then
    // shows as false here.
    Library = dlopen("libodbc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (Library == nullptr) return false;
    AllocHandle = reinterpret_cast<decltype(AllocHandle)>(dlsym(Library, "SQLAllocHandle"));
    SetEnvAttr = reinterpret_cast<decltype(SetEnvAttr)>(dlsym(Library, "SQLSetEnvAttr"));
    Drivers = reinterpret_cast<decltype(Drivers)>(dlsym(Library, "SQLDrivers"));
    FreeHandle = reinterpret_cast<decltype(FreeHandle)>(dlsym(Library, "SQLFreeHandle"));
    return AllocHandle && SetEnvAttr && Drivers && FreeHandle;
  }
};

// Appends the description of each installed driver; false when no environment can be had.
bool ListOdbcDrivers(TStringList& aList) {
  TOdbcApi api;
  if (!api.Load()) return false;
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(api.AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
  // ODBC wants the version set on an environment before other calls use it, so this comes ahead of
  // the driver listing.
  api.SetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLCHAR description[512];
  SQLCHAR attributes[2048];
  SQLSMALLINT descriptionLength = 0, attributesLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  // The end of the list and an error both end the loop, as neither counts as success. A
  // description cut to the buffer still does and is added in its short form.
  while (SQL_SUCCEEDED(api.Drivers(env, direction, description, sizeof description,
                                   &descriptionLength, attributes, sizeof attributes,
                                   &attributesLength))) {
    aList.Add(reinterpret_cast<const char*>(description));
    direction = SQL_FETCH_NEXT;
  }
  api.FreeHandle(SQL_HANDLE_ENV, env);
  return true;
}

}  // namespace

// Leaves aResult as it was when the drivers cannot be listed; the overload below starts from empty
// text and so returns that.
void TDatabaseBroker::GetOdbcDriverList(std::string& aResult) {
  TStringList list;
  if (ListOdbcDrivers(list)) aResult = list.CommaText();
}

std::string TDatabaseBroker::GetOdbcDriverList() {
  std::string result;
  GetOdbcDriverList(result);
  return result;
}

bool TDatabaseBroker::ScanForDriver(const std::string& aString) {
  TStringList list;
  // The answer is not needed: without a driver manager the list stays empty and the scan says
  // false, which makes ActivateAccess report the missing driver.
  ListOdbcDrivers(list);
  for (int i = 0; i < list.Count(); ++i)
    if (list[i].find(aString) != std::string::npos) return true;
  return false;
}

// --- query files --------------------------------------------------------------------------------

namespace {

// Size and last write time of a file with a single stat; false when it is not a regular file.
bool FileStamp(const std::string& aPath, long long& aSize, long long& aWriteTimeNs) {
  struct stat st {};
  if (::stat(aPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  aSize = static_cast<long long>(st.st_size);
  // Seconds and nanoseconds in one number, 2 s and 5 ns giving 2000000005, so that two edits
  // within a second can still differ.
  aWriteTimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

}  // namespace

// Query files are read on every call of a batch item; keeping their texts saves the open and
// read, leaving one stat that notices an edited file.
std::optional<TDatabaseBroker::TQueryFileText> TDatabaseBroker::QueryFile(
    const std::string& aPath) const {
  // Held through the file read as well, so two threads asking for one file do not read it
  // together. The answer is a copy, which the caller may use or move from once the lock is gone.
  const std::lock_guard<std::mutex> lock(FQueryFilesLock);
  long long size = 0, writeTime = 0;
  const auto known = FQueryFiles.find(aPath);
  // The kept text is used when both size and write time match; a file that has vanished fails the
  // stamp and is looked up again.
  if (known != FQueryFiles.end() && FileStamp(known->second.Resolved, size, writeTime) &&
      size == known->second.Size && writeTime == known->second.WriteTimeNs) {
    long long unused = 0;
    // A file found by letter case gives way to one of the exact name that appears later.
    if (known->second.Resolved == aPath || !FileStamp(aPath, unused, unused))
      return known->second;
  }
  const auto file = FindFile(fs::path(aPath));
  if (!file) {
    // Forgets the kept text, so a file that comes back is read anew.
    FQueryFiles.erase(aPath);
    return std::nullopt;
  }
  TQueryFileText entry;
  entry.Resolved = file->string();
  // Stamped before reading: an edit during the read shows as a changed stamp next time.
  if (!FileStamp(entry.Resolved, entry.Size, entry.WriteTimeNs)) entry.Size = -1;
  const auto lines = ReadLines(*file);
  // Just the first line is looked at: with "-- note" above "SELECT 1", Whole holds both lines and
  // Body the second. Comments further down stay in both texts.
  const bool comment = !lines.empty() && lines[0].rfind("--", 0) == 0;
  entry.Whole = JoinLines(lines, 0);
  entry.Body = comment ? JoinLines(lines, 1) : entry.Whole;
  FQueryFiles[aPath] = entry;
  return entry;
}

// The app folder is prepended here, so the name is relative to it. Moving out of the result is
// allowed because QueryFile returned a copy and the cached entry keeps its text.
std::string TDatabaseBroker::ReadStatement(const std::string& aFilename, bool aDropComment) const {
  const std::string shown = GetAppDir() + aFilename;
  auto file = QueryFile(LocalPath(shown).string());
  if (!file) throw std::runtime_error("filename does not exist: " + shown);
  return aDropComment ? std::move(file->Body) : std::move(file->Whole);
}

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The SQL token before position aAt of aLine (an operator of "=<>!" or a word, upper case).
std::string TokenBefore(const std::string& aLine, size_t aAt) {
  size_t i = aAt;
  while (i > 0 && aLine[i - 1] == ' ') --i;
  const size_t end = i;
  const auto isOperator = [](char c) { return c == '=' || c == '<' || c == '>' || c == '!'; };
  // Takes either a run of operator characters or a word, not a mix: before the placeholder in
  // "Year >= #Y#" it finds ">=", in "Year between #A#" it finds "BETWEEN". Just blanks are
  // skipped, so another character next to the placeholder gives an empty token.
  if (i > 0 && isOperator(aLine[i - 1]))
    while (i > 0 && isOperator(aLine[i - 1])) --i;
  else
    while (i > 0 && IsWordChar(aLine[i - 1])) --i;
  std::string token = aLine.substr(i, end - i);
  for (char& c : token) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return token;
}

// The word after position aAt of aLine, upper case.
std::string WordAfter(const std::string& aLine, size_t aAt) {
  size_t i = aAt;
  while (i < aLine.size() && aLine[i] == ' ') ++i;
  const size_t start = i;
  while (i < aLine.size() && IsWordChar(aLine[i])) ++i;
  std::string word = aLine.substr(start, i - start);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

bool IsWholeNumberText(const std::string& aValue) {
  // Any 18 digits fit in a long long, so the later std::stoll cannot overflow. Longer numbers,
  // signs and decimals are not whole numbers here and are spliced.
  if (aValue.empty() || aValue.size() > 18) return false;
  for (const char c : aValue)
    if (c < '0' || c > '9') return false;
  return true;
}

// A value as the inside of an SQL string literal: each quote doubled.
std::string QuotedTextContent(const std::string& aValue) {
  std::string text;
  text.reserve(aValue.size());
  // O'Brien becomes O''Brien, which SQL reads as one literal with a single quote in it.
  for (const char c : aValue) {
    text += c;
    if (c == '\'') text += '\'';
  }
  return text;
}

// How a placeholder at [aStart, aEnd) of aLine may be bound instead of spliced, so that the
// statement reads the same and its text stays the same from one value to the next: a value in
// quotes of its own ('#Code#', no quote in it) as text; a whole number that is an operand of a
// comparison or of BETWEEN ... AND, or that an AS names, as an integer. Anything else (lists, the
// column numbers of ORDER BY, unnamed result columns) is spliced.
enum class TPlaceholderBinding { Spliced, QuotedText, WholeNumber };

TPlaceholderBinding BindingOf(const std::string& aLine, size_t aStart, size_t aEnd, const std::string& aValue) {
  // Both quotes must touch the placeholder. In '%#Code#%' it is just part of a literal, where a
  // parameter name would be plain text.
  if (aStart > 0 && aLine[aStart - 1] == '\'' && aEnd < aLine.size() && aLine[aEnd] == '\'' &&
      aValue.find('\'') == std::string::npos)
    return TPlaceholderBinding::QuotedText;
  if (!IsWholeNumberText(aValue)) return TPlaceholderBinding::Spliced;
  // The start and the end of the line count as a blank.
  const char before = aStart > 0 ? aLine[aStart - 1] : ' ';
  const char after = aEnd < aLine.size() ? aLine[aEnd] : ' ';
  // Other neighbours mean that the number is part of something larger, as in IN (#List#) or T#N#,
  // where a parameter would change the statement or break it.
  if (!(before == ' ' || before == '=' || before == '<' || before == '>')) return TPlaceholderBinding::Spliced;
  if (!(after == ' ' || after == ')' || after == ',' || after == ';')) return TPlaceholderBinding::Spliced;
  static const char* const kOperands[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "BETWEEN", "AND"};
  // In "YEAR = #Y#" with 2005 the token is "=", so the number is bound. In "ORDER BY #C#" it is
  // "BY", so the number is spliced; bound, it would be a constant and no longer a column number.
  const std::string token = TokenBefore(aLine, aStart);
  for (const char* operand : kOperands)
    if (token == operand) return TPlaceholderBinding::WholeNumber;
  return WordAfter(aLine, aEnd) == "AS" ? TPlaceholderBinding::WholeNumber : TPlaceholderBinding::Spliced;
}

}  // namespace

// Fills the "#Name#" placeholders line by line from the name=value list (names without regard to
// case). A name the list lacks becomes empty text, or stays when aKeepUnknown. Inserted text is
// never searched again. Each value is checked before it is spliced.
std::string TDatabaseBroker::Substitute(const std::string& aText, const TStringList& aParams,
                                        bool aKeepUnknown, std::vector<TBoundValue>* aBinds) {
  // The pattern is set once and the matcher is kept for later calls.
  if (!Grep) {
    Grep = std::make_unique<TGrep>();
    Grep->SetRegExp(kPlaceholderPattern);
  }
  std::string result;
  size_t lineStart = 0;
  while (lineStart <= aText.size()) {
    // The last line has no line feed: find gives npos and the minimum turns it into the text's
    // length.
    const size_t lineEnd = std::min(aText.find('\n', lineStart), aText.size());
    const std::string line = aText.substr(lineStart, lineEnd - lineStart);
    // pos and the match positions count from 1, while start, end and copied count from 0. copied
    // is the first character of the line not yet written to the result.
    int pos = 1;
    size_t copied = 0;
    while (Grep->MatchString(line, pos)) {
      const size_t start = static_cast<size_t>(Grep->MatchStartPos() - 1);
      const size_t end = static_cast<size_t>(Grep->MatchEndPos() - 1);
      const std::string token = line.substr(start, end - start);
      const std::string name = token.substr(1, token.size() - 2);
      const int index = aParams.IndexOfName(name);
      if (index < 0 && aKeepUnknown) {
        result += line.substr(copied, start - copied);
        result += token;
        copied = end;
      } else {
        // An unknown name gives empty text, which passes the check below without being matched.
        std::string value = index < 0 ? std::string() : aParams.ValueFromIndex(index);
        // Within a quoted text any value is safe once its quotes are doubled; elsewhere it must
        // be of a form the program builds.
        const bool quoted = std::count(line.begin(), line.begin() + static_cast<long>(start), '\'') % 2 == 1;
        if (!quoted)
          PlaceholderValueCheck().Validate(name, value);
        else if (value.find('\0') != std::string::npos)
          throw std::runtime_error("Invalid value for placeholder #" + name + "#: it holds a NUL character");
        const TPlaceholderBinding binding =
            aBinds != nullptr ? BindingOf(line, start, end, value) : TPlaceholderBinding::Spliced;
        // Values that are bound must not be doubled, as the database takes them literally.
        if (quoted && binding == TPlaceholderBinding::Spliced) value = QuotedTextContent(value);
        // Numbered by the values collected so far, so the names within one statement differ.
        const std::string parameter = "KorvanaPlaceholder" + std::to_string(aBinds ? aBinds->size() + 1 : 0);
        // The second test covers an opening quote that is already used up: in '#A#'#B#' the quote
        // before #B# closed the first value, so #B# is spliced.
        if (binding == TPlaceholderBinding::QuotedText && start - 1 >= copied) {
          // Stops before the opening quote, because a parameter inside quotes would be text: CODE
          // = '#Code#' becomes CODE = : followed by the parameter name.
          result += line.substr(copied, start - 1 - copied) + ":" + parameter;
          aBinds->push_back(TBoundValue::Text(parameter, value));
          copied = end + 1;  // the closing quote goes with the value
        } else if (binding == TPlaceholderBinding::WholeNumber) {
          result += line.substr(copied, start - copied) + ":" + parameter;
          aBinds->push_back(TBoundValue::Integer(parameter, std::stoll(value)));
          copied = end;
        } else {
          result += line.substr(copied, start - copied) + value;
          copied = end;
        }
      }
      pos = static_cast<int>(end) + 1;
      if (pos > static_cast<int>(line.size())) break;
    }
    result += line.substr(copied);
    if (lineEnd < aText.size()) result += "\n";
    // Steps over the line feed. After the last line this is beyond the text's length, which ends
    // the loop; a text ending in a line feed still gets its empty last line.
    lineStart = lineEnd + 1;
  }
  return result;
}

std::unique_ptr<TAggregationList> TDatabaseBroker::ReadObjects(
    const TPersistentObjectClass& aClass, const std::string& aFilename,
    const TIndexedCollection* aParamList, const TStringList* aParams) {
  // All object reads end here. The values arrive either as aParamList, bound to the statement's
  // own parameters, or as aParams, filled into its placeholders. The list owns the objects, so a
  // failure halfway frees those already read.
  auto result = std::make_unique<TAggregationList>();
  try {
    std::string text = ReadStatement(aFilename, true);
    const TReservedDataset ds(*this);
    // On SQLite, which keeps reading statements prepared, the placeholders that can be are bound:
    // the text then repeats from one call to the next and is prepared once.
    std::vector<TBoundValue> placeholders;
    // Keeps the text with its placeholders, since a second Substitute may have to start from it.
    const std::string statement = text;
    if (aParams != nullptr)
      text = Substitute(statement, *aParams, false, FDbmsType == TDbmsType::Sqlite ? &placeholders : nullptr);
    ds->SetCommandText(text);
    ds->Prepare();
    // A placeholder within a comment or a quoted text is no parameter there: then all are spliced.
    if (!placeholders.empty()) {
      // The prepared statement tells which names it took as parameters; one that is missing here
      // stood where SQL sees no parameter, and binding it would fail.
      const std::vector<std::string>& found = ds->ParamNames();
      const bool allFound = std::all_of(placeholders.begin(), placeholders.end(), [&](const TBoundValue& aValue) {
        return std::find(found.begin(), found.end(), aValue.Name) != found.end();
      });
      if (!allFound) {
        // Emptied so that the binding loop below has nothing left to bind.
        placeholders.clear();
        text = Substitute(statement, *aParams, false);
        ds->SetCommandText(text);
        ds->Prepare();
      }
    }
    for (const TBoundValue& value : placeholders) ds->Bind(value);
    if (aParamList != nullptr)
      for (int i = aParamList->getFirstIndex(); i <= aParamList->getLastIndex(); ++i) {
        const auto* p = dynamic_cast<const TSqlParameter*>(aParamList->getItem(i));
        // Unlike GetScalarResult, this accepts no foreign item and does not skip a parameter that
        // the statement lacks.
        if (p == nullptr) throw EInvalidCast();
        ds->Bind(TBoundValue::FromParameter(*p));
      }
    ds->Open();
    TStringList names;
    bool namesRead = false;
    TDataRow row;
    while (ds->Next(row)) {
      // Tested for each row, because FReadFromRecs can turn false in the middle of the result.
      // Filling by name never needs the column names from the text.
      if (!FReadFromRecs && !namesRead) {
        GetSelectColumnNames(text, &names);
        namesRead = true;
      }
      std::unique_ptr<TPersistentObject> object = aClass.Create();
      if (FReadFromRecs) {
        // A failure switches to filling by position for the following rows and for later queries
        // of this activation; the object at hand is still added to the result.
        try {
          LoadObjectFromDataSet(*object, row);
        } catch (const std::exception&) {
          // Keep the object as far as it was filled and read the rest by position.
          FReadFromRecs = false;
        }
      } else {
        LoadObjectFromFieldList(*object, row.Values, names);
      }
      // The list takes ownership through the raw pointer.
      result->add(object.release());
    }
  } catch (const std::exception& e) {
    throw std::runtime_error("Reading of " + aClass.ClassName() + " data failed; " + e.what());
  }
  return result;
}

std::unique_ptr<TAggregationList> TDatabaseBroker::GetObjects(const TPersistentObjectClass& aClass,
                                                              const std::string& aFilename,
                                                              const TIndexedCollection* aParamList) {
  return ReadObjects(aClass, aFilename, aParamList, nullptr);
}

std::unique_ptr<TAggregationList> TDatabaseBroker::GetObjects(const TPersistentObjectClass& aClass,
                                                              const std::string& aFilename,
                                                              const TStringList* aParams) {
  return ReadObjects(aClass, aFilename, nullptr, aParams);
}

namespace {

std::unique_ptr<TPersistentObject> FirstCopy(const TPersistentObjectClass& aClass,
                                             const std::function<std::unique_ptr<TAggregationList>()>& aRead) {
  try {
    auto list = aRead();
    if (list->size() == 0) return nullptr;
    auto copy = aClass.Create();
    // The list frees its objects when this block ends, so the caller gets a copy of the first one.
    // Further rows are ignored, and no row gives null.
    copy->Assign(*static_cast<TPersistentObject*>(list->getItem(1)));
    return copy;
  } catch (const std::exception& e) {
    throw std::runtime_error("Reading of " + aClass.ClassName() + " data failed; " + e.what());
  }
}

}  // namespace

std::unique_ptr<TPersistentObject> TDatabaseBroker::GetObject(const TPersistentObjectClass& aClass,
                                                              const std::string& aFilename,
                                                              const TIndexedCollection* aParamList) {
  return FirstCopy(aClass, [&] { return GetObjects(aClass, aFilename, aParamList); });
}

std::unique_ptr<TPersistentObject> TDatabaseBroker::GetObject(const TPersistentObjectClass& aClass,
                                                              const std::string& aFilename,
                                                              const TStringList* aParams) {
  return FirstCopy(aClass, [&] { return GetObjects(aClass, aFilename, aParams); });
}

TFieldValue TDatabaseBroker::GetScalarResult(const std::string& aFilename,
                                             const TIndexedCollection* aParamList) {
  // The answer when the query gives no row: the integer 0, which callers cannot tell from a stored
  // 0.
  TFieldValue result = 0LL;
  try {
    const std::string text = ReadStatement(aFilename, true);
    const TReservedDataset ds(*this);
    ds->SetCommandText(text);
    ds->Prepare();
    if (aParamList != nullptr)
      for (int i = aParamList->getFirstIndex(); i <= aParamList->getLastIndex(); ++i) {
        const auto* p = dynamic_cast<const TSqlParameter*>(aParamList->getItem(i));
        // Parameters that the statement does not name are passed over, so one list can serve
        // several queries.
        if (p != nullptr && ds->HasParam(p->GetName())) ds->Bind(TBoundValue::FromParameter(*p));
      }
    ds->Open();
    TDataRow row;
    if (ds->Next(row) && !row.Values.empty()) result = row.Values[0];
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Retrieval of scalar data from database failed; ") +
                             e.what());
  }
  return result;
}

namespace {

// Whether anObject is of aClass or of a class derived from it: a derived class's property table
// begins with that of its base.
bool IsOfClass(const TPersistentObject& anObject, const TPersistentObjectClass& aClass) {
  if (anObject.GetClass().ClassName() == aClass.ClassName()) return true;
  const TPropertyTable& mine = anObject.Properties();
  const TPropertyTable& theirs = aClass.Properties();
  // An empty table would be the beginning of every other one, so it is refused as a sign of
  // kinship. With base columns A, B, an object with A, B, C passes and one with A, C does not.
  if (theirs.Count() == 0 || theirs.Count() > mine.Count()) return false;
  for (int i = 0; i < theirs.Count(); ++i)
    if (mine[i].Name != theirs[i].Name) return false;
  return true;
}

}  // namespace

long long TDatabaseBroker::UseObjects(const TPersistentObjectClass& aClass,
                                      const std::string& aFilename, TIndexedCollection& aObjects) {
  // The name is used as given, without the app folder that ReadStatement and UseParams put in
  // front.
  const auto file = QueryFile(LocalPath(aFilename).string());
  if (!file) throw std::runtime_error("Cannot open file \"" + aFilename + "\". No such file or directory");
  const std::string& text = file->Whole;
  const TReservedDataset ds(*this);
  long long rows = 0;
  ds->SetCommandText(text);
  // Prepared once ahead of the loop; each object then binds its values anew and executes the same
  // statement.
  ds->Prepare();
  for (int i = aObjects.getFirstIndex(); i <= aObjects.getLastIndex(); ++i) {
    auto* object = dynamic_cast<TPersistentObject*>(aObjects.getItem(i));
    // Checked object by object: when a later one is of another class, the statements for the
    // earlier ones have already run. A caller that needs all or nothing wraps the call in a
    // transaction.
    if (object == nullptr || !IsOfClass(*object, aClass)) throw EInvalidCast();
    auto params = GetParamList(*object);
    for (int k = params->getFirstIndex(); k <= params->getLastIndex(); ++k) {
      const auto& p = *static_cast<TSqlParameter*>(params->getItem(k));
      // The object offers all its parameters and the statement picks those it names, so a delete
      // by key and a full insert can use the same object.
      if (ds->HasParam(p.GetName())) ds->Bind(TBoundValue::FromParameter(p));
    }
    rows = ds->ExecSQL();
  }
  return rows;
}

long long TDatabaseBroker::UseParams(const std::string& aFilename, const TStringList* aParams) {
  // Runs on every way out, the early returns and the exception included, and affects Access
  // connections alone.
  const TOnScopeExit reconnect{[this] { ReconnectWhenAccess(); }};
  const std::string shown = GetAppDir() + aFilename;
  const auto file = QueryFile(LocalPath(shown).string());
  // A missing file counts as nothing to do and gives 0, while ReadStatement and UseObjects raise
  // for it.
  if (!file) return 0;
  std::string text = file->Body;
  // Unknown placeholders stay in the text here. No list for bound values is passed, so all known
  // ones are spliced and the text can be executed directly.
  if (aParams != nullptr) text = Substitute(text, *aParams, true);
  if (FDatabase == nullptr) return 0;
  // A failing statement is an error of the operation, not a result of 0 rows.
  try {
    return FDatabase->ExecuteDirect(text);
  } catch (const std::exception& e) {
    ProcessMessages();
    throw std::runtime_error("Execution of " + aFilename + " failed; " + e.what());
  }
}

// Persisting and deleting objects run the same code; what happens to the rows is decided by the
// SQL in the file.
long long TDatabaseBroker::PersistObjects(const TPersistentObjectClass& aClass,
                                          const std::string& aFilename,
                                          TIndexedCollection& aObjects) {
  return UseObjects(aClass, aFilename, aObjects);
}

long long TDatabaseBroker::DeleteObjects(const TPersistentObjectClass& aClass,
                                         const std::string& aFilename,
                                         TIndexedCollection& aObjects) {
  return UseObjects(aClass, aFilename, aObjects);
}

// The class plays no part in this form: the file is executed once with the values of the list.
long long TDatabaseBroker::PersistObjects(const TPersistentObjectClass&,
                                          const std::string& aFilename,
                                          const TStringList* aParams) {
  return UseParams(aFilename, aParams);
}

long long TDatabaseBroker::DeleteObjects(const TPersistentObjectClass&,
                                         const std::string& aFilename,
                                         const TStringList* aParams) {
  return UseParams(aFilename, aParams);
}

void TDatabaseBroker::ReconnectWhenAccess() {
  if (FDbmsType == TDbmsType::Access && FActive) Reconnect();
}

long long TDatabaseBroker::DeleteRecord(const std::string& aSqlStr) {
  const TOnScopeExit reconnect{[this] { ReconnectWhenAccess(); }};
  // -1 tells a missing connection apart from a statement that affected no row.
  if (FDatabase == nullptr || !FDatabase->Connected()) return -1;
  return FDatabase->ExecuteDirect(aSqlStr);
}

std::unique_ptr<TAggregationList> TDatabaseBroker::GetParamList(
    const TPersistentObject& anObject) const {
  return ObjectToParamList(anObject);
}

// --- schema check, transactions and run numbers -------------------------------------------

namespace {

const char* const kRequiredTables[] = {
    "REGION",          "STAT_CROP",           "STAT_REGION",
    "INDICATORS",      "CROP_INDICATOR_DATA", "INDICATOR_DATA",
    "DATA_FOR_YIELD_FORECAST", "AGRICULTURAL_YEAR", "CROP_CALENDAR",
    "SEASON_INFO",     "STAT_REGION_EXCLUSIONS", "RUN",
    "MODEL_SETTINGS",  "MODEL_EXCL_YEARS",    "MODEL_INCL_INDICATORS",
    "MODEL_REGR_INDICATIFS", "MODEL_SCEN_INDICATIFS", "MODEL_SCEN_SIM_YEARS",
    "FOREYIELD_HIS_REGION"};

}  // namespace

bool TDatabaseBroker::TestDatabase(TDbmsType aDbmsType) {
  // A passed check holds until Instance activates again; a failed one is not remembered and is
  // repeated at the next call.
  if (FTested) return true;
  const TDbmsKind& kind = DbmsKind(aDbmsType);
  std::string missing;
  for (const char* table : kRequiredTables) {
    bool exists = false;
    {
      // Reserved anew for each table and given back at the end of the block, before
      // CheckForDuplicatesOk needs datasets of its own.
      const TReservedDataset ds(*this);
      ProcessMessages();
      try {
        ds->SetCommandText(kind.TableProbeSql(table));
        ds->Prepare();
        ds->Open();
        TDataRow row;
        // Two kinds of probe: where a missing table makes the statement fail, getting this far
        // proves that it exists; elsewhere the probe asks a catalogue-like question and a returned
        // row is the proof.
        exists = kind.ProbeFailsForMissingTable() || ds->Next(row);
      } catch (...) {
        // Where a missing table is no error, a failure has another cause and is passed on.
        if (!kind.ProbeFailsForMissingTable()) throw;
      }
    }
    if (!exists) missing += (missing.empty() ? "" : ", ") + std::string(table);
  }
  bool result = false;
  // Duplicates are looked for just when no table is missing, since that query reads some of them.
  if (missing.empty())
    result = CheckForDuplicatesOk();
  else
    ShowMessageBox("Table(s) " + missing + " not found!", umtError);
  FTested = result;
  return result;
}

bool TDatabaseBroker::AnyIndicatorValueInBothTables() {
  // The cast picks the overload; a bare nullptr would fit both kinds of parameter list.
  return GetObjects(TIndicatorValue::ClassType(), ".\\Queries\\DuplicateIndicatorValues.sql",
                    static_cast<const TStringList*>(nullptr))
             ->size() > 0;
}

// Under the write lock, where it can be had: with a trusted record only the keys written since
// the last clean check are read, and a clean check empties the record; without one both tables
// are read whole, and a clean check makes the record. A found duplicate leaves the record as it
// was, so that the next check finds it again. Without the lock the check reads and changes nothing.
bool TDatabaseBroker::DuplicatesSinceWriteRecord() {
  namespace record = indicator_write_record;
  TSQLConnection& connection = *FDatabase;
  const bool locked = record::BeginWriteLock(connection);
  try {
    const bool trusted = record::Trusted(connection);
    const bool found = trusted ? record::HoldsDuplicates(connection) : AnyIndicatorValueInBothTables();
    if (locked && !found) {
      if (trusted)
        record::Clear(connection);
      else
        record::Make(connection);
    }
    // The transaction ends in either case, so the write lock is not left behind; the rollback
    // after a find undoes nothing that the check needs.
    if (locked) connection.ExecuteDirect(found ? "ROLLBACK" : "COMMIT");
    return found;
  } catch (...) {
    if (locked) {
      // A failing rollback is dropped so that the error rethrown below is the one that stopped the
      // check.
      try {
        connection.ExecuteDirect("ROLLBACK");
      } catch (...) {
      }
    }
    throw;
  }
}

bool TDatabaseBroker::CheckForDuplicatesOk() {
  // The connection is tested first, so a broker without one does not take the path that
  // dereferences FDatabase.
  const bool found = FDatabase != nullptr && Kind().KeepsIndicatorWriteRecord()
                         ? DuplicatesSinceWriteRecord()
                         : AnyIndicatorValueInBothTables();
  if (!found) return true;
  ShowMessageBox(
      "Tables CROP_INDICATOR_DATA and INDICATOR_DATA have duplicates. "
      "Please open the database and run query DUPLICATE_INDICATOR_DATA "
      "to know which data are involved. Then delete one or more records to "
      "make sure that each indicator is stored in only one of the mentioned "
      "tables.",
      umtError);
  return false;
}

void TDatabaseBroker::BeginTran() {
  // The kind supplies the statement; without transaction support the call does nothing, and
  // callers need no test of their own.
  if (FDatabase != nullptr && FDatabase->TransactionsSupported()) Kind().BeginTran(*FDatabase);
}

void TDatabaseBroker::Commit() {
  // Where the kind sends no commit, the call just lets pending messages be handled.
  if (FDatabase != nullptr && FDatabase->TransactionsSupported() && Kind().SendsCommit())
    Kind().Commit(*FDatabase);
  else
    ProcessMessages();
}

void TDatabaseBroker::Rollback() {
  if (FDatabase != nullptr && FDatabase->TransactionsSupported()) Kind().Rollback(*FDatabase);
}

// Gives 1 when the query has no row or a NULL, so a first number exists before there is anything
// to count from. Text that is no integer raises, with the prefix about the sequence value in
// front.
int TDatabaseBroker::GetNextValueFor(const std::string& aSeqName) {
  int result = 1;
  try {
    const TReservedDataset ds(*this);
    ds->SetCommandText(Kind().NextValueSql(aSeqName));
    ds->Prepare();
    ds->Open();
    TDataRow row;
    if (ds->Next(row) && !row.Values.empty() && !IsNull(row.Values[0])) {
      long long value = 0;
      if (!TryStrToIntFixed(FieldValueToStr(row.Values[0]), value))
        throw EConvertError("'" + FieldValueToStr(row.Values[0]) + "' is not a valid integer value");
      result = static_cast<int>(value);
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Retrieval of sequence value from database failed; ") +
                             e.what());
  }
  return result;
}

// --- scope guards ------------------------------------------------------------------------------

TReservedDataset::TReservedDataset(TDatabaseBroker& aBroker)
    : FBroker(aBroker), FDataSet(aBroker.ReserveTDataset()) {
  // Raising here skips the destructor, which is right as nothing was reserved: ReserveTDataset
  // answers null before it marks a slot.
  if (FDataSet == nullptr) throw std::runtime_error("Connection to database is not open");
}

TReservedDataset::~TReservedDataset() {
  try {
    // The destructor may run while another exception is under way, so an error in closing is
    // dropped and the slot is still released.
    FDataSet->Close();
  } catch (...) {
  }
  FBroker.ReleaseTDataset(FDataSet);
}

TBrokerTransaction::TBrokerTransaction(TDatabaseBroker& aBroker) : FBroker(aBroker) { FBroker.BeginTran(); }

// Leaving the scope without Commit, by a return or by an exception, undoes the work. Errors of the
// rollback are dropped, as a destructor must not raise.
TBrokerTransaction::~TBrokerTransaction() {
  if (!FOpen) return;
  try {
    FBroker.Rollback();
  } catch (...) {
  }
}

void TBrokerTransaction::Commit() {
  FBroker.Commit();
  // Cleared after the commit has returned; if it raises, FOpen is still true and the destructor
  // rolls back.
  FOpen = false;
}
