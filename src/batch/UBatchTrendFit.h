#pragma once
// The time trend that the scenario and moving-average items of a batch run fit before their
// model: the years transformed as the settings ask, TIMETREND's choice of the trend order, and the
// trend's fitted values, residuals and errors over the past years. The fitted values also go to
// the settings manager, where the scenario model and the plain trend fit read them.

#include "framework/UModelHelpers.h"
#include "models/UModelFitter.h"
#include "models/UModelIndicatifs.h"
#include "framework/USettings.h"

class IBatchItemContext;

struct TBatchTrendFit {
  TYearArray Years{};   // the crop years, transformed when the settings ask for it
  TYieldArray Yields{};
  int NumObs = 0;        // rows in use; the target year is the last
  int TrendOrder = 0;    // 0 mean, 1 linear, 2 quadratic
  double YearOffset = 0; // as passed to the library (0 after the logarithmic transform)
  TYieldArray Fitted{};     // rows 1 .. NumObs
  TYieldArray Residuals{};  // rows 1 .. NumObs - 1, the rest 0
  double Mean = 0;     // of the past yields
  double SS = 0;       // residual sum of squares
  double RMSE = 0;     // sqrt(SS / past years)
  double TSS = 0;      // sum of squared deviations of the past yields from their mean

  int PastYears() const { return NumObs - 1; }
};

// Hands the item's selection to the array manager: start and end year, crop, region, target
// year, dekad and excluded years of the settings, and the included indicators given.
void SelectBatchItemData(const TSettings& aSettings, const std::string& aIncludedIndicators);

// The settings' year offset as a real number (the whole-number view when the text is none).
double SettingsYearOffset(const TSettings& aSettings);

// With the logarithmic transform each of rows 1 .. aNumObs becomes ln(year - offset) and the
// offset handed to the library is 0; otherwise the years stay and the settings' offset is handed
// on. An offset that does not lie before every year raises (the logarithm would not exist).
void TransformBatchYears(const TSettings& aSettings, int aNumObs, TYearArray& aYears, double& aYearOffset);

// Fits the trend of aFit's years and yields (NumObs at least 2). Warnings of TIMETREND go to the
// user-message sink; an error status writes the log line "Error finding order of timetrend ..."
// and answers false (the item is counted as failed), since without a trend order the trend's
// values would be made up.
bool FitBatchTrend(IBatchItemContext& aRunner, const TSettings& aSettings, TBatchTrendFit& aFit);

// The plain trend of order aTrendOrder fitted by aFitter over the selection of the array manager,
// in the settings' transform and offset; its coefficients go into aRecord. Raises when the
// numerical library is not bound. aFitter then holds the trend's errors of prediction.
void FitPlainTrend(TModelFitter& aFitter, const TSettings& aSettings, int aTrendOrder, TModelIndicatifs& aRecord);
