/*
 * Computes a correlation matrix for one selection by passing arrays from the shared array manager
 * through a numerical routine. Compute drives the steps in a fixed order: configure the manager,
 * take its arrays, pick the indicators, reshape the observations for the mode, derive texts and
 * labels, transform the years, call the routine. Texts come before the transform because they need
 * calendar years. Label, Value and CellText read what the last run left; a run that fails past its
 * argument checks sets the grid size to 0, which leaves them no valid position.
 */
#include "analysis/UCorrelationMatrix.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "framework/UArrayManager.h"
#include "framework/UCollection.h"
#include "framework/UEntities.h"
#include "framework/UFixedFormat.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"
#include "framework/UUserMessage.h"
#include "models/UDebugDumps.h"

namespace {

constexpr int kVariables = kMaxCoefficients;  // leading dimension of the library's matrix

// Compares exactly: the marker is stored as it is, not calculated, so no tolerance is needed.
bool IsMissing(double aValue) { return aValue == MissingValue; }

// A whole number, 0 for the missing value: the rows made up for the scenario's correlations must
// hold no missing value, or the library refuses the data.
double RoundedOrZero(double aValue) { return IsMissing(aValue) ? 0.0 : std::round(aValue); }

int Rounded(double aValue) { return static_cast<int>(std::lround(aValue)); }

// Compares without regard to case. The casts matter because std::toupper is undefined for negative
// char values other than EOF.
bool SameCode(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The full square is allocated once; Compute refills it and never resizes it, so the column stride
// stays kVariables for any number of indicators.
TCorrelationMatrix::TCorrelationMatrix() : FMatrix(static_cast<std::size_t>(kVariables) * kVariables, MissingValue) {
  FIncludedIndicators.SetDelimiter(',');
}

// Both the array manager and the availability query receive this text, so neither is handed an
// empty list.
std::string TCorrelationMatrix::GetExcludedYears() const {
  const std::string years = FSelection.GetExcludedYears();
  return years.empty() ? "1900" : years;
}

void TCorrelationMatrix::SetIncludedIndicators(const std::string& aSource) {
  std::string source = aSource;
  // Just one comma is removed: "A,B," becomes "A,B", while "A,," still ends in a comma.
  if (!source.empty() && source.back() == ',') source.pop_back();
  FIncludedIndicators.Clear();
  FIncludedIndicators.SetCommaText(source);
}

std::string TCorrelationMatrix::GetErrorMessage(int aErrNum) {
  switch (aErrNum) {
    case 1:
      return "Array dimensions (n, nmaxind, nmaxobs, ncorr, ldcorr) not correctly specified, nothing returned";
    case 2:
      return "Data (y,year,x) contains one or more missing values, nothing returned";
    case 3:
      return "Year is not increasing, nothing returned";
    case 4:
      return "Wrong value for partial or orthpol, nothing returned";
    case 5:
      return "ninclude must be in the interval [0,nmaxind]";
    case 6:
      return "include must be mutually exclusive and must be in the interval [1,nmaxind]";
    case -1:
      return "Too few observations to calculate correlations, missing values are returned";
    case -2:
      return "Cannot calculate partial correlations when no indicators are present, missing values are returned";
    case -3:
      return "Some columns are constant, associated correlations are set to dmissing";
    case -4:
      return "Some partial correlations are smaller than -1 or larger than 1 due to rounding errors, these are "
             "replaced by there bounds";
    default:
      return "";
  }
}

std::string TCorrelationMatrix::CellText(double aValue, double aFilter) {
  // The filter is strict, so 0.3 with filter 0.3 shows "-". The negated form also sends NaN to
  // "-", since a comparison with NaN is false. The missing value is tested only after it has
  // passed the filter.
  if (!(std::fabs(aValue) > aFilter)) return "-";
  return IsMissing(aValue) ? "*" : FormatFixed(aValue, 5, 3);
}

// Reads each indicator's number from the first two characters of its name, so a name starting with
// "07" gives 7.
std::vector<TCorrelationIndicator> TCorrelationMatrix::OrderedIndicators(const TStringList& aIncluded,
                                                                         const std::vector<std::string>& aWithData) {
  std::vector<TCorrelationIndicator> result;
  for (int i = 0; i < aIncluded.Count(); ++i) {
    const std::string code = Trim(aIncluded[i]);
    if (code.empty()) continue;
    const bool hasData = std::any_of(aWithData.begin(), aWithData.end(),
                                     [&](const std::string& c) { return SameCode(c, code); });
    // Skipping comes before the number lookup, so a code without data is dropped quietly even if
    // its name has no usable number.
    if (!hasData) continue;
    const std::string name = TArrayManager::CodeToName(code);
    long long number = 0;
    if (name.size() < 2 || !TryStrToIntFixed(name.substr(0, 2), number) || number < 1 || number > kMaxIndicators)
      throw std::runtime_error("Indicator " + code + " has no number from 1 to " + std::to_string(kMaxIndicators) +
                               "; its correlations cannot be computed.");
    const int n = static_cast<int>(number);
    // When two codes lead to the same number, the first one listed is kept.
    if (std::none_of(result.begin(), result.end(), [n](const TCorrelationIndicator& r) { return r.Number == n; }))
      result.push_back({n, code});
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const TCorrelationIndicator& a, const TCorrelationIndicator& b) { return a.Number < b.Number; });
  return result;
}

// Works in place on arrays that count from 1. In scenario mode with 10 observations, yield 10
// takes the rounded yield 9, observation 11 is appended and NumObs becomes 11.
void TCorrelationMatrix::AdaptObservations(TCorrelationArrays& aArrays, TCorrelationMode aMode,
                                           bool aCalibrationMode, int aTargetYear) {
  int& n = aArrays.NumObs;
  if (aMode == cmScenario) {
    if (n < 1) return;
    // A single observation has no yield before it and keeps its own.
    if (n >= 2) aArrays.Yields[n] = RoundedOrZero(aArrays.Yields[n - 1]);
    // Has to precede the writes below: they fill position n + 1, which would lie beyond kMaxYears.
    if (n == kMaxYears)
      throw std::runtime_error("Too many years: " + std::to_string(n) + " observations, at most " +
                               std::to_string(kMaxYears - 1) + " can be used with the scenario analysis.");
    aArrays.Years[n + 1] = aTargetYear + 1;
    aArrays.Yields[n + 1] = MissingValue;
    for (int column = 1; column <= kMaxIndicators; ++column)
      aArrays.Values(n + 1, column) = RoundedOrZero(aArrays.Values(n, column));
    ++n;
  } else if (aCalibrationMode) {
    while (n >= 2 && IsMissing(aArrays.Yields[n - 1])) --n;
    // If yields 3 and 4 of 5 are missing, n has now dropped from 5 to 3. The loop looks at the
    // yield before the last observation, so observation 3 may itself lack one. It never goes below
    // 1, so only an empty set returns here.
    if (n < 1) return;
    for (int column = 1; column <= kMaxIndicators; ++column) aArrays.Values(n, column) = CalibrationCode;
  }
}

// Copies the selection into FSelection first, so that availability is asked for the same region,
// crop and years as the arrays. The excluded years already live there.
std::vector<std::string> TCorrelationMatrix::CodesWithData() {
  FSelection.NutsCode = NutsCode;
  FSelection.StatCropNo = StatCropNo;
  FSelection.Decade = Decade;
  FSelection.StartYear = StartYear;
  FSelection.EndYear = EndYear;
  FSelection.TargetYear = TargetYear;
  const std::unique_ptr<TAggregationList> records = FSelection.QueryIndicatorAvailability(GetExcludedYears());
  std::vector<std::string> codes;
  for (int i = 1; i <= records->size(); ++i) {
    // The cast is unchecked and relies on the query filling the list with
    // TIndicatorDataAvailability records. The codes are copied out as strings because the list is
    // destroyed on return.
    const auto* record = static_cast<const TIndicatorDataAvailability*>(records->getItem(i));
    if (record->GetNumYears() != 0) codes.push_back(Trim(record->GetIndicatorCode()));
  }
  return codes;
}

// Fills this object's own arrays, which AdaptObservations and TransformYears then overwrite.
void TCorrelationMatrix::TakeArrays() {
  TArrayManager& arrays = TArrayManager::Instance();
  FArrays = TCorrelationArrays{};
  FArrays.Years = arrays.GetCropYears();
  FArrays.Yields = arrays.GetYields();
  FArrays.Values = arrays.GetIndicatorData();
  FArrays.NumObs = arrays.NumObservations();
}

// Replaces each year by the natural logarithm of its distance to the offset: 1995 with offset 1990
// becomes ln 5, about 1.609. Every year is checked before the first is changed, so the error text
// can still quote a calendar year.
void TCorrelationMatrix::TransformYears() {
  if (TransformType != tfLogarithmic) return;
  for (int i = 1; i <= FArrays.NumObs; ++i)
    if (!(FArrays.Years[i] - YearOffset > 0))
      throw std::runtime_error("The year offset " + std::to_string(YearOffset) + " does not lie before every year (" +
                               std::to_string(Rounded(FArrays.Years[i])) +
                               "), as the logarithmic transform needs. Choose an earlier year offset.");
  for (int i = 1; i <= FArrays.NumObs; ++i) FArrays.Years[i] = std::log(FArrays.Years[i] - YearOffset);
}

// aFirstYear and aManagerCount describe the observations before AdaptObservations, while NumObs is
// the count after it.
void TCorrelationMatrix::MakeInfo(int aFirstYear, int aManagerCount) {
  TSettingsManager& settings = TSettingsManager::Instance();
  FInfo.NutsName = settings.GetNutsName();
  FInfo.CropName = settings.GetStatCropName();
  FInfo.Decade = std::to_string(Decade);
  const int n = FArrays.NumObs;
  // Calibration ends the period at the observation before the last, which is the latest one with a
  // yield after the trimming.
  int lastYear = EndYear;
  if (Mode == cmScenario)
    lastYear = TargetYear;
  else if (CalibrationMode && n >= 2)
    lastYear = Rounded(FArrays.Years[n - 1]);
  FInfo.Period = (aManagerCount > 0 ? std::to_string(aFirstYear) : std::string()) + "-" + std::to_string(lastYear);
  FInfo.NumObs = std::to_string(Mode == cmScenario ? aManagerCount : std::max(n - 1, 0));
  // The 2 counts both end years and the target observation. For 1990 to 2000, a full set has 11 +
  // 1 = 12 observations: 2000 - 1990 - 12 + 2 = 0. With 10 observations the result is 2.
  FInfo.Missing = std::to_string(EndYear - aFirstYear - aManagerCount + 2);
}

// The size counts the header, the yield, the indicators and the year. Two indicators without trend
// give 5 positions: empty, yield, both numbers, year. A trend correction or scenario mode drops
// the year and gives 4; scenario mode also leaves the yield's label empty but keeps its position,
// so indicators start at 2 in both modes.
void TCorrelationMatrix::Layout(int aTrend) {
  const int m = static_cast<int>(FIndicators.size()) + 3;
  FGridSize = (aTrend != 0 || Mode == cmScenario) ? m - 1 : m;
  FLabels.assign(static_cast<std::size_t>(FGridSize), "");
  if (Mode != cmScenario) FLabels[1] = "yield";
  for (std::size_t k = 0; k < FIndicators.size(); ++k)
    FLabels[k + 2] = TArrayManager::EnsureTwoDigits(static_cast<float>(FIndicators[k].Number));
  if (aTrend == 0 && Mode != cmScenario) FLabels[static_cast<std::size_t>(FGridSize - 1)] = "year";
}

void TCorrelationMatrix::Compute(quenlib::TCorrelationProc aProc, int aTrend) {
  // Both argument checks run before any state changes, so after such an error the previous result
  // is still readable.
  if (aProc == nullptr)
    throw std::runtime_error("The numerical library is not loaded; the correlations cannot be computed.");
  if (aTrend < 0 || aTrend > 2)
    throw std::runtime_error("The trend correction must be 0, 1 or 2, not " + std::to_string(aTrend) + ".");
  FStatus = 0;
  FGridSize = 0;
  TArrayManager& arrays = TArrayManager::Instance();
  try {
    arrays.SetNutsCode(NutsCode);
    arrays.SetStatCropNo(StatCropNo);
    arrays.SetDecade(Decade);
    arrays.SetStartYear(StartYear);
    arrays.SetExcludedYears(GetExcludedYears());
    arrays.SetIncludedIndicators(FIncludedIndicators.CommaText());
    if (Mode == cmScenario) {
      arrays.SetEndYear(EndYear + 1);
      arrays.SetTargetYear(TargetYear);
    } else {
      arrays.SetEndYear(EndYear);
      arrays.SetTargetYear(CalibrationMode ? EndYear + 1 : TargetYear);
    }
    TakeArrays();
    // Both values are taken now because AdaptObservations changes the count and TransformYears
    // replaces the calendar years.
    const int managerCount = FArrays.NumObs;
    const int firstYear = managerCount > 0 ? Rounded(FArrays.Years[1]) : 0;

    FIndicators = OrderedIndicators(FIncludedIndicators, CodesWithData());
    AdaptObservations(FArrays, Mode, CalibrationMode, TargetYear);
    MakeInfo(firstYear, managerCount);
    Layout(aTrend);
    TransformYears();

    // Filled from position 1 in the order of FIndicators, the same order Layout uses for the
    // labels. Positions past numIncluded stay 0.
    TIndicatorArray numbers{};
    for (std::size_t k = 0; k < FIndicators.size(); ++k) numbers[static_cast<int>(k) + 1] = FIndicators[k].Number;
    if (DebugLevel >= 1) {
      DumpYields(FArrays.Yields);
      DumpYears(FArrays.Years);
      DumpIndicatorValues(FArrays.Values);
      DumpIndicators(numbers);
    }

    // The routine takes its arguments by address, so even constants need a named variable of the
    // exact type.
    const std::int32_t numObs = FArrays.NumObs, maxYears = kMaxYears, numIndicators = kMaxIndicators, orthPol = 0;
    const std::int32_t trend = aTrend, numIncluded = static_cast<std::int32_t>(FIndicators.size());
    // matrixSize does not depend on the trend; Layout alone decides whether the last row is
    // exposed. leadingDim must equal the allocated column length, or Value would read the wrong
    // cells.
    const std::int32_t matrixSize = numIncluded + 3, leadingDim = kVariables;
    // The years are already transformed: the trend terms are then taken from them as they are.
    const double yearOffset = TransformType == tfLogarithmic ? 0.0 : static_cast<double>(YearOffset);
    const double missing = MissingValue;
    std::int32_t status = 0;
    // Cells the routine does not write then read as missing and not as results of an earlier run.
    std::fill(FMatrix.begin(), FMatrix.end(), MissingValue);
    aProc(&numObs, FArrays.Yields.data(), FArrays.Years.data(), FArrays.Values.data(), &maxYears, &numIndicators,
          &orthPol, &yearOffset, &missing, &trend, &numIncluded, numbers.data(), FMatrix.data(), &matrixSize,
          &leadingDim, &status);
    FStatus = status;
    // The array manager is shared, so scenario mode leaves TargetYear set in it on success and on
    // failure alike.
    if (Mode == cmScenario) arrays.SetTargetYear(TargetYear);
  } catch (...) {
    if (Mode == cmScenario) arrays.SetTargetYear(TargetYear);
    FGridSize = 0;
    throw;
  }
  if (quenlib::IsRejected(FStatus)) {
    FGridSize = 0;
    throw std::runtime_error(GetErrorMessage(FStatus));
  }
  if (quenlib::IsWarning(FStatus)) GetUserMessage().setText(GetErrorMessage(FStatus), umtInfo);
}

std::string TCorrelationMatrix::Label(int aPosition) const {
  if (aPosition < 1 || aPosition >= FGridSize) return "";
  return FLabels[static_cast<std::size_t>(aPosition)];
}

// The matrix is stored column by column and grid positions count from 1, so row 3, column 2 is
// element 2 + 1 * kVariables.
double TCorrelationMatrix::Value(int aRow, int aCol) const {
  if (aRow < 1 || aCol < 1 || aRow >= FGridSize || aCol >= FGridSize)
    throw std::out_of_range("Correlation index out of range (" + std::to_string(aRow) + ", " + std::to_string(aCol) +
                            ")");
  return FMatrix[static_cast<std::size_t>(aRow - 1) + static_cast<std::size_t>(aCol - 1) * kVariables];
}

std::string TCorrelationMatrix::CellText(int aRow, int aCol, double aFilter) const {
  // Returns before Value is called, so the upper triangle is never read.
  if (aCol > aRow) return "";
  return CellText(Value(aRow, aCol), aFilter);
}
