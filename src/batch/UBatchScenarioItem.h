#pragma once
// One scenario item of a batch run: for the region, crop, dekad and target year of one scenario
// settings object it fits the time trend of the yields, finds the years whose indicator values
// resemble the target year's, forecasts the target year's yield as the trend plus the residuals
// of those similar years (plain or weighted by closeness), keeps the plain trend when neither
// variant hindcasts the past years better, and saves the run row, the model record, the forecast
// row and the settings.

#include "batch/UBatchItem.h"
#include "models/UScenarioModel.h"
#include "framework/USettings.h"

class TBatchScenarioItem : public IBatchItem {
 public:
  TBatchScenarioItem(IBatchItemContext& aRunner, TScenarioSettings& aSettings) : FRunner(aRunner), FSettings(aSettings) {}
  // kSkipped when the selection holds no observation or the trend could not be fitted (logged),
  // otherwise the run identifier of the saved model. Checks that fail, and failures of the
  // computation or the save, are raised.
  int Run() override;

 private:
  IBatchItemContext& FRunner;
  TScenarioSettings& FSettings;
};

// The model an item keeps by the hindcast errors: a scenario variant only when the trend's error
// is larger than one of theirs, then the plain one when its error is smaller, else the weighed.
TScenarioModelType ChooseScenarioModelType(double aTrendRmse, double aPlainRmse, double aWeightedRmse);

