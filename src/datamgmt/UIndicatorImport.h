#pragma once
// The steps every import of indicator values takes around its files: choosing the target table
// for the indicator and the crop, telling the analyst what will happen and asking to go on,
// loading the regions and the missing-value code (Prepare, on the thread of the window, as it
// asks), then the files (Run, which touches no window and may run on a worker thread), and
// "Done!" at the end (Finish). TZeltaImport and TVoskImport are the two kinds.

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "datamgmt/UDataOperation.h"
#include "datamgmt/UImportReport.h"
#include "datamgmt/UValueFileImport.h"

// Asks the analyst a question with OK and Cancel; true for OK.
using TConfirm = std::function<bool(const std::string& aQuestion)>;

struct TIndicatorImportArgs {
  int CropNo = 0;
  std::string IndicatorCode;
  bool Overwrite = false;
};

class TIndicatorImport : public TDataOperation {
 public:
  TIndicatorImport(TImportObserver& aObserver, double aMissingFallback);

  // Everything before the files; false when the import stops here (a refused crop, Cancel, an
  // error), which has then been reported.
  bool Prepare(const TIndicatorImportArgs& aArgs, const TConfirm& aConfirm);
  // Names of the files stored and not stored by Run.
  const std::vector<std::string>& StoredFiles() const { return FStored; }
  const std::vector<std::string>& FailedFiles() const { return FFailed; }

  const TImportTarget& Target() const { return FTarget; }

 protected:
  TImportTarget FTarget;
  std::unordered_set<int> FRegions;
  std::vector<std::string> FStored, FFailed;

 private:
  void ReadMissingValueCode();
  double FMissingFallback;
};

// The missing-value code of the INI key MissingVoskValue; aFallback when the key is absent or
// no number (then aFound is false).
double GetMissingValueCode(double aFallback, bool& aFound);
// The code as the messages show it ("-999.999"; '.' whatever the locale).
std::string MissingCodeText(double aCode);
// Whether INDICATORS holds the code (its stored code trimmed of blanks).
bool IndicatorExists(const std::string& aCode);
// The name of a crop from the database; empty when there is none of that number.
std::string StatCropName(int aCropNo);
