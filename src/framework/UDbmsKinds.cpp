/*
 * Supplies the SQL text, connection settings and transaction calls that differ between Oracle,
 * Access, SQLite and Firebird. DbmsKind hands out one of four shared objects without state of
 * their own, and CreateConnection gives the caller ownership of a new TSociConnection filled with
 * default parameters. The connection carries a pointer to its kind's connect string function,
 * which reads those parameters back at opening, so changes to them must come before Open. Values
 * are quoted for the place they go to, while sequence names and the tables and columns of the
 * next-value queries enter the SQL as given. The one changeable shared value is the SQLite busy
 * timeout.
 */
#include "framework/UDbmsKinds.h"

#include <algorithm>
#include <stdexcept>

std::string DbmsTypeName(TDbmsType aType) {
  switch (aType) {
    case TDbmsType::Oracle:
      return "Oracle";
    case TDbmsType::Access:
      return "Access";
    case TDbmsType::Sqlite:
      return "Sqlite";
    case TDbmsType::Firebird:
      return "Firebird";
  }
  // Reached only by a value outside the enumerators, which gives an empty name.
  return {};
}

// A doubled quote reads as one character inside an SQL literal, so O'Brien becomes 'O''Brien' and
// the literal does not end early. Empty text gives ''.
std::string QuotedSqlString(const std::string& aText) {
  std::string result = "'";
  for (char c : aText) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result + "'";
}

// Values without special characters or outer blanks pass unchanged, the empty one included.
// Otherwise only the closing brace needs doubling, since it alone ends a braced value: p;w}
// becomes {p;w}}}. Outer blanks force braces because they could be trimmed from a plain value, as
// OdbcAttributeOf does.
std::string OdbcAttributeValue(const std::string& aValue) {
  const bool padded = !aValue.empty() && (aValue.front() == ' ' || aValue.back() == ' ');
  if (aValue.find_first_of(";{}=") == std::string::npos && !padded) return aValue;
  std::string result = "{";
  for (char c : aValue) {
    result += c;
    if (c == '}') result += '}';
  }
  return result + "}";
}

namespace {
// Read each time SqliteConnectString runs, so a connection that is already open keeps the timeout
// it was opened with.
int gSqliteBusyTimeout = kSqliteBusyTimeoutSeconds;
}

int SqliteBusyTimeout() { return gSqliteBusyTimeout; }

// Zero is kept as a real setting, meaning no wait; only values below it bring back the default.
void SetSqliteBusyTimeoutForTesting(int aSeconds) { gSqliteBusyTimeout = aSeconds < 0 ? kSqliteBusyTimeoutSeconds : aSeconds; }

// Walks the items from the left and parses the value of each one, matching or not, so that a
// semicolon inside braces is never taken for the start of an item. For Driver={a;b};DSN=x and the
// key DSN, the first value ends at its brace, the scan resumes at DSN and the answer is x. The key
// is compared with regard to case and must be followed directly by the equals sign.
std::string OdbcAttributeOf(const std::string& aConnectionString, const std::string& aKey) {
  const std::string prefix = aKey + "=";
  size_t at = 0;
  while (at < aConnectionString.size()) {
    at = aConnectionString.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    const bool match = aConnectionString.compare(at, prefix.size(), prefix) == 0;
    const size_t semicolon = aConnectionString.find(';', at);
    size_t valueAt = aConnectionString.find('=', at);
    // With no equals sign left, no later item can hold a value either.
    if (valueAt == std::string::npos) break;
    if (valueAt > semicolon) {  // an item without a value
      // The semicolon is a real position here, since it lies before the equals sign found, so
      // adding one cannot wrap around.
      at = semicolon + 1;
      continue;
    }
    ++valueAt;
    std::string value;
    size_t end = valueAt;
    if (valueAt < aConnectionString.size() && aConnectionString[valueAt] == '{') {
      // Braced: "}}" stands for one "}", a single "}" closes the value.
      for (end = valueAt + 1; end < aConnectionString.size(); ++end) {
        if (aConnectionString[end] != '}') {
          value += aConnectionString[end];
        } else if (end + 1 < aConnectionString.size() && aConnectionString[end + 1] == '}') {
          value += '}';
          ++end;
        } else {
          ++end;
          break;
        }
      }
      // Text between the closing brace and the next semicolon is skipped.
      end = std::min(aConnectionString.find(';', end), aConnectionString.size());
    } else {
      // Taking the smaller of the two turns "not found" into the string's length. Without that,
      // end + 1 would wrap to 0 and the scan would start over endlessly.
      end = std::min(aConnectionString.find(';', valueAt), aConnectionString.size());
      value = aConnectionString.substr(valueAt, end - valueAt);
      while (!value.empty() && value.back() == ' ') value.pop_back();
    }
    if (match) return value;
    at = end + 1;
  }
  return {};
}

namespace {

// "table\column" split at the first backslash.
void SplitTableColumn(const std::string& aSeqName, std::string& aTable, std::string& aColumn) {
  // "orders\id" gives the table orders and the column id. Without a backslash the whole text is
  // the table and the column is empty.
  const size_t p = aSeqName.find('\\');
  aTable = p == std::string::npos ? aSeqName : aSeqName.substr(0, p);
  aColumn = p == std::string::npos ? std::string() : aSeqName.substr(p + 1);
}

void AddParams(TSQLConnection& aConnection, std::initializer_list<const char*> aLines) {
  for (const char* line : aLines) aConnection.Params().Add(line);
}

// Kinds that use the client API's transaction calls: their drivers do not take begin and commit
// as statements.
class TClientApiTransactions : public TDbmsKind {
 public:
  void BeginTran(TSQLConnection& aConnection) const override { aConnection.StartTransaction(); }
  void Commit(TSQLConnection& aConnection) const override { aConnection.CommitTransaction(); }
  void Rollback(TSQLConnection& aConnection) const override {
    aConnection.RollbackTransaction();
  }
};

// The ODBC driver given by the connection's ConnectionString parameter.
std::string OdbcConnectString(const TSQLConnection& aConnection) {
  // Passed on whole and unquoted, so its attributes must already be in ODBC form; the user name
  // and password parameters are not merged in.
  return aConnection.Param("ConnectionString");
}

class TAccessKind : public TDbmsKind {
 public:
  TDbmsType Type() const override { return TDbmsType::Access; }
  std::unique_ptr<TSQLConnection> CreateConnection() const override {
    auto c = std::make_unique<TSociConnection>("Odbc", "OdbcConnection", TSociBackend::Odbc,
                                               &OdbcConnectString);
    // ConnectionString starts empty and is the only one of these that OdbcConnectString reads, so
    // it has to be set before Open.
    AddParams(*c, {"DriverName=Odbc", "DataBase=Database Name", "User_Name=user", "Password=",
                   "IsolationLevel=ReadCommitted", "RowSetSize=20", "ConnectionString="});
    return c;
  }
  std::string TableProbeSql(const std::string& aTable) const override {
    // The condition is never true, so no rows are read and only the success or failure of the
    // statement tells whether the table is there. This belongs together with
    // ProbeFailsForMissingTable answering true.
    return "SELECT * FROM " + aTable + " WHERE 1 = 2";
  }
  bool ProbeFailsForMissingTable() const override { return true; }
  std::string NextValueSql(const std::string& aSeqName) const override {
    std::string table, column;
    SplitTableColumn(aSeqName, table, column);
    // MAX over an empty table is NULL, which gives 1; a highest value of 41 gives 42. Nothing is
    // reserved: asking twice without an insert between gives the same number.
    return "SELECT IIF(MAX(" + column + ") IS NULL, 1, MAX(" + column + ") + 1) FROM " + table;
  }
  // The Access driver takes no transaction statements.
  void BeginTran(TSQLConnection&) const override {}
  // Has to agree with the empty Commit below. As Rollback is empty too, it undoes no writes
  // already made.
  bool SendsCommit() const override { return false; }
  void Commit(TSQLConnection&) const override {}
  void Rollback(TSQLConnection&) const override {}
};

// The Oracle kind reaches its database through the ODBC data source named by the Database
// parameter.
std::string OracleConnectString(const TSQLConnection& aConnection) {
  // Each value is braced on its own, so a password a;b arrives as PWD={a;b} and cannot split the
  // string into further attributes.
  return "DSN=" + OdbcAttributeValue(aConnection.Param("Database")) +
         ";UID=" + OdbcAttributeValue(aConnection.Param("User_Name")) +
         ";PWD=" + OdbcAttributeValue(aConnection.Param("Password")) + ";";
}

class TOracleKind : public TClientApiTransactions {
 public:
  TDbmsType Type() const override { return TDbmsType::Oracle; }
  std::unique_ptr<TSQLConnection> CreateConnection() const override {
    auto c = std::make_unique<TSociConnection>("Oracle", "OracleConnection", TSociBackend::Odbc,
                                               &OracleConnectString);
    AddParams(*c, {"DriverName=Oracle", "DataBase=Database Name", "User_Name=user", "Password=",
                   "RowsetSize=20", "BlobSize=-1", "ErrorResourceFile=", "LocaleCode=0000",
                   "IsolationLevel=ReadCommitted", "OS Authentication=False",
                   "Multiple Transaction=False", "Trim Char=False", "Decimal Separator=."});
    return c;
  }
  std::string TableProbeSql(const std::string& aTable) const override {
    // The name is compared as a literal with the catalogue, so it must have the case in which
    // Oracle stores it, upper case for tables created without quotes.
    return "SELECT tname FROM tab where tname=" + QuotedSqlString(aTable);
  }
  std::string NextValueSql(const std::string& aSeqName) const override {
    // DUAL has one row, so one value is drawn. Drawing it advances the sequence for good; a
    // rollback does not give the number back.
    return "SELECT " + aSeqName + ".NEXTVAL FROM DUAL";
  }
};

// A database path from a connection section may be written with "\\".
std::string SqliteConnectString(const TSQLConnection& aConnection) {
  std::string file = aConnection.Param("Database");
  // Each backslash is replaced singly, so a doubled one becomes two slashes: data\\x.db turns into
  // data//x.db.
  for (char& c : file)
    if (c == '\\') c = '/';
  return "dbname=" + SociQuote(file) + " timeout=" + std::to_string(SqliteBusyTimeout());
}

// SQLite takes the transaction statements as they are.
class TSqliteKind : public TDbmsKind {
 public:
  TDbmsType Type() const override { return TDbmsType::Sqlite; }
  std::unique_ptr<TSQLConnection> CreateConnection() const override {
    auto c = std::make_unique<TSociConnection>("Sqlite", "SQLITECONNECTION",
                                               TSociBackend::Sqlite3, &SqliteConnectString);
    AddParams(*c, {"DriverName=Sqlite", "Database=test.db"});
    return c;
  }
  std::string TableProbeSql(const std::string& aTable) const override {
    // Indexes and triggers also carry their table's name in tbl_name; the type test leaves their
    // rows out.
    return "SELECT 1 FROM sqlite_master WHERE tbl_name=" + QuotedSqlString(aTable) +
           " AND type IN('table', 'view')";
  }
  std::string NextValueSql(const std::string& aSeqName) const override {
    std::string table, column;
    SplitTableColumn(aSeqName, table, column);
    // An empty table's NULL counts as 0, so the first value is 1. As with Access, the number is
    // computed from the stored rows and not reserved.
    return "SELECT IFNULL(MAX(" + column + "),0) + 1 FROM " + table;
  }
  // IMMEDIATE takes the write lock at once, waiting for it as long as the busy timeout lets: a
  // transaction that read first and wanted to write later would fail at once where another
  // program writes, since SQLite cannot wait for a lock that the other one waits for in turn.
  void BeginTran(TSQLConnection& aConnection) const override {
    aConnection.ExecuteDirect("BEGIN IMMEDIATE;");
  }
  void Commit(TSQLConnection& aConnection) const override { aConnection.ExecuteDirect("COMMIT"); }
  void Rollback(TSQLConnection& aConnection) const override {
    aConnection.ExecuteDirect("ROLLBACK;");
  }
  bool KeepsIndicatorWriteRecord() const override { return true; }
};

std::string FirebirdConnectString(const TSQLConnection& aConnection) {
  std::string s = "service=" + SociQuote(aConnection.Param("Database")) +
                  " user=" + SociQuote(aConnection.Param("User_Name")) +
                  " password=" + SociQuote(aConnection.Param("Password"));
  const std::string charset = aConnection.Param("ServerCharSet");
  // An empty character set adds no item at all, which leaves the choice to the client's default.
  if (!charset.empty()) s += " charset=" + SociQuote(charset);
  return s;
}

class TFirebirdKind : public TClientApiTransactions {
 public:
  TDbmsType Type() const override { return TDbmsType::Firebird; }
  std::unique_ptr<TSQLConnection> CreateConnection() const override {
    auto c = std::make_unique<TSociConnection>("Firebird", "FBConnection", TSociBackend::Firebird,
                                               &FirebirdConnectString);
    AddParams(*c, {"DriverName=Firebird", "Database=database.fdb", "RoleName=RoleName",
                   "User_Name=sysdba", "Password=", "ServerCharSet=", "SQLDialect=3",
                   "ErrorResourceFile=", "LocaleCode=0000", "BlobSize=-1", "CommitRetain=False",
                   "WaitOnLocks=True", "IsolationLevel=ReadCommitted", "Trim Char=False"});
    return c;
  }
  std::string TableProbeSql(const std::string& aTable) const override {
    // The catalogue holds one row per column of a table, which DISTINCT folds into one. The system
    // flag test keeps Firebird's own tables from being found.
    return "SELECT DISTINCT RDB$RELATION_NAME FROM RDB$RELATION_FIELDS "
           "WHERE RDB$RELATION_NAME=" +
           QuotedSqlString(aTable) + " AND RDB$SYSTEM_FLAG=0";
  }
  std::string NextValueSql(const std::string& aSeqName) const override {
    // RDB$DATABASE has a single row, so the sequence advances once per run, and outside the
    // transaction's control.
    return "SELECT NEXT VALUE FOR " + aSeqName + " FROM RDB$DATABASE";
  }
};

}  // namespace

// The objects are built at the first call and live until the program ends, so callers may keep the
// reference. Firebird is returned after the switch, which gives every path a result; a new kind
// needs its own case here, or it would be served as Firebird.
const TDbmsKind& DbmsKind(TDbmsType aType) {
  static const TOracleKind oracle;
  static const TAccessKind access;
  static const TSqliteKind sqlite;
  static const TFirebirdKind firebird;
  switch (aType) {
    case TDbmsType::Oracle:
      return oracle;
    case TDbmsType::Access:
      return access;
    case TDbmsType::Sqlite:
      return sqlite;
    case TDbmsType::Firebird:
      break;
  }
  return firebird;
}
