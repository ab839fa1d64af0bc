#pragma once
// The import of one Zelta file: the values of one sensor, variable and land-cover class become
// dekadal values of an indicator in INDICATOR_DATA or CROP_INDICATOR_DATA.

#include <string>

#include "datamgmt/UIndicatorImport.h"
#include "datamgmt/UZeltaReader.h"

class TZeltaImport : public TIndicatorImport {
 public:
  TZeltaImport(TImportObserver& aObserver, std::string aFileName, int aSensorNo, int aVariableNo,
               int aLandCoverNo);
  void Run() override;

 private:
  std::string FFileName;
  int FSensorNo, FVariableNo, FLandCoverNo;
};

// The whole import on the calling thread: Prepare, Run and Finish. aSeparator is not used: the
// file is always read with commas.
void ImportZeltaFile(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite,
                     const std::string& aFileName, int aSensorNo, int aVariableNo,
                     int aLandCoverNo, char aSeparator, TImportObserver& aObserver,
                     const TConfirm& aConfirm);
