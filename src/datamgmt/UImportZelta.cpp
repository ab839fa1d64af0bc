/*
 * Imports the values of one Zelta file and tells the observer what became of them. ImportZeltaFile
 * runs the steps in order: Prepare fills FTarget and FRegions, and Run passes both to
 * ImportValueFile together with a lambda that builds the reader. The outcome's counts then become
 * messages.
 */
#include "datamgmt/UImportZelta.h"

#include <filesystem>

// The -999.999 serves as missing-value code when the INI key MissingVoskValue yields no number.
TZeltaImport::TZeltaImport(TImportObserver& aObserver, std::string aFileName, int aSensorNo,
                           int aVariableNo, int aLandCoverNo)
    : TIndicatorImport(aObserver, -999.999), FFileName(std::move(aFileName)), FSensorNo(aSensorNo),
      FVariableNo(aVariableNo), FLandCoverNo(aLandCoverNo) {}

void TZeltaImport::Run() {
  const std::filesystem::path file(FFileName);
  const std::string name = file.filename().string();
  const TFileOutcome outcome = ImportValueFile(
      file, [&] { return std::make_unique<TZeltaReader>(file, FSensorNo, FVariableNo, FLandCoverNo); },
      FTarget, FRegions, *FObserver);
  // A file that was not stored goes into FFailed, and its counts are not reported.
  if (!outcome.Stored) {
    FFailed.push_back(name);
    return;
  }
  FStored.push_back(name);
  if (outcome.Deleted > 0)
    FObserver->Report("In total, " + std::to_string(outcome.Deleted) +
                         " records were deleted in order to make room for new ones ...",
                     umtInfo);
  if (outcome.Withdrawn > 0)
    FObserver->Report("In total, " + std::to_string(outcome.Withdrawn) +
                         " records were deleted and not replaced, because file " + name +
                         " holds the missing-value code for them",
                     umtInfo);
  // A file without insertions still counts as stored, as its name is already in FStored.
  if (outcome.Inserted == 0)
    FObserver->Report("No data were found in file " + name + " that are suitable for insertion", umtInfo);
  else
    FObserver->Report("Yes: " + std::to_string(outcome.Inserted) +
                         " records were inserted, based on the content of file " + name,
                     umtInfo);
}

void ImportZeltaFile(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite,
                     const std::string& aFileName, int aSensorNo, int aVariableNo,
                     int aLandCoverNo, char, TImportObserver& aObserver, const TConfirm& aConfirm) {
  TZeltaImport import(aObserver, aFileName, aSensorNo, aVariableNo, aLandCoverNo);
  // Run needs the broker and the regions that a successful Prepare leaves behind; Finish follows a
  // refusal or a cancel too.
  if (import.Prepare({aCropNo, aIndicatorCode, aOverwrite}, aConfirm)) import.Run();
  import.Finish();
}
