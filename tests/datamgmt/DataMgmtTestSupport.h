#pragma once
// Fixtures of the data-management tests: the program folder with the query files, the folder
// variables under one temporary root, a fixture database of a kind with the INI file pointing
// at it, an observer that collects what an import reports, and a connection that fails at a
// chosen statement.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../framework/db/DbTestSupport.h"
#include "datamgmt/UImportReport.h"

namespace dmtest {

// The temporary root of this test program (folders, INI, fixtures).
const std::filesystem::path& Root();
// A fresh folder below the root.
std::filesystem::path NewFolder(const std::string& aName);

// A fresh fixture database of aKind, the INI file on it (plus aExtraIni lines), the broker
// activated on it. The broker and the INI object are freed first.
dbtest::TFixtureDb UseFixture(TDbmsType aKind, const std::string& aExtraIni = "");
// Frees the broker, the INI object, the array and settings managers.
void FreeSingletons();

// The rows of a query as "a|b|c" texts (NULL for null), on the broker's connection.
std::vector<std::string> Rows(const std::string& aSql);

// Collects the reports and counts the progress calls.
class TCollector : public TImportObserver {
 public:
  void Report(const std::string& aText, TUserMessageType aType) override {
    Messages.emplace_back(aText, aType);
  }
  void Progress(const TImportProgress& aProgress) override { Progresses.push_back(aProgress); }
  bool Has(const std::string& aPart, TUserMessageType aType) const;
  std::string Text() const;  // every message, one a line
  std::vector<std::pair<std::string, TUserMessageType>> Messages;
  std::vector<TImportProgress> Progresses;
};

using dbtest::TFailingWrites;

}  // namespace dmtest
