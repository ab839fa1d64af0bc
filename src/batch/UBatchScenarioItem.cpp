/*
 * Turns one scenario settings object into a forecast and its saved rows in a single pass. The
 * selection goes into the shared array manager, which then hands back years, yields and indicator
 * values, with the target year in the last row. From these come a distance matrix between years
 * and a time trend, and their combination is tested on the past years before a model type is kept.
 * Both the array manager and the scenario model are process-wide instances, so the steps depend on
 * their order: select before reading, reset before computing distances, fit the trend before the
 * hindcast. Saving is the last step.
 */
#include "batch/UBatchScenarioItem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

#include "batch/UBatchSave.h"
#include "batch/UBatchTrendFit.h"
#include "models/UModelFitter.h"
#include "models/UModelIndicatifs.h"
#include "models/UResultsManager.h"
#include "models/UScenarioModel.h"
#include "batch/UYearStatistics.h"
#include "framework/UArrayManager.h"
#include "framework/UEntities.h"
#include "batch/UBatchIndicators.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"

namespace {


// The principal components are stored once per process: they go when the item ends, however.
struct TComponentsGuard {
  TScenarioModel& model;
  ~TComponentsGuard() { model.FreeMemory(); }
};

}  // namespace

// A return of -1 means that nothing was saved: either there were no observations or the trend fit
// failed, which FitBatchTrend has already logged and marked. The checks that throw also come
// before SaveBatchRun.
int TBatchScenarioItem::Run() {
  TScenarioSettings* const settings = &FSettings;

  // 1. Selection and thresholds.
  TArrayManager& arrays = TArrayManager::Instance();
  // Must precede the reads below, because the array manager answers for whatever selection it was
  // given last.
  SelectBatchItemData(*settings, settings->GetIncludedIndicators());
  const int minSimYears = settings->AsMinSimYears();
  TParamMatrix cutoff{};
  cutoff[1] = cutoff[2] = settings->AsCutOffD1() * settings->AsCutOffD1();
  TBatchTrendFit trend;
  trend.Years = arrays.GetCropYears();
  trend.Yields = arrays.GetYields();
  const TIndicatorMatrix values = arrays.GetIndicatorData();
  const int nObs = arrays.NumObservations();
  trend.NumObs = nObs;
  // Row nObs is the target year, so rows 1 to n are the past years. With 20 observations n is 19.
  const int n = nObs - 1;

  // 2. Enough observations.
  if (nObs == 0) return -1;
  if (nObs < 2) throw std::runtime_error("Scenario analysis is not possible with less than 2 observations!");
  if (nObs < settings->AsMinObs()) throw std::runtime_error("Less than the minimum required number of observations found");

  // 3. Components and distances between the years.
  TScenarioModel& model = TScenarioModel::Instance();
  // From here on each way out, be it a return or an exception, frees the model's memory. The early
  // exits above happen before the model is touched.
  TComponentsGuard guard{model};
  model.Reset();
  model.SetDebugLevel(FRunner.DebugLevel());
  const TIndicatorArray indicators = IndicatorNumbersFromCodes(settings->IncludedIndicatorList());
  const int numIncluded = settings->IncludedIndicatorList().Count();
  int components = settings->AsMinPCompCount();
  const TMatrix D = model.GetDistanceMatrix(values, indicators, nObs, settings->AsMinExplVariance(), components);
  double explainedPercent = 0;
  // Without eigenvalues the share stays 0. The factor turns a fraction into a percentage, so 0.85
  // becomes 85.
  if (model.EigenValuesAvailable())
    explainedPercent = 100 * TScenarioModel::CalcTotalExplVariance(numIncluded, components, model.EigenValues());

  // 4, 5. Trend.
  const TYearArray cropYears = trend.Years;
  // May overwrite trend.Years with logarithms, which is why the calendar years are copied first.
  TransformBatchYears(*settings, nObs, trend.Years, trend.YearOffset);
  if (!FitBatchTrend(FRunner, *settings, trend)) return -1;
  const int trendDf = n - 1 - trend.TrendOrder;
  // The trend uses up one degree of freedom for its constant and one for each order: 10 past years
  // with a linear trend leave 10 - 1 - 1 = 8. Two observations pass the earlier check but give n =
  // 1, so even a mean-only trend leaves 0 and ends here instead of dividing by zero below.
  if (trendDf <= 0)
    throw std::runtime_error("Too few observations for the residual standard deviation of the trend (" +
                             std::to_string(n) + " years, trend order " + std::to_string(trend.TrendOrder) + ")");
  const double s = std::sqrt(trend.SS / trendDf);

  // 6, 7. Similar years of the target and the model type.
  double maxDistance = 0;
  const TIndexArray similar = model.PickSimilarYears(&D, cutoff, nObs, nObs, maxDistance);
  const int m = CountIndexEntries(similar);
  TScenarioModelType type = smNone;
  double t = 0, plainSSE = 0, weightedSSE = 0, plainRMSE = 0, weightedRMSE = 0;
  double plainForecast = 0, weightedForecast = 0;
  TYieldArray similarResiduals{};
  // With fewer similar years than the settings demand, the type stays smNone and the plain trend
  // is saved. A minimum of 0 lets m = 0 in, hence the separate check for that further down.
  if (m >= minSimYears) {
    TScenarioYearData data;
    data.Years = cropYears;
    data.Yields = trend.Yields;
    data.Trend = trend.Fitted;
    data.MaxWeight = TSettingsManager::Instance().GetMaxWeight();
    // A past year whose weights sum to 0 keeps its trend value.
    TYieldArray plain = trend.Fitted, weighted = trend.Fitted;
    t = model.GetFittedValues(D, cutoff, minSimYears, plain, weighted, data);
    for (int i = 1; i <= n; ++i) {
      plainSSE += (trend.Yields[i] - plain[i]) * (trend.Yields[i] - plain[i]);
      weightedSSE += (trend.Yields[i] - weighted[i]) * (trend.Yields[i] - weighted[i]);
    }
    // Divided by n, just as FitBatchTrend does for the trend, so that the three errors can be
    // compared directly.
    plainRMSE = std::sqrt(plainSSE / n);
    weightedRMSE = std::sqrt(weightedSSE / n);
    // The crop years themselves: after a logarithmic transform the fitted years are logarithms.
    for (int j = 1; j <= m; ++j)
      model.AddSimilarYear(j, static_cast<int>(std::lround(cropYears[similar[j]])));
    GetResidualsOfYears(similar, trend.Yields, trend.Fitted, similarResiduals);
    type = ChooseScenarioModelType(trend.RMSE, plainRMSE, weightedRMSE);
    // Without similar years, or weights to average them by, there is no forecast to save.
    if (type != smNone && m == 0)
      throw std::runtime_error("No similar year of the target year lies within the cut-off distance");
    // The mean residual of the similar years shifts the trend value of the target year: residuals
    // 0.2 and 0.4 on a trend of 5.0 give 5.3.
    if (type == smPlain) plainForecast = CalcMean(similarResiduals, m) + trend.Fitted[nObs];
    if (type == smWeighed) {
      TYieldArray weights{};
      GetInverseDistanceWeights(D, similar, nObs, data.MaxWeight, weights);
      // Weighted mean of the residuals: 0.2 and 0.4 with weights 3 and 1 give W = 1.0 and w = 4,
      // so 0.25 is added to the trend.
      const double W = CalcDotProduct(similarResiduals, weights, m);
      const double w = CalcSum(weights, m);
      if (w == 0) throw std::runtime_error("The weights of the similar years sum to 0 (MaxWeight " +
                                           FloatToStrGeneral(data.MaxWeight) + ")");
      weightedForecast = W / w + trend.Fitted[nObs];
    }
  }

  // 8. The model record.
  TScenarioIndicatifs record;
  record.SetDirty(false);
  SetRecordYears(record, *settings, std::min(settings->AsNumInclYears(), nObs));
  record.SetORDER_OF_TIMETREND(trend.TrendOrder);
  record.SetRES_STD_DEV(s);
  record.SetSCEN_MODEL_TYPE(TScenarioModelHelper::ModelTypeToStr(type));
  double u = 0;
  // When the trend alone is kept, these scenario fields are not set and u stays 0, which is
  // harmless because spread then remains s.
  if (type != smNone) {
    record.SetPERC_EXPL_VARIANCE(explainedPercent);
    record.SetCUTOFFD(std::max(maxDistance, t));
    record.SetPCOMP_COUNT(components);
    u = CalcResidualStdDev(similar, trend.Yields, trend.Fitted);
  }

  // 9. The plain trend's coefficients and its standard error of the fitted mean.
  double e = 0;
  {
    TModelFitter fitter;
    FitPlainTrend(fitter, *settings, trend.TrendOrder, record);
    e = fitter.STD_ERR_PRED_MEAN();
  }
  // A trend fit that computed nothing leaves no error of prediction to combine.
  const bool eMissing = std::fabs(e - MissingValue) < 0.001 || !std::isfinite(e);

  // 10. Forecast and prediction statistics; sqrt(s^2 + e^2) is s * sqrt((e / s)^2 + 1) without
  // the division, so a perfect trend fit (s = 0) gives e rather than no number.
  double forecast = trend.Fitted[nObs];
  // Starts from the trend's own figures; a scenario type replaces all of them together, so that
  // forecast, errors and spread describe the same model.
  double rmse = trend.RMSE, sse = trend.SS, spread = s;
  if (type == smPlain) {
    forecast = plainForecast;
    rmse = plainRMSE;
    sse = plainSSE;
    spread = u;
  } else if (type == smWeighed) {
    forecast = weightedForecast;
    rmse = weightedRMSE;
    sse = weightedSSE;
    spread = u;
  }
  record.SetRMSQ_ERR_PRED(rmse);
  // Spread and error of the mean combine as a root of squares: 3 and 4 give 5.
  record.SetSTD_ERR_PRED_NEW(eMissing ? MissingValue : std::sqrt(spread * spread + e * e));
  // Equal past yields give a TSS of 0 and leave the value unset. Otherwise sse 2 with TSS 8 gives
  // 75, and an sse above TSS gives a negative number.
  if (trend.TSS > DBL_MIN) record.SetRSQ(100 - sse * 100 / trend.TSS);

  // 11. Rows.
  TSettingsManager& manager = TSettingsManager::Instance();
  manager.SetBusy(false);
  const int runId = manager.GetRunId();
  record.SetRUN_ID(runId);
  TForecastedNutsYield forecastRow;
  forecastRow.SetRUN_ID(runId);
  // Only the exact value "Y" stores the forecast; any other text stores the missing value, while
  // the row itself is still handed to the save.
  forecastRow.SetFORECASTED_YIELD(TIniObject::Instance().getValue("SaveForecastedYield") == "Y" ? forecast
                                                                                                : MissingValue);
  record.SetExcludedYears(settings->GetExcludedYears());
  if (type != smNone) {
    record.SetSimilarYears(model.GetSimilarYears());
    std::string distances;
    // Joined by semicolons in the order of the similar array, taken from the target year's row of
    // D.
    for (int j = 1; j <= m; ++j) distances += (j > 1 ? ";" : "") + FloatToStrGeneral(D.GetVal(nObs, similar[j]));
    record.SetDistances(distances);
  }
  TForecastRun run = BatchForecastRun(*settings, settings->GetANALYSIS(), runId);

  // 12, 13. Settings, saved with the run in one transaction.
  SaveBatchRun(run, record, forecastRow, *settings);
  return run.GetRUN_ID();  // the save may have renumbered it
}

// Ties matter: a trend error equal to the smaller scenario error keeps the trend, and equal
// scenario errors choose the weighed variant. For example 0.50, 0.40, 0.45 gives plain, 0.50,
// 0.40, 0.40 gives weighed, and 0.40, 0.40, 0.45 gives smNone.
TScenarioModelType ChooseScenarioModelType(double aTrendRmse, double aPlainRmse, double aWeightedRmse) {
  if (!(aTrendRmse > aPlainRmse || aTrendRmse > aWeightedRmse)) return smNone;
  return aPlainRmse < aWeightedRmse ? smPlain : smWeighed;
}
