/*
 * Fits the trend of the selected yields, tries a moving average against it, and saves whichever is
 * kept as one run. Run first loads the selection and fits the trend, because the trend's error is
 * the yardstick for the moving average. The model computes its statistics only when it has enough
 * windows, and its results are copied into the record before it goes out of scope. Both branches
 * fill the same record fields and the forecast, so the saving steps at the end need not know which
 * one was taken.
 */
#include "batch/UBatchMovingAvgItem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "batch/UBatchSave.h"
#include "batch/UBatchTrendFit.h"
#include "models/UModelFitter.h"
#include "models/UModelIndicatifs.h"
#include "models/UMovingAverageModel.h"
#include "models/UResultsManager.h"
#include "framework/UArrayManager.h"
#include "framework/UEntities.h"
#include "framework/UIniObject.h"
#include "framework/USettingsManager.h"

// aForced overrides the comparison of errors but not the window count: 5 windows with a minimum of
// 5 give false even when forced. Equal errors favour the moving average.
bool UseMovingAverage(int aNumWindowsUsed, int aMinNumWindows, double aModelRmse, double aTrendRmse,
                      bool aForced) {
  return aNumWindowsUsed > aMinNumWindows && (aModelRmse <= aTrendRmse || aForced);
}

// The literal results -1 and 0 stand for kSkipped and kNotComputed, so they must stay equal to
// those constants.
int TBatchMovingAvgItem::Run() {
  TMovingAvgSettings* const settings = &FSettings;

  // 2. Selection.
  TArrayManager& arrays = TArrayManager::Instance();
  SelectBatchItemData(*settings, settings->GetIncludedIndicators());  // none: no indicator is read
  TBatchTrendFit trend;
  trend.Years = arrays.GetCropYears();
  trend.Yields = arrays.GetYields();
  trend.NumObs = arrays.NumObservations();
  const int nObs = trend.NumObs;
  if (nObs == 0) return -1;

  // 3. Trend.
  TransformBatchYears(*settings, nObs, trend.Years, trend.YearOffset);
  if (!FitBatchTrend(FRunner, *settings, trend)) return -1;

  // 4. Record.
  TMovingAvgIndicatifs record;
  record.SetDirty(false);
  // The number of included years is capped by the observations found: 20 asked for and 14 found
  // gives 14.
  SetRecordYears(record, *settings, std::min(settings->AsNumInclYears(), nObs));

  // 5. Moving average.
  bool useMovingAverage = false;
  double forecast = 0;
  {
    TSimpleMovingAverageModel model;
    // The settings go in before Activate, because the window count read after it depends on them.
    model.SetDebugLevel(FRunner.DebugLevel());
    model.SetTargetYear(settings->GetTARGET_YEAR());
    model.SetWindowSize(settings->AsWindowSize());
    model.SetMinWindowSize(settings->AsMinNumYearsWithData());
    model.SetMinNumWindows(settings->AsMinNumWindows());
    model.Activate();
    // The windows before the target year, as Activate counts them; CalcModelStats recounts them.
    const int windows = model.NumWindowsUsed();
    if (windows > model.MinNumWindows()) {
      try {
        model.CalcModelStats();
      } catch (const std::exception& e) {
        FRunner.AddLogLine(std::string(e.what()) + " for area " + std::to_string(settings->GetNUTS_CODE()) +
                           ", crop " + std::to_string(settings->GetSTAT_CROP_NO()) + " and dekad " +
                           std::to_string(settings->GetDECADE()) + ".");
        return 0;
      }
      // The count taken before CalcModelStats is passed on, since the model's own count may have
      // changed by now.
      useMovingAverage =
          UseMovingAverage(windows, model.MinNumWindows(), model.RMSQ_ERR_PRED(), trend.RMSE,
                           TIniObject::Instance().getValue("ForceMovingAvgModel") == "Y");
    }
    // 6. With the moving average.
    if (useMovingAverage) {
      // A kept moving average has no trend part, so the trend order and the coefficients are
      // stored as 0.
      record.SetORDER_OF_TIMETREND(0);
      record.SetCONST_COEF(0);
      record.SetTIMETREND_LIN(0);
      record.SetTIMETREND_QUAD(0);
      record.SetRMSQ_ERR_PRED(model.RMSQ_ERR_PRED());
      record.SetSTD_ERR_PRED_NEW(model.STD_ERR_PRED_NEW());
      record.SetWINDOW_SIZE(model.WindowSize());
      record.SetMIN_NUM_YRS_WITH_DATA(model.MinWindowSizeUsed());
      record.SetMIN_NUM_WINDOWS(model.MinNumWindows());
      forecast = model.PRED();
    }
  }

  // 7. Without it: the plain trend.
  if (!useMovingAverage) {
    record.SetORDER_OF_TIMETREND(trend.TrendOrder);
    TModelFitter fitter;
    FitPlainTrend(fitter, *settings, trend.TrendOrder, record);
    record.SetRMSQ_ERR_PRED(fitter.RMSQ_ERR_PRED());
    record.SetSTD_ERR_PRED_NEW(fitter.STD_ERR_PRED_NEW());
    // Zero window fields go with the plain trend, in place of the settings of a moving average
    // that was not kept.
    record.SetWINDOW_SIZE(0);
    record.SetMIN_NUM_YRS_WITH_DATA(0);
    record.SetMIN_NUM_WINDOWS(0);
    // The forecast is the trend's fitted value at the last selected observation.
    forecast = trend.Fitted[nObs];
  }

  // 8. Rows; the forecast is saved whatever SaveForecastedYield says.
  TSettingsManager& manager = TSettingsManager::Instance();
  manager.SetBusy(false);
  const int runId = manager.GetRunId();
  record.SetRUN_ID(runId);
  record.SetExcludedYears(settings->GetExcludedYears());
  TForecastedNutsYield forecastRow;
  forecastRow.SetRUN_ID(runId);
  forecastRow.SetFORECASTED_YIELD(forecast);
  TForecastRun run = BatchForecastRun(*settings, settings->GetANALYSIS(), runId);

  // 9, 10. Settings, saved with the run in one transaction.
  SaveBatchRun(run, record, forecastRow, *settings);
  return run.GetRUN_ID();  // the save may have renumbered it
}
