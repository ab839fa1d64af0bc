#pragma once
// Settings objects: everything that defines one analysis of one region, crop and dekad. Their
// properties after TARGET_YEAR (in their table order) are the setting names; each is exchanged as text, and
// each writer checks its value and puts a default in place of a bad one, with a warning naming
// the setting, the region, the crop and the dekad.

#include <memory>
#include <string>

#include "framework/UCollection.h"
#include "framework/UEntities.h"
#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"

// Texts of the short-text settings are cut to this length; the indicator lists and the excluded
// years refuse to be read when their comma text is longer.
constexpr std::size_t kMaxShortText = 255;

// The years of crop statistics lie in this range. A year setting outside it counts as a bad
// value (its default with a warning), so that no loop over years runs away or overflows.
constexpr int kFirstSaneYear = 1800;
constexpr int kLastSaneYear = 2200;
// The most years a period of sane years holds: the bound of every count of years (windows,
// similar years, observations).
constexpr int kMostSaneYears = kLastSaneYear - kFirstSaneYear + 1;
// Indicators have the numbers 1 to 30, and the library keeps at most 40 models per size.
constexpr int kMostIndicators = 30;
constexpr int kMostModelsPerSize = 40;

class TSettings : public TResult {
  KORVANA_PERSISTENT_CLASS(TSettings)
 public:
  // Table MODEL_SETTINGS, ANALYSIS "N", Username the account name of the process and
  // TimetrendSignificanceLevel from the INI key DefaultTimetrendSignificanceLevel (an INI value
  // that is no number raises EConvertError).
  TSettings();
  ~TSettings() override;

  // Source must be a TSettings (else EInvalidCast); copies the base settings only, the checked
  // ones through their writers, and leaves IsComplete alone.
  void Assign(const TPersistentObject& aSource) override;

  void CheckUserName();
  TTransformType AsTransformType() const { return FTransformType; }
  // 4; NumberOfForcedIndicators + 3 for regression settings; the INI key MinNumAvailYears
  // replaces the result when it holds an integer.
  int GetNumOfRequiredObs() const;
  // Posts "Invalid value detected for <name> for area .., crop .., dekad .. - default assumed."
  void FormatUserMessage(const std::string& aSettingName) const;

  // The settings as text, as the settings file and the database hold them.
  std::string GetTargetYear() const;
  void SetTargetYear(const std::string& aValue);
  std::string GetStartYear() const;
  void SetStartYear(const std::string& aValue);
  std::string GetEndYear() const;
  void SetEndYear(const std::string& aValue);
  // Raises "Too many excluded years!" when the comma text is longer than 255 characters.
  std::string GetExcludedYears() const;
  // Keeps the whole-number entries within the sane years, sorted and without repeats; any other
  // entry is dropped with a warning. "1900" stands alone for "no year excluded" and is dropped beside real years.
  void SetExcludedYears(const std::string& aValue);
  std::string GetTrendModelType() const;
  void SetTrendModelType(const std::string& aValue);
  std::string GetTimetrendSignificanceLevel() const;
  void SetTimetrendSignificanceLevel(const std::string& aValue);
  std::string GetTransformType() const;
  void SetTransformType(const std::string& aValue);
  std::string GetYearOffset() const;
  // An integer from 0 to kLastSaneYear, so that years less the offset stay small.
  void SetYearOffset(const std::string& aValue);
  std::string GetOrderOfTimetrend() const;
  void SetOrderOfTimetrend(const std::string& aValue);
  std::string GetNumInclYears() const;
  // A text that is no integer, or a count that no period of sane years holds, gives the warning
  // and EndYear - StartYear + 1 less the excluded years (within 0..kMostSaneYears).
  void SetNumInclYears(const std::string& aValue);
  std::string GetUsername() const { return FUsername; }
  void SetUsername(const std::string& aValue);
  std::string GetDescription() const { return FDescription; }
  void SetDescription(const std::string& aValue) { FDescription = aValue; }
  std::string GetTimestamp() const { return FTimeStamp; }
  void SetTimestamp(const std::string& aValue);

  // Typed views for the callers that compute with the settings.
  int AsTargetYear() const { return FTargetYear; }
  int AsStartYear() const { return FStartYear; }
  int AsEndYear() const { return FEndYear; }
  int AsYearOffset() const { return FYearOffset; }
  int AsOrderOfTimetrend() const { return FOrderOfTimetrend; }
  int AsNumInclYears() const { return FNumInclYears; }
  TTrendModelType AsTrendModelType() const { return FTrendModelType; }
  double AsTimetrendSignificanceLevel() const { return FTimetrendSignificanceLevel; }
  const TStringList& ExcludedYearsList() const { return *FExcludedYears; }

  bool IsComplete = false;

 protected:
  // The current year from the program's clock.
  static int CurrentYear();
  // Reads a number with '.' as decimal separator; false when the text is none.
  static bool ReadNumber(const std::string& aText, double& aValue);
  static bool ReadInteger(const std::string& aText, int& aValue);
  // The integer of aText when it lies from aLowest to aHighest; otherwise the warning for aName
  // and aDefault.
  int CheckedInteger(const std::string& aText, const std::string& aName, int aLowest, int aHighest,
                     int aDefault) const;
  // An integer from kFirstSaneYear to kLastSaneYear.
  static bool ReadYear(const std::string& aText, int& aValue);
  // The INI value of aKey as a number; EConvertError when it is none.
  static double IniNumber(const std::string& aKey);
  static std::string NumberText(double aValue);

  int FStartYear = 0;
  int FEndYear = 0;
  std::unique_ptr<TStringList> FExcludedYears;
  TTrendModelType FTrendModelType = tmNone;
  double FTimetrendSignificanceLevel = 0;
  TTransformType FTransformType = tfNone;
  int FYearOffset = 0;
  int FOrderOfTimetrend = 0;
  std::string FUsername;
  std::string FDescription;
  std::string FTimeStamp;
  int FNumInclYears = 0;
};

class TRegressionSettings : public TSettings {
  KORVANA_PERSISTENT_CLASS(TRegressionSettings)
 public:
  TRegressionSettings();

  int GetNumberOfIndicators() const;

  // Raise "Too many free indicators with too long names!" / "Too many forced indicators with too
  // long names!" when the comma text is longer than 255 characters.
  std::string GetFreeIndicators() const;
  void SetFreeIndicators(const std::string& aValue);
  std::string GetForcedIndicators() const;
  void SetForcedIndicators(const std::string& aValue);
  std::string GetModelingMethod() const;
  void SetModelingMethod(const std::string& aValue);
  std::string GetModelOrdering() const;
  void SetModelOrdering(const std::string& aValue);
  std::string GetBestModelSelection() const;
  void SetBestModelSelection(const std::string& aValue);
  std::string GetDisplayFilterSign() const;
  void SetDisplayFilterSign(const std::string& aValue);
  std::string GetDisplayFilterSignificance() const;
  void SetDisplayFilterSignificance(const std::string& aValue);
  std::string GetTermSignificanceLevel() const;
  void SetTermSignificanceLevel(const std::string& aValue);
  std::string GetStatsToDisplay() const;
  void SetStatsToDisplay(const std::string& aValue);
  std::string GetMaxVifMeasure() const;
  void SetMaxVifMeasure(const std::string& aValue);
  // 0 to kMostIndicators, else 4 with the warning.
  std::string GetMaxNumFreeIndicators() const;
  void SetMaxNumFreeIndicators(const std::string& aValue);
  // 0 to kMostModelsPerSize, else 5 with the warning.
  std::string GetMaxNumModelsInSubset() const;
  void SetMaxNumModelsInSubset(const std::string& aValue);
  std::string GetSignsOfIndicators() const { return FSignsOfIndicators; }
  void SetSignsOfIndicators(const std::string& aValue);
  std::string GetRanksOfIndicators() const { return FRanksOfIndicators; }
  void SetRanksOfIndicators(const std::string& aValue);
  std::string GetNumberOfFreeIndicators() const;
  std::string GetNumberOfForcedIndicators() const;
  std::string GetCalibrationMode() const;
  void SetCalibrationMode(const std::string& aValue);

  const TStringList& FreeIndicatorList() const { return *FFreeIndicators; }
  const TStringList& ForcedIndicatorList() const { return *FForcedIndicators; }
  const TStringList& StatsToDisplayList() const { return *FStatsToDisplay; }
  TRegressionMethod AsModelingMethod() const { return FModelingMethod; }
  int AsModelOrdering() const { return FModelOrdering; }
  int AsBestModelSelection() const { return FBestModelSelection; }
  TDisplayFilterType AsDisplayFilterSign() const { return FDisplayFilterSign; }
  TDisplayFilterType AsDisplayFilterSignificance() const { return FDisplayFilterSignificance; }
  double AsTermSignificanceLevel() const { return FHighlightSignificanceLevel; }
  double AsMaxVifMeasure() const { return FMaxVifMeasure; }
  int AsMaxNumFreeIndicators() const { return FMaxNumFreeIndicators; }
  int AsMaxNumModelsInSubset() const { return FMaxNumModelsInSubset; }
  int AsCalibrationMode() const { return FCalibrationMode; }

 private:
  // ModelOrdering and BestModelSelection: the seven codes that name no ordering, and a text that
  // is no 32-bit integer, give 3 with a warning under aName.
  int OrderingFromText(const std::string& aValue, const std::string& aName) const;
  TDisplayFilterType FilterFromText(const std::string& aValue, const std::string& aName) const;

  std::unique_ptr<TStringList> FFreeIndicators;
  std::unique_ptr<TStringList> FForcedIndicators;
  std::unique_ptr<TStringList> FStatsToDisplay;
  TRegressionMethod FModelingMethod = rmSingleFree;
  int FModelOrdering = 0;
  int FBestModelSelection = 0;
  TDisplayFilterType FDisplayFilterSign = dfAllow;
  TDisplayFilterType FDisplayFilterSignificance = dfAllow;
  double FHighlightSignificanceLevel = 0;
  double FMaxVifMeasure = 0;
  int FMaxNumFreeIndicators = 0;
  int FMaxNumModelsInSubset = 0;
  std::string FSignsOfIndicators;
  std::string FRanksOfIndicators;
  int FCalibrationMode = 0;
};

class TScenarioSettings : public TSettings {
  KORVANA_PERSISTENT_CLASS(TScenarioSettings)
 public:
  TScenarioSettings();

  std::string GetIncludedIndicators() const;
  void SetIncludedIndicators(const std::string& aValue);
  // Each default with the warning: MinPCompCount 2 outside 0..kMostIndicators, MinSimYears 2 and
  // MinObs 10 outside 0..kMostSaneYears.
  std::string GetMinPCompCount() const;
  void SetMinPCompCount(const std::string& aValue);
  // A text that is no number raises EConvertError.
  std::string GetMinExplVariance() const;
  void SetMinExplVariance(const std::string& aValue);
  std::string GetCutOffD1() const;
  void SetCutOffD1(const std::string& aValue);
  std::string GetMinSimYears() const;
  void SetMinSimYears(const std::string& aValue);
  std::string GetMinObs() const;
  void SetMinObs(const std::string& aValue);

  const TStringList& IncludedIndicatorList() const { return *FIncludedIndicators; }
  int AsMinPCompCount() const { return FMinPCompCount; }
  double AsMinExplVariance() const { return FMinExplVariance; }
  double AsCutOffD1() const { return FCutoffD1; }
  int AsMinSimYears() const { return FMinSimYears; }
  int AsMinObs() const { return FMinObs; }

 private:
  std::unique_ptr<TStringList> FIncludedIndicators;
  int FMinPCompCount = 0;
  double FMinExplVariance = 0;
  double FCutoffD1 = 0;
  int FMinSimYears = 0;
  int FMinObs = 0;
};

class TMovingAvgSettings : public TSettings {
  KORVANA_PERSISTENT_CLASS(TMovingAvgSettings)
 public:
  TMovingAvgSettings();

  // Always empty: a moving average uses no indicator.
  std::string GetIncludedIndicators() const { return ""; }
  // Each from 3 to kMostSaneYears (a window no longer than any period): another integer becomes 3
  // with the warning; a text that is no integer raises EConvertError.
  std::string GetWindowSize() const;
  void SetWindowSize(const std::string& aValue);
  std::string GetMinNumYearsWithData() const;
  void SetMinNumYearsWithData(const std::string& aValue);
  std::string GetMinNumWindows() const;
  void SetMinNumWindows(const std::string& aValue);

  int AsWindowSize() const { return FWindowSize; }
  int AsMinNumYearsWithData() const { return FMinNumYearsWithData; }
  int AsMinNumWindows() const { return FMinNumWindows; }
  const std::string& GetApproxShockTime() const { return FApproxShockTime; }
  const std::string& GetApproach() const { return FApproach; }
  const std::string& GetCalibrationModeText() const { return FCalibrationMode; }

 private:
  int CountFromText(const std::string& aValue, const std::string& aName) const;

  std::string FApproxShockTime;
  std::string FApproach = "SimpleMovingAverage";
  int FWindowSize = 0;
  int FMinNumYearsWithData = 0;
  int FMinNumWindows = 0;
  std::string FCalibrationMode = "0";
};

// Orders settings by their Timestamp, oldest first; a stamp that cannot be read counts as now.
// Objects that are not both settings compare equal.
class TSettingsComparison : public TComparison {
 public:
  int compare(TObject* aObject1, TObject* aObject2) const override;
};
