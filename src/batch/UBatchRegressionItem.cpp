/*
 * Loads one item's years, yields and indicator values, drops years with gaps, settles the trend
 * order, searches for candidate models, picks one row, fits it again and saves it with its
 * settings. Run drives the steps in a fixed order, since they hand data on through fields and
 * through the search and coefficient tables lent by the runner. Too little data, a failed trend
 * and a rejected search end in a log line and kEndedInLog, while exceptions pass to the caller.
 * Arrays count from 1, and slot n, the last observation, is treated as the target year.
 */
#include "batch/UBatchRegressionItem.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

#include "batch/UBatchIndicators.h"
#include "batch/UBatchModelChoice.h"
#include "batch/UBatchSave.h"
#include "batch/UCombiner.h"
#include "models/UDebugDumps.h"
#include "framework/UFixedFormat.h"
#include "models/URegrStatusTexts.h"
#include "models/UResultsManager.h"
#include "models/UStatsManager.h"
#include "framework/UArrayManager.h"
#include "framework/UIniObject.h"
#include "framework/UMissingDataHandler.h"
#include "framework/UPersistentObject.h"
#include "framework/UTextUtilities.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "platform/QuenlibApi.h"

namespace {

// These sizes describe the matrices whose raw storage goes to the numerical routines, so they must
// match the declared extents, not the part that is filled.
constexpr std::int32_t kLdObs = kMaxYears;
constexpr std::int32_t kNumIndicatorColumns = kMaxIndicators;
constexpr std::int32_t kLdStats = kMaxModelRows;
constexpr std::int32_t kNumStatsColumns = kMaxCoefficients;
constexpr std::int32_t kLdCoef = kMaxCoefficients;
constexpr std::int32_t kNoOrthPol = 0;

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// A text that is no integer leaves aValue as it was, so callers set their default before the call:
// FitTrend, for example, starts from 4.
bool ReadInt(const std::string& aText, int& aValue) {
  long long value = 0;
  if (!TryStrToIntFixed(aText, value)) return false;
  aValue = static_cast<int>(value);
  return true;
}

// Unlike ReadInt, this returns the default in place of an unreadable text.
double ReadReal(const std::string& aText, double aDefault = 0) {
  double value = 0;
  return TryStrToFloatFixed(aText, value) ? value : aDefault;
}

// The indicator number of a code: the first two characters of its name; 0 when unknown.

double FilterOption(TDisplayFilterType aType) {
  // The sign tells exclude from highlight only for a moment: SetSearchOptions takes the absolute
  // value afterwards.
  switch (aType) {
    case dfHighlight: return 1;
    case dfExclude: return -1;
    default: return 0;
  }
}

}  // namespace

// Both references must outlive the item. The settings are also written to: Run may add excluded
// years or change the model ordering, and the changed settings are what gets saved.
TBatchRegressionItem::TBatchRegressionItem(IBatchItemContext& aRunner, TRegressionSettings& aSettings)
    : FRunner(aRunner), FSettings(aSettings) {}

TBatchRegressionItem::~TBatchRegressionItem() = default;

void TBatchRegressionItem::Log(const std::string& aText) { FRunner.AddLogLine(aText); }

std::string TBatchRegressionItem::Prefix() const { return IBatchItemContext::ProgressPrefix(FRunner.Progress()); }

std::string TBatchRegressionItem::AreaCropDekad() const {
  return "area " + std::to_string(FSettings.GetNUTS_CODE()) + ", crop " +
         std::to_string(FSettings.GetSTAT_CROP_NO()) + ", dekad " + std::to_string(FSettings.GetDECADE());
}

// --- the steps -----------------------------------------------------------------------------------

int TBatchRegressionItem::Run() {
  // The item's second load, after it excluded years, takes the rows of its first.
  struct TReuseRows {
    TReuseRows() { TArrayManager::Instance().SetReuseRows(true); }
    // Runs on each way out of Run, also when a step raises. An exception leaving a destructor
    // would end the process, hence the catch.
    ~TReuseRows() {
      try {
        TArrayManager::Instance().SetReuseRows(false);
      } catch (...) {  // nothing kept without a manager
      }
    }
  } reuseRows;
  InitialiseIO();
  FCalibration = FSettings.AsCalibrationMode() != 0;
  FRunner.SetCalibrationMode(FCalibration);
  FSingleFree = FSettings.GetModelingMethod() == TRegrModelHelper::RegressionMethodToStr(rmSingleFree);

  // The selection has to be set before FetchData, which reads whatever the array manager currently
  // selects.
  SetArrayManagerSelection();
  FetchData();
  if (FCalibration) ApplyCalibrationCode();

  const int required = FSettings.GetNumOfRequiredObs();
  if (required > n) {
    Log(Prefix() + "Not enough observations found in STAT_REGION for " + AreaCropDekad() + ": found " +
        std::to_string(n) + ", required " + std::to_string(required));
    return kEndedInLog;
  }
  // A negative answer means too few complete years; otherwise it is the number of years left, and
  // the settings may now exclude more years than at the first load.
  const int usable = ExcludeYearsWithMissingIndicators();
  if (usable < 0) {
    Log(Prefix() + "Not enough indicator values for " + AreaCropDekad() + ".");
    return kEndedInLog;
  }
  // The second load applies the enlarged exclusion list. It replaces the indicator values, so the
  // calibration code has to be written again.
  if (usable >= 1) {
    SetArrayManagerSelection();
    FetchData();
    if (FCalibration) ApplyCalibrationCode();
  }
  // Checked after the reload, because the steps below use slot n, which needs at least one
  // observation.
  if (n < 1) {
    Log(Prefix() + "Not enough observations found in STAT_REGION for " + AreaCropDekad() + ": found 0, required " +
        std::to_string(required));
    return kEndedInLog;
  }
  // In calibration mode the last row holds the calibration code instead of data, so there is
  // nothing to look for.
  if (!FCalibration && !TargetYearDataAvailable()) {
    Log(Prefix() + "No indicator values for targetYear " + FormatFixed(FYears[n], 4, 0) + ", for " +
        AreaCropDekad() + ".");
    return kEndedInLog;
  }

  SetCoefficientSigns();
  // The slots count from 1 but the order values from 0: slot 1 holds 0, slot 2 holds 1.
  for (int i = 1; i <= kMaxIndicators; ++i) FOrder[i] = i - 1;
  // Comes after the messages and checks that need calendar years, and before FitTrend and the
  // searches, which take the transformed ones. FitTrend in turn must precede Search, which needs
  // the trend order.
  TransformYears();
  SetSearchOptions(FSettings.GetModelingMethod());
  if (!FitTrend()) return kEndedInLog;
  if (FRunner.DebugLevel() >= 1) DumpInputs();

  int status = Search();
  if (quenlib::IsRejected(status)) {
    Log(Prefix() + "Error finding the model for " + AreaCropDekad() + ": " +
        TRegrStatusTexts::GetErrorMessage(status));
    return kEndedInLog;
  }
  TSearchResults& search = FRunner.Search();
  // This status means that the search ran without the free indicators because there were too few
  // observations, so its rows say nothing about them; the brute force fills the tables anew.
  if (status == quenlib::kStatusIndicatorsDropped && !FSingleFree) {
    Log(Prefix() + "Unable to use the best subset method, about to use brute force instead for " +
        AreaCropDekad());
    BruteForceSearch();
    if (search.FNumBestModels >= 1) status = quenlib::kStatusOk;
    // Ordering 5 is Mallows Cp, which is not available here. The switch to 4 is made in the
    // settings, so ChooseModel uses it and the saved run shows it.
    if (FSettings.GetModelOrdering() == "5") {
      FSettings.SetModelOrdering("4");
      Log("Not able to calculate Mallows Cp, using adjusted R-squared instead");
    }
  }
  if (quenlib::IsWarning(status))
    Log(Prefix() + "Problems encountered whilst trying models for " + AreaCropDekad() + ": " +
        TRegrStatusTexts::GetErrorMessage(status));

  const int b = ChooseModel();
  std::vector<int> numbers;
  // The codes and numbers come back in the same order. Refit puts the indicators into the model in
  // that order, which is what lets IndicatorValuePairs find a code's coefficient row by its
  // position.
  std::string codes = IncludedIndicatorCodes(b, numbers);
  TStatisticsArray refitStats;
  // Must run before the value pairs and the record are made: both read the coefficient table that
  // this call fills.
  Refit(numbers, refitStats);
  // When the search left the prediction missing, the refit supplies it; the tolerance of 0.1
  // avoids an exact comparison with the missing code.
  if (b >= 1 && std::fabs(search.SummaryStats(b, quenlib::modelrow::kPrediction) - search.MissingValCode) < 0.1)
    search.SummaryStats(b, quenlib::modelrow::kPrediction) = refitStats[quenlib::summary::kPrediction];

  TStringList codeList;
  codeList.SetCommaText(codes);
  std::string pValues, tValues;
  if (!Trim(codes).empty()) {
    pValues = IndicatorValuePairs(codeList, FTrendOrder, quenlib::coef::kPValue, FRunner.Coefficients());
    tValues = IndicatorValuePairs(codeList, FTrendOrder, quenlib::coef::kTValue, FRunner.Coefficients());
    // From here on codes no longer holds a plain list but pairs of code and estimate, such as
    // "12=0.35".
    codes = IndicatorValuePairs(codeList, FTrendOrder, quenlib::coef::kEstimate, FRunner.Coefficients());
  }

  TArrayManager& arrays = TArrayManager::Instance();
  // The calendar years kept by FetchData are passed, since FYears may hold logarithms by now.
  const std::string excluded =
      ModelExcludedYears(arrays.GetStartYear(), arrays.GetEndYear(), FPlainYears, n,
                         FSettings.AsTransformType() == tfLogarithmic, FSettings.GetExcludedYears());

  TForecastedNutsYield forecast;
  std::unique_ptr<TRegressionIndicatifs> record = BuildRegressionRecord(b);
  forecast.SetFORECASTED_YIELD(b >= 1 ? FiniteOrMissing(search.SummaryStats(b, quenlib::modelrow::kPrediction), nullptr) : MissingValue);
  record->SetIncludedIndicators(codes);
  record->SetExcludedYears(excluded);
  record->SetIndicatorTValues(tValues);
  record->SetIndicatorPValues(pValues);
  record->SetDirty(false);

  TSettingsManager& manager = TSettingsManager::Instance();
  manager.SetBusy(false);
  TForecastRun run = BatchForecastRun(FSettings, "R", manager.GetRunId());
  forecast.SetRUN_ID(run.GetRUN_ID());
  record->SetRUN_ID(run.GetRUN_ID());

  // Without the INI key, or in calibration mode, the run is still saved with its model and fit
  // statistics; only the forecast and its two standard errors become missing.
  if (TIniObject::Instance().getValue("SaveForecastedYield") != "Y" || FCalibration) {
    forecast.SetFORECASTED_YIELD(MissingValue);
    record->SetSTD_ERR_PRED_MEAN(MissingValue);
    record->SetSTD_ERR_PRED_NEW(MissingValue);
  }

  // The settings go with the run, in the same transaction: a failed save leaves nothing behind.
  SaveBatchRun(run, *record, forecast, FSettings);
  // The identifier is read from run again after the save, not from the value obtained earlier.
  return run.GetRUN_ID();
}

// The search tables belong to the runner and still hold the previous item's rows. They are zeroed
// because SelectBestModel takes a zero criterion as the end of the rows, and because options that
// SetSearchOptions does not set must count as 0.
void TBatchRegressionItem::InitialiseIO() {
  TSearchResults& search = FRunner.Search();
  FTrendOrder = 0;
  FYearOffset = 1965.0;
  search.Options.Fill(0);
  FNumForced = 0;
  FNumFree = 0;
  search.SummaryStats.Fill(0);
  search.TValues.Fill(0);
  search.TCodes.Fill(0);
  FIncluded.Fill(0);
  FExcluded.Fill(0);
  FBestModels.Fill(0);
  FForced.Fill(0);
  FFree.Fill(0);
}

void TBatchRegressionItem::SetArrayManagerSelection() {
  TArrayManager& arrays = TArrayManager::Instance();
  // On the second call this list includes the years that ExcludeYearsWithMissingIndicators added.
  arrays.SetExcludedYears(FSettings.GetExcludedYears());
  arrays.SetStartYear(FSettings.AsStartYear());
  arrays.SetEndYear(FSettings.AsEndYear());
  arrays.SetStatCropNo(FSettings.GetSTAT_CROP_NO());
  arrays.SetNutsCode(FSettings.GetNUTS_CODE());
  arrays.SetTargetYear(FSettings.GetTARGET_YEAR());
  arrays.SetDecade(FSettings.GetDECADE());
  // Forced codes come first, then the free ones: "A" and "B,C" give "A,B,C", and an empty part
  // leaves no stray comma.
  std::string included = FSettings.GetForcedIndicators();
  const std::string free = FSettings.GetFreeIndicators();
  if (!free.empty()) included += (included.empty() ? "" : ",") + free;
  if (!included.empty()) arrays.SetIncludedIndicators(included);
}

void TBatchRegressionItem::FetchData() {
  FForced = IndicatorNumbersFromCodes(FSettings.ForcedIndicatorList());
  FFree = IndicatorNumbersFromCodes(FSettings.FreeIndicatorList());
  TArrayManager& arrays = TArrayManager::Instance();
  FYears = arrays.GetCropYears();
  FYields = arrays.GetYields();
  FValues = arrays.GetIndicatorData();
  n = arrays.NumObservations();
  // Kept for ModelExcludedYears, since TransformYears may overwrite FYears with logarithms.
  FPlainYears = FYears;
}

// Overwrites the indicator values of the last observation in the named columns. A target year that
// differs from that observation is logged but does not stop the item.
void TBatchRegressionItem::ApplyCalibrationCode() {
  TArrayManager& arrays = TArrayManager::Instance();
  // With no observation there is no last row to read or overwrite.
  if (n < 1) return;
  if (arrays.GetTargetYear() != FYears[n]) Log("Last crop year is not equal to given target year!");
  const int columns = std::min(arrays.GetIndicatorNames().Count(), kMaxIndicators);
  for (int column = 1; column <= columns; ++column) FValues(n, column) = CalibrationCode;
}

// The answer is kept together with the excluded years it was made for. Once
// ExcludeYearsWithMissingIndicators has extended that list, the next call asks the handler again,
// so the target-year check uses the indicators that fit the reduced selection.
std::vector<int> TBatchRegressionItem::GoodIndicatorNumbers() {
  if (FGoodForExcluded == FSettings.GetExcludedYears()) return FGoodIndicators;
  TMissingDataHandler handler;
  handler.SetNutsCode(FSettings.GetNUTS_CODE());
  handler.SetStatCropNo(FSettings.GetSTAT_CROP_NO());
  handler.SetDecade(FSettings.GetDECADE());
  int year = 0;
  // Unreadable bounds fall back to the current year and the 15 years before it: in 2020 that is
  // 2005 to 2020.
  handler.SetStartYear(ReadInt(FSettings.GetStartYear(), year) ? year : CurrentYear() - 15);
  handler.SetEndYear(ReadInt(FSettings.GetEndYear(), year) ? year : CurrentYear());
  handler.SetExcludedYears(FSettings.GetExcludedYears());
  std::string names, codes;
  handler.RetrieveGoodIndicatorProps(names, codes);
  TStringList list;
  list.SetCommaText(codes);
  std::vector<int> numbers;
  for (int i = 0; i < list.Count(); ++i) {
    const int number = IndicatorNumberOfCode(list[i]);
    if (number >= 1 && number <= kMaxIndicators) numbers.push_back(number);
  }
  FGoodForExcluded = FSettings.GetExcludedYears();
  FGoodIndicators = numbers;
  return numbers;
}

// A year is dropped as soon as one good indicator is missing in it. With 20 years, 3 of them with
// gaps, 17 remain; if the minimum is 18 the answer is -1 and the settings stay unchanged.
int TBatchRegressionItem::ExcludeYearsWithMissingIndicators() {
  const std::vector<int> good = GoodIndicatorNumbers();
  int count = 0;
  while (count < kMaxYears && FYears[count + 1] != 0) ++count;
  // The set keeps the years ascending and without repeats, for the count as well as for the text
  // written to the settings.
  std::set<int> excluded;
  for (int i = 1; i <= count; ++i)
    for (const int number : good)
      if (FValues(i, number) == MissingValue) {
        excluded.insert(static_cast<int>(std::lround(FYears[i])));
        break;
      }
  const int remaining = count - static_cast<int>(excluded.size());
  if (remaining < FRunner.MinNumAvailYears()) return -1;
  if (!excluded.empty()) {
    std::string list;
    for (const int y : excluded) list += (list.empty() ? "" : ",") + std::to_string(y);
    // Years already excluded stay in front, so "1999" and a new "2003" become "1999,2003".
    const std::string old = FSettings.GetExcludedYears();
    FSettings.SetExcludedYears(old.empty() ? list : old + "," + list);
  }
  return remaining;
}

// Looks only at row n and only at the good indicators; when there are none, the answer is true.
bool TBatchRegressionItem::TargetYearDataAvailable() {
  for (const int number : GoodIndicatorNumbers())
    if (FValues(n, number) == MissingValue) return false;
  return true;
}

int TBatchRegressionItem::CoefficientSign(const std::string& aSigns, int aNumber) {
  // The text begins with "S"; the sign of indicator i is the character after it.
  const std::size_t offset = !aSigns.empty() && aSigns[0] == 'S' ? 1 : 0;
  // With "S+-" indicator 2 lands on position 2, the minus, and yields -1. A number below 1 would
  // wrap around in this unsigned sum, so it is refused before the position is used.
  const std::size_t pos = offset + static_cast<std::size_t>(aNumber) - 1;
  if (aNumber < 1 || pos >= aSigns.size()) return 0;
  return aSigns[pos] == '+' ? 1 : (aSigns[pos] == '-' ? -1 : 0);
}

void TBatchRegressionItem::SetCoefficientSigns() {
  const std::string signs = FSettings.GetSignsOfIndicators();
  for (int i = 1; i <= kMaxIndicators; ++i) FSigns[i] = CoefficientSign(signs, i);
}

// Must run once per load: a second pass would take logarithms of logarithms.
void TBatchRegressionItem::TransformYears() {
  if (FSettings.AsTransformType() == tfLogarithmic) {
    const int offset = FSettings.AsYearOffset();
    for (int i = 1; i <= n; ++i) {
      // The logarithm needs a positive argument, so a year equal to the offset already raises an
      // error, which the runner logs as the item's failure.
      if (FYears[i] - offset <= 0)
        throw std::runtime_error("The year offset " + std::to_string(offset) +
                                 " does not lie before every year, as the logarithmic transform needs");
      FYears[i] = std::log(FYears[i] - offset);
    }
    // The offset has already been taken off the years, so the routines get 0; in the other branch
    // the years stay as they are and the offset is handed over instead.
    FYearOffset = 0;
  } else {
    FYearOffset = ReadReal(FSettings.GetYearOffset(), FSettings.AsYearOffset());
  }
}

void TBatchRegressionItem::SetSearchOptions(const std::string& aMethod) {
  namespace opt = quenlib::option;
  TOptionsArray& options = FRunner.Search().Options;
  options[opt::kModelOrdering] = ReadReal(FSettings.GetModelOrdering());
  options[opt::kDoHighlightWrongSign] = FilterOption(FSettings.AsDisplayFilterSign());
  options[opt::kDoHighlightNonSignif] = FilterOption(FSettings.AsDisplayFilterSignificance());
  options[opt::kSignificance] = FSettings.AsTermSignificanceLevel();
  // For other methods these options keep the 0 from InitialiseIO. The maximum number of free
  // indicators also sets the largest combination size in BruteForceSearch.
  if (aMethod == TRegrModelHelper::RegressionMethodToStr(rmBestSubset)) {
    options[opt::kMaxVif] = ReadReal(FSettings.GetMaxVifMeasure());
    options[opt::kLimitByVif] = options[opt::kMaxVif] > 0 ? 1 : 0;
    options[opt::kMaxNumFree] = FSettings.AsMaxNumFreeIndicators();
  }
  options[opt::kNumModelsInSubset] = 40;
  // Exclude, stored as -1, becomes 1 here, so the search sees the same value for exclude and
  // highlight.
  options[opt::kDoHighlightWrongSign] = std::fabs(options[opt::kDoHighlightWrongSign]);
  options[opt::kDoHighlightNonSignif] = std::fabs(options[opt::kDoHighlightNonSignif]);
  // Both counts were zeroed by InitialiseIO and stay 0 when the text is no number.
  ReadInt(FSettings.GetNumberOfForcedIndicators(), FNumForced);
  ReadInt(FSettings.GetNumberOfFreeIndicators(), FNumFree);
}

// Positive statuses are errors and negative ones describe degenerate but usable fits. The closing
// bar separates texts that FitTrend strings together.
std::string TBatchRegressionItem::TrendErrorText(int aStatus, int aWindow) {
  const char* text = "unknown error|";
  switch (aStatus) {
    case 1: text = "array dimensions (n) not correctly specified, nothing returned|"; break;
    case 2: text = "data (y,year,x) contains one or more missing values, nothing returned|"; break;
    case 3: text = "year is not increasing, nothing returned|"; break;
    case 4: text = "the number of observations must be greater than 1, nothing is returned|"; break;
    case 5: text = "the minwindow must be greater than 3, nothing is returned|"; break;
    case 6: text = "usertrend must be in [0,1] and userlevel must be in (0,1), nothing is returned|"; break;
    case -1: text = "response is constant; plin and pquad are missing, fit1=constant, fit2=constant|"; break;
    case -2:
      text = "a perfect fit was obtained with a linear model; plin and pquad are missing, fit1=linear, "
             "fit2=linear|";
      break;
    case -3:
      text = "a perfect fit was obtained with a quadratic model: pquad is missing, fit1=linear, "
             "fit2=quadratic|";
      break;
    default: break;
  }
  return "Error in window " + std::to_string(aWindow) + ": " + text;
}

// Sets FTrendOrder from the user's choice and the order found by the routine. Each window reports
// its own status: a positive one in any window fails the item with all such texts in one log line,
// while negative ones only become information messages.
bool TBatchRegressionItem::FitTrend() {
  const quenlib::TQuenlibRoutines& lib = FRunner.Routines();
  std::int32_t numObs = n;
  int minWindow = 4;
  ReadInt(TIniObject::Instance().getValue("ShrinkingWindowMinimumSize"), minWindow);
  std::int32_t minWindowSize = minWindow;
  std::int32_t numWindows = 0;
  TYearArray startYears{}, endYears{};
  TPValArray pLinear{}, pQuadratic{};
  TFittedValArray fitLinear{}, fitQuadratic{};
  TErrNumArray errNums{};
  const std::int32_t userTrend = TGeneralModelHelper::TrendModelTypeToInt(FSettings.AsTrendModelType());
  const double userSignificance = FSettings.AsTimetrendSignificanceLevel();
  std::int32_t testTrend = 0;
  const double missing = FRunner.MissingValCode();
  lib.TIMETREND(&numObs, FYields.data(), FYears.data(), &minWindowSize, &numWindows, startYears.data(),
                endYears.data(), pLinear.data(), pQuadratic.data(), fitLinear.data(), fitQuadratic.data(),
                &userTrend, &userSignificance, &testTrend, &missing, errNums.data());
  FTrendOrder = quenlib::TakenTrend(userTrend, testTrend);
  std::string errors;
  for (int i = 1; i <= n && i <= kMaxYears; ++i) {
    if (errNums[i] > 0) errors += TrendErrorText(errNums[i], i);
    if (errNums[i] < 0) {
      const std::string text = TrendErrorText(errNums[i], i);
      // Cuts off the closing bar, which is needed only between joined texts.
      GetUserMessage().setText(text.substr(0, text.size() - 1), umtInfo);
    }
  }
  if (errors.empty()) return true;
  Log(Prefix() + "Error finding order of timetrend: " + errors + " [Area " +
      std::to_string(FSettings.GetNUTS_CODE()) + ", crop " + std::to_string(FSettings.GetSTAT_CROP_NO()) +
      ", dekad " + std::to_string(FSettings.GetDECADE()) + "]");
  return false;
}

// Called after TransformYears, so with a logarithmic transform the dumped years are logarithms.
void TBatchRegressionItem::DumpInputs() {
  DumpYields(FYields);
  DumpYears(FYears);
  DumpIndicatorValues(FValues);
  DumpIndicators(FFree);
  DumpOptions(FRunner.Search().Options);
}

// Fills the runner's tables by the single-free or the best-subset routine and returns its status.
// FNumBestModels and FNumTValues tell the later steps how much of the tables to read.
int TBatchRegressionItem::Search() {
  const quenlib::TQuenlibRoutines& lib = FRunner.Routines();
  TSearchResults& search = FRunner.Search();
  const std::int32_t numObs = n, ldObs = kLdObs, numInd = kNumIndicatorColumns, trend = FTrendOrder;
  const std::int32_t orth = kNoOrthPol, ldStats = kLdStats, numCols = kNumStatsColumns;
  double s2full = MissingValue;
  const double missing = search.MissingValCode;
  std::int32_t status = 0;
  if (FSingleFree) {
    const std::int32_t nForced = FNumForced, nFree = FNumFree;
    lib.SINGLE(&numObs, FYields.data(), FYears.data(), FValues.data(), &ldObs, &numInd, &trend, &s2full,
               &orth, &FYearOffset, &missing, search.Options.data(), FOrder.data(), FSigns.data(), &nForced,
               &nFree, FForced.data(), FFree.data(), &ldStats, &numCols, search.SummaryStats.data(),
               search.TValues.data(), search.TCodes.data(), &status, FBestModels.data());
    search.FNumTValues = FTrendOrder + 1 + FNumForced;
    // One row for each free indicator and one more: 10 free indicators give 11 rows.
    search.FNumBestModels = FNumFree + 1;
    return status;
  }
  // The residual degrees of freedom of the full model: 12 observations with 8 free and 2 forced
  // indicators and a linear trend leave 12 - (8 + 2 + 1 + 1) = 0, which is too few.
  const int d = n - (FNumFree + FNumForced + FTrendOrder + 1);
  if (d <= 0) {  // too few years for the search over the free indicators
    for (int i = 1; i <= FNumFree && i <= kMaxIndicators; ++i) FFree[i] = 0;
    FNumFree = 0;
  }
  const std::int32_t nForced = FNumForced, nFree = FNumFree;
  std::int32_t numBest = 0, numTValues = 0;
  lib.BESTSUBSET(&numObs, FYields.data(), FYears.data(), FValues.data(), &ldObs, &numInd, &trend, &s2full,
                 &orth, &FYearOffset, &missing, search.Options.data(), FOrder.data(), FSigns.data(), &nForced,
                 &nFree, FForced.data(), FFree.data(), &ldStats, &numCols, search.SummaryStats.data(),
                 search.TValues.data(), search.TCodes.data(), &status, &numBest, &numTValues, FIncluded.data(),
                 FExcluded.data(), FBestModels.data());
  // A rejected search leaves the counts alone; Run stops on that status before anything reads
  // them.
  if (!quenlib::IsRejected(status)) {
    search.FNumBestModels = numBest;
    search.FNumTValues = numTValues;
  }
  // Success without the free indicators is reported as indicators dropped, which sends Run to the
  // brute force. That search needs the free indicators, so the list and count cleared above are
  // restored from the settings.
  if (d <= 0 && status == quenlib::kStatusOk) {
    status = quenlib::kStatusIndicatorsDropped;
    FFree = IndicatorNumbersFromCodes(FSettings.FreeIndicatorList());
    ReadInt(FSettings.GetNumberOfFreeIndicators(), FNumFree);
  }
  return status;
}

// Fits one combination into local matrices, so the runner's coefficient table is left for Refit. A
// rejected fit gives a null pointer, which the caller leaves out of its group.
std::unique_ptr<TRegressionIndicatifs> TBatchRegressionItem::FitModelCombination(const TIndicatorArray& aIncluded) {
  const quenlib::TQuenlibRoutines& lib = FRunner.Routines();
  std::int32_t count = 0;
  while (count < kMaxIndicators && aIncluded[count + 1] != 0) ++count;
  const std::int32_t numObs = n, ldObs = kLdObs, numInd = kNumIndicatorColumns, trend = FTrendOrder;
  // One estimate for the constant, one per trend order and one per indicator: 3 indicators with a
  // quadratic trend need 6.
  const std::int32_t orth = kNoOrthPol, numEstimates = count + FTrendOrder + 1, ldCoef = kLdCoef;
  const double s2 = MissingValue, missing = MissingValue;
  TStatisticsArray stats{};
  TCoefficientsMatrix coefficients{};
  TVarCovMatrix varCov{};
  TCaseStatsMatrix caseStats{};
  TLimitsArray limits{};
  std::int32_t status = 0;
  lib.FITMODEL(&numObs, FYields.data(), FYears.data(), FValues.data(), &ldObs, &numInd, &trend, &s2, &orth,
               &FYearOffset, &missing, &count, aIncluded.data(), &numEstimates, &ldCoef, &ldCoef, stats.data(),
               coefficients.data(), varCov.data(), caseStats.data(), limits.data(), &status);
  if (quenlib::IsRejected(status)) return nullptr;
  return TStatsManager::Instance().GetIndicatifs(n, FTrendOrder, count, FYearOffset, aIncluded, stats,
                                                 coefficients);
}

// Fits the combinations of free indicators, size by size, each together with the forced ones, and
// lets the statistics manager write the results into the same tables the library search uses.
// ChooseModel can therefore read them in the same way.
void TBatchRegressionItem::BruteForceSearch() {
  TSearchResults& search = FRunner.Search();
  const int maxSize = static_cast<int>(std::lround(search.Options[quenlib::option::kMaxNumFree]));
  // Groups of fitted models by size, named "1", "2", ...; each owns its records.
  TStringList groups;
  // groups gets plain pointers to the lists, so this vector must keep them alive until
  // GetStatistics has returned.
  std::vector<std::unique_ptr<TAggregationList>> owned;
  for (int k = 1; k <= maxSize; ++k) {
    TCombiner combiner;
    auto group = std::make_unique<TAggregationList>();
    for (TSortedIntegerList combination : combiner.ChooseIter(FFree, k)) {
      const TIndicatorArray included = TCombiner::ConvertToArray(combination, FForced);
      if (std::unique_ptr<TRegressionIndicatifs> record = FitModelCombination(included))
        group->add(record.release());
    }
    groups.AddObject(std::to_string(k), group.get());
    owned.push_back(std::move(group));
  }
  // The sorted union fixes the order of the t-value columns. The signs passed below and FIncluded
  // must follow the same order, or a column would be matched with another indicator.
  const std::unique_ptr<TSortedIntegerList> all = TCombiner::CombineAndSort(FFree, FForced);
  search.FNumTValues = all->Count();
  TIntegerList indicatorList;
  for (const std::int32_t number : all->Values()) indicatorList.Add(number);
  search.FNumBestModels = TStatsManager::Instance().GetStatistics(&groups, indicatorList, search.Options,
                                                                 ColumnSigns(all->Values(), FSigns),
                                                                 search.SummaryStats, search.TValues,
                                                                 search.TCodes);
  FIncluded = TCombiner::ConvertToArray(*all);
  // Tells IncludedIndicatorCodes that the columns hold the forced indicators as well.
  FBruteForce = true;
}

// Reorders signs from indicator number to column position: for columns 3 and 7, slot 1 gets the
// sign of indicator 3 and slot 2 that of indicator 7.
TIndicatorPropArray TBatchRegressionItem::ColumnSigns(const std::vector<std::int32_t>& aColumns,
                                                     const TIndicatorPropArray& aSigns) {
  TIndicatorPropArray result{};
  for (std::size_t p = 0; p < aColumns.size() && p < static_cast<std::size_t>(kMaxIndicators); ++p)
    if (aColumns[p] >= 1 && aColumns[p] <= kMaxIndicators) result[static_cast<int>(p) + 1] = aSigns[aColumns[p]];
  return result;
}

int TBatchRegressionItem::ChooseModel() {
  return ChooseModel(FRunner.Search(), FSettings, n - 1, FTrendOrder, FNumForced + FNumFree, FSingleFree);
}

int TBatchRegressionItem::ChooseModel(const TSearchResults& aSearch, const TRegressionSettings& aSettings, int n,
                                      int T, int p, bool aSingleFree) {
  int ordering = 0;
  // An unreadable ordering stays 0, for which SelectBestModel answers row 1.
  ReadInt(aSettings.GetModelOrdering(), ordering);
  bool larger = false;
  // The list of statistic names starts with column 3, so ordering 3 reads name 0.
  if (ordering >= 3) larger = TBatchModelChoice::IsLargerBetter(TStatsManager::Instance().Strings(ordering - 3));
  int perSize = 0;
  ReadInt(aSettings.GetMaxNumModelsInSubset(), perSize);
  const TBatchModelChoice choice(aSearch, ordering, larger, ReadReal(aSettings.GetMaxVifMeasure()), perSize,
                                 aSingleFree);
  return choice.SelectBestModel(n, T, p);
}

// Puts the chosen row's free indicators first and the forced ones last. With forced indicator 4
// and t-values present for 2, 4 and 9, the result is 2, 9, 4: the set of forced numbers keeps 4
// from being taken twice.
std::string TBatchRegressionItem::IncludedIndicatorCodes(int b, std::vector<int>& aNumbers) {
  const TSearchResults& search = FRunner.Search();
  std::set<int> forced;
  for (int i = 1; i <= kMaxIndicators && FForced[i] != 0; ++i) forced.insert(FForced[i]);
  aNumbers.clear();
  if (FSingleFree) {
    // Here the statistic is the number of the row's one free indicator; 0 means that the row has
    // none.
    if (b > 0 && search.SummaryStats(b, quenlib::modelrow::kIndicators) > 0)
      aNumbers.push_back(static_cast<int>(std::lround(search.SummaryStats(b, quenlib::modelrow::kIndicators))));
  } else if (b > 0) {
    // The brute force's t-value columns are the sorted union of forced and free indicators; the
    // best-subset search's first columns are its free indicators. Each column maps to the
    // indicator at the same position of the included array.
    const int freeColumns = FBruteForce ? search.FNumTValues : search.FNumTValues - FTrendOrder - FNumForced;
    for (int j = 1; j <= freeColumns && j <= kMaxCoefficients; ++j)
      if (search.TValues(b, j) != search.MissingValCode && FIncluded[j] > 0 && forced.count(FIncluded[j]) == 0)
        aNumbers.push_back(FIncluded[j]);
  }
  for (int i = 1; i <= kMaxIndicators && FForced[i] != 0; ++i) aNumbers.push_back(FForced[i]);
  std::string codes;
  TArrayManager& arrays = TArrayManager::Instance();
  for (const int number : aNumbers) codes += (codes.empty() ? "" : ",") + arrays.GetIndicatorCode(number);
  return codes;
}

// Fits the chosen model again to fill the runner's coefficient table, from which the value pairs
// and the record are made, and aStats with its statistics.
void TBatchRegressionItem::Refit(const std::vector<int>& aNumbers, TStatisticsArray& aStats) {
  const quenlib::TQuenlibRoutines& lib = FRunner.Routines();
  TIndicatorArray included{};
  for (std::size_t i = 0; i < aNumbers.size() && i < static_cast<std::size_t>(kMaxIndicators); ++i)
    included[static_cast<int>(i) + 1] = aNumbers[i];
  // Limited like the loop above, so that the count agrees with the slots actually filled.
  const std::int32_t count = static_cast<std::int32_t>(std::min<std::size_t>(aNumbers.size(), kMaxIndicators));
  const std::int32_t numObs = n, ldObs = kLdObs, numInd = kNumIndicatorColumns, trend = FTrendOrder;
  const std::int32_t orth = kNoOrthPol, numEstimates = count + FTrendOrder + 1, ldCoef = kLdCoef;
  const double s2 = MissingValue, missing = FRunner.MissingValCode();
  TVarCovMatrix varCov{};
  TCaseStatsMatrix caseStats{};
  TLimitsArray limits{};
  std::int32_t status = 0;
  TCoefficientsMatrix& coefficients = FRunner.Coefficients();
  lib.FITMODEL(&numObs, FYields.data(), FYears.data(), FValues.data(), &ldObs, &numInd, &trend, &s2, &orth,
               &FYearOffset, &missing, &count, included.data(), &numEstimates, &ldCoef, &ldCoef, aStats.data(),
               coefficients.data(), varCov.data(), caseStats.data(), limits.data(), &status);
  if (quenlib::IsRejected(status)) {  // nothing computed: no value of an earlier item may stand in
    aStats.Fill(MissingValue);
    coefficients.Fill(MissingValue);
  }
}

std::string TBatchRegressionItem::IndicatorValuePairs(const TStringList& aCodes, int aTrendOrder, int aColumn,
                                                      const TCoefficientsMatrix& aCoefficients) {
  std::string text;
  for (int i = 0; i < aCodes.Count(); ++i) {
    // The constant takes row 1 and the trend terms the rows after it, so with a linear trend the
    // first indicator sits in row 3. Rows beyond the table give the missing value.
    const int row = aTrendOrder + 2 + i;
    const double value = row <= kMaxCoefficients ? aCoefficients(row, aColumn) : MissingValue;
    text += (i == 0 ? "" : ",") + Trim(aCodes[i]) + "=" + FormatGeneral6(value);
  }
  return text;
}

std::string TBatchRegressionItem::ModelExcludedYears(int aStartYear, int aEndYear, const TYearArray& aYears, int n,
                                                     bool aLogarithmic, const std::string& aSettingsExcluded) {
  // The settings' text is returned as it is only when the range has no more years than n - 1 and
  // no logarithm is used: 2001 to 2005 with 6 observations has 5 years, and 5 > 5 is false.
  if (!(aEndYear - aStartYear + 1 > n - 1 || aLogarithmic)) return aSettingsExcluded;
  TStringList settingsYears;
  settingsYears.SetCommaText(aSettingsExcluded);
  std::string list;
  for (int y = aStartYear; y <= aEndYear; ++y) {
    bool held = false;
    // aYears must hold calendar years. For 2001 to 2005 with observations in 2001, 2004, 2005 and
    // 2006, the years 2002 and 2003 are not held and the list becomes "2002,2003".
    for (int i = 1; i <= n && i <= kMaxYears && !held; ++i) held = std::lround(aYears[i]) == y;
    if (!held || settingsYears.IndexOf(std::to_string(y)) >= 0) list += (list.empty() ? "" : ",") + std::to_string(y);
  }
  return list;
}

// NaN and both infinities become the missing value, so no such number reaches the saved rows; only
// positive infinity is logged, and only when a name is given.
double TBatchRegressionItem::FiniteOrMissing(double aValue, const char* aName) {
  if (std::isfinite(aValue)) return aValue;
  if (aName != nullptr && aValue > 0) Log(std::string("----- Infinity value for ") + aName + "! -----");
  return MissingValue;
}

// Takes the fit statistics from row b of the search but the coefficients from the refit, so Refit
// must have run for this item. Without a chosen row the statistics are not set.
std::unique_ptr<TRegressionIndicatifs> TBatchRegressionItem::BuildRegressionRecord(int b) {
  const TStatisticsMatrix& stats = FRunner.Search().SummaryStats;
  const TCoefficientsMatrix& coefficients = FRunner.Coefficients();
  auto record = std::make_unique<TRegressionIndicatifs>();
  SetRecordYears(*record, FSettings, FSettings.AsNumInclYears());
  record->SetORDER_OF_TIMETREND(FTrendOrder);
  if (b >= 1) {
    record->SetRSQ(FiniteOrMissing(stats(b, quenlib::modelrow::kRSquared), nullptr));
    record->SetRSQ_ADJ(FiniteOrMissing(stats(b, quenlib::modelrow::kRSquaredAdj), nullptr));
    record->SetMALLOWS_CP(FiniteOrMissing(stats(b, quenlib::modelrow::kMallowsCp), nullptr));
    record->SetRES_STD_DEV(FiniteOrMissing(stats(b, quenlib::modelrow::kResStdDev), nullptr));
    record->SetRES_DF(FiniteOrMissing(stats(b, quenlib::modelrow::kResidualDf), nullptr));
    record->SetRMSQ_ERR_PRED(FiniteOrMissing(stats(b, quenlib::modelrow::kRmsqErrPred), "RMSQ_ERR_PRED"));
    record->SetSTD_ERR_PRED_MEAN(FiniteOrMissing(stats(b, quenlib::modelrow::kStdErrPredMean), nullptr));
    record->SetSTD_ERR_PRED_NEW(FiniteOrMissing(stats(b, quenlib::modelrow::kStdErrPredNew), nullptr));
    record->SetMAX_VAR_INFL_FACT(FiniteOrMissing(stats(b, quenlib::modelrow::kMaxVif), "MAX_VAR_INFL_FACT"));
  }
  record->SetCONST_COEF(FiniteOrMissing(coefficients(1, quenlib::coef::kEstimate), nullptr));
  // Trend coefficients are read only up to the fitted order: with order 1, row 3 already belongs
  // to the first indicator and would be stored as a quadratic term.
  if (FTrendOrder > 0) record->SetTIMETREND_LIN(FiniteOrMissing(coefficients(2, quenlib::coef::kEstimate), nullptr));
  if (FTrendOrder > 1) record->SetTIMETREND_QUAD(FiniteOrMissing(coefficients(3, quenlib::coef::kEstimate), nullptr));
  return record;
}
