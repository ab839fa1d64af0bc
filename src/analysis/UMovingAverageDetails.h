#pragma once
// The statistics of one model of the moving-average analysis, as its model-details report and
// the save of the current model take them, without widgets: the model chosen by a link of the
// output grid (0 the time trend alone, 1 the simple moving average) is computed once more on the
// array manager's current selection by the models batch mode runs; its statistics become the
// report's key=value lines, and its values per calendar year the report's tables and graphs.

#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"
#include "models/UModelIndicatifs.h"
#include "models/UMovingAverageModel.h"

// What the report computes for: the page's selection and options.
struct TMovingAverageDetailsInput {
  TMovingAverageModelType ModelType = maSimple;
  int WindowSize = 5;
  int MinNumYearsWithData = 3;
  int MinNumWindows = 3;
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
  // False for a moving average with two or fewer observed years before the target year: its
  // statistics are not computed and stay 0.
  bool StatisticsComputed = false;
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
  // The observations of the selection (calendar years whatever the transform), the target last.
  TYearArray Years{};
  TYieldArray Yields{};
  // The model's values per calendar year from the first observed year (slot 1).
  TYieldArray Fitted{};
};

// Hands the selection to the array manager and computes the model. A moving average with two or
// fewer observed years before the target year is not computed (StatisticsComputed false); its
// errors (too few windows, an empty last window) are raised with the model's message.
TMovingAverageDetails ComputeMovingAverageDetails(const TMovingAverageDetailsInput& aInput);

// What the time trend of the moving-average analysis is fitted on, for the page and its report:
// under the logarithmic transform it is the trend on the calendar years, unlike the time-trend
// page's; empty otherwise.
std::string MovingAverageTrendYearsNote(TTransformType aTransform);

// "Simple moving average", or the trend's name for the time trend ("Linear trend", "Quadratic
// trend", "None").
std::string MovingAverageModelName(TMovingAverageModelType aType, int aTrendOrder);

// The statistics lines of the report, in their order: RMSQ_ERR_PRED, NUM_WINDOWS_USED, MODEL_EFF,
// PRED, PRED_WINDOW_SIZE, STD_ERR_PRED_NEW, TREND_FOR_TARGET_YR, SUM_OF_CONTRIBUTIONS, and for the
// time trend CONST_COEF, TIMETREND_LIN, TIMETREND_QUAD. Statistics not computed are 0; a statistic
// that is missing (not a number) is "*", or the missing value as a number when aMissingAsNumber.
void AddMovingAverageStatistics(const TMovingAverageDetails& aDetails, int aTargetYear, bool aMissingAsNumber,
                                TStringList& aKeyValues);

// The model's values by calendar year from aFirstYear to aTargetYear (missing where there is none):
// the observed yield (not for the target year), the model's value from the first observed year on,
// and the residual observed - fitted where both are there.
struct TMovingAverageSeries {
  std::vector<double> Years, Observed, Fitted, Residuals;
};
TMovingAverageSeries MovingAverageSeries(const TMovingAverageDetails& aDetails, int aFirstYear, int aTargetYear);
