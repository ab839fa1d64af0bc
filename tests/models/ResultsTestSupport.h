#pragma once
// Scaffolding of the model and results tests: private folders with the INI file, a program folder
// with the query files and the statistics names (also the current folder), a receiver that
// records user messages, a connection that fails at a chosen write, and a dump of the run tables.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../framework/db/DbTestSupport.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UUserMessage.h"

namespace results_test {

// Rewrites the INI file with the common keys plus aExtraLines ("Key=Value\r\n" each) and makes
// the next TIniObject::Instance read it.
void WriteIni(const std::string& aExtraLines = "");
// The SQLite database that the INI file names (a fixture built by the broker tests' builder).
const std::filesystem::path& IniDatabase();

// Records every user message while it lives.
class TCapture : public TUserMessageReceiver {
 public:
  TCapture() : FScope(this) {}
  void UMLogMessage(TUserMessage& aSink) override { Messages.emplace_back(aSink.text(), aSink.MessageType()); }
  int Count(TUserMessageType aKind, const std::string& aPart = "") const;
  std::vector<std::pair<std::string, TUserMessageType>> Messages;

 private:
  TMessageTargetScope FScope;
};

using dbtest::TFailingWrites;

// Every row of the tables a saved run writes, one text per row, sorted.
std::vector<std::string> DumpRunTables(TDatabaseBroker& aBroker);
// The rows of one query as texts ("|" between columns).
std::vector<std::string> Rows(TDatabaseBroker& aBroker, const std::string& aSql);

}  // namespace results_test
