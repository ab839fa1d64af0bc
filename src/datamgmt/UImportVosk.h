#pragma once
// The import of a folder of Vosk files: the values of one land-cover class of every file with
// the chosen extension become dekadal values of an indicator. Each file is stored whole or not
// at all; the import stops at the first file that cannot be stored, keeping the files before it.
// Its errors are reported after "Done!".

#include <string>

#include "datamgmt/UIndicatorImport.h"
#include "datamgmt/UVoskReader.h"

class TVoskImport : public TIndicatorImport {
 public:
  TVoskImport(TImportObserver& aObserver, std::string aFolder, std::string aMask, int aLandCoverNo);
  void Run() override;

 private:
  void RunFiles(TImportObserver& aLog);
  std::string FFolder, FMask;
  int FLandCoverNo;
};

// The whole import on the calling thread: Prepare, Run and Finish.
void ImportVoskFolder(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite,
                      const std::string& aFolder, const std::string& aMask, int aLandCoverNo,
                      TImportObserver& aObserver, const TConfirm& aConfirm);
