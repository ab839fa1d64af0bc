#pragma once
// What the three operations that derive a new indicator from a stored one share: the values as
// plain rows, the checks of their arguments, the steps before the computation (source and target
// table, the crop whose values are read, the question to go on) and the writing of the results
// under the replacement rule in one transaction together with the operation's other writes.

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "datamgmt/UDataOperation.h"
#include "datamgmt/UImportReport.h"
#include "datamgmt/UImportUtils.h"
#include "datamgmt/UIndicatorImport.h"
#include "framework/UStringList.h"

// One indicator value as the derivations compute with it.
struct TValueRow {
  int NutsCode = 0;
  int StatCropNo = 0;
  std::string IndicatorCode;
  int Decade = 0;
  int Included = 0;
  int Year = 0;
  double Value = 0;
  bool operator==(const TValueRow&) const = default;
};

// A code that may be spliced into a statement: letters, digits, "_" and "-"; anything else
// raises "Invalid indicator code: <code>".
const std::string& ValidatedCode(const std::string& aCode);
// A dekad 1 to 36, else "Invalid dekad number!".
int ValidatedDekad(int aDekad);
// Calendar leap years.
bool IsLeapYear(int aYear);

// The rows a query file gives for its "#Name#" placeholders (which the caller has validated).
std::vector<TValueRow> ReadValueRows(const std::string& aQueryFile, const TStringList& aPlaceholders);

struct TStoreOutcome {
  long long Inserted = 0;
  long long Deleted = 0;
  long long Kept = 0;  // results not written because a value is stored and overwriting is off
};

// The steps before a derivation's computation.
struct TDerivationSetup {
  TIndicatorTable Source = TIndicatorTable::IndicatorData;
  TIndicatorTable Target = TIndicatorTable::IndicatorData;
  int QueryCrop = 0;  // the crop whose values are read
};
struct TDerivationTexts {
  std::string About;        // "About to accumulate data from table "
  std::string Question;     // for a crop, followed by " for <name> (crop number <n>). Continue?"
  std::string QuestionAll;  // for all crops, complete
  std::string Canceled;     // the report on Cancel
  std::string Ok;           // the report on OK
  std::string NoCrops;      // the error when no crop has yield statistics
};

// A derivation as the data-management window runs it: Prepare on the window's thread (the checks
// of the arguments, the tables, the crop whose values are read, the question), then Run, which
// goes through the operation's steps (its result dekads, or one step): each step computes and
// writes its results under the replacement rule in one transaction together with its other
// writes and is committed and reported before the next, so that an error keeps the steps before
// it; then Finish.
class TDerivation : public TDataOperation {
 public:
  struct TArgs {
    int CropNo = 0;
    std::string SourceCode;
    bool Overwrite = false;
    std::string NewCode;
  };
  TDerivation(TImportObserver& aLog, TArgs aArgs) : TDataOperation(aLog), FArgs(std::move(aArgs)) {}
  // False when the operation stops here (refused arguments, Cancel, an error), which has then
  // been reported.
  bool Prepare(const TConfirm& aConfirm);
  void Run() override;
  // Prepare, Run when it may go on, and Finish, on one thread.
  void Execute(const TConfirm& aConfirm);

 protected:
  // Raises what refuses the arguments; runs before anything is read.
  virtual void CheckArguments() const = 0;
  virtual TDerivationTexts Texts() const = 0;
  // Before the steps, outside a transaction: the reads the steps share; false ends the run.
  virtual bool Begin() { return true; }
  // The steps in order; one step (0) by default.
  virtual std::vector<int> Steps() const { return {0}; }
  // Inside the step's transaction: its other writes and its reads; gives its results.
  virtual std::vector<TValueRow> Compute(int aStep) = 0;
  // Reports what the store of a step did.
  virtual void Stored(int aStep, const TStoreOutcome& aOutcome) = 0;
  TImportObserver& Log() const { return *FObserver; }

  const TArgs FArgs;
  TDerivationSetup FSetup;
  bool FListValues = false;  // read with the other settings in Prepare, not on the worker
};

// Writes rows under the replacement rule into the table of aCropNo in one transaction; aBefore
// runs first inside it (the operation's other writes and the reads that depend on them) and gives
// the rows. With aListValues (the INI key DebugLevel above 0) every row is listed in aLog before it
// is written. Anything that fails rolls the whole transaction back and is raised again.
TStoreOutcome StoreDerivedRows(int aCropNo, const std::string& aNewCode, bool aOverwrite, bool aListValues,
                               const std::function<std::vector<TValueRow>()>& aBefore,
                               TImportObserver& aLog);

// Reports what a store did: the rows deleted to make room, the results kept out by stored ones,
// and "No records were inserted." or the count inserted "with <aWhat>" (e.g. "copied values for
// dekad 5").
void ReportStoreOutcome(const TStoreOutcome& aOutcome, const std::string& aWhat, TImportObserver& aLog);

// Replaces the stored window of dekads (SEASON_INFO) with the 36 rows of aStart..aEnd; inside the
// caller's transaction.
void RewriteSeasonInfo(int aStart, int aEnd);

// The result dekads of a range: aStart..aEnd, or across the year end aStart..36 then 1..aEnd.
std::vector<int> DekadRange(int aStart, int aEnd);
