/*
 * Fits the yields against time through TModelFitter and spreads the results over calendar years.
 * CalcModelStats fixes the order: CalcOverallMean leaves the mean in FOverAllMean, and
 * CalcTimeTrend then measures the spread of the yields around it. Target year, trend order and
 * year offset are read from the fields, so they must be set before the call.
 */
#include "models/UTimeTrendModel.h"

#include <cmath>

#include "models/UModelFitter.h"
#include "models/UModelSelection.h"
#include "platform/QuenlibApi.h"

namespace {

bool IsAbsent(double aCoefficient) { return std::fabs(aCoefficient - MissingValue) <= 0.1; }

int Year(const TYearArray& aYears, int aSlot) { return static_cast<int>(std::lround(aYears[aSlot])); }

}  // namespace

void TTimeTrendModel::CalcModelStats() {
  CalcOverallMean();
  CalcTimeTrend();
}

void TTimeTrendModel::CalcOverallMean() {
  const TSelectionData data = CurrentSelectionData();
  // Searching from the highest slot down makes a year that stands in two slots resolve to the
  // later one.
  for (int slot = kMaxYears; slot >= 1; --slot) {
    if (data.CropYears[slot] != FTargetYear) continue;
    FTargetIndex = slot;
    if (slot > 1) FLastYear = Year(data.CropYears, slot - 1);
    break;
  }
  double sum = 0;
  int count = 0;
  for (int slot = 1; slot <= kMaxYears; ++slot) {
    sum += data.Yields[slot];
    ++count;
    // The test follows the addition, so the last year's own yield is part of the mean.
    if (data.CropYears[slot] == FLastYear) break;
  }
  FOverAllMean = sum / count;
}

void TTimeTrendModel::CalcTimeTrend() {
  TCaseStatsMatrix caseStats{};
  {
    TModelFitter fitter(FOwner);
    fitter.CalculatePlainTimetrend(FUserTrend, tfNone, FYearOffset);
    FRootMeanSqErrPred = fitter.RMSQ_ERR_PRED();
    FPrediction = fitter.PRED();
    FStdErrPredNew = fitter.STD_ERR_PRED_NEW();
    caseStats = fitter.GetCaseStatistics();
    FCoefficientsArray = fitter.GetCoefficients();
    FErrorNumber = fitter.PlainTimetrendStatus();
  }
  const TSelectionData data = CurrentSelectionData();
  const int n = data.NumObservations;
  if (n < 1) return;
  const int first = Year(data.CropYears, 1);
  const double c0 = FCoefficientsArray[1];
  const double c1 = FCoefficientsArray[2];
  const double c2 = FCoefficientsArray[3];

  int p = 1;
  // Slot i counts calendar years while p counts observations. With crop years 1990 and 1992, 1991
  // fills slot 2 from the curve and p stays at 2 until 1992 fills slot 3.
  for (int y = first; y <= FTargetYear; ++y) {
    const int i = y - first + 1;
    if (i > kMaxYears) break;
    if (p <= kMaxYears && y == Year(data.CropYears, p)) {
      FFitted[i] = caseStats(p, quenlib::casestat::kFitted);
      FResiduals[i] = caseStats(p, quenlib::casestat::kResidual);
      ++p;
      continue;
    }
    FResiduals[i] = MissingValue;
    const double x = y - FYearOffset;
    if (IsAbsent(c1)) FFitted[i] = c0;
    else if (IsAbsent(c2)) FFitted[i] = c0 + c1 * x;
    else FFitted[i] = c0 + c1 * x + c2 * x * x;
  }
  FNumObservations = n - 1;

  double press = 0;
  double ssy = 0;
  for (int k = 1; k <= n - 1 && k <= kMaxYears; ++k) {
    const int slot = Year(data.CropYears, k) - first + 1;
    const double h = caseStats(k, quenlib::casestat::kLeverage);
    const double e = (slot >= 1 && slot <= kMaxYears) ? FResiduals[slot] : MissingValue;
    // Dividing by 1 - h turns a residual into the error of predicting that point from a fit
    // without it: e = 2 and h = 0.5 give 4 and add 16 to press. The floor of 1e-8 avoids dividing
    // by zero at leverage 1.
    const double denominator = std::fabs(1 - h) <= 1e-8 ? 1e-8 : 1 - h;
    press += (e / denominator) * (e / denominator);
    ssy += (data.Yields[k] - FOverAllMean) * (data.Yields[k] - FOverAllMean);
  }
  if (std::fabs(ssy) > 1e-8) FModelEfficiency = 1 - press / ssy;
}
