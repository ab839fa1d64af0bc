/*
 * Imports the matching files of a folder one after another and holds the errors back until the
 * end. Run wraps the observer in a filter that diverts errors to FAfterDone, and RunFiles passes
 * that filter to ImportValueFile for each file. Each name ends in FStored or FFailed, from which
 * the closing summary is made.
 */
#include "datamgmt/UImportVosk.h"

#include <filesystem>

namespace {

// The separator goes before every name but the first: "a" and "b" become "a, b", and an empty list
// gives an empty text.
std::string JoinNames(const std::vector<std::string>& aNames) {
  std::string text;
  for (const auto& n : aNames) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// Hands everything on but the errors, which it keeps.
class TErrorsKept : public TImportObserver {
 public:
  // Both arguments are held by reference, so they must outlive this object; Run meets this by
  // keeping it as a local variable.
  TErrorsKept(TImportObserver& aTo, std::vector<std::pair<std::string, TUserMessageType>>& aKept)
      : FTo(aTo), FKept(aKept) {}
  void Report(const std::string& aText, TUserMessageType aType) override {
    if (aType == umtError)
      FKept.emplace_back(aText, aType);
    else
      FTo.Report(aText, aType);
  }
  void Progress(const TImportProgress& aProgress) override { FTo.Progress(aProgress); }

 private:
  TImportObserver& FTo;
  std::vector<std::pair<std::string, TUserMessageType>>& FKept;
};

}  // namespace

TVoskImport::TVoskImport(TImportObserver& aObserver, std::string aFolder, std::string aMask,
                         int aLandCoverNo)
    : TIndicatorImport(aObserver, -99999.999), FFolder(std::move(aFolder)), FMask(std::move(aMask)),
      FLandCoverNo(aLandCoverNo) {}

// The errors that stop the import of a folder come after "Done!", the files stored before them
// having been reported.
void TVoskImport::Run() {
  TErrorsKept log(*FObserver, FAfterDone);
  RunFiles(log);
}

void TVoskImport::RunFiles(TImportObserver& aLog) {
  std::vector<std::string> files;
  std::vector<TPassedOverEntry> passedOver;
  try {
    // A folder that cannot be listed ends the run here with both name lists still empty, so no
    // summary follows.
    files = FilesByMask(FFolder, FMask, &passedOver);
  } catch (const std::exception& e) {
    aLog.Report(e.what(), umtError);
    return;
  }
  for (const auto& entry : passedOver) aLog.Report(PassedOverText(entry), umtWarning);
  if (files.empty()) {
    aLog.Report("No files found in directory " + FFolder, umtInfo);
    return;
  }
  // Shared by all files, so that unknown regions are reported after the loop instead of in the
  // middle of the file messages.
  std::vector<int> unknownRegions;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path file = std::filesystem::path(FFolder) / files[i];
    // A function that makes readers is passed rather than one reader, so a fresh one can start at
    // the beginning of the file whenever it is needed.
    const TFileOutcome outcome = ImportValueFile(
        file, [&] { return std::make_unique<TVoskReader>(file, FLandCoverNo); }, FTarget, FRegions,
        aLog, &unknownRegions);
    if (!outcome.Stored) {
      // The failing file and all after it count as not stored. With files a, b and c and a failure
      // at b, FStored holds a and FFailed holds b and c.
      FFailed.assign(files.begin() + static_cast<long>(i), files.end());
      break;
    }
    FStored.push_back(files[i]);
    if (outcome.Deleted > 0)
      aLog.Report("In total, " + std::to_string(outcome.Deleted) +
                           " records were deleted in order to make room for new ones ...",
                       umtInfo);
    if (outcome.Withdrawn > 0)
      aLog.Report("In total, " + std::to_string(outcome.Withdrawn) +
                           " records were deleted and not replaced, because file " + files[i] +
                           " holds the missing-value code for them",
                       umtInfo);
    if (outcome.Inserted == 0)
      aLog.Report("No data were found in file " + files[i] + " that are suitable for insertion",
                       umtInfo);
    else
      aLog.Report("Yes: " + std::to_string(outcome.Inserted) +
                           " records inserted, based on the content of file " + files[i],
                       umtInfo);
  }
  for (int code : unknownRegions)
    aLog.Report("Data for region with code " + std::to_string(code) +
                         " were ignored, because there's no related record in table REGION",
                     umtInfo);
  // The two lists travel different ways: the stored names are information and go out at once,
  // while the names not stored are an error and wait in FAfterDone with the cause reported before
  // them.
  if (!FFailed.empty()) {
    aLog.Report("Files stored: " + (FStored.empty() ? std::string("none") : JoinNames(FStored)),
                     umtInfo);
    aLog.Report("Files not stored: " + JoinNames(FFailed), umtError);
  } else {
    aLog.Report("Files stored: " + JoinNames(FStored), umtInfo);
  }
}

void ImportVoskFolder(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite,
                      const std::string& aFolder, const std::string& aMask, int aLandCoverNo,
                      TImportObserver& aObserver, const TConfirm& aConfirm) {
  TVoskImport import(aObserver, aFolder, aMask, aLandCoverNo);
  // Run depends on Prepare having agreed, but Finish is called in either case.
  if (import.Prepare({aCropNo, aIndicatorCode, aOverwrite}, aConfirm)) import.Run();
  import.Finish();
}
