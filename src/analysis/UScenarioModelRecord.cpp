/*
 * Refuses to save a model the run did not compute; the zero-weights text needs a plain forecast,
 * otherwise too few similar years are the reason.
 */
#include "analysis/UScenarioModelRecord.h"

#include <stdexcept>

void CheckScenarioModelSaveable(const TScenarioResult& r, TScenarioModelType aType) {
  const TScenarioForecast& f = aType == smPlain ? r.Plain : aType == smWeighed ? r.Weighted : r.Trend;
  if (f.Available) return;
  throw std::runtime_error(aType == smWeighed && r.Plain.Available
                               ? "The weights of the similar years sum to 0: no distance-weighted forecast to save."
                               : "Not enough similar years found!");
}
