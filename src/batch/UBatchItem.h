#pragma once
// One item of a batch run, and what the runner lends it. Every kind of item (regression,
// scenario, moving average) is an IBatchItem; an item knows the runner only as IBatchItemContext,
// so that the runner makes the items without the items knowing the runner.

#include <string>

#include "batch/UBatchModelChoice.h"
#include "framework/UModelHelpers.h"
#include "platform/QuenlibApi.h"

class IBatchItemContext {
 public:
  virtual ~IBatchItemContext() = default;
  // The bound routines; raises when the numerical library could not be loaded.
  virtual const quenlib::TQuenlibRoutines& Routines() const = 0;
  virtual int DebugLevel() const = 0;
  virtual int MinNumAvailYears() const = 0;
  virtual double MissingValCode() const = 0;
  // The search's inputs and results and the coefficient table, kept by the runner so that no
  // item allocates them again.
  virtual TSearchResults& Search() = 0;
  virtual TCoefficientsMatrix& Coefficients() = 0;
  // The progress value of the item in hand (k * 100 / N).
  virtual double Progress() const = 0;
  // Appends one line to the run's log.
  virtual void AddLogLine(const std::string& aText) = 0;
  // Counts the item in hand as failed (for the exit code).
  virtual void MarkItemFailed() = 0;
  // A regression item tells the run its own calibration mode.
  virtual void SetCalibrationMode(bool aValue) = 0;

  // "- [%5.2f%%] " of an item's progress value.
  static std::string ProgressPrefix(double aProgress);
};

class IBatchItem {
 public:
  // What Run answers besides a run identifier (which is above 0).
  static constexpr int kSkipped = -1;      // nothing to run; nothing was logged
  static constexpr int kNotComputed = 0;   // the model could not be computed (logged): the runner
                                           // runs the item as a regression item instead
  static constexpr int kEndedInLog = -2;   // the item ended with a log line of its own: a failure

  virtual ~IBatchItem() = default;
  // Fits and saves the item's model. Errors (the database, the library, a failed save) are
  // raised; the runner logs them as the item's failure and goes on.
  virtual int Run() = 0;
};
