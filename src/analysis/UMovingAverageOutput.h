#pragma once
// The computation behind the moving-average output page, without widgets: the simple moving
// average of the recent yields of the array manager's current selection, by the moving-average
// model batch mode runs (models/UMovingAverageModel), compared with the time trend's forecast and
// error, and the row the page preselects. A moving average that cannot be computed (too few
// windows, an empty last window) is reported by a message and never shows a made-up number.

#include <string>

struct TMovingAverageOptions {
  int WindowSize = 5;
  int MinNumYearsWithData = 3;
  int MinNumWindows = 3;
  int TargetYear = 0;
};

struct TMovingAverageResult {
  bool Computed = false;
  double Forecast = 0;
  double Rmse = 0;
  double StdErrPredNew = 0;
  double ModelEfficiency = 0;
  int NumWindowsUsed = 0;
  int MinWindowSizeUsed = 0;
  int LastObsYear = 0;
  double TrendForecast = 0;
  double TrendRmse = 0;
  int Preselected = 1;  // 1 the time trend, 2 the moving average
  std::string Message;  // why the moving average was not computed
};

// The moving average over the array manager's current selection (its target year last) beside
// the given trend forecast and error.
TMovingAverageResult ComputeMovingAverageOutput(const TMovingAverageOptions& aOptions, double aTrendForecast,
                                                double aTrendRmse);

// Row 1 when its error is not larger than row 2's; a missing moving-average error counts as
// 1000000.
int PreselectMovingAverageRow(bool aComputed, double aTrendRmse, double aMovingAverageRmse);
