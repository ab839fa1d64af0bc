#pragma once
// The statistics of one model of the moving-average analysis, as its model-details report and
// the save of the current model take them, without widgets: the model chosen by a link of the
// output grid (0 the time trend alone, 1 the simple moving average) is computed once more on the
// array manager's current selection by the models batch mode runs, and its statistics become the
// saved-model record. The record takes the statistics as the report shows them (three decimals).

#include <memory>
#include <string>

#include "framework/UModelHelpers.h"
#include "models/UModelIndicatifs.h"
#include "models/UMovingAverageModel.h"

// What the frame hands the model-details step: the page's selection and options.
struct TMovingAverageDetailsInput {
  TMovingAverageModelType ModelType = maSimple;
  int WindowSize = 5;
  int MinNumYearsWithData = 3;
  int MinNumWindows = 3;
  int NumIncludedYears = 0;
  int NutsCode = 0, StatCropNo = 0, Decade = 0;
  int StartYear = 0, EndYear = 0, TargetYear = 0;
  std::string ExcludedYears = "1900";
  TTransformType Transform = tfNone;
  double YearOffset = 0;
  int TrendOrder = 0;  // the time trend's order; the moving average counts as order 0
  int DebugLevel = 0;
};

struct TMovingAverageDetails {
  TMovingAverageModelType ModelType = maSimple;
  int TrendOrder = 0;
  double RMSQ_ERR_PRED = 0;
  double PRED = 0;
  double STD_ERR_PRED_NEW = 0;
  double MODEL_EFF = 0;
  // Moving average: the hindcast windows used and the years averaged for the forecast; time
  // trend: both the number of observations of the fit.
  int NumWindowsUsed = 0;
  int PredWindowSize = 0;
  int NumObservations = 0;  // of the selection, the target year last
  int ErrorNumber = 0;      // the time trend's fit status
  double ConstCoef = 0, TimetrendLin = 0, TimetrendQuad = 0;
  TYieldArray Fitted{};
  TYieldArray Residuals{};
};

// Hands the selection to the array manager and computes the model. The moving average with three
// or fewer observed years before the target year keeps all its statistics at 0; its errors (too
// few windows, an empty last window) are raised with the model's message.
TMovingAverageDetails ComputeMovingAverageDetails(const TMovingAverageDetailsInput& aInput);

// The statistic as the report shows it: "%7.3f" read back.
double ReportedStatistic(double aValue);

// The saved-model record of the model: years, offset and transform of the page, the error of
// prediction, the standard error and the efficiency as shown, the window options for the moving
// average, the trend's order and coefficients for the time trend, and the page's excluded years.
std::unique_ptr<TMovingAvgIndicatifs> BuildMovingAverageRecord(const TMovingAverageDetailsInput& aInput,
                                                               const TMovingAverageDetails& aDetails);
