#pragma once
// Shared scaffolding of the settings tests: one private folder tree per test run (documents,
// common documents with the INI file, application data, a program folder with resources and
// Queries), a receiver that records the user messages, and a clock fixed at a chosen moment.

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/UUserMessage.h"

namespace settings_test {

// Root of this run's folders; the INI file lies in its common documents folder.
const std::filesystem::path& TestRoot();
// The program folder that the code under test sees (with resources/ and Queries/).
std::filesystem::path ProgramFolder();
// The demo database built beside the program; empty when it was not built.
std::filesystem::path DemoDatabase();
// The copy of the demo database that the INI file names, with the rows the tests add; the tests
// that read the database skip when the demo database was not built.
std::filesystem::path TestDatabase();
bool HaveTestDatabase();
// Runs statements on the test database directly (not through the broker).
void Exec(const std::string& aSql);
// The first column of the first row of aSql as a double; NaN when there is no row or a null.
double QueryNumber(const std::string& aSql);
std::string QueryText(const std::string& aSql);
// Writes aText to aPath (folders made), replacing it.
void WriteFile(const std::filesystem::path& aPath, const std::string& aText);
std::string ReadFile(const std::filesystem::path& aPath);
// Fixes the program's clock at noon of the given day until the object is destroyed.
class TFixedClock {
 public:
  TFixedClock(int aYear, int aMonth, int aDay);
  ~TFixedClock();
};

class TCapture : public TUserMessageReceiver {
 public:
  TCapture() : FScope(this) {}
  void UMLogMessage(TUserMessage& aSink) override { Messages.emplace_back(aSink.text(), aSink.MessageType()); }
  // Number of messages of that kind whose text contains aPart.
  int Count(TUserMessageType aKind, const std::string& aPart = "") const;
  int Warnings(const std::string& aPart = "") const { return Count(umtWarning, aPart); }
  int Errors(const std::string& aPart = "") const { return Count(umtError, aPart); }
  std::string All() const;
  std::vector<std::pair<std::string, TUserMessageType>> Messages;

 private:
  TMessageTargetScope FScope;
};

}  // namespace settings_test
