/*
 * Computes one model of the moving-average analysis and turns its result into report lines and
 * yearly series. The selection goes into the shared TArrayManager first, because the models are
 * given their options but no years or yields. The resulting record then feeds the statistics lines
 * and the series, neither of which goes back to the array manager. Two kinds of index meet here:
 * Years and Yields go by observation, Fitted by calendar year.
 */
#include "analysis/UMovingAverageDetails.h"

#include <cmath>

#include "analysis/UModelDetailsReport.h"
#include "framework/UArrayManager.h"
#include "framework/UFixedFormat.h"
#include "framework/UTextUtilities.h"
#include "models/UTimeTrendModel.h"

namespace {

// MissingValue is an ordinary number, so it is matched within 0.1 rather than exactly; NaN and
// infinities count as missing too.
bool IsMissing(double aValue) { return !std::isfinite(aValue) || std::fabs(aValue - MissingValue) <= 0.1; }

// Slot of a calendar year in the model's per-year arrays; 0 outside them.
int YearSlot(const TMovingAverageDetails& aDetails, int aYear) {
  if (aDetails.NumObservations < 1) return 0;
  // With a first observed year of 1990, 1995 is slot 6 even when years between have no
  // observation, so a slot must not be used to index Years or Yields.
  const int slot = aYear - static_cast<int>(std::lround(aDetails.Years[1])) + 1;
  return slot >= 1 && slot <= kMaxYears ? slot : 0;
}

}  // namespace

TMovingAverageDetails ComputeMovingAverageDetails(const TMovingAverageDetailsInput& aInput) {
  TArrayManager& arrays = TArrayManager::Instance();
  // The selection has to be complete before the years and yields are read below. It stays in the
  // singleton after the return, replacing the one held before.
  arrays.SetNutsCode(aInput.NutsCode);
  arrays.SetStatCropNo(aInput.StatCropNo);
  arrays.SetDecade(aInput.Decade);
  arrays.SetStartYear(aInput.StartYear);
  arrays.SetEndYear(aInput.EndYear);
  arrays.SetTargetYear(aInput.TargetYear);
  arrays.SetExcludedYears(aInput.ExcludedYears);

  TMovingAverageDetails d;
  d.ModelType = aInput.ModelType;
  d.Years = arrays.GetCropYears();
  d.Yields = arrays.GetYields();
  d.NumObservations = arrays.NumObservations();
  // When the statistics are skipped, these slots read as missing instead of as fitted values of 0.
  d.Fitted.Fill(MissingValue);
  if (aInput.ModelType == maSimple) {
    d.TrendOrder = 0;
    TSimpleMovingAverageModel model;
    model.SetDebugLevel(aInput.DebugLevel);
    model.SetTargetYear(aInput.TargetYear);
    model.SetWindowSize(aInput.WindowSize);
    model.SetMinWindowSize(aInput.MinNumYearsWithData);
    model.SetMinNumWindows(aInput.MinNumWindows);
    // The options are set before this call, and the number of windows read after it decides
    // whether statistics are calculated at all.
    model.Activate();
    // Two observed years or fewer give no hindcast to judge the model by: its statistics stay 0.
    if (model.NumWindowsUsed() > 2) {
      model.CalcModelStats();
      d.StatisticsComputed = true;
      d.RMSQ_ERR_PRED = model.RMSQ_ERR_PRED();
      d.PRED = model.PRED();
      d.STD_ERR_PRED_NEW = model.STD_ERR_PRED_NEW();
      d.Fitted = model.GetFittedValues();
      d.MODEL_EFF = model.MODEL_EFF();
      d.PredWindowSize = model.PredWindowSize();
      d.NumWindowsUsed = model.NumWindowsUsed();
    }
    // The coefficients and ErrorNumber keep their 0 here, as they belong to the time trend only.
    return d;
  }
  d.TrendOrder = aInput.TrendOrder;
  TTimeTrendModel model;
  model.SetUserTrend(aInput.TrendOrder);
  // Offset 0 leaves the calendar years as they are; otherwise the offset is rounded to a whole
  // year, 1974.6 becoming 1975.
  model.SetYearOffset(aInput.Transform == tfLogarithmic ? 0 : static_cast<int>(std::lround(aInput.YearOffset)));
  model.SetTargetYear(aInput.TargetYear);
  model.CalcModelStats();
  d.StatisticsComputed = true;
  d.RMSQ_ERR_PRED = model.RMSQ_ERR_PRED();
  d.PRED = model.PRED();
  d.STD_ERR_PRED_NEW = model.STD_ERR_PRED_NEW();
  d.Fitted = model.GetFittedValues();
  d.ErrorNumber = model.ErrorNumber();
  d.MODEL_EFF = model.MODEL_EFF();
  d.NumWindowsUsed = d.PredWindowSize = model.NumObservations();
  const TCoefficientsArray c = model.GetCoefficients();
  // Coefficients count from 1, the constant first; a term above the requested order is set to 0
  // whatever the array holds.
  d.ConstCoef = c[1];
  d.TimetrendLin = aInput.TrendOrder >= 1 ? c[2] : 0;
  d.TimetrendQuad = aInput.TrendOrder >= 2 ? c[3] : 0;
  return d;
}

std::string MovingAverageTrendYearsNote(TTransformType aTransform) {
  if (aTransform != tfLogarithmic) return "";
  return "The time trend is fitted on the calendar years: the logarithmic transform of the years does not apply "
         "to it, unlike the trend of the time-trend page.";
}

std::string MovingAverageModelName(TMovingAverageModelType aType, int aTrendOrder) {
  if (aType == maSimple) return MovingAverageModelTypeName(maSimple);
  if (aTrendOrder == 1) return "Linear trend";
  if (aTrendOrder == 2) return "Quadratic trend";
  return "None";
}

void AddMovingAverageStatistics(const TMovingAverageDetails& aDetails, int aTargetYear, bool aMissingAsNumber,
                                TStringList& aKeyValues) {
  // A moving average whose statistics were not computed shows them as 0.
  const bool computed = aDetails.StatisticsComputed;
  // Trimming affects only real values: a missing one returns earlier, as "*" or as the formatted
  // number.
  const auto number = [&](double aValue, bool aTrim) {
    if (IsMissing(aValue)) return aMissingAsNumber ? FormatFixed(MissingValue, 7, 3) : std::string("*");
    const std::string text = FormatFixed(aValue, 7, 3);
    return aTrim ? Trim(text) : text;
  };
  const auto count = [](int aValue) { return std::to_string(aValue); };
  const bool trend = aDetails.ModelType == maNone;
  // The model's value for the target year itself, also when the observed years have gaps.
  const int target = YearSlot(aDetails, aTargetYear);
  // Not computed gives 0, a target year outside the slots gives missing; otherwise first year 1990
  // and target 2010 read Fitted[21].
  const double targetValue = !computed ? 0.0 : target > 0 ? aDetails.Fitted[target] : MissingValue;
  aKeyValues.Add("RMSQ_ERR_PRED=" + number(aDetails.RMSQ_ERR_PRED, false));
  aKeyValues.Add("NUM_WINDOWS_USED=" + count(aDetails.NumWindowsUsed));
  aKeyValues.Add("MODEL_EFF=" + number(aDetails.MODEL_EFF, false));
  aKeyValues.Add("PRED=" + number(aDetails.PRED, true));
  aKeyValues.Add("PRED_WINDOW_SIZE=" + count(aDetails.PredWindowSize));
  aKeyValues.Add("STD_ERR_PRED_NEW=" + number(aDetails.STD_ERR_PRED_NEW, false));
  // The target year's value goes into just one of these two lines, depending on the model type;
  // the other gets a fixed "0.000".
  aKeyValues.Add("TREND_FOR_TARGET_YR=" + (trend ? number(targetValue, true) : std::string("0.000")));
  aKeyValues.Add("SUM_OF_CONTRIBUTIONS=" + (trend ? std::string("0.000") : number(targetValue, false)));
  if (!trend) return;
  // Coefficients ignore aMissingAsNumber, and they take the general format because three decimals
  // would turn a slope of 0.0004 into 0.000.
  const auto coefficient = [](double aValue) { return IsMissing(aValue) ? std::string("*") : FormatKeyNumber(aValue); };
  aKeyValues.Add("CONST_COEF=" + coefficient(aDetails.ConstCoef));
  aKeyValues.Add("TIMETREND_LIN=" + (aDetails.TrendOrder >= 1 ? coefficient(aDetails.TimetrendLin) : std::string("0")));
  aKeyValues.Add("TIMETREND_QUAD=" + (aDetails.TrendOrder >= 2 ? coefficient(aDetails.TimetrendQuad) : std::string("0")));
}

TMovingAverageSeries MovingAverageSeries(const TMovingAverageDetails& aDetails, int aFirstYear, int aTargetYear) {
  TMovingAverageSeries s;
  for (int year = aFirstYear; year <= aTargetYear; ++year) {
    double observed = MissingValue;
    // The observed yield is searched by year since observations may have gaps; if a year occurred
    // twice, the later entry would win.
    for (int k = 1; k <= aDetails.NumObservations && k <= kMaxYears; ++k)
      if (std::lround(aDetails.Years[k]) == year && year != aTargetYear && !IsMissing(aDetails.Yields[k]))
        observed = aDetails.Yields[k];
    const int slot = YearSlot(aDetails, year);
    const bool before = aDetails.NumObservations < 1 || year < std::lround(aDetails.Years[1]);
    const double fitted = slot > 0 && !before && !IsMissing(aDetails.Fitted[slot]) ? aDetails.Fitted[slot] : MissingValue;
    // All four vectors grow by one entry per year, so one index means the same year in each; they
    // stay empty when aFirstYear is after aTargetYear.
    s.Years.push_back(year);
    s.Observed.push_back(observed);
    s.Fitted.push_back(fitted);
    // Missing is tested before subtracting, or MissingValue would enter the difference as a
    // number; 5.2 observed and 4.9 fitted give 0.3.
    s.Residuals.push_back(IsMissing(observed) || IsMissing(fitted) ? MissingValue : observed - fitted);
  }
  return s;
}
