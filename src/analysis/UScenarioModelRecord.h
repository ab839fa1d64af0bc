#pragma once
// The statistics record of a scenario model as the save of the current model stores it: from the
// output page's last run, for the chosen model type (trend only, plain or distance-weighted mean
// of the similar years' residuals), in the same form as the batch scenario item saves it. No
// widgets.

#include <memory>
#include <string>

#include "analysis/UScenarioOutput.h"
#include "framework/UModelHelpers.h"
#include "models/UModelIndicatifs.h"

// What the plain trend fit of the selection gives the record.
struct TScenarioTrendFit {
  double ResDf = 0;
  double Const = 0;
  double Linear = 0;
  double Quadratic = 0;
};

// What the frame gives the record.
struct TScenarioRecordContext {
  int StartYear = 0;
  int EndYear = 0;
  int NumIncludedYears = 0;
  TTransformType Transform = tfNone;
  double YearOffset = 0;
  int TrendOrder = 0;
  std::string ExcludedYears;
  std::string IncludedIndicators;
};

// The record of model aType of aResult; its changed flag is cleared. Raises when aType names a
// model that the run could not compute (no similar years, weights that sum to 0).
std::unique_ptr<TScenarioIndicatifs> BuildScenarioRecord(const TScenarioResult& aResult, TScenarioModelType aType,
                                                         const TScenarioTrendFit& aFit,
                                                         const TScenarioRecordContext& aContext);
