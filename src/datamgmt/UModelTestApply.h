#pragma once
// Applying a model test: the batch engine runs a settings file from within the window program and
// saves every item to the database; afterwards the program's state is as it was, whatever the
// run did or raised: the database broker active on the connection it had, the settings manager's
// current settings those of the analyst, and the array manager on the analyst's selection. The
// engine's own singletons (results and statistics managers, scenario model, array manager) are
// torn down before the run, so that it starts as a batch program would, and made anew after it.

#include <functional>
#include <string>

// Runs the settings file through the batch engine; answers its exit code (0: every item saved or
// skipped). The window program shows the batch window here.
using TModelTestBatchRun = std::function<int(const std::string& aSettingsFile, bool aCalibrationMode)>;

struct TModelTestOutcome {
  int FirstRunId = 0;  // the run id the settings manager gave just before the run
  int ExitCode = 0;
};

class TModelTestApply {
 public:
  // Raises "Not able to query database for next RUN_ID!" when there is no settings manager or no
  // run id; errors of the run are raised after the state is restored.
  static TModelTestOutcome Apply(const std::string& aSettingsFile, const TModelTestBatchRun& aRun);
  // The end and target year the array manager gets after the run when the settings have none:
  // with a January start, or before the start month, the last and this year; else this year and
  // the next.
  static void DefaultYears(int aStartMonth, int aCurrentMonth, int aCurrentYear, int& aEndYear, int& aTargetYear);
};
