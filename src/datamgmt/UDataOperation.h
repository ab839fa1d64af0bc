#pragma once
// TDataOperation: an operation of the data-management window (an import or a derivation) as the
// window runs it. Its preparation asks the analyst and runs on the window's thread; Run touches no
// window, reports only through the observer and may run on a worker thread; Finish reports
// "Done!" once everything Run reported has been shown, then what an operation keeps for after it.

#include <string>
#include <utility>
#include <vector>

#include "datamgmt/UImportReport.h"

class TDataOperation {
 public:
  explicit TDataOperation(TImportObserver& aObserver) : FObserver(&aObserver) {}
  virtual ~TDataOperation() = default;
  TDataOperation(const TDataOperation&) = delete;
  TDataOperation& operator=(const TDataOperation&) = delete;

  // The work after the preparation. Errors are reported, never raised.
  virtual void Run() = 0;
  void Finish() {
    FObserver->Report("Done!", umtInfo);
    for (const auto& [text, type] : FAfterDone) FObserver->Report(text, type);
    FAfterDone.clear();
  }
  // Where the operation reports from now on (the window's observer while its worker runs).
  void SetObserver(TImportObserver& aObserver) { FObserver = &aObserver; }

 protected:
  TImportObserver* FObserver;
  // Reports that Finish gives after "Done!".
  std::vector<std::pair<std::string, TUserMessageType>> FAfterDone;
};
