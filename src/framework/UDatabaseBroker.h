#pragma once
// TDatabaseBroker: the one gateway to the database. It connects to one of four kinds of database
// (Access through ODBC, Oracle, an SQLite file, Firebird), runs the statements of the query files
// with bound ":Name" parameters or validated "#Name#" placeholders and turns result rows into new
// entity objects, and offers the schema check, the transactions and the run numbers.

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/UCollection.h"
#include "framework/UDbConnection.h"
#include "framework/UDbmsKinds.h"
#include "framework/UGrep.h"
#include "framework/UPersistentObject.h"
#include "framework/UStringList.h"

// A query dataset of the broker's pool: the statement text, its binds and its open result.
struct TBoundValue;
class TSQLDataSet {
 public:
  explicit TSQLDataSet(std::string aName) : FName(std::move(aName)) {}
  const std::string& Name() const { return FName; }

  TSQLConnection* SQLConnection() const { return FConnection; }
  void SetSQLConnection(TSQLConnection* aConnection);

  const std::string& CommandText() const { return FCommandText; }
  void SetCommandText(const std::string& aText);
  // Prepares the statement on the attached connection.
  void Prepare();
  // The statement's ":Name" parameters (the statement must be prepared).
  const std::vector<std::string>& ParamNames() const;
  bool HasParam(const std::string& aName) const;
  void BindText(const std::string& aName, const std::string& aValue);
  void BindInteger(const std::string& aName, long long aValue);
  void BindFloat(const std::string& aName, double aValue);
  void Bind(const TBoundValue& aValue);

  void Open();
  bool Active() const { return FActive; }
  // The next row; false after the last.
  bool Next(TDataRow& aRow);
  // Runs a writing statement; the rows affected.
  long long ExecSQL();
  void Close();

 private:
  TSQLCommand& Command() const;
  std::string FName;
  TSQLConnection* FConnection = nullptr;  // borrowed
  std::string FCommandText;
  std::unique_ptr<TSQLCommand> FCommand;
  bool FActive = false;
};

// The values the login dialog edits; the window program's callback shows the dialog and answers
// true when it was closed with OK.
struct TDatabaseLogin {
  std::string Username = "PLV_USER";
  std::string Password;
};
using TCredentialsCallback = std::function<bool(TDatabaseLogin& aLogin)>;

class TDatabaseBroker {
 public:
  ~TDatabaseBroker();
  TDatabaseBroker(const TDatabaseBroker&) = delete;
  TDatabaseBroker& operator=(const TDatabaseBroker&) = delete;

  // --- the singleton ---------------------------------------------------------------------------
  // Creates the broker on first use; an active broker is answered as it is (the arguments are
  // ignored); otherwise it is activated with them and its schema check is cleared.
  static TDatabaseBroker& Instance(const std::string& aDbxProviderStr,
                                   const std::string& aUserName, const std::string& aPassword,
                                   const std::string& aDbmsString, bool aUseDps);
  // The active broker; raises "DatabaseBroker was not initialised!" or "DatabaseBroker was not
  // activated!".
  static TDatabaseBroker& Instance();
  // Destroys the broker (with the application's windows); a later Instance creates a new one.
  static void FreeInstance();

  // The login dialog in place: asked when Oracle or Firebird credentials are incomplete.
  static void SetCredentialsCallback(TCredentialsCallback aCallback);
  // Lets pending window messages run at the points where the broker yields; none by default.
  static void SetMessagePump(std::function<void()> aPump);
  // Test seam: makes the connection component of each kind; empty restores the real ones.
  using TConnectionFactory = std::function<std::unique_ptr<TSQLConnection>(TDbmsType)>;
  static void SetConnectionFactoryForTesting(TConnectionFactory aFactory);

  // --- connections -----------------------------------------------------------------------------
  void Activate(const std::string& aDbxProviderStr, const std::string& aUsername,
                const std::string& aPassword, const std::string& aDbmsString, bool aUseDps);
  void InActivate();
  void Reconnect();
  static TDbmsType StrToDbmsType(const std::string& aStr);
  // True when an installed ODBC driver's name contains aString (with regard to case).
  static bool ScanForDriver(const std::string& aString);
  // The descriptions of the installed ODBC drivers as comma text; aResult is left as it was when
  // no ODBC environment can be had.
  static void GetOdbcDriverList(std::string& aResult);
  static std::string GetOdbcDriverList();
  // The connection string of the Access kind (file mode: aUseDps false).
  static std::string AccessConnectionString(const std::string& aProvider,
                                            const std::string& aUsername,
                                            const std::string& aPassword, bool aUseDps);
  // Counts the connections made and closed by any broker of the process: a value kept from the
  // database (a cache) is still that database's while the count stays the same.
  static unsigned long long ConnectionGeneration();
  TSQLConnection* GetSQLConnection() const { return FDatabase; }
  bool GetConnected() const;
  std::string GetDataSourceName() const;
  std::string GetServerCharSet() const;
  // The program folder with a trailing delimiter.
  static std::string GetAppDir();
  // The first free pooled dataset, attached to the connection; nullptr without a connection;
  // "Not enough dataset components available!" when all four are in use.
  TSQLDataSet* ReserveTDataset();
  void ReleaseTDataset(TSQLDataSet*& aDataSet);

  bool Active() const { return FActive; }
  bool Connected() const { return GetConnected(); }
  const std::string& DatabaseMgmtSystem() const { return FDbmsString; }
  bool UseDps() const { return FUseDps; }
  const std::string& DbxProviderStr() const { return FDbxProviderStr; }
  const std::string& Username() const { return FUsername; }
  std::string DataSourceName() const { return GetDataSourceName(); }
  // Whether rows fill objects by column name (false: by SELECT-list position).
  bool ReadFromRecs() const { return FReadFromRecs; }

  // --- query files -----------------------------------------------------------------------------
  // aFilename is relative to the program folder, as ".\Queries\<Name>.sql". Lists of parameters
  // hold TSqlParameter objects; name=value lists fill the "#Name#" placeholders. A null list
  // passes nothing.
  std::unique_ptr<TAggregationList> GetObjects(const TPersistentObjectClass& aClass,
                                               const std::string& aFilename,
                                               const TIndexedCollection* aParamList);
  std::unique_ptr<TAggregationList> GetObjects(const TPersistentObjectClass& aClass,
                                               const std::string& aFilename,
                                               const TStringList* aParams);
  std::unique_ptr<TPersistentObject> GetObject(const TPersistentObjectClass& aClass,
                                               const std::string& aFilename,
                                               const TIndexedCollection* aParamList);
  std::unique_ptr<TPersistentObject> GetObject(const TPersistentObjectClass& aClass,
                                               const std::string& aFilename,
                                               const TStringList* aParams);
  // The first column of the first row; the integer 0 when there is no row.
  TFieldValue GetScalarResult(const std::string& aFilename, const TIndexedCollection* aParamList);
  // Executes the statement once per object, binding the object's parameters; the rows affected by
  // the last execution.
  long long PersistObjects(const TPersistentObjectClass& aClass, const std::string& aFilename,
                           TIndexedCollection& aObjects);
  long long DeleteObjects(const TPersistentObjectClass& aClass, const std::string& aFilename,
                          TIndexedCollection& aObjects);
  // Executes the statement with its placeholders filled; 0 when the file does not exist.
  long long PersistObjects(const TPersistentObjectClass& aClass, const std::string& aFilename,
                           const TStringList* aParams);
  long long DeleteObjects(const TPersistentObjectClass& aClass, const std::string& aFilename,
                          const TStringList* aParams);
  // Executes a complete statement of the caller; -1 without a connection.
  long long DeleteRecord(const std::string& aSqlStr);
  std::unique_ptr<TAggregationList> GetParamList(const TPersistentObject& anObject) const;
  // The statement of a query file as the reading calls send it (an optional first comment line
  // dropped unless aWhole), for callers that prepare it themselves.
  std::string GetStatementText(const std::string& aFilename, bool aWhole = false) const {
    return ReadStatement(aFilename, !aWhole);
  }

  // --- schema check, transactions and run numbers ------------------------------------------
  bool TestDatabase(TDbmsType aDbmsType);
  bool CheckForDuplicatesOk();
  void BeginTran();
  void Commit();
  void Rollback();
  int GetNextValueFor(const std::string& aSeqName);

 private:
  TDatabaseBroker();
  static void ProcessMessages();
  const TDbmsKind& Kind() const { return DbmsKind(FDbmsType); }
  TSQLConnection& ConnectionOf(TDbmsType aType);
  // The duplicate check over both indicator tables whole (the query file), and its form over the
  // keys written since the last clean check, for the kinds that keep that record.
  bool AnyIndicatorValueInBothTables();
  bool DuplicatesSinceWriteRecord();
  static void AskCredentials(std::string& aUsername, std::string& aPassword);
  void ActivateAccess(const std::string& aProvider, const std::string& aUsername,
                      const std::string& aPassword);
  void ActivateSqlite(const std::string& aProvider);
  void ActivateFirebird(std::string aProvider, std::string aUsername, std::string aPassword);
  void ActivateOracle(const std::string& aProvider, std::string aUsername, std::string aPassword);
  void LoadDbxSection(TSQLConnection& aConnection, const std::string& aSection);
  void ProbeColumnAliases();
  bool CheckDbxConnectionSection(const std::string& aSection) const;

  // A query file as last read, with the size and last write time it had then.
  struct TQueryFileText {
    std::string Resolved;  // the file found for the requested path
    long long Size = -1;
    long long WriteTimeNs = 0;
    std::string Whole;  // all its lines
    std::string Body;   // without a first comment line
  };
  // The text of the query file at aPath (or of a file of its folder whose name differs only in
  // letter case), from memory while the file keeps its size and last write time; nullopt when
  // there is no such file. Safe from any thread.
  std::optional<TQueryFileText> QueryFile(const std::string& aPath) const;
  std::string ReadStatement(const std::string& aFilename, bool aDropComment) const;
  // The text with each placeholder filled in; with aBinds, those that can be bound become ":Name"
  // parameters whose values are added to aBinds.
  std::string Substitute(const std::string& aText, const TStringList& aParams, bool aKeepUnknown,
                         std::vector<TBoundValue>* aBinds = nullptr);
  std::unique_ptr<TAggregationList> ReadObjects(const TPersistentObjectClass& aClass,
                                                const std::string& aFilename,
                                                const TIndexedCollection* aParamList,
                                                const TStringList* aParams);
  long long UseObjects(const TPersistentObjectClass& aClass, const std::string& aFilename,
                       TIndexedCollection& aObjects);
  long long UseParams(const std::string& aFilename, const TStringList* aParams);
  void ReconnectWhenAccess();

  std::unique_ptr<TGrep> Grep;
  bool FActive = false;
  std::string FDbmsString;
  TDbmsType FDbmsType = TDbmsType::Sqlite;
  bool FUseDps = false;
  std::string FDbxProviderStr;
  std::string FUsername;
  bool FReadFromRecs = true;
  TSQLConnection* FDatabase = nullptr;  // one of FConnections
  std::array<std::unique_ptr<TSQLConnection>, 4> FConnections;  // by TDbmsType
  std::array<std::unique_ptr<TSQLDataSet>, 4> FDatasetList;
  std::array<bool, 4> FInUse{};
  bool FTested = false;
  mutable std::mutex FQueryFilesLock;
  mutable std::unordered_map<std::string, TQueryFileText> FQueryFiles;  // by requested path
};

// A pooled dataset of the broker reserved for one scope: closed and released on every path out of
// the scope. Reserving raises "Connection to database is not open" when the broker has no
// connection (and the pool's own error when all four are in use).
class TReservedDataset {
 public:
  explicit TReservedDataset(TDatabaseBroker& aBroker);
  ~TReservedDataset();
  TReservedDataset(const TReservedDataset&) = delete;
  TReservedDataset& operator=(const TReservedDataset&) = delete;
  TSQLDataSet* operator->() const { return FDataSet; }
  TSQLDataSet& operator*() const { return *FDataSet; }

 private:
  TDatabaseBroker& FBroker;
  TSQLDataSet* FDataSet;
};

// A transaction of the broker for one scope: Commit ends it with a commit; leaving the scope any
// other way (an exception, an early return) rolls it back. A failing rollback is dropped, so that
// it never hides the error that ended the scope.
class TBrokerTransaction {
 public:
  explicit TBrokerTransaction(TDatabaseBroker& aBroker);
  ~TBrokerTransaction();
  TBrokerTransaction(const TBrokerTransaction&) = delete;
  TBrokerTransaction& operator=(const TBrokerTransaction&) = delete;
  void Commit();

 private:
  TDatabaseBroker& FBroker;
  bool FOpen = true;
};
