#include "analysis/UMovingAverageDetails.h"

#include <cmath>

#include "framework/UArrayManager.h"
#include "framework/UFixedFormat.h"
#include "models/UTimeTrendModel.h"

double ReportedStatistic(double aValue) {
  if (!std::isfinite(aValue)) return 0;
  return TModelIndicatifs::StrToFloatEx(FormatFixed(aValue, 7, 3));
}

TMovingAverageDetails ComputeMovingAverageDetails(const TMovingAverageDetailsInput& aInput) {
  TArrayManager& arrays = TArrayManager::Instance();
  arrays.SetNutsCode(aInput.NutsCode);
  arrays.SetStatCropNo(aInput.StatCropNo);
  arrays.SetDecade(aInput.Decade);
  arrays.SetStartYear(aInput.StartYear);
  arrays.SetEndYear(aInput.EndYear);
  arrays.SetTargetYear(aInput.TargetYear);
  arrays.SetExcludedYears(aInput.ExcludedYears);

  TMovingAverageDetails d;
  d.ModelType = aInput.ModelType;
  arrays.GetCropYears();  // loads the selection
  d.NumObservations = arrays.NumObservations();
  if (aInput.ModelType == maSimple) {
    d.TrendOrder = 0;
    TSimpleMovingAverageModel model;
    model.SetDebugLevel(aInput.DebugLevel);
    model.SetTargetYear(aInput.TargetYear);
    model.SetWindowSize(aInput.WindowSize);
    model.SetMinWindowSize(aInput.MinNumYearsWithData);
    model.SetMinNumWindows(aInput.MinNumWindows);
    model.Activate();
    if (model.NumWindowsUsed() > 2) {
      model.CalcModelStats();
      d.RMSQ_ERR_PRED = model.RMSQ_ERR_PRED();
      d.PRED = model.PRED();
      d.STD_ERR_PRED_NEW = model.STD_ERR_PRED_NEW();
      d.Fitted = model.GetFittedValues();
      d.Residuals = model.GetResiduals();
      d.MODEL_EFF = model.MODEL_EFF();
      d.PredWindowSize = model.PredWindowSize();
      d.NumWindowsUsed = model.NumWindowsUsed();
    }
    return d;
  }
  d.TrendOrder = aInput.TrendOrder;
  TTimeTrendModel model;
  model.SetUserTrend(aInput.TrendOrder);
  model.SetYearOffset(aInput.Transform == tfLogarithmic ? 0 : static_cast<int>(std::lround(aInput.YearOffset)));
  model.SetTargetYear(aInput.TargetYear);
  model.CalcModelStats();
  d.RMSQ_ERR_PRED = model.RMSQ_ERR_PRED();
  d.PRED = model.PRED();
  d.STD_ERR_PRED_NEW = model.STD_ERR_PRED_NEW();
  d.Fitted = model.GetFittedValues();
  d.Residuals = model.GetResiduals();
  d.ErrorNumber = model.ErrorNumber();
  d.MODEL_EFF = model.MODEL_EFF();
  d.NumWindowsUsed = d.PredWindowSize = model.NumObservations();
  const TCoefficientsArray c = model.GetCoefficients();
  d.ConstCoef = c[1];
  d.TimetrendLin = aInput.TrendOrder >= 1 ? c[2] : 0;
  d.TimetrendQuad = aInput.TrendOrder >= 2 ? c[3] : 0;
  return d;
}

std::unique_ptr<TMovingAvgIndicatifs> BuildMovingAverageRecord(const TMovingAverageDetailsInput& aInput,
                                                               const TMovingAverageDetails& aDetails) {
  auto record = std::make_unique<TMovingAvgIndicatifs>();
  record->SetSTART_YEAR(aInput.StartYear);
  record->SetEND_YEAR(aInput.EndYear);
  record->SetNUMBER_OF_YEARS(aInput.NumIncludedYears);
  record->SetYEAR_OFFSET(std::round(aInput.YearOffset));
  record->SetTRANSFORM_YEARS(TGeneralModelHelper::TransformTypeToStr(aInput.Transform));
  record->SetRMSQ_ERR_PRED(ReportedStatistic(aDetails.RMSQ_ERR_PRED));
  record->SetSTD_ERR_PRED_NEW(ReportedStatistic(aDetails.STD_ERR_PRED_NEW));
  record->SetMODEL_EFF(ReportedStatistic(aDetails.MODEL_EFF));
  if (aDetails.ModelType == maSimple) {
    record->SetORDER_OF_TIMETREND(0);
    record->SetWINDOW_SIZE(aInput.WindowSize);
    record->SetMIN_NUM_YRS_WITH_DATA(aInput.MinNumYearsWithData);
    record->SetMIN_NUM_WINDOWS(aInput.MinNumWindows);
    record->SetCONST_COEF(0);
    record->SetTIMETREND_LIN(0);
    record->SetTIMETREND_QUAD(0);
  } else {
    record->SetWINDOW_SIZE(0);
    record->SetMIN_NUM_YRS_WITH_DATA(0);
    record->SetMIN_NUM_WINDOWS(0);
    record->SetORDER_OF_TIMETREND(aDetails.TrendOrder);
    record->SetCONST_COEF(aDetails.ConstCoef);
    record->SetTIMETREND_LIN(aDetails.TimetrendLin);
    record->SetTIMETREND_QUAD(aDetails.TimetrendQuad);
  }
  record->SetExcludedYears(aInput.ExcludedYears);
  record->SetDirty(false);
  return record;
}
