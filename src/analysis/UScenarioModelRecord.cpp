#include "analysis/UScenarioModelRecord.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "framework/UPersistentObject.h"
#include "models/UScenarioModel.h"

std::unique_ptr<TScenarioIndicatifs> BuildScenarioRecord(const TScenarioResult& r, TScenarioModelType aType,
                                                         const TScenarioTrendFit& aFit,
                                                         const TScenarioRecordContext& aContext) {
  const TScenarioForecast& f = aType == smPlain ? r.Plain : aType == smWeighed ? r.Weighted : r.Trend;
  if (!f.Available)
    throw std::runtime_error(aType == smWeighed && r.Plain.Available
                                 ? "The weights of the similar years sum to 0: no distance-weighted forecast to save."
                                 : "Not enough similar years found!");
  auto record = std::make_unique<TScenarioIndicatifs>();
  record->SetSTART_YEAR(aContext.StartYear);
  record->SetEND_YEAR(aContext.EndYear);
  record->SetNUMBER_OF_YEARS(aContext.NumIncludedYears);
  record->SetTRANSFORM_YEARS(TGeneralModelHelper::TransformTypeToStr(aContext.Transform));
  record->SetYEAR_OFFSET(static_cast<double>(std::lround(aContext.YearOffset)));
  record->SetORDER_OF_TIMETREND(aContext.TrendOrder);
  record->SetRES_STD_DEV(r.TrendSd);
  record->SetRES_DF(aFit.ResDf);
  record->SetCONST_COEF(aFit.Const);
  record->SetTIMETREND_LIN(aFit.Linear);
  record->SetTIMETREND_QUAD(aFit.Quadratic);
  record->SetRMSQ_ERR_PRED(f.Rmse);
  record->SetSTD_ERR_PRED_NEW(f.StdErr);
  record->SetSCEN_MODEL_TYPE(TScenarioModelHelper::ModelTypeToStr(aType));
  record->SetExcludedYears(aContext.ExcludedYears);
  record->SetIncludedIndicators(aContext.IncludedIndicators);
  // 100 (1 - SSE / SSy) over the past years, 0 when negative; no spread of the yields counts as a
  // fraction of 0. For the trend alone this is the trend fit's own R-squared.
  const double sse = f.Rmse * f.Rmse * r.NumPast;
  record->SetRSQ(std::max(100 * (1 - (r.YieldSS > 0 ? sse / r.YieldSS : 0)), 0.0));
  if (aType != smNone) {
    record->SetPCOMP_COUNT(r.NumCompsUsed);
    record->SetPERC_EXPL_VARIANCE(r.ExplainedPercent);
    record->SetCUTOFFD(std::max(r.MaxDistTarget, r.MaxDistOthers));
    std::string years, distances;
    for (std::size_t j = 0; j < r.SimilarYears.size(); ++j) {
      years += (j ? "," : "") + std::to_string(r.SimilarYears[j]);
      const double distance =
          aType == smPlain || r.Weights[j] == 0 ? r.SimilarDistances[j] : 1 / r.Weights[j];
      distances += (j ? ";" : "") + FloatToStrGeneral(distance);
    }
    record->SetSimilarYears(years);
    record->SetDistances(distances);
  }
  record->SetDirty(false);
  return record;
}
