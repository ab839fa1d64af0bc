#pragma once
// The connection layer beneath the database broker: a connection with ordered name=value
// parameters, direct execution and the client API's transaction calls, and prepared commands
// whose ":Name" parameters are bound by name and whose results are rows with column names.
// TSociConnection stands on a SOCI session; tests may put a connection of their own in its place.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/UPersistentObject.h"
#include "framework/UStringList.h"

// A prepared statement. Bind* calls name a parameter as the statement writes it after its colon
// (compared without regard to case); the names of the statement's parameters are ParamNames.
class TSQLCommand {
 public:
  virtual ~TSQLCommand() = default;
  virtual const std::vector<std::string>& ParamNames() const = 0;
  virtual void BindText(const std::string& aName, const std::string& aValue) = 0;
  virtual void BindInteger(const std::string& aName, long long aValue) = 0;
  virtual void BindFloat(const std::string& aName, double aValue) = 0;
  // Runs a reading statement; the rows follow through Fetch.
  virtual void Open() = 0;
  // The next row of the result; false when there is none left.
  virtual bool Fetch(TDataRow& aRow) = 0;
  // Runs a writing statement and answers the number of rows it affected.
  virtual long long Execute() = 0;
};

class TSQLConnection {
 public:
  TSQLConnection(std::string aDriverName, std::string aConnectionName);
  virtual ~TSQLConnection() = default;
  TSQLConnection(const TSQLConnection&) = delete;
  TSQLConnection& operator=(const TSQLConnection&) = delete;

  const std::string& DriverName() const { return FDriverName; }
  const std::string& ConnectionName() const { return FConnectionName; }
  void SetConnectionName(const std::string& aName) { FConnectionName = aName; }

  // Ordered name=value lines; a parameter reads from the first line of its name.
  TStringList& Params() { return FParams; }
  const TStringList& Params() const { return FParams; }
  std::string Param(std::string_view aName) const;
  bool HasParam(std::string_view aName) const;
  // Replaces the value of the first line of that name (an empty value too), else appends.
  void SetParam(const std::string& aName, const std::string& aValue);

  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Connected() const = 0;
  virtual bool TransactionsSupported() const = 0;
  // Executes aSql as it stands and answers the number of rows affected.
  virtual long long ExecuteDirect(const std::string& aSql) = 0;
  virtual std::unique_ptr<TSQLCommand> Prepare(const std::string& aSql) = 0;
  // The client API's transaction calls, for drivers on which begin/commit statements are not
  // valid SQL.
  virtual void StartTransaction() = 0;
  virtual void CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;

 private:
  std::string FDriverName;
  std::string FConnectionName;
  TStringList FParams;
};

// The ":Name" parameters of a statement in text order, each name once; text in quotes and after
// "--" is passed over, as is "::".
std::vector<std::string> FindStatementParams(std::string_view aSql);

enum class TSociBackend { Sqlite3, Odbc, Firebird };

// A connection over a SOCI session. The connect string is built from the parameters at each
// Open by the function the database kind supplies.
class TSociCommand;
struct TSociBind;
struct TPreparedWrite;
struct TPreparedRead;
namespace soci {
class statement;
}

class TSociConnection : public TSQLConnection {
 public:
  using TConnectString = std::string (*)(const TSQLConnection& aConnection);
  TSociConnection(std::string aDriverName, std::string aConnectionName, TSociBackend aBackend,
                  TConnectString aConnectString);
  ~TSociConnection() override;

  void Open() override;
  void Close() override;
  bool Connected() const override;
  bool TransactionsSupported() const override { return true; }
  long long ExecuteDirect(const std::string& aSql) override;
  std::unique_ptr<TSQLCommand> Prepare(const std::string& aSql) override;
  void StartTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() override;

 private:
  friend class TSociCommand;
  struct TSession;
  TSession& Session() const;
  bool KeepsPreparedWrites() const;
  // The session's prepared statement of aSql, bound to copies of aBinds' values; prepared when
  // the session has none of that text with binds of the same names and kinds.
  TPreparedWrite& PreparedWrite(const std::string& aSql, const std::deque<TSociBind>& aBinds);
  // Runs a kept write with its bound values; the rows it changed.
  static long long ExecuteKept(TPreparedWrite& aWrite);
  bool KeepsPreparedReads() const;
  // The session's prepared reading statement of aSql, bound to copies of aBinds' values (prepared
  // when the session has none of that text and shape); nullptr while another command reads from it.
  std::shared_ptr<TPreparedRead> PreparedRead(const std::string& aSql, const std::deque<TSociBind>& aBinds);
  void ForgetRead(const std::string& aSql, const TPreparedRead& aRead);
  // Ends a kept statement's reading, so that it holds no lock until its next execution.
  static void ResetRead(soci::statement& aStatement);
  void BeforeStatement();
  void AfterWrite();
  std::vector<std::string> Secrets() const;
  TSociBackend FBackend;
  bool FInTransaction = false;
  TConnectString FConnectString;
  std::unique_ptr<TSession> FSession;
  unsigned long FWritesDropped = 0;  // counts each time kept writes went, so that commands look again
};

// Quotes a value for a SOCI connect string of the form name=value name=value.
std::string SociQuote(const std::string& aValue);
