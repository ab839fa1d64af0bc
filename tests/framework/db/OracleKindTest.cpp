// The Oracle kind's statements, on a recording connection in place of an Oracle data source.

#include <gtest/gtest.h>

#include <set>

#include "DbTestSupport.h"

using namespace dbtest;

namespace {

// Shared by reference between the test, the connection and its commands, so it has to outlive
// them. A test sets the answers here and reads the log afterwards.
struct TRecording {
  std::vector<std::string> Log;  // statements prepared or executed, and transaction calls
  std::set<std::string> MissingTables;
  bool Transactions = true;
};

// Stands in for a prepared statement and chooses its answer by the text of the SQL. A statement
// enters the log when it is opened or executed; bound values are dropped.
class TRecordingCommand : public TSQLCommand {
 public:
  TRecordingCommand(TRecording& aRecording, std::string aSql)
      : FRecording(aRecording), FSql(std::move(aSql)), FNames(FindStatementParams(FSql)) {}
  const std::vector<std::string>& ParamNames() const override { return FNames; }
  void BindText(const std::string&, const std::string&) override {}
  void BindInteger(const std::string&, long long) override {}
  void BindFloat(const std::string&, double) override {}
  void Open() override { FRecording.Log.push_back(FSql); }
  // Gives at most one row: 41 for a sequence query, a dummy name for a catalogue query whose table
  // is not listed as missing, and nothing for other statements.
  bool Fetch(TDataRow& aRow) override {
    if (FFetched) return false;
    FFetched = true;
    if (FSql.find("NEXTVAL") != std::string::npos) {
      aRow = TDataRow{{"NEXTVAL"}, {41LL}};
      return true;
    }
    // The quotes are part of the search, so a missing REGION does not also hide STAT_REGION, whose
    // probe contains the name without a quote before it.
    for (const auto& t : FRecording.MissingTables)
      if (FSql.find("'" + t + "'") != std::string::npos) return false;
    aRow = TDataRow{{"TNAME"}, {std::string("X")}};
    return FSql.find("tname") != std::string::npos;
  }
  long long Execute() override {
    FRecording.Log.push_back(FSql);
    return 0;
  }

 private:
  TRecording& FRecording;
  // Has to stay declared before FNames: members are initialised in this order, and FNames is
  // worked out from FSql.
  std::string FSql;
  std::vector<std::string> FNames;
  bool FFetched = false;
};

class TRecordingConnection : public TSQLConnection {
 public:
  explicit TRecordingConnection(TRecording& aRecording)
      : TSQLConnection("Oracle", "OracleConnection"), FRecording(aRecording) {}
  void Open() override { FOpen = true; }
  void Close() override { FOpen = false; }
  bool Connected() const override { return FOpen; }
  // Read from the recording at each call, so a test can switch support off while the connection is
  // in use.
  bool TransactionsSupported() const override { return FRecording.Transactions; }
  long long ExecuteDirect(const std::string& aSql) override {
    FRecording.Log.push_back(aSql);
    return 0;
  }
  std::unique_ptr<TSQLCommand> Prepare(const std::string& aSql) override {
    return std::make_unique<TRecordingCommand>(FRecording, aSql);
  }
  // Transaction calls go into the same log as the SQL, which keeps their order relative to the
  // statements visible.
  void StartTransaction() override { FRecording.Log.push_back("<start transaction>"); }
  void CommitTransaction() override { FRecording.Log.push_back("<commit>"); }
  void RollbackTransaction() override { FRecording.Log.push_back("<rollback>"); }

 private:
  TRecording& FRecording;
  bool FOpen = false;
};

class OracleKind : public testing::Test {
 protected:
  void SetUp() override {
    SetUpProgramFolder();
    // The factory ignores the requested kind and captures the fixture, so TearDown has to take it
    // out again.
    TDatabaseBroker::SetConnectionFactoryForTesting([this](TDbmsType) {
      return std::make_unique<TRecordingConnection>(FRecording);
    });
  }
  void TearDown() override {
    // The broker goes first, while the recording that its connection refers to still exists.
    TDatabaseBroker::FreeInstance();
    TDatabaseBroker::SetConnectionFactoryForTesting(nullptr);
    TDatabaseBroker::SetCredentialsCallback(nullptr);
  }
  // Not called in SetUp, so a test can fill the recording first or ask for an instance with other
  // credentials.
  TDatabaseBroker& Broker() { return TDatabaseBroker::Instance("FORECAST", "analyst", "pw", "Oracle", true); }
  TRecording FRecording;
};

}  // namespace

TEST_F(OracleKind, TableCheckAsksTheCatalogue) {
  FRecording.MissingTables = {"REGION", "RUN"};
  TMessageBoxes boxes;
  EXPECT_FALSE(Broker().TestDatabase(TDbmsType::Oracle));
  // Asserted because the checks below index up to entry 18.
  ASSERT_EQ(FRecording.Log.size(), 19u) << "one probe per required table, no duplicate check";
  EXPECT_EQ(FRecording.Log[0], "SELECT tname FROM tab where tname='REGION'");
  EXPECT_EQ(FRecording.Log[18], "SELECT tname FROM tab where tname='FOREYIELD_HIS_REGION'");
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Table(s) REGION, RUN not found!"});
}

TEST_F(OracleKind, NextValueOfTheSequence) {
  // The 41 is the value that TRecordingCommand::Fetch gives for any NEXTVAL query; the log then
  // pins the exact text sent.
  EXPECT_EQ(Broker().GetNextValueFor("RUNGEN"), 41);
  EXPECT_EQ(FRecording.Log, std::vector<std::string>{"SELECT RUNGEN.NEXTVAL FROM DUAL"});
}

// Transactions go through the client API where supported; nothing at all otherwise.
TEST_F(OracleKind, TransactionsOnlyWhereSupported) {
  for (bool supported : {true, false}) {
    SCOPED_TRACE(supported);
    // Without this the entries of the first pass would still be there when the second expects an
    // empty log.
    FRecording.Log.clear();
    FRecording.Transactions = supported;
    Broker().BeginTran();
    Broker().Commit();
    Broker().BeginTran();
    Broker().Rollback();
    const std::vector<std::string> sent = {"<start transaction>", "<commit>", "<start transaction>",
                                           "<rollback>"};
    EXPECT_EQ(FRecording.Log, supported ? sent : std::vector<std::string>());
  }
}

// Connection values: the service name, the credentials (asked for when one is missing), UTF8.
TEST_F(OracleKind, ConnectionValues) {
  // Fills in only the password, so the user name checked below does not come from the test.
  TDatabaseBroker::SetCredentialsCallback([](TDatabaseLogin& aLogin) {
    aLogin.Password = "typed";
    return true;
  });
  TDatabaseBroker& broker = TDatabaseBroker::Instance("FORECAST", "", "", "Oracle", true);
  const TSQLConnection& c = *broker.GetSQLConnection();
  EXPECT_EQ(c.Param("Database"), "FORECAST");
  EXPECT_EQ(c.Param("User_Name"), "PLV_USER");
  EXPECT_EQ(c.Param("Password"), "typed");
  EXPECT_EQ(broker.GetServerCharSet(), "UTF8");
  EXPECT_EQ(broker.GetDataSourceName(), "");
}
