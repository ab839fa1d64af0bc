/*
 * Turns a chosen row of the regression output into a record that can be saved, and serves as the
 * page's source for such a save. The free function takes the row's indicators, refits that single
 * model through FITMODEL and combines statistics of the finished search with coefficients of the
 * refit. The class passes it the row selected at the moment of the call. It holds the output and
 * the routines by reference, so both must outlive it, and a search must have filled the output
 * first.
 */
#include "analysis/URegressionModelRecord.h"

#include <cmath>
#include <stdexcept>

#include "analysis/URegressionOutput.h"
#include "batch/UBatchRegressionItem.h"
#include "batch/UBatchSave.h"
#include "framework/UArrayManager.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "models/URegrStatusTexts.h"

namespace {

// NaN and both infinities become MissingValue, so a statistic that could not be computed is stored
// as missing.
double FiniteOrMissing(double aValue) { return std::isfinite(aValue) ? aValue : MissingValue; }

}  // namespace

std::unique_ptr<TRegressionIndicatifs> BuildRegressionRecord(const TRegressionOutput& aOutput, int aRowIndex,
                                                             const quenlib::TQuenlibRoutines& aRoutines,
                                                             const TSettings& aSettings) {
  // Row index -1, which the output uses for no selection, ends here with a message, before the
  // index is used on the rows.
  if (aRowIndex < 0 || aRowIndex >= static_cast<int>(aOutput.Rows().size()))
    throw std::runtime_error("No model selected; unable to save prediction to the database.");
  if (aRoutines.FITMODEL == nullptr) throw std::runtime_error("The numerical library is not loaded.");
  const TRegressionOutput::TRunData& run = aOutput.RunData();
  const TOutputModelRow& row = aOutput.Rows()[static_cast<std::size_t>(aRowIndex)];
  const std::vector<int> numbers = aOutput.ModelIndicatorNumbers(aRowIndex);

  // The array counts from 1, so the first number goes to element 1 and unused elements stay 0. The
  // loop and count below share the cap of kMaxIndicators.
  TIndicatorArray included{};
  for (std::size_t i = 0; i < numbers.size() && i < static_cast<std::size_t>(kMaxIndicators); ++i)
    included[static_cast<int>(i) + 1] = numbers[i];
  const int trend = aOutput.GetTimetrend();
  const std::int32_t count = static_cast<std::int32_t>(std::min<std::size_t>(numbers.size(), kMaxIndicators));
  const std::int32_t numObs = run.NumObs, ldObs = kMaxYears, numInd = kMaxIndicators, trendTerms = trend;
  // One estimate for the constant, one for each trend term and one for each indicator: three
  // indicators with a linear trend give 3 + 1 + 1 = 5.
  const std::int32_t orth = 0, numEstimates = count + trend + 1, ldCoef = kMaxCoefficients;
  const double s2 = MissingValue, missing = MissingValue;
  TStatisticsArray stats{};
  TCoefficientsMatrix coefficients{};
  TVarCovMatrix varCov{};
  TCaseStatsMatrix caseStats{};
  TLimitsArray limits{};
  std::int32_t status = 0;
  // Years and offset both come from the run, so the refit works on the same, possibly logarithmic,
  // time scale as the search.
  aRoutines.FITMODEL(&numObs, run.Yields.data(), run.Years.data(), run.Values.data(), &ldObs, &numInd, &trendTerms,
                     &s2, &orth, &run.YearOffset, &missing, &count, included.data(), &numEstimates, &ldCoef, &ldCoef,
                     stats.data(), coefficients.data(), varCov.data(), caseStats.data(), limits.data(), &status);
  // A positive status stops the save; zero and negative values let it go on.
  if (status > 0) throw std::runtime_error("The chosen model could not be fitted again (status " + std::to_string(status) + ").");

  auto record = std::make_unique<TRegressionIndicatifs>();
  SetRecordYears(*record, aSettings, aSettings.AsNumInclYears());
  record->SetORDER_OF_TIMETREND(trend);
  // Statistics are looked up by model number, not by row index, since the two differ as soon as
  // the display filter has left out a model.
  const int m = row.Model;
  const TStatisticsMatrix& s = run.Statistics;
  record->SetRSQ(FiniteOrMissing(s(m, 3)));
  record->SetRSQ_ADJ(FiniteOrMissing(s(m, 4)));
  record->SetMALLOWS_CP(FiniteOrMissing(s(m, 5)));
  record->SetRES_STD_DEV(FiniteOrMissing(s(m, 6)));
  record->SetRES_DF(FiniteOrMissing(s(m, 7)));
  record->SetRMSQ_ERR_PRED(FiniteOrMissing(s(m, 8)));
  record->SetSTD_ERR_PRED_MEAN(FiniteOrMissing(s(m, 10)));
  record->SetSTD_ERR_PRED_NEW(FiniteOrMissing(s(m, 11)));
  record->SetMAX_VAR_INFL_FACT(FiniteOrMissing(s(m, 12)));
  record->SetCONST_COEF(FiniteOrMissing(coefficients(1, 1)));
  // Coefficient row 1 is the constant, so the trend terms follow in rows 2 and 3 and are set only
  // when the trend order includes them.
  if (trend > 0) record->SetTIMETREND_LIN(FiniteOrMissing(coefficients(2, 1)));
  if (trend > 1) record->SetTIMETREND_QUAD(FiniteOrMissing(coefficients(3, 1)));

  TStringList codes;
  TArrayManager& arrays = TArrayManager::Instance();
  for (const int number : numbers) codes.Add(arrays.GetIndicatorCode(number));
  if (codes.Count() > 0) {
    record->SetIncludedIndicators(TBatchRegressionItem::IndicatorValuePairs(codes, trend, 1, coefficients));
    record->SetIndicatorTValues(TBatchRegressionItem::IndicatorValuePairs(codes, trend, 3, coefficients));
    record->SetIndicatorPValues(TBatchRegressionItem::IndicatorValuePairs(codes, trend, 4, coefficients));
  } else {
    record->SetIncludedIndicators("");
  }
  // This uses PlainYears because run.Years holds logarithms after a logarithmic transform.
  record->SetExcludedYears(TBatchRegressionItem::ModelExcludedYears(
      arrays.GetStartYear(), arrays.GetEndYear(), run.PlainYears, run.NumObs,
      aSettings.AsTransformType() == tfLogarithmic, aSettings.GetExcludedYears()));
  record->SetDirty(false);
  return record;
}

// --- the regression page as the source of a save -------------------------------------------------

TRegressionSaveSource::TRegressionSaveSource(const TRegressionOutput& aOutput,
                                             const quenlib::TQuenlibRoutines& aRoutines,
                                             std::function<void(TRegressionSettings&)> aRetrieveSettings)
    : FOutput(aOutput), FRoutines(aRoutines), FRetrieveSettings(std::move(aRetrieveSettings)) {}

bool TRegressionSaveSource::CalibrationMode() const { return FOutput.GetCalibrationMode(); }

bool TRegressionSaveSource::IsResultAvailable(double& aPrediction, std::string& aAnchor) {
  return FOutput.ResultIsAvailable(aPrediction, aAnchor);
}

// The current settings are copied first and the page's choices written over them, so the page
// wins. The shared manager is switched to 'R' on the way, a change that outlasts this call.
std::unique_ptr<TSettings> TRegressionSaveSource::CreatePageSettings() {
  TSettingsManager& manager = TSettingsManager::Instance();
  auto settings = std::make_unique<TRegressionSettings>();
  settings->Assign(manager.Settings());
  settings->SetANALYSIS("R");
  manager.SetAppliesTo('R');
  // Calling an empty std::function would throw, so without a callback the copied settings stand as
  // they are.
  if (FRetrieveSettings) FRetrieveSettings(*settings);
  return settings;
}

// The years come from the manager's current settings, not from the object CreatePageSettings
// returns. Without a selected row the call raises.
std::unique_ptr<TModelIndicatifs> TRegressionSaveSource::GetIndicatifs() {
  return BuildRegressionRecord(FOutput, FOutput.SelectedRow(), FRoutines, TSettingsManager::Instance().Settings());
}
