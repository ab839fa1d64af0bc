#pragma once
// What the tests of the analysis pages share: a copy of the demo database with an INI file that
// points at it, the program folder of the build as current folder (library, query files,
// resources), and a receiver that collects the user messages a test provokes.

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "batch/UBatchRunner.h"
#include "framework/UUserMessage.h"

namespace analysistest {

// The process's test root; the database copy lies in db/Korvana.db below it.
const std::filesystem::path& Root();
std::filesystem::path Database();

// Copies the demo database afresh and writes the demo INI file (with aExtraLines, "Key=Value"
// lines separated by "\n", replacing its keys); frees the singletons of an earlier test.
void FreshDemo(const std::string& aExtraLines = "");
// Frees every singleton the tests create.
void FreeSingletons();

// Region 8, crop 1, dekad 15: the demo regression settings as a settings file holds them.
const std::map<std::string, std::string>& DemoRegressionRows();
// Writes aFile as a settings file of those settings.
void WriteDemoRegressionSettings(const std::filesystem::path& aFile);

// Counts how often a widget is hidden by itself (not with its parent) while it lives.
class THideCounter : public QObject {
 public:
  THideCounter(QWidget& aWidget, int& aCount) : FWidget(aWidget), FCount(aCount) { aWidget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Hide && FWidget.isHidden()) ++FCount;
    return false;
  }

 private:
  QWidget& FWidget;
  int& FCount;
};

// A batch log that drops its lines.
class TSilentBatchLog : public IBatchLogSink {
 public:
  void ShowLine(const std::string&) override {}
};
// Runs a settings file through the batch runner and frees the singletons afterwards; false when
// the runner refuses the file.
bool RunBatchFile(const std::filesystem::path& aFile);

// The user messages sent while it lives.
class TMessages : public TUserMessageReceiver {
 public:
  TMessages() : FScope(this) {}
  void UMLogMessage(TUserMessage& aSink) override { Lines.emplace_back(aSink.text(), aSink.MessageType()); }
  bool Holds(const std::string& aText, TUserMessageType aType) const;
  int Count(const std::string& aText) const;
  std::vector<std::pair<std::string, TUserMessageType>> Lines;

 private:
  TMessageTargetScope FScope;
};

// The rows of a query on the database copy, "|" between the columns.
std::vector<std::string> Query(const std::string& aSql);
// Executes a statement on the database copy (the broker is freed afterwards).
void Execute(const std::string& aSql);

// What a printed report lost against its page: each word or number of the page's table cells that
// the PDF's text (pdftotext -layout, pages split by form feeds) does not hold whole ("1990.000"
// printed as "1990.0" and "00"), and each heading that stands last on a printed page.
std::vector<std::string> PrintedReportFaults(const std::filesystem::path& aHtmlPage, const std::string& aPdfText);

}  // namespace analysistest
