/*
 * Runs the moving-average model once and sets its forecast and error beside a time trend the
 * caller has already computed. The options go into the model before Activate, and the
 * moving-average fields are filled only when the statistics succeed with finite values. Otherwise
 * Computed stays false and Message holds the reason.
 */
#include "analysis/UMovingAverageOutput.h"

#include <cmath>
#include <exception>

#include "models/UMovingAverageModel.h"

int PreselectMovingAverageRow(bool aComputed, double aTrendRmse, double aMovingAverageRmse) {
  // A trend error of 0.4 against 0.3 gives row 2; equal errors give row 1, and so does 0.4 against
  // a missing error.
  const double mavg = aComputed && std::isfinite(aMovingAverageRmse) ? aMovingAverageRmse : 1000000.0;
  return aTrendRmse <= mavg ? 1 : 2;
}

TMovingAverageResult ComputeMovingAverageOutput(const TMovingAverageOptions& aOptions, double aTrendForecast,
                                                double aTrendRmse) {
  TMovingAverageResult r;
  r.TrendForecast = aTrendForecast;
  r.TrendRmse = aTrendRmse;
  TSimpleMovingAverageModel model;
  model.SetTargetYear(aOptions.TargetYear);
  model.SetWindowSize(aOptions.WindowSize);
  model.SetMinWindowSize(aOptions.MinNumYearsWithData);
  model.SetMinNumWindows(aOptions.MinNumWindows);
  model.Activate();
  bool failed = false;
  if (model.NumWindowsUsed() > model.MinNumWindows()) {
    try {
      model.CalcModelStats();
    } catch (const std::exception& e) {
      failed = true;
      r.Message = e.what();
    }
    if (!failed && model.NumWindowsUsed() >= model.MinNumWindows() && std::isfinite(model.PRED()) &&
        std::isfinite(model.RMSQ_ERR_PRED())) {
      r.Computed = true;
      r.Forecast = model.PRED();
      r.Rmse = model.RMSQ_ERR_PRED();
      r.StdErrPredNew = model.STD_ERR_PRED_NEW();
      r.ModelEfficiency = model.MODEL_EFF();
      r.NumWindowsUsed = model.NumWindowsUsed();
      r.MinWindowSizeUsed = model.MinWindowSizeUsed();
      r.LastObsYear = model.LastObsYear();
    }
  }
  // An exception's own text is kept; this general reason covers the cases that threw nothing.
  if (!r.Computed && r.Message.empty()) r.Message = "Not able to use enough windows!";
  r.Preselected = PreselectMovingAverageRow(r.Computed, r.TrendRmse, r.Rmse);
  return r;
}
