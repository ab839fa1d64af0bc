/*
 * Forecasts the target year's yield as the mean of the yields in the years just before it, and
 * measures the method by hindcasting earlier years the same way. Activate has to run first, with
 * the target year set, because it finds the year that bounds the overall mean. CalcModelStats then
 * takes overall mean, hindcasts and forecast in that order. Hindcasts and forecast both go through
 * a TMovingWindow, whose last year is the one predicted.
 */
#include "models/UMovingAverageModel.h"

#include <cmath>
#include <stdexcept>

#include "framework/UIniObject.h"
#include "models/UModelSelection.h"
#include "framework/UPersistentObject.h"

namespace {

// The tolerance spares an exact floating-point match with the marker.
bool IsMissing(double aValue) { return std::fabs(aValue - MissingValue) <= 0.1; }

// Text that does not convert to an integer gives 5; a number below 3 raises instead of being
// replaced.
int ReadWindowSizeFromIni() {
  const std::string text = TIniObject::Instance().getValue("RecentYearsWindowSize");
  long long value = 0;
  if (!TryStrToIntFixed(text, value)) return 5;
  if (value < 3) throw std::runtime_error("Invalid value found in inifile for RecentYearsWindowSize!");
  return static_cast<int>(value);
}

}  // namespace

std::string MovingAverageModelTypeName(TMovingAverageModelType aType) {
  return aType == maNone ? "None" : "Simple moving average";
}

// --- TMovingWindow -----------------------------------------------------------------------------

TMovingWindow::TMovingWindow(int aStartYear, int aEndYear)
    : FStartYear(aStartYear), FEndYear(aEndYear),
      FYieldArray(aEndYear >= aStartYear ? static_cast<std::size_t>(aEndYear - aStartYear + 1) : 0,
                  MissingValue) {}

// Both bounds are inclusive: in a window 2000 - 2003, year 2003 is slot 3.
std::size_t TMovingWindow::Slot(int aYear) const {
  if (aYear < FStartYear || aYear > FEndYear)
    throw std::runtime_error("Year " + std::to_string(aYear) + " is outside of range " +
                            std::to_string(FStartYear) + " - " + std::to_string(FEndYear));
  return static_cast<std::size_t>(aYear - FStartYear);
}

void TMovingWindow::SetYield(int aYear, double aYield) { FYieldArray[Slot(aYear)] = aYield; }

double TMovingWindow::GetYield(int aYear) const { return FYieldArray[Slot(aYear)]; }

// Averages the slots before the last and compares the mean with the last one. Yields 4, 5, 6 and
// then 7 give prediction 5 and residual -2. On false, Prediction is left untouched.
bool TMovingWindow::Calculate(double& Prediction, double& Residual) {
  Residual = MissingValue;
  if (FYieldArray.empty()) return false;
  int count = 0;
  double sum = 0;
  for (std::size_t i = 0; i + 1 < FYieldArray.size(); ++i) {
    if (IsMissing(FYieldArray[i])) continue;
    ++count;
    sum += FYieldArray[i];
  }
  // The test for 0 guards the division when the minimum size is 0.
  if (count < FMinWindowSize || count == 0) return false;
  FWindowSizeUsed = count;
  Prediction = sum / count;
  if (!IsMissing(FYieldArray.back())) Residual = Prediction - FYieldArray.back();
  return true;
}

// --- TSimpleMovingAverageModel -----------------------------------------------------------------

TSimpleMovingAverageModel::TSimpleMovingAverageModel() {
  try {
    FWindowSize = ReadWindowSizeFromIni();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Unable to initialise object: ") + e.what());
  }
  // With the minimum equal to the window size, one missing year is enough to make a window fail.
  FMinWindowSize = FWindowSize;
  FMinWindowSizeUsed = FWindowSize;
}

void TSimpleMovingAverageModel::Activate() {
  const TSelectionData data = CurrentSelectionData();
  FCropYears = data.CropYears;
  FYields = data.Yields;
  FNumObservations = data.NumObservations;
  // The year before the target is taken from the preceding slot, so it need not be the preceding
  // calendar year.
  for (int slot = kMaxYears; slot >= 1; --slot) {
    if (FCropYears[slot] != FTargetYear) continue;
    if (slot > 1) FLastYear = static_cast<int>(std::lround(FCropYears[slot - 1]));
    FNumWindowsUsed = slot - 1;
    break;
  }
}

// Years and yields are read afresh, but FNumObservations and FLastYear are not.
void TSimpleMovingAverageModel::CalcModelStats() {
  const TSelectionData data = CurrentSelectionData();
  FCropYears = data.CropYears;
  FYields = data.Yields;
  CalcOverallMean();
  CalcHindcasts();
  FPrediction = CalcPrediction();
}

void TSimpleMovingAverageModel::CalcOverallMean() {
  if (FLastYear <= 0) throw EAssertionFailed("Variable FLastYear was not yet determined!");
  double sum = 0;
  int count = 0;
  for (int slot = 1; slot <= kMaxYears; ++slot) {
    sum += FYields[slot];
    ++count;
    if (FCropYears[slot] == FLastYear) break;
  }
  FOverAllMean = sum / count;
}

// Years without an observation keep MissingValue, which lets Calculate skip gaps.
TMovingWindow TSimpleMovingAverageModel::FilledWindow(int aFirst, int aLast) const {
  TMovingWindow window(aFirst, aLast);
  window.SetMinWindowSize(FMinWindowSize);
  for (int slot = 1; slot <= FNumObservations && slot <= kMaxYears; ++slot) {
    const int year = static_cast<int>(std::lround(FCropYears[slot]));
    if (year >= aFirst && year <= aLast) window.SetYield(year, FYields[slot]);
  }
  return window;
}

void TSimpleMovingAverageModel::CalcHindcasts() {
  // A mean this close to 0 counts as not calculated.
  if (std::fabs(FOverAllMean) <= 1e-8) throw EAssertionFailed("Overall mean was not yet determined!");
  const int first = static_cast<int>(std::lround(FCropYears[1]));
  const int w = FWindowSize;
  for (int s = 1; s <= 3; ++s) FFitted[s] = FResiduals[s] = MissingValue;
  int j = 0;
  double ssRes = 0;
  double ssDev = 0;
  // The first year predicted is the fourth, leaving three to average; the last pass predicts the
  // target year itself.
  for (int i = 0; i <= FTargetYear - first - 3; ++i) {
    const int predicted = first + 3 + i;
    const int s = i + 4;
    // A calendar span longer than the arrays is computed but not stored past their end.
    const bool stored = s <= kMaxYears;
    // Early windows grow from the first year until they hold w years. With w = 5 and first year
    // 2000, 2003 averages 2000 - 2002, 2005 averages 2000 - 2004 and 2006 averages 2001 - 2005.
    const int firstAveraged = i <= w - 3 ? first : predicted - w;
    TMovingWindow window = FilledWindow(firstAveraged, predicted);
    double prediction = 0;
    double residual = MissingValue;
    if (!window.Calculate(prediction, residual)) {
      if (stored) FFitted[s] = FResiduals[s] = MissingValue;
      continue;
    }
    if (stored) FFitted[s] = prediction;
    // Without an observed yield the fitted value stays, but the window is not counted.
    if (IsMissing(residual) && predicted != FTargetYear) {
      if (stored) FResiduals[s] = MissingValue;
      continue;
    }
    ++j;
    if (predicted != FTargetYear) {
      ssRes += residual * residual;
      // Undoes the subtraction in Calculate to get the observed yield back.
      const double observed = prediction - residual;
      ssDev += (observed - FOverAllMean) * (observed - FOverAllMean);
      if (stored) FResiduals[s] = residual;
    }
  }
  if (j < FMinNumWindows) throw std::runtime_error("Less than the required number of windows found!");
  // The target year's window raises j without adding an error: with it, 4 counted windows mean 3
  // residuals.
  FNumWindowsUsed = j - 1;
  // Without a single hindcast residual there is no error to average.
  if (j > 1) FRootMeanSqErrPred = std::sqrt(ssRes / (j - 1));
  // 1 means perfect hindcasts, 0 no better than the overall mean. Without spread the ratio is
  // undefined and the field keeps its value.
  if (std::fabs(ssDev) > 1e-8) FModelEfficiency = 1 - ssRes / ssDev;
}

double TSimpleMovingAverageModel::CalcPrediction() {
  // The target year fills the last slot, so a yield already known for it does not enter the
  // forecast.
  TMovingWindow window = FilledWindow(FTargetYear - FWindowSize, FTargetYear);
  double forecast = 0;
  double residual = MissingValue;
  const bool ok = window.Calculate(forecast, residual);
  FPredWindowSize = window.WindowSizeUsed();
  if (!ok) {
    FPrediction = 0;
    FStdErrPredNew = 0;
    throw std::runtime_error("Not enough data found in last window to calculate the forecast!");
  }
  int m = 0;
  double sum = 0;
  bool targetIsCropYear = false;
  for (int slot = 1; slot <= FNumObservations && slot <= kMaxYears; ++slot) {
    const int year = static_cast<int>(std::lround(FCropYears[slot]));
    if (year == FTargetYear) targetIsCropYear = true;
    if (year < FTargetYear - FWindowSize || year > FTargetYear - 1 || IsMissing(FYields[slot])) continue;
    ++m;
    sum += (FYields[slot] - forecast) * (FYields[slot] - forecast);
  }
  // Sample variance widened by 1 + 1/m for a new observation: yields 4, 5, 6 give sqrt(4/3 * 2 /
  // 2), about 1.15. The divisor m - 1 needs two yields.
  FStdErrPredNew = (m >= 2 && targetIsCropYear) ? std::sqrt((1.0 + 1.0 / m) * sum / (m - 1)) : 0;
  return forecast;
}

void TSimpleMovingAverageModel::Reset() {
  FDebugLevel = 0;
  // The sizes become 3, not the ini file's value.
  FWindowSize = FMinWindowSize = FMinNumWindows = 3;
  // FLastYear at 0 makes CalcOverallMean raise until Activate sets it again.
  FTargetYear = FLastYear = FNumObservations = FNumWindowsUsed = 0;
  FRootMeanSqErrPred = FPrediction = 0;
}
