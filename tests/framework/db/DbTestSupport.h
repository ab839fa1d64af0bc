#pragma once
// Fixtures of the database tests: small databases of each kind built from the project's schema,
// a program folder holding the query files, and a private ODBC set-up that registers the SQLite
// ODBC driver under the Access driver's name.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/UDatabaseBroker.h"

namespace dbtest {

// A fresh temporary folder, removed with the object.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// The test server from scripts/test-services; empty when it was not started.
struct TFirebirdServer {
  std::string User, Password;
  std::filesystem::path Folder;  // where the server may create databases
};
std::optional<TFirebirdServer> FirebirdServer();
// Why the Firebird tests cannot run; they fail in CI (CI=true) and skip elsewhere.
bool InCi();

// Where the tests keep their program folder: a copy of the query files plus the fixture ones.
// Set as the program folder by SetUpProgramFolder.
const std::filesystem::path& ProgramFolder();
void SetUpProgramFolder();
void WriteQueryFile(const std::string& aName, const std::string& aText);

// Registers the SQLite ODBC driver as "Microsoft Access Driver (*.mdb, *.accdb)" in a private
// odbcinst.ini, with the data source "KorvanaTest" on the file that Access fixtures are built in.
constexpr const char* kOdbcDsn = "KorvanaTest";
void ConfigureOdbc();

// A small database of one kind: the twenty tables, two crops, three regions, three indicators,
// five years of yields, a few indicator values and one saved run.
struct TFixtureDb {
  TDbmsType Kind;
  std::filesystem::path File;
  std::string Provider;  // what Instance takes: the file, or the data source for Access
  bool UseDps = false;
  std::string User, Password;
};
// Builds the fixture (Firebird through the test server); aDropTables are left out.
TFixtureDb BuildFixture(TDbmsType aKind, const std::filesystem::path& aFolder,
                        const std::vector<std::string>& aDropTables = {});
// Runs statements on the fixture outside the broker.
void ExecOnFixture(const TFixtureDb& aDb, const std::vector<std::string>& aStatements);
// The statements of a schema file, split at semicolons that end a line.
std::vector<std::string> SchemaStatements(const std::filesystem::path& aFile);

// Activates the broker on the fixture.
TDatabaseBroker& Activate(const TFixtureDb& aDb);

// Collects the texts shown in message boxes while it lives.
class TMessageBoxes {
 public:
  TMessageBoxes();
  ~TMessageBoxes();
  std::vector<std::string> Texts;
};

// While it lives, the broker's connections count the writes of prepared statements and raise
// "Injected failure" at write FailAt (counted from 1 after Arm; 0 never fails).
class TFailingWrites {
 public:
  TFailingWrites();
  ~TFailingWrites();
  static void Arm(int aFailAt);
  static int Writes();
};

// A command and a connection that hand every call to the ones they wrap; a test's driver
// overrides only what it changes (a connection its commands through Wrap).
class TPassingCommand : public TSQLCommand {
 public:
  explicit TPassingCommand(std::unique_ptr<TSQLCommand> aInner) : FInner(std::move(aInner)) {}
  const std::vector<std::string>& ParamNames() const override { return FInner->ParamNames(); }
  void BindText(const std::string& n, const std::string& v) override { FInner->BindText(n, v); }
  void BindInteger(const std::string& n, long long v) override { FInner->BindInteger(n, v); }
  void BindFloat(const std::string& n, double v) override { FInner->BindFloat(n, v); }
  void Open() override { FInner->Open(); }
  bool Fetch(TDataRow& aRow) override { return FInner->Fetch(aRow); }
  long long Execute() override { return FInner->Execute(); }

 private:
  std::unique_ptr<TSQLCommand> FInner;
};

class TPassingConnection : public TSQLConnection {
 public:
  explicit TPassingConnection(std::unique_ptr<TSQLConnection> aInner)
      : TSQLConnection(aInner->DriverName(), aInner->ConnectionName()), FInner(std::move(aInner)) {
    Params().Assign(FInner->Params());
  }
  void Open() override {
    FInner->Params().Assign(Params());
    FInner->Open();
  }
  void Close() override { FInner->Close(); }
  bool Connected() const override { return FInner->Connected(); }
  bool TransactionsSupported() const override { return FInner->TransactionsSupported(); }
  long long ExecuteDirect(const std::string& aSql) override { return FInner->ExecuteDirect(aSql); }
  std::unique_ptr<TSQLCommand> Prepare(const std::string& aSql) override { return Wrap(FInner->Prepare(aSql)); }
  void StartTransaction() override { FInner->StartTransaction(); }
  void CommitTransaction() override { FInner->CommitTransaction(); }
  void RollbackTransaction() override { FInner->RollbackTransaction(); }

 protected:
  virtual std::unique_ptr<TSQLCommand> Wrap(std::unique_ptr<TSQLCommand> aCommand) { return aCommand; }

 private:
  std::unique_ptr<TSQLConnection> FInner;
};

}  // namespace dbtest

// Firebird tests run against the test server; without it they skip, except in CI.
#define REQUIRE_FIREBIRD()                                                              \
  do {                                                                                  \
    if (!dbtest::FirebirdServer()) {                                                    \
      if (dbtest::InCi()) FAIL() << "The Firebird test server is not running (CI=true)"; \
      GTEST_SKIP() << "The Firebird test server is not running";                        \
    }                                                                                   \
  } while (0)
