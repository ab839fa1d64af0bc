#pragma once
// One scenario item of a batch run: for the region, crop, dekad and target year of one scenario
// settings object it fits the time trend of the yields, finds the years whose indicator values
// resemble the target year's, forecasts the target year's yield as the trend plus the residuals
// of those similar years (plain or weighted by closeness), keeps the plain trend when neither
// variant hindcasts the past years better, and saves the run row, the model record, the forecast
// row and the settings.

#include "models/UScenarioModel.h"
#include "framework/USettings.h"

class TBatchRunner;

// -1 when aSettings are no scenario settings or the selection holds no observation (nothing is
// logged), otherwise the run identifier of the saved model. Checks that fail, and failures of
// the computation or the save, are raised; the runner logs them for the item and goes on.
int RunScenProc(TBatchRunner& aRunner, TSettings& aSettings);

// The model an item keeps by the hindcast errors: a scenario variant only when the trend's error
// is larger than one of theirs, then the plain one when its error is smaller, else the weighed.
TScenarioModelType ChooseScenarioModelType(double aTrendRmse, double aPlainRmse, double aWeightedRmse);

// Hands the scenario and moving-average procedures to the runner.
void RegisterBatchItemProcs(TBatchRunner& aRunner);
