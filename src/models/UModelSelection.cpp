/*
 * Hands out a snapshot copied from the array manager, unless a replacement function is installed;
 * that function then answers alone.
 */
#include "models/UModelSelection.h"

#include "framework/UArrayManager.h"

namespace {

// A local static is built on first use, so start-up order cannot matter.
std::function<TSelectionData()>& Source() {
  static std::function<TSelectionData()> source;
  return source;
}

}  // namespace

TSelectionData CurrentSelectionData() {
  if (Source()) return Source()();
  TArrayManager& arrays = TArrayManager::Instance();
  TSelectionData data;
  data.CropYears = arrays.GetCropYears();
  data.Yields = arrays.GetYields();
  data.NumObservations = arrays.NumObservations();
  data.TargetYear = arrays.GetTargetYear();
  return data;
}

void SetSelectionDataSourceForTesting(std::function<TSelectionData()> aSource) {
  Source() = std::move(aSource);
}
