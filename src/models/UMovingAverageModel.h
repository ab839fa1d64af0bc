#pragma once
// The moving-average model: the target year's yield forecast as the mean of the yields of the
// most recent years, tested on the past by hindcasting every earlier year with the same rule
// (growing windows at the start of the series, sliding windows of the chosen size afterwards),
// with the root mean squared error of the hindcasts, a model efficiency and the standard error of
// the forecast. TMovingWindow averages one window.

#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "framework/UObject.h"

enum TMovingAverageModelType : int { maNone, maSimple };

// "None" for maNone, "Simple moving average" for maSimple.
std::string MovingAverageModelTypeName(TMovingAverageModelType aType);

// One window of consecutive years; its last year is the one predicted, the years before it are
// averaged. Every year starts without a yield.
class TMovingWindow : public TObject {
 public:
  TMovingWindow(int aStartYear, int aEndYear);

  int StartYear() const { return FStartYear; }
  int EndYear() const { return FEndYear; }
  int MinWindowSize() const { return FMinWindowSize; }
  void SetMinWindowSize(int aValue) { FMinWindowSize = aValue; }
  int WindowSizeUsed() const { return FWindowSizeUsed; }

  // A year outside the window raises "Year <y> is outside of range <first> - <last>".
  void SetYield(int aYear, double aYield);
  double GetYield(int aYear) const;
  // False (Prediction untouched) when fewer than MinWindowSize years before the last have a
  // yield; else Prediction is their mean and, when the last year has a yield, Residual is
  // Prediction minus that yield (otherwise the missing value).
  bool Calculate(double& Prediction, double& Residual);

 private:
  std::size_t Slot(int aYear) const;
  int FStartYear;
  int FEndYear;
  int FMinWindowSize = 3;
  int FWindowSizeUsed = 0;
  std::vector<double> FYieldArray;
};

class TSimpleMovingAverageModel : public TObject {
 public:
  // Window size from the INI key RecentYearsWindowSize (5 when absent or no number); below 3
  // raises "Unable to initialise object: Invalid value found in inifile for RecentYearsWindowSize!".
  TSimpleMovingAverageModel();

  int DebugLevel() const { return FDebugLevel; }
  void SetDebugLevel(int aValue) { FDebugLevel = aValue; }
  int WindowSize() const { return FWindowSize; }
  void SetWindowSize(int aValue) { FWindowSize = aValue; }
  int MinWindowSize() const { return FMinWindowSize; }
  void SetMinWindowSize(int aValue) { FMinWindowSize = aValue; }
  int MinNumWindows() const { return FMinNumWindows; }
  void SetMinNumWindows(int aValue) { FMinNumWindows = aValue; }
  int TargetYear() const { return FTargetYear; }
  void SetTargetYear(int aValue) { FTargetYear = aValue; }
  int LastObsYear() const { return FLastYear; }
  int NumOfObservations() const { return FNumObservations; }
  int NumWindowsUsed() const { return FNumWindowsUsed; }
  int MinWindowSizeUsed() const { return FMinWindowSizeUsed; }
  int PredWindowSize() const { return FPredWindowSize; }
  double RMSQ_ERR_PRED() const { return FRootMeanSqErrPred; }
  double PRED() const { return FPrediction; }
  double STD_ERR_PRED_NEW() const { return FStdErrPredNew; }
  double MODEL_EFF() const { return FModelEfficiency; }

  // Reads the current crop years; finds the target year's slot, the year before it and the
  // number of crop years before it.
  void Activate();
  // The overall mean, the hindcast windows, then PRED.
  void CalcModelStats();
  // The forecast for the target year (also PredWindowSize and STD_ERR_PRED_NEW).
  double CalcPrediction();
  void Reset();

  TYieldArray GetFittedValues() const { return FFitted; }
  TYieldArray GetResiduals() const { return FResiduals; }

 private:
  void CalcOverallMean();
  void CalcHindcasts();
  // A window from aFirst to aLast filled with the yields of the crop years inside it.
  TMovingWindow FilledWindow(int aFirst, int aLast) const;

  int FDebugLevel = 0;
  int FWindowSize = 0;
  int FMinWindowSize = 0;
  int FMinNumWindows = 0;
  int FTargetYear = 0;
  int FLastYear = 0;
  int FNumObservations = 0;
  int FNumWindowsUsed = 0;
  int FMinWindowSizeUsed = 0;
  double FOverAllMean = 0;
  double FRootMeanSqErrPred = 0;
  double FPrediction = 0;
  double FStdErrPredNew = 0;
  int FPredWindowSize = 0;
  double FModelEfficiency = 0;
  TYieldArray FFitted{};
  TYieldArray FResiduals{};
  // The crop years and yields read by Activate.
  TYearArray FCropYears{};
  TYieldArray FYields{};
};
