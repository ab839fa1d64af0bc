#pragma once
// The time-trend-only forecasting model shown beside the moving average: the yields fitted on a
// polynomial time trend of order 0, 1 or 2 through the model fitter, with fitted values and
// residuals per calendar year, the prediction for the target year, its standard error, the root
// mean squared error of prediction and a leave-one-out model efficiency.

#include "framework/UModelHelpers.h"
#include "framework/UObject.h"

class TTimeTrendModel : public TObject {
 public:
  TTimeTrendModel() = default;

  // The owner handed to the model fitters that CalcTimeTrend creates; not owned.
  void SetOwner(TObject* aOwner) { FOwner = aOwner; }

  int UserTrend() const { return FUserTrend; }
  void SetUserTrend(int aValue) { FUserTrend = aValue; }
  int YearOffset() const { return FYearOffset; }
  void SetYearOffset(int aValue) { FYearOffset = aValue; }
  int TargetYear() const { return FTargetYear; }
  void SetTargetYear(int aValue) { FTargetYear = aValue; }
  int TargetIndex() const { return FTargetIndex; }
  void SetTargetIndex(int aValue) { FTargetIndex = aValue; }
  // The status of the last trend fit (FITMODEL's; 2 when too few observations were there).
  int ErrorNumber() const { return FErrorNumber; }
  // Set by no operation: reads 0.
  double ResidualMeanSquare() const { return FResidualMeanSquare; }
  int NumObservations() const { return FNumObservations; }
  double RMSQ_ERR_PRED() const { return FRootMeanSqErrPred; }
  double PRED() const { return FPrediction; }
  double STD_ERR_PRED_NEW() const { return FStdErrPredNew; }
  double MODEL_EFF() const { return FModelEfficiency; }

  // CalcOverallMean, then CalcTimeTrend.
  void CalcModelStats();
  // The target year's slot, the year before it, and the mean yield up to that year.
  void CalcOverallMean();
  // The trend fit, its values per calendar year and the model efficiency 1 - PRESS / SSy.
  void CalcTimeTrend();

  // Per calendar year from the first crop year (slot 1); slots after the target year keep 0.
  TYieldArray GetFittedValues() const { return FFitted; }
  TYieldArray GetResiduals() const { return FResiduals; }
  // Constant, linear and quadratic coefficient (the missing-value code for a term not fitted).
  TCoefficientsArray GetCoefficients() const { return FCoefficientsArray; }

 private:
  int FYearOffset = 0;
  int FTargetYear = 0;
  int FTargetIndex = 0;
  int FLastYear = 0;
  int FUserTrend = 0;
  int FErrorNumber = 0;
  double FResidualMeanSquare = 0;
  double FOverAllMean = 0;
  int FNumObservations = 0;
  double FRootMeanSqErrPred = 0;
  double FPrediction = 0;
  double FStdErrPredNew = 0;
  double FModelEfficiency = 0;
  TYieldArray FFitted{};
  TYieldArray FResiduals{};
  TCoefficientsArray FCoefficientsArray{};
  TObject* FOwner = nullptr;
};
