/*
 * Turns the stored yields of a region into the arrays of the TIMETREND routine, calls it and
 * translates its answer back into calendar years and texts. BuildTimetrendObservations comes
 * first: it filters the rows, checks the limits and appends the target year. Fit takes those
 * observations with the same options, since the offset and transform that scaled the years are
 * needed again to undo the scaling of the window bounds. TimetrendFittedTrend then reads one trend
 * from the result. The arrays are filled and read from entry 1, and the last used entry is always
 * the target year.
 */
#include "app/UTimetrendFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/UFixedFormat.h"

bool TTimetrendOptions::IsExcluded(int aYear) const {
  return std::find(ExcludedYears.begin(), ExcludedYears.end(), aYear) != ExcludedYears.end();
}

std::string TTimetrendWindow::YearsText() const {
  return std::to_string(FirstYear) + "-" + std::to_string(LastYear);
}

// The missing code is compared exactly, without a tolerance, because it is a marker that Fit hands
// to the routine and not a computed number.
std::string TTimetrendWindow::PValueText(double aPValue) {
  return aPValue == MissingValue ? "-" : FormatFixed(aPValue, 6, 4);
}

namespace {

// The offset is taken off before the logarithm. Year 1990 with offset 1965 becomes 25, or ln 25 =
// 3.219 under the logarithmic transform. The shifted year must be above 0 there, which
// BuildTimetrendObservations checks beforehand.
double TransformedYear(int aYear, const TTimetrendOptions& aOptions) {
  const double shifted = aYear - aOptions.YearOffset;
  return aOptions.Transform == tfLogarithmic ? std::log(shifted) : shifted;
}

// The calendar year of a window bound in the scale of the crop years.
int CalendarYear(double aBound, const TTimetrendOptions& aOptions) {
  const double shifted = aOptions.Transform == tfLogarithmic ? std::exp(aBound) : aBound;
  // Rounding is needed because exp(ln 25) may come back a little below 25; cutting off the
  // fraction would then give 1989 instead of 1990.
  return static_cast<int>(std::lround(aOptions.YearOffset + shifted));
}

}  // namespace

TTimetrendObservations BuildTimetrendObservations(const std::vector<TTrendYieldRow>& aRows,
                                                  const TTimetrendOptions& aOptions) {
  // Pointers into aRows avoid copying the rows; they are used only while this call runs.
  std::vector<const TTrendYieldRow*> used;
  for (const TTrendYieldRow& row : aRows)
    if (row.Included != 0 && !aOptions.IsExcluded(row.Year)) used.push_back(&row);
  // The 1 is the target year's entry. With 45 entries, 44 used rows still fit and 45 are refused,
  // before anything is written to the arrays.
  if (static_cast<int>(used.size()) + 1 > kMaxYears)
    throw ETimetrendError("The time trend can be fitted to at most " + std::to_string(kMaxYears - 1) +
                          " years with yields and the target year; the span from " +
                          std::to_string(aOptions.FirstYear) + " to " + std::to_string(aOptions.LastYear) +
                          " holds " + std::to_string(used.size()) + ". Choose a shorter span.");
  if (aOptions.Transform == tfLogarithmic) {
    // The search starts from the target year, so that year is checked as well as the observed
    // ones. An earliest year equal to the offset is refused too, as ln 0 has no value.
    int earliest = aOptions.TargetYear;
    for (const TTrendYieldRow* row : used) earliest = std::min(earliest, row->Year);
    if (earliest - aOptions.YearOffset <= 0)
      throw ETimetrendError("The year offset " + std::to_string(aOptions.YearOffset) +
                            " does not lie before every year, as the logarithmic transform needs");
  }
  TTimetrendObservations obs;
  for (const TTrendYieldRow* row : used) {
    ++obs.NumObs;
    obs.Yields[obs.NumObs] = row->OfficialYield;
    obs.CropYears[obs.NumObs] = TransformedYear(row->Year, aOptions);
    obs.Years.push_back(row->Year);
  }
  // The target year has no yield yet; its 0 only fills the entry, and code that averages the
  // yields must leave it out.
  ++obs.NumObs;
  obs.Yields[obs.NumObs] = 0;
  obs.CropYears[obs.NumObs] = TransformedYear(aOptions.TargetYear, aOptions);
  obs.Years.push_back(aOptions.TargetYear);
  return obs;
}

TYieldArray TimetrendFittedTrend(const TTimetrendResult& aResult, int aOrder) {
  TYieldArray trend{};
  // Orders 1 and 2 copy the routine's fitted values; every other order falls through to the mean.
  if (aOrder == 1) return aResult.FittedLinear;
  if (aOrder == 2) return aResult.FittedQuadratic;
  const TTimetrendObservations& obs = aResult.Observations;
  double sum = 0;
  // The loop stops before the target year, whose yield of 0 would pull the mean down. Yields 4, 5
  // and 6 give NumObs 4, a sum of 15 and a mean of 15 / 3 = 5, which is then written to entries 1
  // to 4, the target year included.
  for (int i = 1; i < obs.NumObs; ++i) sum += obs.Yields[i];
  const double mean = obs.NumObs > 1 ? sum / (obs.NumObs - 1) : 0;
  for (int i = 1; i <= obs.NumObs; ++i) trend[i] = mean;
  return trend;
}

std::string TTimetrendFit::GetErrorMessage(int aErrNum, int aWinNum) {
  std::string text;
  switch (aErrNum) {
    case 1: text = "array dimensions (n) not correctly specified, nothing returned|"; break;
    case 2: text = "data (y,year,x) contains one or more missing values, nothing returned|"; break;
    case 3: text = "year is not increasing, nothing returned|"; break;
    case 4: text = "the number of observations must be greater than 1, nothing is returned|"; break;
    case 5: text = "the minwindow must be greater than 3, nothing is returned|"; break;
    case 6:
      text = "usertrend must be in [0,1] and userlevel must be in (0,1), nothing is returned|";
      break;
    case -1: text = "response is constant; plin and pquad are missing, fit1=constant, fit2=constant|"; break;
    case -2:
      text = "a perfect fit was obtained with a linear model; plin and pquad are missing, fit1=linear, "
             "fit2=linear|";
      break;
    case -3:
      text = "a perfect fit was obtained with a quadratic model: pquad is missing, fit1=linear, "
             "fit2=quadratic|";
      break;
    default: text = "unknown error|"; break;
  }
  return "Error in window " + std::to_string(aWinNum) + ": " + text;
}

TTimetrendResult TTimetrendFit::Fit(const TTimetrendObservations& aObservations,
                                    const TTimetrendOptions& aOptions) const {
  if (FProc == nullptr)
    throw ETimetrendError("The routine TIMETREND of the numerical library is not available");
  // Three entries mean two observed years and the target year.
  if (aObservations.NumObs < 3 || aObservations.NumObs > kMaxYears)
    throw ETimetrendError("The number of yield observations is insufficient");

  // The routine takes its scalars by address, so they are put into variables of the width it
  // expects.
  const std::int32_t numObs = aObservations.NumObs;
  const std::int32_t minWindowSize = aOptions.MinWindowSize;
  const std::int32_t userTrend = TGeneralModelHelper::TrendModelTypeToInt(aOptions.TrendModel);
  const double significance = aOptions.Significance;
  const double missing = MissingValue;
  std::int32_t numWindows = 0, testTrend = 0;
  TYearArray startYears{}, endYears{};
  TPValArray pLinear{}, pQuadratic{};
  TTimetrendResult result;
  TErrNumArray errNums{};
  FProc(&numObs, aObservations.Yields.data(), aObservations.CropYears.data(), &minWindowSize,
        &numWindows, startYears.data(), endYears.data(), pLinear.data(), pQuadratic.data(),
        result.FittedLinear.data(), result.FittedQuadratic.data(), &userTrend, &significance,
        &testTrend, &missing, errNums.data());

  std::string errors;
  // All statuses are read before anything is raised, so that one exception names every failed
  // window. Status 0 gets a text as well, but neither condition uses it.
  for (int w = 1; w <= aObservations.NumObs; ++w) {
    const std::string text = GetErrorMessage(errNums[w], w);
    if (errNums[w] > 0) errors += text;
    // The closing bar only separates joined errors; warnings are kept as separate entries and lose
    // it.
    if (errNums[w] < 0) result.Warnings.push_back(text.substr(0, text.size() - 1));
  }
  if (!errors.empty()) throw ETimetrendError(errors);

  result.Observations = aObservations;
  result.TestTrend = quenlib::TakenTrend(userTrend, testTrend);
  // The count comes from the routine and is limited to the array size before it is used as an
  // index.
  const int windows = std::clamp<int>(numWindows, 0, kMaxYears);
  for (int w = 1; w <= windows; ++w)
    result.Windows.push_back({CalendarYear(startYears[w], aOptions), CalendarYear(endYears[w], aOptions),
                              pLinear[w], pQuadratic[w]});
  return result;
}
