#include "framework/UDbConnection.h"

#include "framework/UDbmsKinds.h"

#include <soci/firebird/soci-firebird.h>
#include <soci/odbc/soci-odbc.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <cctype>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>

TSQLConnection::TSQLConnection(std::string aDriverName, std::string aConnectionName)
    : FDriverName(std::move(aDriverName)), FConnectionName(std::move(aConnectionName)) {}

std::string TSQLConnection::Param(std::string_view aName) const {
  const int i = FParams.IndexOfName(aName);
  return i < 0 ? std::string() : FParams.ValueFromIndex(i);
}

bool TSQLConnection::HasParam(std::string_view aName) const {
  return FParams.IndexOfName(aName) >= 0;
}

void TSQLConnection::SetParam(const std::string& aName, const std::string& aValue) {
  const int i = FParams.IndexOfName(aName);
  if (i < 0)
    FParams.Add(aName + "=" + aValue);
  else
    FParams.Put(i, FParams.Names(i) + "=" + aValue);
}

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::vector<std::string> FindStatementParams(std::string_view aSql) {
  std::vector<std::string> names;
  const size_t n = aSql.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = aSql[i];
    if (c == '\'' || c == '"') {
      const size_t close = aSql.find(c, i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '-' && i + 1 < n && aSql[i + 1] == '-') {
      const size_t eol = aSql.find('\n', i);
      if (eol == std::string_view::npos) break;
      i = eol;
    } else if (c == ':') {
      if (i + 1 < n && aSql[i + 1] == ':') {
        ++i;
        continue;
      }
      size_t j = i + 1;
      while (j < n && IsNameChar(aSql[j])) ++j;
      if (j > i + 1) {
        std::string name(aSql.substr(i + 1, j - i - 1));
        bool known = false;
        for (const auto& m : names) known = known || SameText(m, name);
        if (!known) names.push_back(name);
      }
      i = j - 1;
    }
  }
  return names;
}

std::string SociQuote(const std::string& aValue) {
  const char q = aValue.find('"') == std::string::npos ? '"' : '\'';
  return q + aValue + q;
}

namespace {

// A lock that another program held for the whole busy timeout is told as such.
std::string SqliteErrorText(int aResult, const std::string& aMessage) {
  if ((aResult & 0xFF) != SQLITE_BUSY) return aMessage;
  return "The database is busy: another program kept it locked for longer than " +
         std::to_string(SqliteBusyTimeout()) + " seconds (" + aMessage + ")";
}

// SOCI's message without the statement text that it appends as context.
[[noreturn]] void Reraise(const soci::soci_error& aError) {
  if (const auto* sqlite = dynamic_cast<const soci::sqlite3_soci_error*>(&aError))
    throw std::runtime_error(SqliteErrorText(sqlite->result(), aError.get_error_message()));
  throw std::runtime_error(aError.get_error_message());
}

// Statements without a row count (definitions on Firebird) count 0 rows.
long long AffectedRows(soci::statement& aStatement) {
  try {
    return aStatement.get_affected_rows();
  } catch (const soci::soci_error&) {
    return 0;
  }
}

TFieldValue FieldOf(const soci::row& aRow, std::size_t aIndex) {
  if (aRow.get_indicator(aIndex) == soci::i_null) return std::monostate();
  switch (aRow.get_properties(aIndex).get_data_type()) {
    case soci::dt_string:
    case soci::dt_xml:
      return aRow.get<std::string>(aIndex);
    case soci::dt_double:
      return aRow.get<double>(aIndex);
    case soci::dt_integer:
      return static_cast<long long>(aRow.get<int>(aIndex));
    case soci::dt_long_long:
      return aRow.get<long long>(aIndex);
    case soci::dt_unsigned_long_long:
      return static_cast<long long>(aRow.get<unsigned long long>(aIndex));
    case soci::dt_date: {
      const std::tm t = aRow.get<std::tm>(aIndex);
      TSQLTimeStamp s;
      s.Year = static_cast<std::int16_t>(t.tm_year + 1900);
      s.Month = static_cast<std::uint16_t>(t.tm_mon + 1);
      s.Day = static_cast<std::uint16_t>(t.tm_mday);
      s.Hour = static_cast<std::uint16_t>(t.tm_hour);
      s.Minute = static_cast<std::uint16_t>(t.tm_min);
      s.Second = static_cast<std::uint16_t>(t.tm_sec);
      return s;
    }
    default:
      return std::monostate();
  }
}

}  // namespace

// A bound value as the statement takes it: SOCI keeps references to these fields.
struct TSociBind {
  std::string Name;
  int Kind;  // 0 text, 1 integer, 2 float
  std::string Text;
  long long Integer;
  double Float;
};

namespace {

using TBind = TSociBind;

void AddUses(soci::statement& aStatement, std::deque<TBind>& aBinds) {
  for (auto& b : aBinds) {
    if (b.Kind == 0)
      aStatement.exchange(soci::use(b.Text, b.Name));
    else if (b.Kind == 1)
      aStatement.exchange(soci::use(b.Integer, b.Name));
    else
      aStatement.exchange(soci::use(b.Float, b.Name));
  }
}

// The same names of the same kinds in the same order.
bool SameShape(const std::deque<TBind>& a, const std::deque<TBind>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].Kind != b[i].Kind || a[i].Name != b[i].Name) return false;
  return true;
}

// Copies the bound values of aFrom into aTo, binds of the same shape: only the field of each
// bind's kind, so that a number costs no string copy.
void CopyValues(const std::deque<TBind>& aFrom, std::deque<TBind>& aTo) {
  for (std::size_t i = 0; i < aFrom.size(); ++i) {
    TBind& to = aTo[i];
    const TBind& from = aFrom[i];
    if (from.Kind == 0)
      to.Text = from.Text;
    else if (from.Kind == 1)
      to.Integer = from.Integer;
    else
      to.Float = from.Float;
  }
}

}  // namespace

// A writing statement prepared once and kept by the session, with the values it is bound to.
struct TPreparedWrite {
  std::deque<TSociBind> Binds;
  std::unique_ptr<soci::statement> Statement;
  std::vector<int> Positions;  // of the binds in SQLite's statement, once looked up
  bool Direct = true;          // false when a name was not found: SOCI executes it
};

namespace {

// Writing statements kept per session at most; past that the cache starts afresh.
constexpr std::size_t kMaxPreparedWrites = 64;

// Reads are kept alike, up to this many; past that those not in use go.
constexpr std::size_t kMaxPreparedReads = 64;

}  // namespace

// A reading statement prepared once and kept by the session, with the values it is bound to and
// the row it fills. One command at a time reads from it; it is reset when that command is done,
// so that a kept statement never holds the database's read lock.
struct TPreparedRead {
  std::deque<TBind> Binds;
  std::unique_ptr<soci::row> Row;
  std::unique_ptr<soci::statement> Statement;  // refers to Row and Binds
  bool InUse = false;
};

struct TSociConnection::TSession {
  soci::session Sql;
  std::map<std::string, std::unique_ptr<TPreparedWrite>> Writes;  // by statement text
  std::map<std::string, std::shared_ptr<TPreparedRead>> Reads;    // by statement text
  std::map<std::string, std::vector<std::string>> Names;          // parameters by statement text
};

class TSociCommand : public TSQLCommand {
 public:
  TSociCommand(TSociConnection& aOwner, soci::session& aSession, std::string aSql,
               std::vector<std::string> aNames)
      : FOwner(aOwner), FSession(aSession), FSql(std::move(aSql)), FNames(std::move(aNames)) {}
  ~TSociCommand() override { ReleaseRead(); }
  TSociCommand(const TSociCommand&) = delete;
  TSociCommand& operator=(const TSociCommand&) = delete;

  const std::vector<std::string>& ParamNames() const override { return FNames; }
  void BindText(const std::string& aName, const std::string& aValue) override { Slot(aName, 0).Text = aValue; }
  void BindInteger(const std::string& aName, long long aValue) override { Slot(aName, 1).Integer = aValue; }
  void BindFloat(const std::string& aName, double aValue) override { Slot(aName, 2).Float = aValue; }

  // Rows come as SOCI's dynamic row, which carries the column names of the result.
  void Open() override {
    try {
      FOwner.BeforeStatement();
      ReleaseRead();
      FReader.reset();
      if (FOwner.KeepsPreparedReads()) {
        if (std::shared_ptr<TPreparedRead> kept = FOwner.PreparedRead(FSql, FBinds)) {
          kept->InUse = true;
          FRead = std::move(kept);
          FHasRow = FRead->Statement->execute(true);
          FStarted = false;
          if (!FHasRow) ReleaseRead();
          return;
        }
      }
      FRow = std::make_unique<soci::row>();
      auto st = std::make_unique<soci::statement>(FSession);
      AddUses(*st, FBinds);
      st->exchange(soci::into(*FRow));
      st->alloc();
      st->prepare(FSql);
      st->define_and_bind();
      FHasRow = st->execute(true);
      FStarted = false;
      FReader = std::move(st);
    } catch (const soci::soci_error& e) {
      ForgetRead();
      Reraise(e);
    }
  }

  bool Fetch(TDataRow& aRow) override {
    if (!FReader && !FRead) return false;
    try {
      soci::statement& reader = FRead ? *FRead->Statement : *FReader;
      if (FStarted && FHasRow) FHasRow = reader.fetch();
      FStarted = true;
      if (!FHasRow) {
        ReleaseRead();
        return false;
      }
      const soci::row& r = FRead ? *FRead->Row : *FRow;
      aRow.Names.clear();
      aRow.Values.clear();
      for (std::size_t i = 0; i < r.size(); ++i) {
        aRow.Names.push_back(r.get_properties(i).get_name());
        aRow.Values.push_back(FieldOf(r, i));
      }
      return true;
    } catch (const soci::soci_error& e) {
      ForgetRead();
      Reraise(e);
    }
  }

  long long Execute() override {
    try {
      FOwner.BeforeStatement();
      if (FOwner.KeepsPreparedWrites()) {
        Kept();
        if (FKept->Direct) return TSociConnection::ExecuteKept(*FKept);
      }
      soci::statement& st = FOwner.KeepsPreparedWrites() ? *FKept->Statement : Own();
      st.execute(true);
      FOwner.AfterWrite();
      return AffectedRows(st);
    } catch (const soci::soci_error& e) {
      Reraise(e);
    }
  }

 private:
  // Prepared once; later executions take the bound values anew (SOCI holds references).
  soci::statement& Own() {
    if (!FStatement) {
      auto st = std::make_unique<soci::statement>(FSession);
      AddUses(*st, FBinds);
      st->alloc();
      st->prepare(FSql);
      st->define_and_bind();
      FStatement = std::move(st);
    }
    return *FStatement;
  }

  // The session's kept statement, bound to this command's values. The command remembers it while
  // the session keeps it and the binds keep their shape, so that a long run of executions looks
  // it up once.
  soci::statement& Kept() {
    if (FKept == nullptr || FKeptDropped != FOwner.FWritesDropped) {
      FKept = &FOwner.PreparedWrite(FSql, FBinds);
      FKeptDropped = FOwner.FWritesDropped;
      return *FKept->Statement;
    }
    CopyValues(FBinds, FKept->Binds);
    return *FKept->Statement;
  }

  // Hands a kept reading statement back to the session, reset.
  void ReleaseRead() {
    if (!FRead) return;
    std::shared_ptr<TPreparedRead> read = std::move(FRead);
    FRead.reset();
    TSociConnection::ResetRead(*read->Statement);
    read->InUse = false;
  }

  // A kept statement that failed is not kept any longer.
  void ForgetRead() {
    if (!FRead) return;
    std::shared_ptr<TPreparedRead> read = std::move(FRead);
    FRead.reset();
    read->InUse = false;
    FOwner.ForgetRead(FSql, *read);
  }

  // The parameter's name as the statement spells it (SOCI matches names exactly).
  std::string Spelled(const std::string& aName) const {
    for (const auto& n : FNames)
      if (SameText(n, aName)) return n;
    return aName;
  }
  // The parameter's bound value of that kind, cleared when the kind changes. A value bound again
  // with its kind keeps its slot as it is: binding each row of a long write costs no allocation.
  TBind& Slot(const std::string& aName, int aKind) {
    for (auto& b : FBinds)
      if (SameText(b.Name, aName)) {
        if (b.Kind != aKind) {
          FStatement.reset();
          FKept = nullptr;
          b = TBind{b.Name, aKind, {}, 0, 0};
        }
        return b;
      }
    FStatement.reset();
    FKept = nullptr;
    return FBinds.emplace_back(TBind{Spelled(aName), aKind, {}, 0, 0});
  }

  TSociConnection& FOwner;
  soci::session& FSession;
  std::string FSql;
  std::vector<std::string> FNames;
  std::deque<TBind> FBinds;  // stable addresses: SOCI keeps references to the values
  std::unique_ptr<soci::statement> FStatement;
  TPreparedWrite* FKept = nullptr;  // the session's, while FKeptDropped is the connection's count
  unsigned long FKeptDropped = 0;
  std::unique_ptr<soci::row> FRow;
  std::unique_ptr<soci::statement> FReader;  // refers to FRow
  std::shared_ptr<TPreparedRead> FRead;      // or the session's kept statement, while reading
  bool FHasRow = false;
  bool FStarted = false;
};

TSociConnection::TSociConnection(std::string aDriverName, std::string aConnectionName,
                                 TSociBackend aBackend, TConnectString aConnectString)
    : TSQLConnection(std::move(aDriverName), std::move(aConnectionName)),
      FBackend(aBackend),
      FConnectString(aConnectString) {}

TSociConnection::~TSociConnection() = default;

TSociConnection::TSession& TSociConnection::Session() const {
  if (!FSession || !FSession->Sql.is_connected()) throw std::runtime_error("Connection is closed");
  return *FSession;
}

void TSociConnection::Open() {
  Close();
  auto session = std::make_unique<TSession>();
  const std::string connect = FConnectString(*this);
  try {
    switch (FBackend) {
      case TSociBackend::Sqlite3:
        session->Sql.open(soci::sqlite3, connect);
        break;
      case TSociBackend::Odbc:
        session->Sql.open(soci::odbc, connect);
        break;
      case TSociBackend::Firebird:
        session->Sql.open(soci::firebird, connect);
        break;
    }
  } catch (const soci::soci_error& e) {
    // The message never carries the connect string, which may hold a password.
    std::string msg = e.get_error_message();
    for (const std::string& secret : Secrets())
      for (size_t p; !secret.empty() && (p = msg.find(secret)) != std::string::npos;)
        msg.replace(p, secret.size(), "***");
    throw std::runtime_error(msg);
  }
  FSession = std::move(session);
}

// The password parameter and a PWD attribute of an ODBC connection string.
std::vector<std::string> TSociConnection::Secrets() const {
  std::vector<std::string> secrets{Param("Password")};
  const std::string connection = Param("ConnectionString");
  for (size_t p = 0; (p = connection.find("PWD=", p)) != std::string::npos; p += 4) {
    const size_t start = p + 4;
    const size_t end = connection[start] == '{' ? connection.find('}', start) + 1
                                                : connection.find(';', start);
    secrets.push_back(connection.substr(start, end == std::string::npos ? end : end - start));
  }
  return secrets;
}

void TSociConnection::Close() {
  FInTransaction = false;
  if (FSession) {
    std::unique_ptr<TSession> s = std::move(FSession);
    s->Writes.clear();  // every statement goes before its connection
    ++FWritesDropped;
    s->Reads.clear();
    s->Sql.close();
  }
}

bool TSociConnection::Connected() const { return FSession && FSession->Sql.is_connected(); }

long long TSociConnection::ExecuteDirect(const std::string& aSql) {
  soci::session& sql = Session().Sql;
  try {
    BeforeStatement();
    soci::statement st(sql);
    st.alloc();
    st.prepare(aSql);
    st.define_and_bind();
    st.execute(true);
    AfterWrite();
    return AffectedRows(st);
  } catch (const soci::soci_error& e) {
    Reraise(e);
  }
}

// On SQLite a finished write holds nothing, so the session keeps each writing statement prepared
// for the rest of the connection: a batch that saves the same rows for every item prepares each
// once and binds it anew. (The other drivers prepare per command: their statements span the
// commits of the connection's snapshot transaction.)
bool TSociConnection::KeepsPreparedWrites() const { return FBackend == TSociBackend::Sqlite3; }

TPreparedWrite& TSociConnection::PreparedWrite(const std::string& aSql, const std::deque<TSociBind>& aBinds) {
  TSession& session = Session();
  auto& writes = session.Writes;
  const auto found = writes.find(aSql);
  if (found != writes.end() && SameShape(found->second->Binds, aBinds)) {
    TPreparedWrite& w = *found->second;
    CopyValues(aBinds, w.Binds);
    return w;
  }
  auto w = std::make_unique<TPreparedWrite>();
  w->Binds = aBinds;
  w->Statement = std::make_unique<soci::statement>(session.Sql);
  AddUses(*w->Statement, w->Binds);
  w->Statement->alloc();
  w->Statement->prepare(aSql);
  w->Statement->define_and_bind();
  if (found != writes.end()) {
    writes.erase(found);
    ++FWritesDropped;
  }
  if (writes.size() >= kMaxPreparedWrites) {
    writes.clear();
    ++FWritesDropped;
  }
  return *(writes[aSql] = std::move(w));
}

// A kept write runs on SQLite's statement itself: binding and stepping through SOCI cost more
// than the insert of a row does, which a long import pays on every line. The text of a failure is
// SOCI's.
#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
long long TSociConnection::ExecuteKept(TPreparedWrite& aWrite) {
  // Kept statements are SQLite's only (KeepsPreparedWrites).
  auto* backend = static_cast<soci::sqlite3_statement_backend*>(aWrite.Statement->get_backend());
  sqlite_api::sqlite3_stmt* statement = backend->stmt_;
  if (aWrite.Positions.size() != aWrite.Binds.size()) {
    aWrite.Positions.clear();
    for (const TSociBind& b : aWrite.Binds) {
      const int position = sqlite_api::sqlite3_bind_parameter_index(statement, (":" + b.Name).c_str());
      if (position == 0) aWrite.Direct = false;
      aWrite.Positions.push_back(position);
    }
    if (!aWrite.Direct) {
      aWrite.Statement->execute(true);
      return AffectedRows(*aWrite.Statement);
    }
  }
  sqlite_api::sqlite3_reset(statement);
  for (std::size_t i = 0; i < aWrite.Binds.size(); ++i) {
    const TSociBind& b = aWrite.Binds[i];
    const int at = aWrite.Positions[i];
    if (b.Kind == 0)
      // Not copied: the text stays as it is until the next execution binds it anew.
      sqlite_api::sqlite3_bind_text(statement, at, b.Text.data(), static_cast<int>(b.Text.size()), nullptr);
    else if (b.Kind == 1)
      sqlite_api::sqlite3_bind_int64(statement, at, b.Integer);
    else
      sqlite_api::sqlite3_bind_double(statement, at, b.Float);
  }
  sqlite_api::sqlite3* db = sqlite_api::sqlite3_db_handle(statement);
  const int result = sqlite_api::sqlite3_step(statement);
  if (result != SQLITE_DONE && result != SQLITE_ROW) {
    const std::string message =
        SqliteErrorText(result, std::string("sqlite3_statement_backend::loadOne: ") + sqlite_api::sqlite3_errmsg(db));
    sqlite_api::sqlite3_reset(statement);
    throw std::runtime_error(message);
  }
  const long long rows = sqlite_api::sqlite3_changes(db);
  sqlite_api::sqlite3_reset(statement);
  return rows;
}

// Reads are kept on SQLite for the same reason; the command resets its statement when it is done.
bool TSociConnection::KeepsPreparedReads() const { return FBackend == TSociBackend::Sqlite3; }

std::shared_ptr<TPreparedRead> TSociConnection::PreparedRead(const std::string& aSql,
                                                             const std::deque<TSociBind>& aBinds) {
  auto& reads = Session().Reads;
  const auto found = reads.find(aSql);
  if (found != reads.end() && found->second->InUse) return nullptr;  // a second reader prepares its own
  if (found != reads.end() && SameShape(found->second->Binds, aBinds)) {
    TPreparedRead& r = *found->second;
    CopyValues(aBinds, r.Binds);
    return found->second;
  }
  auto r = std::make_shared<TPreparedRead>();
  r->Binds = aBinds;
  r->Row = std::make_unique<soci::row>();
  r->Statement = std::make_unique<soci::statement>(Session().Sql);
  AddUses(*r->Statement, r->Binds);
  r->Statement->exchange(soci::into(*r->Row));
  r->Statement->alloc();
  r->Statement->prepare(aSql);
  r->Statement->define_and_bind();
  if (found != reads.end()) reads.erase(found);
  if (reads.size() >= kMaxPreparedReads)
    for (auto i = reads.begin(); i != reads.end();) i = i->second->InUse ? std::next(i) : reads.erase(i);
  return reads[aSql] = std::move(r);
}

void TSociConnection::ForgetRead(const std::string& aSql, const TPreparedRead& aRead) {
  if (!FSession) return;
  auto& reads = FSession->Reads;
  const auto found = reads.find(aSql);
  if (found != reads.end() && found->second.get() == &aRead) reads.erase(found);
}

// The SQLite back end's type information is not exported by its library, so the sanitizer's
// check of the cast's dynamic type is left out here (the cast is sound: see below).
#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
void TSociConnection::ResetRead(soci::statement& aStatement) {
  // Kept statements are SQLite's only (KeepsPreparedReads).
  auto* backend = static_cast<soci::sqlite3_statement_backend*>(aStatement.get_backend());
  if (backend->stmt_ != nullptr) sqlite_api::sqlite3_reset(backend->stmt_);
}

std::unique_ptr<TSQLCommand> TSociConnection::Prepare(const std::string& aSql) {
  TSession& session = Session();
  auto found = session.Names.find(aSql);
  if (found == session.Names.end()) {
    if (session.Names.size() >= kMaxPreparedWrites + kMaxPreparedReads) session.Names.clear();
    found = session.Names.emplace(aSql, FindStatementParams(aSql)).first;
  }
  return std::make_unique<TSociCommand>(*this, session.Sql, aSql, found->second);
}

// Firebird's client keeps one snapshot transaction open between statements. Outside an explicit
// transaction each statement therefore starts from a fresh one and a write is committed at once,
// as on the other drivers.
void TSociConnection::BeforeStatement() {
  if (FBackend == TSociBackend::Firebird && !FInTransaction) Session().Sql.commit();
}

void TSociConnection::AfterWrite() {
  if (FBackend == TSociBackend::Firebird && !FInTransaction) Session().Sql.commit();
}

void TSociConnection::StartTransaction() {
  try {
    BeforeStatement();
    Session().Sql.begin();
    FInTransaction = true;
  } catch (const soci::soci_error& e) {
    Reraise(e);
  }
}

void TSociConnection::CommitTransaction() {
  try {
    FInTransaction = false;
    Session().Sql.commit();
  } catch (const soci::soci_error& e) {
    Reraise(e);
  }
}

void TSociConnection::RollbackTransaction() {
  try {
    FInTransaction = false;
    Session().Sql.rollback();
  } catch (const soci::soci_error& e) {
    Reraise(e);
  }
}
