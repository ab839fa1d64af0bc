#pragma once
// The settings manager: the state of the current analysis that every page and the batch runner
// share (the current settings, the analysis kind they apply to, the fitted trend, the
// calibration mode), the lists of all regions and crops with their names, and the source of run
// identifiers. The stateless conversions come from TSettingsManagerBase.

#include <memory>
#include <string>

#include "framework/UCollection.h"
#include "framework/UModelHelpers.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManagerBase.h"

// A region as the region list holds it: the result columns of AllNutsAreas.sql.
class TIndexedNutsArea : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TIndexedNutsArea)
 public:
  // From another TIndexedNutsArea only (else EInvalidCast).
  void Assign(const TPersistentObject& aSource) override;

  int GetId() const { return FId; }
  void SetId(int aValue) { FId = aValue; }
  int GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(int aValue) { FNutsCode = aValue; }
  const std::string& GetNutsName() const { return FNutsName; }
  void SetNutsName(const std::string& aValue) { FNutsName = aValue; }
  const std::string& GetRegCode() const { return FRegCode; }
  void SetRegCode(const std::string& aValue) { FRegCode = aValue; }

 private:
  int FId = 0;
  int FNutsCode = 0;
  std::string FNutsName;
  std::string FRegCode;
};

class TSettingsManager : public TSettingsManagerBase, public TObject {
 public:
  // Creates the manager on the first call. Creation fails (and is tried again by the next call)
  // when the INI key MaxWeight holds no number.
  static TSettingsManager& Instance();
  // Frees the manager; the next Instance creates a new one.
  static void FreeInstance();
  ~TSettingsManager() override;
  TSettingsManager(const TSettingsManager&) = delete;
  TSettingsManager& operator=(const TSettingsManager&) = delete;

  // The current settings; the pages change them in place.
  TSettings& Settings() { return *FSettings; }

  // Names of the region and crop of the current settings; empty text when not found.
  std::string GetNutsName();
  std::string GetStatCropName();
  TYieldArray GetFittedTrend() const { return FFittedTrend; }
  void SetFittedTrend(const TYieldArray& AFittedValues) { FFittedTrend = AFittedValues; }
  // While Busy, the identifier obtained last; otherwise a new one from the database, after
  // which Busy is set. A failure is raised with its text and Busy stays clear, so that nothing
  // is ever saved under run 0.
  int GetRunId();
  char GetAppliesTo() const { return AnalysisTypeToChar(FAppliesTo); }
  // R, S or M select their kind; any other character selects atNone.
  void SetAppliesTo(char Value);
  TAnalysisType GetAnalysisType() const { return FAppliesTo; }
  int GetDebugLevel() const { return FDebugLevel; }
  double GetMaxWeight() const { return FMaxWeight; }
  bool GetBusy() const { return FBusy; }
  void SetBusy(bool aValue) { FBusy = aValue; }
  bool GetCalibrationMode() const { return FCalibrationMode; }
  void SetCalibrationMode(bool aValue) { FCalibrationMode = aValue; }

  // Every region and crop; nullptr while they could not be loaded.
  TIndexedCollection* NutsAreaCollection() const { return FNutsAreaCollection.get(); }
  TIndexedCollection* StatCropCollection() const { return FStatCropCollection.get(); }

 private:
  TSettingsManager();
  void LoadNutsAreas();
  void LoadStatCrops();

  std::unique_ptr<TIndexedCollection> FNutsAreaCollection;
  std::unique_ptr<TIndexedCollection> FStatCropCollection;
  std::unique_ptr<TSettings> FSettings;
  TYieldArray FFittedTrend{};
  TAnalysisType FAppliesTo = atNone;
  int FDebugLevel = 0;
  double FMaxWeight = 0;
  int FSavedRunId = 0;
  bool FBusy = true;
  bool FCalibrationMode = false;
};
