#pragma once
// What differs between the four kinds of database: the connection component with its fixed
// parameters and connect string, the table probe, the next value of a sequence and the
// transaction calls. Everything kind-specific of the broker is here, one class per kind.

#include <memory>
#include <string>

#include "framework/UDbConnection.h"

// The configuration names a kind by the member's exact name.
enum class TDbmsType { Oracle, Access, Sqlite, Firebird };

// The member's name: "Oracle", "Access", "Sqlite", "Firebird".
std::string DbmsTypeName(TDbmsType aType);

class TDbmsKind {
 public:
  virtual ~TDbmsKind() = default;
  virtual TDbmsType Type() const = 0;
  // A new connection component with its fixed parameters.
  virtual std::unique_ptr<TSQLConnection> CreateConnection() const = 0;

  // The statement that probes for table aTable (a name without quotes).
  virtual std::string TableProbeSql(const std::string& aTable) const = 0;
  // True: the table is missing when the probe fails (its error is swallowed); false: when it
  // answers no row, and an error of the probe is an error of the check.
  virtual bool ProbeFailsForMissingTable() const { return false; }

  // The statement that answers the next value of aSeqName: "table\column" for the kinds that
  // count MAX + 1, the name of a database sequence for the others.
  virtual std::string NextValueSql(const std::string& aSeqName) const = 0;

  // Transactions, sent only when the connection supports them.
  virtual void BeginTran(TSQLConnection& aConnection) const = 0;
  // False: Commit sends nothing (and lets pending window messages run instead).
  virtual bool SendsCommit() const { return true; }
  virtual void Commit(TSQLConnection& aConnection) const = 0;
  virtual void Rollback(TSQLConnection& aConnection) const = 0;

  // True: the database keeps the record of indicator keys written since the last duplicate check
  // (UIndicatorWriteRecord), so that the check reads those keys instead of both tables whole.
  virtual bool KeepsIndicatorWriteRecord() const { return false; }
};

// The kind object of a type (one shared instance per kind).
const TDbmsKind& DbmsKind(TDbmsType aType);

// How long a statement on an SQLite file waits for a lock that another program holds before it
// fails as busy: long enough for another program's save or import to end.
inline constexpr int kSqliteBusyTimeoutSeconds = 60;
int SqliteBusyTimeout();
// Sets the wait for connections opened from now on; a negative value restores the default.
void SetSqliteBusyTimeoutForTesting(int aSeconds);

// Text between single quotes with every single quote inside doubled.
std::string QuotedSqlString(const std::string& aText);

// An ODBC attribute value, in braces when it holds a character that would end or split it.
std::string OdbcAttributeValue(const std::string& aValue);

// The value of the first attribute aKey of an ODBC connection string (its item, trimmed of leading
// blanks, begins with aKey and "="), taken out of its braces; trailing blanks of a plain value are
// dropped. Empty when there is none.
std::string OdbcAttributeOf(const std::string& aConnectionString, const std::string& aKey);
