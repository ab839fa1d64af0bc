/*
 * Runs a batch of analysis settings unattended, logging each step to a file and a sink. FormCreate
 * opens the log and loads what the run needs, so it must come before FormShow, which reads the ini
 * values, runs the settings file and returns the exit code. Run takes the analysis kinds in turn:
 * it loads the settings of one kind, and each passes through RunItem and RunSettings to a batch
 * item made for its type. Failures travel in shared flags rather than return values: FCannotStart,
 * FFailed and FLogWriteFailed each turn the exit code into 1.
 */
#include "batch/UBatchRunner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>

#include "batch/UBatchLogFile.h"
#include "batch/UBatchMovingAvgItem.h"
#include "batch/UBatchRegressionItem.h"
#include "batch/UBatchScenarioItem.h"
#include "models/UDebugDumps.h"
#include "framework/UFixedFormat.h"
#include "models/UResultsManager.h"
#include "framework/UApplication.h"
#include "framework/UArrayManager.h"
#include "framework/UCalendar.h"
#include "framework/UInMemoryDataset.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsBroker.h"
#include "platform/LibraryLoader.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace {

// On POSIX systems std::filesystem takes a backslash for an ordinary file name character, so paths
// written the Windows way must be converted before use.
std::string WithSlashes(std::string aPath) {
  for (char& c : aPath)
    if (c == '\\') c = '/';
  return aPath;
}

// With start position 0, rfind can match only at the beginning and does not scan the rest of the
// text.
bool StartsWith(const std::string& aText, const char* aPrefix) { return aText.rfind(aPrefix, 0) == 0; }

// "hh:nn:ss", modulo 24 hours.
std::string DurationText(std::chrono::milliseconds aElapsed) {
  // Fractions of a second are cut: 3725900 ms becomes 3725 s and prints as "01:02:05".
  const long long seconds = (aElapsed.count() / 1000) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

// The default branch serves atMovingAverage, so a newly added kind would be logged as a moving
// average until it gets its own case.
const char* KindName(TAnalysisType aKind) {
  switch (aKind) {
    case atRegression: return "regression";
    case atScenario: return "scenario";
    default: return "moving average";
  }
}

}  // namespace

std::string IBatchLogSink::MomentText(TDateTime aMoment) const {
  const TSQLTimeStamp t = DateTimeToSQLTimeStamp(aMoment);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  return buf;
}

void IBatchLogSink::WaitSeconds(double aSeconds) {
  if (aSeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(aSeconds));
}

// Message boxes are redirected to the log and stderr, since nobody is there to close them. The
// handler captures this, which is why the destructor has to remove it.
TBatchRunner::TBatchRunner(IBatchLogSink& aSink) : FSink(aSink) {
  SetMessageBoxHandler([this](const std::string& aText, TUserMessageType) { ReportUnattended(aText); });
}

TBatchRunner::~TBatchRunner() {
  // Removed first, so that a message raised during the rest of the teardown does not reach a
  // half-destroyed runner.
  SetMessageBoxHandler({});
  FLibrary.reset();
  TArrayManager::FreeInstance();
}

// --- window events -------------------------------------------------------------------------------

void TBatchRunner::FormCreate() {
  // The log comes first, so that failures in the steps below can be written to it.
  StartLog();
  FSearch.MissingValCode = MissingValue;
  try {
    // Called only to create the instance now: a failure here stops the run before any item starts.
    TArrayManager::Instance();
  } catch (const EIniFileNotFound&) {
    FCannotStart = true;  // its fatal message has been shown already
  } catch (const std::exception& e) {
    ReportUnattended(e.what());
    FCannotStart = true;
  }
  try {
    FLibrary = std::make_unique<platform::QuenlibLibrary>(platform::ProgramFolder());
  } catch (const std::exception& e) {
    // A library that fails to load does not stop the run here. The text is kept, and Routines()
    // throws it when an item first asks for a numerical routine.
    FLibraryError = e.what();
  }
}

int TBatchRunner::FormShow() {
  int secondsToClose = 0;
  if (ProgramEndRequested()) FCannotStart = true;  // a lower layer met a fatal condition
  // The second key is not read when the first fails, so one bad ini file gives one message here.
  if (!FCannotStart)
    FCannotStart = !ReadIniInteger("SecToCloseBatchWindow", secondsToClose, 0, kMaxSecondsToClose) ||
                   !ReadIniInteger("DebugLevel", FDebugLevel);
  if (FCannotStart)
    FinishLog();
  else
    RunBatchForFile(FSettingsFileName);
  // Read after the log is finished. If the ini value could not be read, secondsToClose is still 0
  // and there is no wait, except when started from the GUI.
  FSink.WaitSeconds(InvokedFromGUI ? 10 : secondsToClose);
  return FCannotStart || FFailed || FLogWriteFailed ? 1 : 0;
}

// On failure one message is reported, false is returned and aValue keeps what the caller put in
// it.
bool TBatchRunner::ReadIniInteger(const std::string& aKey, int& aValue, int aLowest, int aHighest) {
  try {
    const std::string text = TIniObject::Instance().getValue(aKey);  // read without blanks
    const std::string where = "[batch settings]" + aKey;
    long long value = 0;
    // Parsed as long long so that the int limits can be tested before narrowing: 3000000000
    // parses, but exceeds INT_MAX and is refused.
    if (text.empty() || !TryStrToIntFixed(text, value) || value < INT_MIN || value > INT_MAX) {
      ReportUnattended(where + " is missing in ini-file");  // missing and unreadable alike
    } else if (value < aLowest || value > aHighest) {
      ReportUnattended(where + " in ini-file lies outside " + std::to_string(aLowest) + ".." +
                       std::to_string(aHighest) + ": " + text);
    } else {
      aValue = static_cast<int>(value);
      return true;
    }
  } catch (const std::exception& e) {
    ReportUnattended(e.what());
  }
  return false;
}

// --- settings file ---------------------------------------------------------------------------------

bool TBatchRunner::IsRelativePath(const std::string& aFileName) {
  return fs::path(WithSlashes(aFileName)).is_relative();
}

// Moves leading parent steps from aPath into aBase and returns whether anything was removed. Base
// "/a/b/" with path "../../x.ini" ends as "/" and "x.ini".
bool TBatchRunner::PathCleanupSpec(std::string& aBase, std::string& aPath) {
  bool removed = false;
  // Trailing slashes go first, because the parent_path of "/a/b/" is "/a/b" and the step would be
  // lost. The size test keeps the root "/" intact.
  while (StartsWith(aPath, "../") || StartsWith(aPath, "..\\")) {
    while (aBase.size() > 1 && aBase.back() == '/') aBase.pop_back();
    aBase = fs::path(aBase).parent_path().string();
    aPath.erase(0, 3);
    removed = true;
  }
  if (StartsWith(aPath, "./") || StartsWith(aPath, ".\\")) {
    aPath.erase(0, 2);
    removed = true;
  }
  return removed;
}

// An absolute argument only gets its slashes converted. Startup folder "/home/run" with argument
// "..\sets\a.ini" gives "/home/sets/a.ini".
std::string TBatchRunner::ResolveCommandLinePath(const std::string& aStartupFolder,
                                                 const std::string& aArgument) {
  if (!IsRelativePath(aArgument)) return WithSlashes(aArgument);
  std::string base = aStartupFolder;
  std::string path = aArgument;
  PathCleanupSpec(base, path);
  path = WithSlashes(path);
  if (base.empty() || base.back() != '/') base += '/';
  return base + path;
}

bool TBatchRunner::SetSettingsFileName(const std::string& aName) {
  const std::string name = WithSlashes(aName);
  std::error_code ec;
  // Tried in order: the current folder, the application data folder, the program folder. With the
  // error code overload a failing absolute() gives an empty path instead of throwing, hence the
  // test for empty below.
  const std::string candidates[] = {fs::absolute(name, ec).string(),
                                    TSettingsBroker::GetAppDataFolder() + name,
                                    (platform::ProgramFolder() / name).string()};
  for (const std::string& candidate : candidates) {
    // Assigned before the test, so after a failed search the member holds the last candidate.
    FSettingsFileName = candidate;
    if (!candidate.empty() && fs::is_regular_file(candidate, ec)) return true;
  }
  AddLogLine("File not found: " + aName);
  return false;
}

// The existence test also accepts a folder, while SetSettingsFileName takes regular files only.
// Either refusal sets FCannotStart, and the log is finished on both branches.
void TBatchRunner::RunBatchForFile(const std::string& aFileName) {
  std::error_code ec;
  if (fs::exists(WithSlashes(aFileName), ec)) {
    if (SetSettingsFileName(aFileName))
      Run();
    else
      FCannotStart = true;
  } else {
    AddLogLine("File " + aFileName + " does not exist!");
    FCannotStart = true;
  }
  FinishLog();
  FSink.ProcessMessages();
}

// --- the run -----------------------------------------------------------------------------------------


const quenlib::TQuenlibRoutines& TBatchRunner::Routines() const {
  if (!FLibrary) throw std::runtime_error("The numerical library could not be loaded: " + FLibraryError);
  return FLibrary->Routines();
}

void TBatchRunner::Run() {
  FSink.RunStarted();
  AddLogLine("Run batchmode from: " + FSettingsFileName);
  try {
    // Needed before any item runs; on failure the run ends here and RunBatchForFile still finishes
    // the log.
    TResultsManager::Instance().InitDatabaseBroker();
  } catch (const std::exception& e) {
    ReportUnattended(e.what());
    FCannotStart = true;
    return;
  }
  if (!ReadIniInteger("MinNumAvailYears", FMinNumAvailYears)) {
    FCannotStart = true;
    return;
  }
  int itemsRead = 0;
  bool loaded = true;
  const TCalendarStartScope calendarStart;  // the run writes no calendar: read it once
  for (const TAnalysisType kind : {atRegression, atScenario, atMovingAverage}) {
    AddLogLine("");
    FAllSettings.reset();
    if (!LoadAnalysisSettings(kind, loaded)) continue;
    auto* items = dynamic_cast<TIndexedCollection*>(FAllSettings.get());
    const int count = items->size();
    itemsRead += count;
    for (int k = 1; k <= count; ++k) {
      // Progress is counted per kind and starts again with the next one: item 3 of 4 gives 75.
      FProgress = k * 100.0 / count;
      RunItem(items->getItem(k));
    }
    FAllSettings.reset();
  }
  FLoadedSettings.reset();
  // When loading failed, the reason has been reported already, so this message is kept for a file
  // that loaded but yielded no items.
  if (itemsRead == 0 && loaded) {  // a run that did nothing is no success
    ReportUnattended("The settings file " + FSettingsFileName + " holds no settings of any analysis.");
    FFailed = true;
  }
  TResultsManager::Instance().Wrapup();
}

// Counts every such line but lists each letter once: lines with "X", "X" and an empty letter
// report 3 lines and list "X", "". FFailed is left alone, so these lines do not change the exit
// code.
void TBatchRunner::ReportUnknownAnalyses(TInMemoryDataset& aTable) {
  int lines = 0;
  std::vector<std::string> letters;
  for (aTable.First(); !aTable.Eof(); aTable.Next()) {
    const std::string letter = aTable.FieldByName("ANALYSIS").AsString();
    if (letter == "R" || letter == "S" || letter == "M") continue;
    ++lines;
    if (std::find(letters.begin(), letters.end(), letter) == letters.end()) letters.push_back(letter);
  }
  if (lines == 0) return;
  std::string listed;
  for (const std::string& letter : letters) listed += (listed.empty() ? "\"" : ", \"") + letter + "\"";
  ReportUnattended("The settings file " + FSettingsFileName + " holds " + std::to_string(lines) +
                   " line(s) with an analysis letter other than R, S or M (" + listed + "); they are not run.");
}

// aLoaded is only ever set to false here, so a failure for one kind still shows after the later
// kinds have loaded.
bool TBatchRunner::LoadAnalysisSettings(TAnalysisType aKind, bool& aLoaded) {
  int count = 0;
  try {
    // The file is read once for the three kinds, unless its load had something to say (a
    // conversion of old setting names): then each kind loads it, and says it, anew.
    std::unique_ptr<TSettingsBroker> ownLoad;
    TSettingsBroker* broker = FLoadedSettings.get();
    if (broker == nullptr) {
      ownLoad = std::make_unique<TSettingsBroker>();
      // A changed line count after the load is the sign that the broker logged something.
      const std::size_t linesBefore = FLogLines.size();
      if (ownLoad->LoadSettings(WithSlashes(FSettingsFileName))) {
        broker = ownLoad.get();
        // Moving the unique_ptr leaves the object in place, so broker stays valid. If it is not
        // moved, the broker dies with this block while FAllSettings lives on.
        if (FLogLines.size() == linesBefore) FLoadedSettings = std::move(ownLoad);
      } else {
        FFailed = true;  // the broker has logged why; no item of the file can run
        aLoaded = false;
      }
    }
    if (broker != nullptr) {
      // Regression is the first kind, so tying the report to it gives it once per run.
      if (aKind == atRegression && broker->MemTable() != nullptr) ReportUnknownAnalyses(*broker->MemTable());
      FAllSettings = broker->RetrieveAll(static_cast<int>(aKind));
      if (FAllSettings) count = FAllSettings->size();
      if (broker->RefusedSets() > 0) FFailed = true;  // each was logged with its line
    }
  } catch (const std::exception& e) {
    ReportUnattended(e.what());
    FAllSettings.reset();
    FFailed = true;
    aLoaded = false;
  }
  AddLogLine(std::string("Number of ") + KindName(aKind) + " settings read: " + std::to_string(count) + ".");
  FSink.ProcessMessages();
  return count > 0;
}

// Exceptions stop here: a failing item is logged and marks the run as failed, and the loop in Run
// goes on with the next one.
void TBatchRunner::RunItem(TObject* aItem) {
  auto* settings = dynamic_cast<TSettings*>(aItem);
  if (settings == nullptr) return;
  try {
    RunSettings(*settings);
  } catch (const std::exception& e) {
    LogItemFailure(e.what(), *settings);
  }
}

// The item returns a run identifier or a sentinel. kSkipped ends without a line or a failure;
// kEndedInLog marks the run as failed without a second line, as the item has logged its own.
void TBatchRunner::RunSettings(TSettings& aSettings) {
  const std::unique_ptr<IBatchItem> item = MakeItem(aSettings);
  if (!item) return;
  const int result = item->Run();
  if (result == IBatchItem::kSkipped) return;
  if (result == IBatchItem::kEndedInLog) {
    FFailed = true;
    return;
  }
  // A scenario or moving average that was not computed is run again as a regression. The converted
  // settings are regression settings, so this branch cannot be taken twice and the recursion stops
  // after one step.
  if (result == IBatchItem::kNotComputed && dynamic_cast<TRegressionSettings*>(&aSettings) == nullptr) {
    TRegressionSettings converted;
    converted.Assign(aSettings);
    RunSettings(converted);
    return;
  }
  AddLogLine(ProgressPrefix(FProgress) + ForecastRunText(result, aSettings));
}

// Chooses by the dynamic type of the settings; any other type gives null, which RunSettings passes
// over. The regression item keeps a reference to its settings, so they must outlive it.
std::unique_ptr<IBatchItem> TBatchRunner::MakeItem(TSettings& aSettings) {
  if (auto* regression = dynamic_cast<TRegressionSettings*>(&aSettings))
    return std::make_unique<TBatchRegressionItem>(*this, *regression);
  if (auto* scenario = dynamic_cast<TScenarioSettings*>(&aSettings))
    return std::make_unique<TBatchScenarioItem>(*this, *scenario);
  if (auto* movingAverage = dynamic_cast<TMovingAvgSettings*>(&aSettings))
    return std::make_unique<TBatchMovingAvgItem>(*this, *movingAverage);
  return nullptr;
}

std::string TBatchRunner::ForecastRunText(int aRunId, const TSettings& aSettings) {
  return "ForecastRun( FRegMapId=" + std::to_string(aSettings.GetNUTS_CODE()) +
         ", FStatCropNo=" + std::to_string(aSettings.GetSTAT_CROP_NO()) +
         ", FTargetYear=" + std::to_string(aSettings.GetTARGET_YEAR()) +
         ", FDecade=" + std::to_string(aSettings.GetDECADE()) + ", FRunId=" + std::to_string(aRunId) + " )";
}

// --- log -------------------------------------------------------------------------------------------

std::string TBatchRunner::GetLogFileName() { return GetTempFolder() + "Korvana_batch.log"; }

void TBatchRunner::StartLog() {
  FLogLines.clear();
  if (!FLogFile.Open(GetLogFileName(), TBatchLogFile::PrivateFolder(GetTempFolder()), std::cerr)) {
    FLogWriteFailed = true;  // a run without its log cannot be followed: it does not start
    FCannotStart = true;
  }
  // Set even when the file could not be opened, so that lines are still collected in FLogLines and
  // FinishLog still writes its closing lines to the sink.
  FLogOpen = true;
  FStart = Now();
  AddLogLine("Started at: " + FSink.MomentText(FStart));
  AddLogLine("");
}

void TBatchRunner::FinishLog() {
  if (!FLogOpen) return;
  const TDateTime end = Now();
  AddLogLine("");
  AddLogLine("Finished at: " + FSink.MomentText(end));
  AddLogLine("Duration   : " + DurationText(end - FStart));
  AddLogLine("");
  AddLogLine("Please wait ...");
  // Cleared before closing, so later lines go to the sink only and a second FinishLog does
  // nothing.
  FLogOpen = false;
  FLogFile.Close();
}

// FLogLines grows only while the log is open; LoadAnalysisSettings relies on its size to notice
// messages from a load.
void TBatchRunner::AddLogLine(const std::string& aText) {
  if (FLogOpen) {
    FLogLines.push_back(aText);
    AppendToLogFile(aText + '\n');
  }
  FSink.ShowLine(aText);
  FSink.ProcessMessages();
}

void TBatchRunner::AppendToLogFile(const std::string& aText) {
  if (!FLogFile.IsOpen() || FLogFile.Append(aText)) return;
  // Only the first write failure is reported, and directly to stderr, since AddLogLine would lead
  // back into this method.
  if (!FLogWriteFailed)
    std::cerr << "The batch log " << FLogFile.FileName().string() << " cannot be written: " << std::strerror(errno) << '\n';
  FLogWriteFailed = true;
}

void TBatchRunner::UMLogMessage(TUserMessage& aSink) { AddLogLine(aSink.text()); }

void TBatchRunner::ReportUnattended(const std::string& aText) {
  AddLogLine(aText);
  std::cerr << aText << '\n';
}

// The message is continued as a sentence, so it should come without a full stop: "No data" becomes
// "No data for area 12, crop 3 and dekad 20."
void TBatchRunner::LogItemFailure(const std::string& aMessage, const TSettings& aSettings) {
  AddLogLine(aMessage + " for area " + std::to_string(aSettings.GetNUTS_CODE()) + ", crop " +
             std::to_string(aSettings.GetSTAT_CROP_NO()) + " and dekad " +
             std::to_string(aSettings.GetDECADE()) + ".");
  FFailed = true;
}
