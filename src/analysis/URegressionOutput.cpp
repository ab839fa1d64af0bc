/*
 * Runs a regression search through the numerical library and turns its matrices into rows, headers
 * and colours for display. The setters only store choices; ShowOutput hands the selection to the
 * shared TArrayManager and starts RunSearch, which checks, loads and transforms the data, calls
 * the library and builds the rows. Raw results stay in FRun and the display form in FRows, linked
 * by each row's model number. Selection, hints and the indicator list of a model are then read
 * from those rows, so they need a finished run.
 */
#include "analysis/URegressionOutput.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "batch/UBatchModelChoice.h"
#include "models/UDebugDumps.h"
#include "framework/UFixedFormat.h"
#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"
#include "models/URegrStatusTexts.h"
#include "models/UStatsManager.h"

namespace {

// The text raised after a failure. The actual cause has by then been shown through GetUserMessage,
// so a caller catches only this fixed sentence.
constexpr const char* kAborted = "Operation initiated by the user was aborted.";
// Serves both as the column in the statistics matrix and as the number of the selection criterion
// in Preselect.
constexpr int kMallowsCp = 5;

// One counter for the whole process, shared by all output objects, so that link targets of
// different runs differ.
std::atomic<int> gRunNumber{0};

std::string TwoDigits(int aNumber) { return TArrayManager::EnsureTwoDigits(static_cast<float>(aNumber)); }

// Counts and indicator numbers arrive from the library as doubles; rounding keeps 2.9999 from
// being cut to 2.
int Rounded(double aValue) { return static_cast<int>(std::lround(aValue)); }

// The comparison is exact: NaN or a value merely close to MissingValue does not count as missing.
bool IsMissing(double aValue) { return aValue == MissingValue; }

// Replaces the list and drops blank entries, so that Count() can serve as the number of chosen
// codes.
void FillCodes(TStringList& aList, const std::string& aCodes) {
  aList.Clear();
  TStringList parts;
  parts.SetCommaText(aCodes);
  for (int i = 0; i < parts.Count(); ++i)
    if (!Trim(parts[i]).empty()) aList.Add(Trim(parts[i]));
}

// The stored name of the indicator numbered aNumber ("03"); empty for a text that is no number.
std::string IndicatorNameOf(const std::string& aNumber) {
  long long number = 0;
  if (!TryStrToIntFixed(Trim(aNumber), number) || number > kMaxIndicators) return "";
  return TArrayManager::Instance().GetIndicatorName(static_cast<int>(number));
}

}  // namespace

// --- rows --------------------------------------------------------------------------------------

std::string TOutputModelRow::Link() const { return "<a href=\"" + Target + "\">" + Text + "</a>"; }

// "03,07&12" gives "03,07". Without an ampersand find returns npos and the whole target is the id.
std::string TOutputModelRow::ModelId() const { return Target.substr(0, Target.find('&')); }

// --- parameters --------------------------------------------------------------------------------

TRegressionOutput::TRegressionOutput() : FRun(std::make_unique<TRunData>()) {
  FExcludedYears.SetDelimiter(',');
}

void TRegressionOutput::SetSelection(int aNutsCode, int aStatCropNo, int aDecade, int aStartYear, int aEndYear,
                                     int aTargetYear) {
  FNutsCode = aNutsCode;
  FStatCropNo = aStatCropNo;
  FDecade = aDecade;
  FStartYear = aStartYear;
  FEndYear = aEndYear;
  FTargetYear = aTargetYear;
}

void TRegressionOutput::SetExcludedYears(const std::string& aSource) {
  FExcludedYears.Clear();
  TStringList years;
  years.SetCommaText(aSource);
  for (int i = 0; i < years.Count(); ++i)
    if (!Trim(years[i]).empty()) FExcludedYears.Add(Trim(years[i]));
  // "1900" stands for no excluded year, so it is removed once real years are present: "1900,1995"
  // becomes "1995", while "1900" alone stays. CorrectMallowsCp relies on this when it counts the
  // exclusions.
  if (FExcludedYears.Count() > 1) {
    const int none = FExcludedYears.IndexOf("1900");
    if (none >= 0) FExcludedYears.Delete(none);
  }
}

void TRegressionOutput::SetOptions(double aModelOrdering, double aDoHighlightWrongSign, double aDoHighlightNonSignif,
                                   double aSignificance) {
  // The slots are positions in the array the library receives, shared with SetExtraOptions, which
  // fills 5 to 8. Renumbering them would change what the library reads.
  FOptions[1] = aModelOrdering;
  FOptions[2] = aDoHighlightWrongSign;
  FOptions[3] = aDoHighlightNonSignif;
  FOptions[4] = aSignificance;
}

void TRegressionOutput::SetExtraOptions(double aLimitByVif, double aMaxVif, double aMaxNumFree,
                                        double aNumModelsInSubset) {
  FOptions[5] = aLimitByVif;
  FOptions[6] = aMaxVif;
  FOptions[7] = aMaxNumFree;
  FOptions[8] = aNumModelsInSubset;
}

void TRegressionOutput::SetFreeIndicators(const std::string& aCodes) { FillCodes(FFreeIndicators, aCodes); }
void TRegressionOutput::SetForcedIndicators(const std::string& aCodes) { FillCodes(FForcedIndicators, aCodes); }
void TRegressionOutput::SetStatsToDisplay(const std::string& aKeys) { FillCodes(FStatsToDisplay, aKeys); }

void TRegressionOutput::SetCoeffSigns(const std::string& aSigns) {
  // The leading 'S' is a marker, not a sign, and would shift every sign by one indicator if it
  // stayed. Text without it is taken unchanged.
  FCoeffSigns = !aSigns.empty() && aSigns[0] == 'S' ? aSigns.substr(1) : aSigns;
}

void TRegressionOutput::SetIndicatorRanks(const std::string& aRanks) {
  FIndicatorRanks = !aRanks.empty() && aRanks[0] == '#' ? aRanks.substr(1) : aRanks;
}

// --- rules -------------------------------------------------------------------------------------

std::string TRegressionOutput::GetErrorMessage(int aErrNum) { return TRegrStatusTexts::GetErrorMessage(aErrNum); }

bool TRegressionOutput::CheckIndicatorStatus(int aIndicatorNumber, int aDimension,
                                             const TIndicatorArray& aIndicatorArray) {
  // Only the first aDimension entries are searched, counted from 1; the rest of the array is
  // ignored.
  for (int i = 1; i <= aDimension && i <= kMaxIndicators; ++i)
    if (aIndicatorArray[i] == aIndicatorNumber) return true;
  return false;
}

TIndicatorPropArray TRegressionOutput::SignsFromText(const std::string& aSigns) {
  const std::string signs = !aSigns.empty() && aSigns[0] == 'S' ? aSigns.substr(1) : aSigns;
  // Element i belongs to the indicator numbered i: "+-0" gives 1, -1, 0. Positions past the end of
  // the text stay 0, meaning no expected sign.
  TIndicatorPropArray result{};
  // Characters beyond the 30th name no indicator column.
  for (int i = 1; i <= static_cast<int>(signs.size()) && i <= kMaxIndicators; ++i)
    result[i] = signs[i - 1] == '+' ? 1 : (signs[i - 1] == '-' ? -1 : 0);
  return result;
}

TIndicatorPropArray TRegressionOutput::OrderFromText(const std::string& aRanks) {
  const std::string ranks = !aRanks.empty() && aRanks[0] == '#' ? aRanks.substr(1) : aRanks;
  TIndicatorPropArray result{};
  for (int i = 1; i <= kMaxIndicators; ++i) {
    if (i > static_cast<int>(ranks.size())) {
      // Positions the text does not reach get their own place counted from 0, so an empty text
      // yields 0, 1, 2 and so on, the natural order.
      result[i] = i - 1;
      continue;
    }
    const char c = ranks[i - 1];
    // Ranks above 9 are written as capital letters to keep one character per indicator: 'A' has
    // code 65, so 65 - 55 = 10, and 'B' gives 11.
    result[i] = c >= '0' && c <= '9' ? c - '0' : static_cast<unsigned char>(c) - 55;
  }
  return result;
}

// Translates codes into indicator numbers, stored from element 1 on with zeros after the last. Any
// unusable code raises; aRole only serves the message.
TIndicatorArray TRegressionOutput::IndicatorNumbers(const TStringList& aCodes, const std::string& aRole) {
  if (aCodes.Count() > kMaxIndicators)
    throw std::runtime_error("Too many " + aRole + " indicators: " + std::to_string(aCodes.Count()) +
                             " chosen, at most " + std::to_string(kMaxIndicators) + " can be used.");
  TIndicatorArray result{};
  for (int i = 0; i < aCodes.Count(); ++i) {
    const std::string name = TArrayManager::CodeToName(aCodes[i]);
    long long number = 0;
    // The number is read from the first two characters of the indicator's name. The length test
    // comes first, so a shorter name is refused even if it is a digit.
    if (name.size() < 2 || !TryStrToIntFixed(name.substr(0, 2), number))
      throw EConvertError("'" + name.substr(0, 2) + "' is not a valid integer value");
    // The number later picks a column of the indicator data, so it has to fit the matrix.
    if (number < 1 || number > kMaxIndicators)
      throw std::runtime_error("Indicator " + aCodes[i] + " has the number " + std::to_string(number) +
                               "; only indicators numbered 1 to " + std::to_string(kMaxIndicators) +
                               " can be used.");
    result[i + 1] = static_cast<std::int32_t>(number);
  }
  return result;
}

int TRegressionOutput::LastRunNumber() { return gRunNumber.load(); }

double TRegressionOutput::CorrectMallowsCp(int p, double Cp) const {
  TArrayManager& arrays = TArrayManager::Instance();
  // The number of observations is the year span less the excluded years: 1990 to 2009 with two
  // exclusions gives 20 - 2 = 18. A list holding "1900" subtracts nothing.
  int n = arrays.GetEndYear() - arrays.GetStartYear() + 1;
  if (FExcludedYears.IndexOf("1900") < 0) n -= FExcludedYears.Count();
  const int k = FForcedIndicators.Count() + FTimetrend + FFreeIndicators.Count();
  return TBatchModelChoice::CorrectMallowsCp(n, k, p, Cp);
}

// --- the run -----------------------------------------------------------------------------------

void TRegressionOutput::Reset() {
  // Clears what the last run produced but leaves the chosen parameters and the raw data in FRun
  // alone.
  FHasResult = false;
  FRows.clear();
  FStatisticHeaders.clear();
  FCoefficientNames.clear();
  FModelHeader.clear();
  FSelectedRow = -1;
  FNumTValues = 0;
}

// Every standard exception is shown with its own text and then replaced by kAborted, so callers
// need to handle just one outcome. The selection must reach the array manager first, because the
// data is read from there.
void TRegressionOutput::ShowOutput(const quenlib::TQuenlibRoutines* aRoutines) {
  try {
    TArrayManager& arrays = TArrayManager::Instance();
    arrays.SetNutsCode(FNutsCode);
    arrays.SetStatCropNo(FStatCropNo);
    arrays.SetDecade(FDecade);
    arrays.SetStartYear(FStartYear);
    arrays.SetEndYear(FEndYear);
    arrays.SetTargetYear(FTargetYear);
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
    throw std::runtime_error(kAborted);
  }
  try {
    // Both routines are required, although a run calls just one of them, depending on the
    // regression method.
    if (aRoutines == nullptr || aRoutines->SINGLE == nullptr || aRoutines->BESTSUBSET == nullptr)
      throw std::runtime_error("The numerical library is not loaded; the regression cannot be run.");
    RunSearch(*aRoutines);
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
    throw std::runtime_error(kAborted);
  }
}

void TRegressionOutput::CheckCapacities() const {
  // The returned arrays are dropped here; the calls are made for the exceptions they raise.
  IndicatorNumbers(FForcedIndicators, "forced");
  IndicatorNumbers(FFreeIndicators, "free");
  const int total = FForcedIndicators.Count() + FFreeIndicators.Count();
  // Each list can pass alone and still be too long together: 20 forced and 15 free make 35, above
  // the limit of 30.
  if (total > kMaxIndicators)
    throw std::runtime_error("Too many indicators: " + std::to_string(total) +
                             " forced and free indicators chosen, at most " + std::to_string(kMaxIndicators) +
                             " can be used together.");
  // This range also keeps the index into the trend names in BuildHeaders within its three entries.
  if (FTimetrend < 0 || FTimetrend > 2)
    throw std::runtime_error("Order of the time trend must be 0, 1 or 2, not " + std::to_string(FTimetrend) + ".");
}

void TRegressionOutput::RunSearch(const quenlib::TQuenlibRoutines& aRoutines) {
  CheckCapacities();
  TRunData& run = *FRun;
  // Starting from an empty object keeps values of a longer earlier run from surviving behind the
  // new data.
  run = TRunData{};
  run.Forced = IndicatorNumbers(FForcedIndicators, "forced");
  run.Free = IndicatorNumbers(FFreeIndicators, "free");
  run.NumForced = FForcedIndicators.Count();
  run.NumFree = FFreeIndicators.Count();
  TArrayManager& arrays = TArrayManager::Instance();
  // Exclusions and indicators must be set before TakeData, which asks the same manager for the
  // matching data.
  arrays.SetExcludedYears(FExcludedYears.CommaText());
  std::string included = FForcedIndicators.CommaText();
  if (FFreeIndicators.Count() > 0) included += (included.empty() ? "" : ",") + FFreeIndicators.CommaText();
  arrays.SetIncludedIndicators(included);
  // A zero in any of these codes ends the run quietly, before data is read or the library is
  // called.
  if (FNutsCode == 0 || FStatCropNo == 0 || FDecade == 0) return;

  TakeData();
  TransformYears();
  // Dumped after TransformYears, so the years appear as the library will receive them.
  if (FDebugLevel > 0) {
    DumpYields(run.Yields);
    DumpYears(run.Years);
    DumpIndicatorValues(run.Values);
    DumpIndicators(run.Free);
    DumpOptions(FOptions);
  }
  // Must come before CallLibrary, which sets FNumTValues; a later reset would put it back to 0. If
  // the library then fails, the output stays empty rather than showing old rows.
  Reset();
  CallLibrary(aRoutines);
  ReportStatus();

  // The steps below depend on their order. Bands colour entire rows, so the t-value colours come
  // after them, and the selection comes last because it leaves warning colours in place.
  const std::vector<int> list = DisplayList();
  BuildHeaders();
  BuildRows(list);
  if (FRegressionMethod == rmBestSubset) BuildBands();
  ApplyTValueColours();
  CollectNonAliased();
  FHasResult = true;
  SelectRow(Preselect());
}

void TRegressionOutput::TakeData() {
  TRunData& run = *FRun;
  TArrayManager& arrays = TArrayManager::Instance();
  run.Years = arrays.GetCropYears();
  run.Yields = arrays.GetYields();
  run.Values = arrays.GetIndicatorData();
  run.NumObs = arrays.NumObservations();
  if (run.NumObs > kMaxYears)
    throw std::runtime_error("Too many years: " + std::to_string(run.NumObs) + " observations, at most " +
                             std::to_string(kMaxYears) + " can be used.");
  if (FCalibrationMode && run.NumObs >= 1) {
    // A last year that differs from the target is reported, but the run continues with that last
    // observation.
    if (FTargetYear != Rounded(run.Years[run.NumObs]))
      GetUserMessage().setText("Last crop year is not equal to given target year!", umtError);
    const int columns = std::min(arrays.GetIndicatorNames().Count(), kMaxIndicators);
    // In calibration mode the indicator values of the last observation are overwritten with
    // CalibrationCode, for the columns that have a name and fit the matrix.
    for (int column = 1; column <= columns; ++column) run.Values(run.NumObs, column) = CalibrationCode;
  }
  // Copied before TransformYears may replace the years by logarithms; the saved record needs
  // calendar years.
  run.PlainYears = run.Years;
}

// Without the logarithm the offset goes to the library. With it, the offset is already part of the
// values, so the library gets 0. With offset 1989, 1990 becomes ln 1 = 0 and 1999 becomes ln 10,
// about 2.303.
void TRegressionOutput::TransformYears() {
  TRunData& run = *FRun;
  if (FTransformType != tfLogarithmic) {
    run.YearOffset = FYearOffset;
    return;
  }
  // All years are checked before the first is changed, so a failure leaves them intact. The
  // negated comparison also catches NaN.
  for (int i = 1; i <= run.NumObs; ++i)
    if (!(run.Years[i] - FYearOffset > 0))
      throw std::runtime_error("The year offset " + FormatGeneral6(FYearOffset) +
                               " does not lie before every year (" + FormatGeneral6(run.Years[i]) +
                               "), as the logarithmic transform needs. Choose an earlier year offset.");
  for (int i = 1; i <= run.NumObs; ++i) run.Years[i] = std::log(run.Years[i] - FYearOffset);
  run.YearOffset = 0;
}

void TRegressionOutput::CallLibrary(const quenlib::TQuenlibRoutines& aRoutines) {
  TRunData& run = *FRun;
  const TIndicatorPropArray signs = SignsFromText(FCoeffSigns);
  const TIndicatorPropArray order = OrderFromText(FIndicatorRanks);
  // The changes are made to a copy because FOptions is still needed: DisplayList takes the
  // analyst's own number of models per size from slot 8, while the library is always given 40.
  TOptionsArray options = FOptions;
  options[2] = std::fabs(options[2]);
  options[3] = std::fabs(options[3]);
  options[8] = 40;
  const std::int32_t numObs = run.NumObs, ldObs = kMaxYears, numInd = kMaxIndicators, trend = FTimetrend;
  const std::int32_t orth = 0, ldStats = kMaxModelRows, numCols = kMaxCoefficients;
  const std::int32_t nForced = run.NumForced, nFree = run.NumFree;
  const double missing = MissingValue;
  double s2full = MissingValue;
  std::int32_t status = 0;
  if (FRegressionMethod == rmSingleFree) {
    aRoutines.SINGLE(&numObs, run.Yields.data(), run.Years.data(), run.Values.data(), &ldObs, &numInd, &trend,
                     &s2full, &orth, &run.YearOffset, &missing, options.data(), order.data(), signs.data(),
                     &nForced, &nFree, run.Forced.data(), run.Free.data(), &ldStats, &numCols,
                     run.Statistics.data(), run.TValues.data(), run.TCodes.data(), &status, run.BestModels.data());
    FResidualMeanSquareFull = MissingValue;
    // One column for the free indicator, plus trend terms and forced indicators: a linear trend
    // and two forced ones give 1 + 2 + 1 = 4.
    FNumTValues = FTimetrend + run.NumForced + 1;
    // One model for each free indicator and one without any.
    run.NumBest = run.NumFree + 1;
  } else {
    std::int32_t numBest = 0, numTValues = 0;
    aRoutines.BESTSUBSET(&numObs, run.Yields.data(), run.Years.data(), run.Values.data(), &ldObs, &numInd, &trend,
                         &s2full, &orth, &run.YearOffset, &missing, options.data(), order.data(), signs.data(),
                         &nForced, &nFree, run.Forced.data(), run.Free.data(), &ldStats, &numCols,
                         run.Statistics.data(), run.TValues.data(), run.TCodes.data(), &status, &numBest,
                         &numTValues, run.Included.data(), run.Excluded.data(), run.BestModels.data());
    FResidualMeanSquareFull = s2full;
    // Both counts come from the library and later bound loops over fixed matrices, so they are
    // held to the matrix sizes.
    FNumTValues = std::clamp<int>(numTValues, 0, kMaxCoefficients);
    run.NumBest = std::clamp<int>(numBest, 0, kMaxModelRows);
  }
  FStatus = status;
}

// The library refuses the options as a whole; the analyst needs to know which one to mend.
std::string TRegressionOutput::WrongOptionText() const {
  // Written as negated ranges so that NaN is reported too. The VIF limit matters only for the
  // best-subset search.
  if (!(FOptions[4] >= 0 && FOptions[4] <= 1)) return "Significance level not within usual range";
  if (FRegressionMethod == rmBestSubset && !(FOptions[6] >= 1)) return "Maximum VIF cannot be smaller than 1.0!";
  return "";
}

// A positive status raises and ends the run, a negative one is shown as information and the run
// goes on. Status 8 gets the offending option added when one can be named.
void TRegressionOutput::ReportStatus() {
  if (FStatus == 8 && !WrongOptionText().empty())
    throw std::runtime_error(GetErrorMessage(FStatus) + ": " + WrongOptionText());
  if (FStatus > 0) throw std::runtime_error(GetErrorMessage(FStatus));
  if (FStatus < 0) GetUserMessage().setText(GetErrorMessage(FStatus), umtInfo);
  const TRunData& run = *FRun;
  // Compares the requested terms with those the library kept: a linear trend, five free and two
  // forced indicators make 8, so 7 t-values mean one was aliased.
  if (FRegressionMethod == rmBestSubset && FTimetrend + run.NumFree + run.NumForced - FNumTValues >= 1) {
    // Every aliased indicator is named, free ones as well as forced ones.
    std::string numbers;
    // The list of excluded indicators ends at its first 0.
    for (int i = 1; i <= kMaxCoefficients && run.Excluded[i] != 0; ++i)
      numbers += (numbers.empty() ? "" : ", ") + TwoDigits(run.Excluded[i]);
    GetUserMessage().setText("Some indicators are linearly related (aliased). The indicators " + numbers +
                                 " were excluded for that reason.",
                             umtWarning);
  }
}

std::vector<int> TRegressionOutput::DisplayList() const {
  const TRunData& run = *FRun;
  std::vector<int> list;
  if (FRegressionMethod == rmSingleFree) {
    for (int m = 1; m <= run.NumFree + 1; ++m) {
      // The model without a free indicator has 0 in statistic 2 and passes the filter regardless.
      // For the others the code in column 1, that of the free indicator, decides.
      const bool shown = !FilterActive() || Stat(m, 2) == 0 ||
                         TRegrModelHelper::IsModelToDisplay(FOptions[2], FOptions[3], run.TCodes(m, 1)) != 0;
      if (shown) list.push_back(m);
    }
    return list;
  }
  // The first model of a best-subset run is listed without any test, so this list is never empty.
  list.push_back(1);
  const int maxFree = Rounded(FOptions[7]);
  const int perSize = Rounded(FOptions[8]);
  for (int m = 2; m <= run.NumBest; ++m) {
    // Size limits are tested first, then the filter on t-values. The helper's overloads differ in
    // their arguments and in what they examine.
    if (!TRegrModelHelper::IsModelToDisplay(m, perSize, maxFree, run.Statistics)) continue;
    if (FilterActive()) {
      // Element 0 stays unused, since the helper gets the codes counted from 1 like the matrix
      // columns.
      TIntArray codes(static_cast<std::size_t>(FNumTValues) + 1, 0);
      for (int j = 1; j <= FNumTValues; ++j) codes[static_cast<std::size_t>(j)] = run.TCodes(m, j);
      if (TRegrModelHelper::IsModelToDisplay(FNumTValues, FOptions[2], FOptions[3], codes) == 0) continue;
    }
    list.push_back(m);
  }
  return list;
}

void TRegressionOutput::BuildHeaders() {
  const TRunData& run = *FRun;
  const TStatsManager& stats = TStatsManager::Instance();
  for (int i = 0; i < FStatsToDisplay.Count() && i < kOutputMaxStats; ++i) {
    std::string label = FStatsToDisplay[i];
    for (int k = 0; k < stats.Count(); ++k) {
      const std::string& line = stats.Strings(k);
      const auto eq = line.find('=');
      // Lines have the form key=label. A key that is not found keeps itself as heading, and a line
      // without "=" gives an empty one.
      if (line.substr(0, eq) == FStatsToDisplay[i]) label = eq == std::string::npos ? "" : line.substr(eq + 1);
    }
    FStatisticHeaders.push_back(label);
  }
  static const char* const kTrendNames[] = {"no trend", "linear trend", "quadr. trend"};
  FModelHeader = std::string("consists of ") + kTrendNames[FTimetrend];
  for (int i = 1; i <= run.NumForced; ++i) FModelHeader += " + " + TwoDigits(run.Forced[i]);
  FModelHeader += " (forced)\r\nand free:";

  if (FRegressionMethod == rmSingleFree) {
    // The order free, trend, forced follows the t-value columns of the single search;
    // CollectNonAliased computes its column from the same order.
    FCoefficientNames.push_back("free indicator");
    if (FTimetrend >= 1) FCoefficientNames.push_back("linear term");
    if (FTimetrend == 2) FCoefficientNames.push_back("quadr. term");
    for (int i = 1; i <= run.NumForced; ++i) FCoefficientNames.push_back(TwoDigits(run.Forced[i]));
  } else {
    // Each column is named by the library's entry for it: an indicator, or -1 / -2 for the trend.
    for (int j = 1; j <= FNumTValues; ++j) {
      const int entry = run.Included[j];
      FCoefficientNames.push_back(entry > 0 ? TwoDigits(entry) : (entry == -1 ? "linear term" : "quadr. term"));
    }
  }
  FCoefficientNames.resize(static_cast<std::size_t>(FNumTValues));
}

void TRegressionOutput::BuildRows(const std::vector<int>& aList) {
  const TRunData& run = *FRun;
  // Taken once per call, so all rows of a run carry the same number in their targets.
  const int runNumber = ++gRunNumber;
  const int perStatColumns = std::min(FStatsToDisplay.Count(), kOutputMaxStats);
  std::vector<int> statColumns;  // statistics-matrix column of each shown key, 0 when unknown
  for (int i = 0; i < perStatColumns; ++i) {
    int column = 0;
    const TStatsManager& stats = TStatsManager::Instance();
    for (int k = 0; k < stats.Count(); ++k)
      if (stats.Strings(k).substr(0, stats.Strings(k).find('=')) == FStatsToDisplay[i]) column = k + 3;
    statColumns.push_back(column);
  }
  for (const int m : aList) {
    TOutputModelRow row;
    row.Model = m;
    std::string id, text;
    if (FRegressionMethod == rmSingleFree) {
      // Statistic 2 holds the number of the model's one free indicator.
      const int number = Rounded(Stat(m, 2));
      row.NumFree = number > 0 ? 1 : 0;
      if (number > 0) id = text = TwoDigits(number);
    } else if (Rounded(Stat(m, 2)) > 0) {
      row.NumFree = Rounded(Stat(m, 2));
      for (int j = 1; j <= FNumTValues; ++j) {
        const int entry = run.Included[j];
        if (IsMissing(run.TValues(m, j)) || entry <= 0 || !CheckIndicatorStatus(entry, run.NumFree, run.Free))
          continue;
        id += (id.empty() ? "" : ",") + TwoDigits(entry);
        text += " + " + TwoDigits(entry);
      }
    }
    if (id.empty()) {
      // "0" is an id that ModelIndicatorNumbers skips, and the word "none" is looked for again
      // when missing t-values are written below.
      id = "0";
      text = "none";
    }
    // Two indicators in run 12 give "03,07&12"; ModelId cuts at the ampersand.
    row.Target = id + "&" + std::to_string(runNumber);
    row.Text = text;
    // ResultIsAvailable reads the prediction back from this text, so the value passed on is
    // rounded to three decimals.
    row.Forecast = FormatFixed(Stat(m, 9), 7, 3);
    for (const int column : statColumns) {
      if (column < 1 || column > TStatisticsMatrix::Columns) {
        // An unknown key still gets an empty cell, otherwise the later statistics would slide
        // under the wrong headings.
        row.Statistics.push_back("");
        continue;
      }
      double value = Stat(m, column);
      if (IsMissing(value)) {
        row.Statistics.push_back("*");
        continue;
      }
      if (FRegressionMethod == rmBestSubset && column == kMallowsCp)
        value = CorrectMallowsCp(row.NumFree + FTimetrend + 1, value);
      row.Statistics.push_back(FormatFixed(value, 6, 2));
    }
    // The cells must exist before BuildBands and ApplyTValueColours, which overwrite them by
    // position.
    row.Colours.assign(static_cast<std::size_t>(ColumnCount()), kOutputWhite);
    for (int j = 1; j <= FNumTValues; ++j) {
      // A missing t-value in a best-subset model is a dash. In the single search it means an
      // aliased term, except in the first column of the model without a free indicator, where
      // there is nothing to test.
      const double t = run.TValues(m, j);
      if (!IsMissing(t))
        row.TValues.push_back(FormatFixed(t, 6, 2));
      else if (FRegressionMethod == rmBestSubset || (j == 1 && row.Text.find("none") != std::string::npos))
        row.TValues.push_back("-");
      else
        row.TValues.push_back("alias");
    }
    FRows.push_back(std::move(row));
  }
}

void TRegressionOutput::BuildBands() {
  // A model with more free indicators than the one before it takes the other shade.
  TColourBgr shade = kOutputWhite;
  int previousSize = 0;
  for (std::size_t r = 0; r < FRows.size(); ++r) {
    // Sizes 0, 1, 1, 2 give white, grey, grey, white. The shade changes only when the size grows,
    // not when it falls.
    if (r > 0 && FRows[r].NumFree > previousSize) shade = shade == kOutputWhite ? kOutputGrey : kOutputWhite;
    previousSize = FRows[r].NumFree;
    std::fill(FRows[r].Colours.begin(), FRows[r].Colours.end(), shade);
  }
}

void TRegressionOutput::ApplyTValueColours() {
  for (TOutputModelRow& row : FRows)
    for (int j = 1; j <= FNumTValues; ++j) {
      // Codes are fetched by model number, since hidden models make row and matrix positions
      // differ. A code other than 1, 2 or 3 leaves the band colour.
      const int code = FRun->TCodes(row.Model, j);
      TColourBgr& cell = row.Colours[static_cast<std::size_t>(kOutputFirstTValueColumn + j - 1)];
      if (code == 1) cell = kOutputWrongSign;
      if (code == 2) cell = kOutputNotSignificant;
      if (code == 3) cell = kOutputBothNotGood;
    }
}

void TRegressionOutput::CollectNonAliased() {
  const TRunData& run = *FRun;
  std::string numbers;
  if (FRegressionMethod == rmSingleFree) {
    for (int i = 1; i <= run.NumForced; ++i) {
      // Skips the free indicator and the trend terms: with a linear trend the first forced
      // indicator is in column 1 + 1 + 1 = 3.
      const int column = FTimetrend + 1 + i;
      if (column <= kMaxCoefficients && !IsMissing(run.TValues(1, column)) && run.Forced[i] != 0)
        numbers += (numbers.empty() ? "" : ",") + TwoDigits(run.Forced[i]);
    }
  } else {
    // Here the library's own column list tells which forced indicators remained, so an aliased one
    // is simply absent from it.
    for (int j = 1; j <= FNumTValues; ++j)
      if (run.Included[j] > 0 && CheckIndicatorStatus(run.Included[j], run.NumForced, run.Forced))
        numbers += (numbers.empty() ? "" : ",") + TwoDigits(run.Included[j]);
  }
  SetNonAliasedIndicators(numbers);
}

// Numbers follow the row order, which lets Preselect turn a position found in this list into a row
// index.
std::string TRegressionOutput::ModelList() const {
  std::string list;
  for (const TOutputModelRow& row : FRows) list += (list.empty() ? "" : ",") + std::to_string(row.Model);
  return list;
}

int TRegressionOutput::PositionOf(int aModel) const {
  for (std::size_t r = 0; r < FRows.size(); ++r)
    if (FRows[r].Model == aModel) return static_cast<int>(r);
  // Happens when the filter or the size limits have hidden the model.
  return -1;
}

// Looks at the first row of each larger size and moves on only if its corrected Cp is more than 10
// percent better. From 10, a value of 8.5 is taken (1.5 > 1), 9.2 is not (0.8 < 1). Rows without
// free indicators are passed over; if nothing qualifies, row 0 is returned.
int TRegressionOutput::MallowsChoice() const {
  double best = std::numeric_limits<double>::max();
  int choice = 0;
  int lastSize = 0;
  for (std::size_t r = 0; r < FRows.size(); ++r) {
    const TOutputModelRow& row = FRows[r];
    if (row.NumFree <= lastSize) continue;
    lastSize = row.NumFree;
    const double cp = CorrectMallowsCp(row.NumFree + FTimetrend + 1, Stat(row.Model, kMallowsCp));
    if (best - cp > std::fabs(0.1 * best)) {
      best = cp;
      choice = static_cast<int>(r);
    }
  }
  return choice;
}

int TRegressionOutput::Preselect() const {
  if (FRows.empty()) return -1;
  const std::string list = ModelList();
  const int c = FBestModelSelection;
  // Criteria 3 and 6 and Mallows' Cp are decided among the shown rows. The helper counts positions
  // from 1, hence the subtraction.
  switch (c) {
    case 3: return TRegrModelHelper::GetModelWithHighestStatistic(list, 3, FRun->Statistics) - 1;
    case kMallowsCp: return MallowsChoice();
    case 6: return TRegrModelHelper::GetModelWithLowestStatistic(list, 6, FRun->Statistics) - 1;
    default: break;
  }
  if (c < 1 || c > TModelArray::Size) throw EAssertionFailed("Wrong selection criterion!");
  // Other criteria start from the library's best model. If it is not shown, criteria 4, 8, 10 and
  // 11 fall back on the best shown row, and the rest raise.
  const int position = PositionOf(FRun->BestModels[c]);
  if (position >= 0) return position;
  if (c == 4) return TRegrModelHelper::GetModelWithHighestStatistic(list, 4, FRun->Statistics) - 1;
  if (c == 8 || c == 10 || c == 11)
    return TRegrModelHelper::GetModelWithLowestStatistic(list, c, FRun->Statistics) - 1;
  throw EAssertionFailed("Wrong selection criterion!");
}

// --- selection ---------------------------------------------------------------------------------

void TRegressionOutput::SelectRow(int aIndex) {
  // The old selection is undone first. Only cells in the selection colour are touched, so t-value
  // warnings survive; a text with one "+" turns grey, with two white.
  for (TOutputModelRow& row : FRows) {
    // A row gets back the band its number of "+" signs gives it.
    int pluses = 0;
    for (const char c : row.Text) pluses += c == '+' ? 1 : 0;
    for (TColourBgr& cell : row.Colours)
      if (cell == kOutputSelected) cell = pluses % 2 == 1 ? kOutputGrey : kOutputWhite;
  }
  // An index outside the rows clears the selection instead of raising.
  FSelectedRow = aIndex >= 0 && aIndex < static_cast<int>(FRows.size()) ? aIndex : -1;
  if (FSelectedRow < 0) return;
  for (TColourBgr& cell : FRows[static_cast<std::size_t>(FSelectedRow)].Colours)
    if (cell == kOutputWhite || cell == kOutputGrey) cell = kOutputSelected;
}

bool TRegressionOutput::ResultIsAvailable(double& aPrediction, std::string& aAnchor) const {
  if (FSelectedRow < 0) return false;
  const TOutputModelRow& row = FRows[static_cast<std::size_t>(FSelectedRow)];
  if (row.Forecast.empty()) return false;
  // In calibration mode the caller gets CalibrationCode in place of a forecast; the anchor is
  // still that of the selected row.
  if (FCalibrationMode) {
    aPrediction = CalibrationCode;
  } else {
    double value = 0;
    if (!TryStrToFloatFixed(Trim(row.Forecast), value))
      throw EConvertError(row.Forecast + " is not a valid floating point number!");
    aPrediction = value;
  }
  aAnchor = row.Target.substr(0, 255);
  return true;
}

std::string TRegressionOutput::GetModelSpec() const {
  double prediction = 0;
  std::string anchor;
  return ResultIsAvailable(prediction, anchor) ? anchor : "";
}

std::string TRegressionOutput::GetNonAliasedIndicators() const { return FNonAliasedIndicators.CommaText(); }

// Takes numbers and stores indicator codes; entries that are no number are skipped.
// ModelIndicatorNumbers converts them back.
void TRegressionOutput::SetNonAliasedIndicators(const std::string& aNumbers) {
  FNonAliasedIndicators.Clear();
  TStringList numbers;
  numbers.SetCommaText(aNumbers);
  TArrayManager& arrays = TArrayManager::Instance();
  for (int i = 0; i < numbers.Count(); ++i) {
    long long number = 0;
    if (TryStrToIntFixed(Trim(numbers[i]), number))
      FNonAliasedIndicators.Add(arrays.GetIndicatorCode(static_cast<int>(number)));
  }
}

std::string TRegressionOutput::LinkHint(const std::string& aTarget) const {
  const std::string id = aTarget.substr(0, aTarget.find('&'));
  // A best subset of several indicators has no one name; its link text lists their numbers.
  if (FRegressionMethod == rmBestSubset && id.find(',') != std::string::npos) return "";
  return IndicatorNameOf(id);
}

std::string TRegressionOutput::CoefficientHint(std::size_t aColumn) const {
  if (FRegressionMethod != rmBestSubset || aColumn >= FCoefficientNames.size()) return "";
  const std::string& header = FCoefficientNames[aColumn];
  // Trend headings are recognised by the word "term"; the others are indicator numbers whose name
  // can be looked up.
  return header.find("term") == std::string::npos ? IndicatorNameOf(header) : "";
}

// Free indicators come first, then the forced ones that were not aliased: target "03,07&12" with
// forced indicator 11 gives 3, 7, 11. The record is refitted in this order. A bad row index gives
// an empty list.
std::vector<int> TRegressionOutput::ModelIndicatorNumbers(int aRowIndex) const {
  std::vector<int> numbers;
  if (aRowIndex < 0 || aRowIndex >= static_cast<int>(FRows.size())) return numbers;
  const TOutputModelRow& row = FRows[static_cast<std::size_t>(aRowIndex)];
  const std::string id = row.ModelId();
  TStringList parts;
  parts.SetCommaText(id);
  for (int i = 0; i < parts.Count(); ++i) {
    long long number = 0;
    if (TryStrToIntFixed(Trim(parts[i]), number) && number > 0) numbers.push_back(static_cast<int>(number));
  }
  TStringList forced;
  forced.SetCommaText(GetNonAliasedIndicators());
  TArrayManager& arrays = TArrayManager::Instance();
  for (int i = 0; i < forced.Count(); ++i) {
    long long number = 0;
    if (TryStrToIntFixed(arrays.GetIndicatorNumber(forced[i]), number) && number > 0)
      numbers.push_back(static_cast<int>(number));
  }
  return numbers;
}
