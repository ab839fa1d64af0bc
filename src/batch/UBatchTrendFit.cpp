/*
 * Supplies the time trend on which a batch forecast rests, in steps that the caller runs in order.
 * The selection is set first, the caller copies years and yields into a TBatchTrendFit, the years
 * are transformed, and the library then picks the trend order and fits the curves. FitPlainTrend
 * repeats the fit for that order to obtain coefficients. The selection and the fitted values live
 * in shared managers, so a later item replaces them.
 */
#include "batch/UBatchTrendFit.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "batch/UBatchRegressionItem.h"
#include "batch/UBatchItem.h"
#include "batch/UYearStatistics.h"
#include "framework/UArrayManager.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "platform/QuenlibApi.h"

void SelectBatchItemData(const TSettings& aSettings, const std::string& aIncludedIndicators) {
  TArrayManager& arrays = TArrayManager::Instance();
  arrays.SetStartYear(aSettings.AsStartYear());
  arrays.SetEndYear(aSettings.AsEndYear());
  arrays.SetStatCropNo(aSettings.GetSTAT_CROP_NO());
  arrays.SetNutsCode(aSettings.GetNUTS_CODE());
  arrays.SetTargetYear(aSettings.GetTARGET_YEAR());
  arrays.SetDecade(aSettings.GetDECADE());
  arrays.SetExcludedYears(aSettings.GetExcludedYears());
  arrays.SetIncludedIndicators(aIncludedIndicators);
}

double SettingsYearOffset(const TSettings& aSettings) {
  double offset = 0;
  // A text such as "1974.5" keeps its fraction; a text that is no number falls back to the
  // whole-number setting.
  return TryStrToFloatFixed(aSettings.GetYearOffset(), offset) ? offset : aSettings.AsYearOffset();
}

// Works in place, so a second call would take logarithms of logarithms. With offset 1980 the year
// 1985 becomes ln 5, about 1.609.
void TransformBatchYears(const TSettings& aSettings, int aNumObs, TYearArray& aYears, double& aYearOffset) {
  if (aSettings.AsTransformType() != tfLogarithmic) {
    aYearOffset = SettingsYearOffset(aSettings);
    return;
  }
  const int offset = aSettings.AsYearOffset();
  for (int i = 1; i <= aNumObs; ++i) {
    // A year equal to the offset fails too, since ln 0 does not exist. Rows before the failing one
    // have already been changed.
    if (aYears[i] - offset <= 0)
      throw std::runtime_error("The year offset " + std::to_string(offset) +
                               " does not lie before every year, as the logarithmic transform needs");
    aYears[i] = std::log(aYears[i] - offset);
  }
  // The offset is already subtracted inside the logarithm; passing it on would apply it twice.
  aYearOffset = 0;
}

bool FitBatchTrend(IBatchItemContext& aRunner, const TSettings& aSettings, TBatchTrendFit& aFit) {
  const int nObs = aFit.NumObs;
  const int n = aFit.PastYears();
  // Used when the INI key holds no whole number.
  long long minWindow = 4;
  TryStrToIntFixed(TIniObject::Instance().getValue("ShrinkingWindowMinimumSize"), minWindow);
  const std::int32_t numObs = nObs;
  const std::int32_t minWindowSize = static_cast<std::int32_t>(minWindow);
  std::int32_t numWindows = 0;
  TYearArray startYears{}, endYears{};
  TPValArray pLinear{}, pQuadratic{};
  TFittedValArray fitLinear{}, fitQuadratic{};
  TErrNumArray errNums{};
  const std::int32_t userTrend = TGeneralModelHelper::TrendModelTypeToInt(aSettings.AsTrendModelType());
  const double userSignificance = aSettings.AsTimetrendSignificanceLevel();
  std::int32_t testTrend = 0;
  const double missing = aRunner.MissingValCode();
  // One call delivers both the linear and the quadratic curve as well as the tested order; the
  // choice between them is made below.
  aRunner.Routines().TIMETREND(&numObs, aFit.Yields.data(), aFit.Years.data(), &minWindowSize, &numWindows,
                               startYears.data(), endYears.data(), pLinear.data(), pQuadratic.data(),
                               fitLinear.data(), fitQuadratic.data(), &userTrend, &userSignificance,
                               &testTrend, &missing, errNums.data());
  std::string errors;
  for (int i = 1; i <= nObs && i <= kMaxYears; ++i) {
    const std::string text = TBatchRegressionItem::TrendErrorText(errNums[i], i);
    // Rejections are collected over the rows so that one log line reports them together, whereas
    // warnings are passed on singly and do not stop the fit.
    if (quenlib::IsRejected(errNums[i])) errors += text;
    if (quenlib::IsWarning(errNums[i])) GetUserMessage().setText(text.substr(0, text.size() - 1), umtInfo);
  }
  if (!errors.empty()) {
    aRunner.AddLogLine(IBatchItemContext::ProgressPrefix(aRunner.Progress()) +
                       "Error finding order of timetrend: " + errors + " [Area " +
                       std::to_string(aSettings.GetNUTS_CODE()) + ", crop " +
                       std::to_string(aSettings.GetSTAT_CROP_NO()) + ", dekad " +
                       std::to_string(aSettings.GetDECADE()) + "]");
    aRunner.MarkItemFailed();
    // Leaves before the order, fitted values and errors are filled in, so aFit must not be used
    // after false.
    return false;
  }
  aFit.TrendOrder = quenlib::TakenTrend(userTrend, testTrend);

  aFit.Mean = CalcMean(aFit.Yields, n);
  aFit.Fitted.Fill(0);
  // A mean-only trend has no curve from the library. The flat value also fills the target row,
  // where callers read the forecast.
  if (aFit.TrendOrder == 0)
    for (int i = 1; i <= nObs; ++i) aFit.Fitted[i] = aFit.Mean;
  else
    aFit.Fitted = aFit.TrendOrder == 1 ? fitLinear : fitQuadratic;
  TSettingsManager::Instance().SetFittedTrend(aFit.Fitted);
  aFit.Residuals.Fill(0);
  aFit.TSS = 0;
  // The target year is left out of residuals and sums. Past yields 4, 5, 6 with order 0 give mean
  // 5, SS and TSS 2, and an RMSE of sqrt(2 / 3), about 0.816.
  for (int i = 1; i <= n; ++i) {
    aFit.Residuals[i] = aFit.Yields[i] - aFit.Fitted[i];
    aFit.TSS += (aFit.Yields[i] - aFit.Mean) * (aFit.Yields[i] - aFit.Mean);
  }
  aFit.SS = CalcSumOfSquares(aFit.Residuals, n);
  aFit.RMSE = std::sqrt(aFit.SS / n);
  return true;
}

void FitPlainTrend(TModelFitter& aFitter, const TSettings& aSettings, int aTrendOrder, TModelIndicatifs& aRecord) {
  if (!aFitter.RoutineBound()) throw std::runtime_error("The numerical library could not be loaded for the trend fit");
  // Receives the settings' transform and offset rather than the converted years, because the
  // fitter works from the array manager's selection. The offset is rounded to a whole number, so
  // 1974.5 becomes 1975.
  aFitter.CalculatePlainTimetrend(aTrendOrder, aSettings.AsTransformType(),
                                  static_cast<int>(std::lround(SettingsYearOffset(aSettings))));
  aRecord.SetCONST_COEF(aFitter.GetConstCoeff());
  aRecord.SetTIMETREND_LIN(aFitter.GetLinearCoeff());
  aRecord.SetTIMETREND_QUAD(aFitter.GetQuadCoeff());
}
