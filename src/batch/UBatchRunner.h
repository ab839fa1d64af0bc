#pragma once
// The batch runner: fits and saves, without any analysis page, the model of every item of a
// settings file (one region, crop, dekad and target year with the settings of one analysis kind),
// kind by kind in the order regression, scenario, moving average. It keeps a log that is shown
// through a log sink (the batch window's log box) and appended to "Korvana_batch.log" in the
// temporary folder line by line (see TBatchLogFile for what is refused at that name). A log that
// cannot be written at all keeps the run from starting; a failed write fails the run.
//
// Batch runs are unattended: whatever would wait for a click (a message box of a lower layer,
// a missing INI key) is written to the log and to standard error instead, and the run goes on or
// ends in order. FormShow answers the process's exit code.

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/UBatchItem.h"
#include "batch/UBatchLogFile.h"
#include "batch/UBatchModelChoice.h"
#include "framework/USettings.h"
#include "framework/USqlTimeStamp.h"
#include "framework/UUserMessage.h"
#include "platform/QuenlibApi.h"

namespace platform {
class QuenlibLibrary;
}
class TCollection;
class TInMemoryDataset;
class TSettingsBroker;

// Where the runner's log is shown, and how it lets the window breathe.
class IBatchLogSink {
 public:
  virtual ~IBatchLogSink() = default;
  // Appends one line to the visible log.
  virtual void ShowLine(const std::string& aText) = 0;
  // Lets pending window events through (repaint, moves).
  virtual void ProcessMessages() {}
  // Waits aSeconds, letting window events through; the default only sleeps.
  virtual void WaitSeconds(double aSeconds);
  // The run has begun: the window leaves its maximised state.
  virtual void RunStarted() {}
  // aMoment as the log lines "Started at: " and "Finished at: " write it; the window program
  // gives the system's format, the same as its own log lines; the default is "yyyy-mm-dd hh:mm:ss".
  virtual std::string MomentText(TDateTime aMoment) const;
};

class TBatchRunner : public TUserMessageReceiver, public IBatchItemContext {
 public:
  // The longest wait after a run that SecToCloseBatchWindow may ask for, in seconds.
  static constexpr int kMaxSecondsToClose = 3600;

  explicit TBatchRunner(IBatchLogSink& aSink);
  ~TBatchRunner() override;
  TBatchRunner(const TBatchRunner&) = delete;
  TBatchRunner& operator=(const TBatchRunner&) = delete;

  // Starts the log, opens the database through the array manager and loads the numerical
  // library. A failure is logged; the run then cannot start and FormShow answers 1.
  void FormCreate();
  // Reads SecToCloseBatchWindow and DebugLevel, runs the settings file, waits (10 s when invoked
  // from the window program) and answers the exit code: 0 when every item was saved or skipped,
  // 1 when the run could not start or an item failed.
  int FormShow();

  // The stored name becomes the absolute form of aName; when no such file exists, the name is
  // tried in the application-data folder and then in the program folder. False, with the log
  // line "File not found: <name>", when none exists.
  bool SetSettingsFileName(const std::string& aName);
  const std::string& GetSettingsFileName() const { return FSettingsFileName; }
  void SetSettingsFileNameUnchecked(const std::string& aName) { FSettingsFileName = aName; }
  bool InvokedFromGUI = false;
  bool BatchCalibrationMode = false;

  // Command-line paths. Backslashes count as path delimiters; "relative" is the file system's
  // notion.
  static bool IsRelativePath(const std::string& aFileName);
  // While aPath begins with "../" (or "..\"), aBase moves to its parent and the prefix goes; then
  // one leading "./" (or ".\") goes. True when anything was removed.
  static bool PathCleanupSpec(std::string& aBase, std::string& aPath);
  // The settings file named by the second command-line argument: a relative one is resolved
  // against the start-up folder, an absolute one is taken unchanged.
  static std::string ResolveCommandLinePath(const std::string& aStartupFolder,
                                            const std::string& aArgument);

  // Runs every item of the settings file.
  void Run();

  // Log: appends, rewrites the log file, shows the line and lets window events through. After
  // the log is finished a line is only shown.
  void AddLogLine(const std::string& aText) override;
  // A user message of a lower layer becomes a log line.
  void UMLogMessage(TUserMessage& aSink) override;
  // A condition that would have shown a message box: log line and standard error.
  void ReportUnattended(const std::string& aText);
  // The per-item failure line: aMessage + " for area %d, crop %d and dekad %d.".
  void LogItemFailure(const std::string& aMessage, const TSettings& aSettings);
  const std::vector<std::string>& LogLines() const { return FLogLines; }
  static std::string GetLogFileName();

  // --- IBatchItemContext, for the items
  const quenlib::TQuenlibRoutines& Routines() const override;
  int DebugLevel() const override { return FDebugLevel; }
  int MinNumAvailYears() const override { return FMinNumAvailYears; }
  double MissingValCode() const override { return FSearch.MissingValCode; }
  TSearchResults& Search() override { return FSearch; }
  TCoefficientsMatrix& Coefficients() override { return FCoefficients; }
  void MarkItemFailed() override { FFailed = true; }
  void SetCalibrationMode(bool aValue) override { BatchCalibrationMode = aValue; }
  double Progress() const override { return FProgress; }
  bool AnyFailure() const { return FFailed; }

 private:
  void StartLog();
  void FinishLog();
  // Appends to the log file; the first failure is told on standard error and fails the run.
  void AppendToLogFile(const std::string& aText);
  void RunBatchForFile(const std::string& aFileName);
  // aLoaded becomes false when the file cannot be loaded.
  bool LoadAnalysisSettings(TAnalysisType aKind, bool& aLoaded);
  // One message for the lines whose analysis letter is none of R, S and M.
  void ReportUnknownAnalyses(TInMemoryDataset& aTable);
  // Runs one item of any kind; failures are logged and counted.
  void RunItem(TObject* aItem);
  void RunSettings(TSettings& aSettings);
  // The item of aSettings' analysis kind; nullptr for settings of no kind.
  std::unique_ptr<IBatchItem> MakeItem(TSettings& aSettings);
  // The INI key as an integer from aLowest to aHighest; otherwise false, with the message
  // "[batch settings]<key> is missing in ini-file" for a key that is missing or no integer, and
  // one that gives the range for a value outside it.
  bool ReadIniInteger(const std::string& aKey, int& aValue, int aLowest = INT_MIN, int aHighest = INT_MAX);
  static std::string ForecastRunText(int aRunId, const TSettings& aSettings);

  IBatchLogSink& FSink;
  std::vector<std::string> FLogLines;
  bool FLogOpen = false;
  bool FLogWriteFailed = false;
  TBatchLogFile FLogFile;
  TDateTime FStart{};
  std::string FSettingsFileName;
  std::unique_ptr<TCollection> FAllSettings;
  std::unique_ptr<TSettingsBroker> FLoadedSettings;  // the settings file, read for every kind
  std::unique_ptr<platform::QuenlibLibrary> FLibrary;
  std::string FLibraryError;
  bool FCannotStart = false;
  bool FFailed = false;
  int FDebugLevel = 0;
  int FMinNumAvailYears = 0;
  double FProgress = 0;
  TSearchResults FSearch;
  TCoefficientsMatrix FCoefficients;
};
