#pragma once
// Whether the save of the current scenario model may store the model type the analyst chose: the
// output page's last run must have computed it. The record itself is the model-details report's.
// No widgets.

#include "analysis/UScenarioOutput.h"
#include "models/UScenarioModel.h"

// Raises when aType names a model that aResult could not compute (no similar years, weights that
// sum to 0).
void CheckScenarioModelSaveable(const TScenarioResult& aResult, TScenarioModelType aType);
