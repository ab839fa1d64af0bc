#pragma once
// The computation behind the regression output page, free of widgets. For the chosen forced and
// free indicators and options it hands the selection to the array manager, takes the years, yields
// and indicator values back, calls SINGLE (each free indicator singly beside the forced ones) or
// BESTSUBSET (best subsets of the free indicators) of the numerical library, and turns the model
// rows into what the page shows: one row per listed model with its link, forecast, up to five
// summary statistics and the coloured t-values, the header texts, and the preselected model by
// the chosen criterion. The page maps the result onto its grid; the main window saves the
// selected model from it.
//
// Capacities are checked before any library array is filled: at most 30 forced and free
// indicators together (so at most 33 coefficient columns with the constant and trend terms), at
// most 45 observations, indicator numbers 1 to 30.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"
#include "platform/QuenlibApi.h"

// Colours as blue-green-red values.
using TColourBgr = std::uint32_t;
inline constexpr TColourBgr kOutputWhite = 0xFFFFFF;
inline constexpr TColourBgr kOutputGrey = 0xEFEFEF;         // alternate band of best subsets
inline constexpr TColourBgr kOutputWrongSign = 0x66FFFF;    // light yellow
inline constexpr TColourBgr kOutputNotSignificant = 0x55BBFF;  // orange
inline constexpr TColourBgr kOutputBothNotGood = 0x5544FF;  // red
inline constexpr TColourBgr kOutputSelected = 0xC0DCC0;     // money green

// The grid's columns: 0 radio button, 1 model link, 2 to 6 statistics, 7 on t-values.
inline constexpr int kOutputModelColumn = 1;
inline constexpr int kOutputFirstStatColumn = 2;
inline constexpr int kOutputMaxStats = 5;
inline constexpr int kOutputFirstTValueColumn = 7;

// One listed model.
struct TOutputModelRow {
  int Model = 0;             // row of the library's result matrices (1 = forced terms only)
  int NumFree = 0;           // number of free indicators of the model (0 or 1 for single free)
  std::string Target;        // model identifier, "&" and the run number
  std::string Text;          // the link's text
  std::string Forecast;      // the prediction as "%7.3f"
  std::vector<std::string> Statistics;  // one per shown statistic
  std::vector<std::string> TValues;     // one per coefficient column
  std::vector<TColourBgr> Colours;      // one per grid column (0 .. 6 + coefficient columns)
  // The model cell as the grid shows it: <a href="Target">Text</a>.
  std::string Link() const;
  // The part of the target before "&": indicator numbers ("03,07"), or "0" for forced terms only.
  std::string ModelId() const;
};

class TRegressionOutput {
 public:
  TRegressionOutput();

  // --- parameters of the run, set by the regression frame before ShowOutput -------------------
  void SetSelection(int aNutsCode, int aStatCropNo, int aDecade, int aStartYear, int aEndYear, int aTargetYear);
  // A comma list of years; "1900" stands for none and is dropped beside real years.
  void SetExcludedYears(const std::string& aSource);
  std::string GetExcludedYears() const { return FExcludedYears.CommaText(); }
  void SetTransformType(TTransformType aValue) { FTransformType = aValue; }
  void SetYearOffset(double aValue) { FYearOffset = aValue; }
  void SetTimetrend(int aValue) { FTimetrend = aValue; }
  int GetTimetrend() const { return FTimetrend; }
  void SetCalibrationMode(bool aValue) { FCalibrationMode = aValue; }
  bool GetCalibrationMode() const { return FCalibrationMode; }
  // Slots 1 to 4 of the options: criterion, wrong-sign filter and non-significance filter (1
  // highlight, -1 exclude, 0 allow), significance level.
  void SetOptions(double aModelOrdering, double aDoHighlightWrongSign, double aDoHighlightNonSignif,
                  double aSignificance);
  // Slots 5 to 8: VIF limit switch, maximum VIF, maximum free indicators per model, best models
  // per subset size (the library is always asked for 40; this value limits the rows listed).
  void SetExtraOptions(double aLimitByVif, double aMaxVif, double aMaxNumFree, double aNumModelsInSubset);
  void SetFreeIndicators(const std::string& aCodes);
  void SetForcedIndicators(const std::string& aCodes);
  void SetStatsToDisplay(const std::string& aKeys);
  // One character per indicator number; a leading "S" (signs) or "#" (ranks) is dropped.
  void SetCoeffSigns(const std::string& aSigns);
  void SetIndicatorRanks(const std::string& aRanks);
  void SetRegressionMethod(TRegressionMethod aMethod) { FRegressionMethod = aMethod; }
  TRegressionMethod GetRegressionMethod() const { return FRegressionMethod; }
  void SetBestModelSelection(int aValue) { FBestModelSelection = aValue; }
  int GetBestModelSelection() const { return FBestModelSelection; }
  void SetDebugLevel(int aValue) { FDebugLevel = aValue; }
  const TOptionsArray& GetOptions() const { return FOptions; }

  // --- the run --------------------------------------------------------------------------------
  // Empties the result and forgets the last run.
  void Reset();
  // Runs the search and builds the rows. Does nothing more than hand over the selection when the
  // region, crop or dekad is 0 (the last result stays). Every failure (library status above 0,
  // capacities, a bad offset for the logarithmic transform, a missing statistics file, an
  // unloaded library) is sent as an error user message and then raised as "Operation initiated
  // by the user was aborted.". Negative statuses and warnings are user messages only.
  void ShowOutput(const quenlib::TQuenlibRoutines* aRoutines);
  // Whether ShowOutput built rows since the last Reset.
  bool HasResult() const { return FHasResult; }

  // --- the result -----------------------------------------------------------------------------
  // Row 1 of the model column: "consists of <trend>[ + forced ...] (forced)\r\nand free:".
  const std::string& ModelHeader() const { return FModelHeader; }
  const std::vector<std::string>& StatisticHeaders() const { return FStatisticHeaders; }
  const std::vector<std::string>& CoefficientNames() const { return FCoefficientNames; }
  int NumTValues() const { return FNumTValues; }
  int ColumnCount() const { return kOutputFirstTValueColumn + FNumTValues; }
  const std::vector<TOutputModelRow>& Rows() const { return FRows; }
  // Index into Rows of the selected model, -1 when none.
  int SelectedRow() const { return FSelectedRow; }
  // Selects a row as a click on its radio button does: the previous selection gets its colours
  // back, the new row's white and grey cells turn money green. -1 clears the selection.
  void SelectRow(int aIndex);
  // The selected model's forecast (the second missing value in calibration mode) and target.
  bool ResultIsAvailable(double& aPrediction, std::string& aAnchor) const;
  std::string GetModelSpec() const;
  // BESTSUBSET's residual mean square of the full model; the missing value after single free.
  double GetResidualMeanSquareFull() const { return FResidualMeanSquareFull; }
  // Codes of the forced indicators that entered the models, comma-separated.
  std::string GetNonAliasedIndicators() const;
  // Takes a comma list of indicator numbers and keeps the code of each.
  void SetNonAliasedIndicators(const std::string& aNumbers);
  // The library's last status.
  int Status() const { return FStatus; }
  // The tooltip of a model link: the name of the indicator whose number stands before the "&" of
  // aTarget; in best-subset mode only when the target names one indicator. Empty otherwise.
  std::string LinkHint(const std::string& aTarget) const;
  // The tooltip of coefficient column aColumn (from 0): in best-subset mode the name of the
  // indicator whose number heads it, none for the trend terms; none in single-free mode.
  std::string CoefficientHint(std::size_t aColumn) const;

  // What the last run handed to the library (years transformed as passed), for a refit of the
  // chosen model.
  struct TRunData {
    int NumObs = 0;
    TYearArray Years{};
    TYearArray PlainYears{};  // before a logarithmic transform
    TYieldArray Yields{};
    TIndicatorMatrix Values{};
    TIndicatorArray Forced{};
    TIndicatorArray Free{};
    int NumForced = 0;
    int NumFree = 0;
    double YearOffset = 0;  // as passed: 0 after a logarithmic transform
    TStatisticsMatrix Statistics{};
    TTValuesMatrix TValues{};
    TTCodesMatrix TCodes{};
    TModelCompArray Included{};
    TModelCompArray Excluded{};
    TModelArray BestModels{};
    int NumBest = 0;
  };
  const TRunData& RunData() const { return *FRun; }
  // The indicator numbers of a model row: its free indicators (in coefficient-column order) and
  // then the forced indicators that entered the models.
  std::vector<int> ModelIndicatorNumbers(int aRowIndex) const;

  // --- rules, public for the page and for tests ------------------------------------------------
  static std::string GetErrorMessage(int aErrNum);
  static bool CheckIndicatorStatus(int aIndicatorNumber, int aDimension, const TIndicatorArray& aIndicatorArray);
  // Cp - 2 (k - p + 1) / (n - k - 3) with n the years of the period less the excluded ones and
  // k all terms; unchanged, with an information message, when n - k <= 3.
  double CorrectMallowsCp(int p, double Cp) const;
  // The signs (+1, -1, 0) and the search order of indicators 1 to 30 from the settings texts.
  static TIndicatorPropArray SignsFromText(const std::string& aSigns);
  static TIndicatorPropArray OrderFromText(const std::string& aRanks);
  // The indicator numbers of a list of codes (first two characters of each indicator's name);
  // raises a clear error for more than 30 codes or a number outside 1 to 30.
  static TIndicatorArray IndicatorNumbers(const TStringList& aCodes, const std::string& aRole);
  // The number of the run whose links were built last; every run takes the next number.
  static int LastRunNumber();

 private:
  void RunSearch(const quenlib::TQuenlibRoutines& aRoutines);
  void CheckCapacities() const;
  void TakeData();
  void TransformYears();
  void CallLibrary(const quenlib::TQuenlibRoutines& aRoutines);
  void ReportStatus();
  std::string WrongOptionText() const;
  std::vector<int> DisplayList() const;
  void BuildHeaders();
  void BuildRows(const std::vector<int>& aList);
  void BuildBands();
  void ApplyTValueColours();
  void CollectNonAliased();
  int Preselect() const;
  int MallowsChoice() const;
  int PositionOf(int aModel) const;
  std::string ModelList() const;
  double Stat(int aModel, int aColumn) const { return FRun->Statistics(aModel, aColumn); }
  bool FilterActive() const { return FOptions[2] == -1 || FOptions[3] == -1; }

  int FNutsCode = 0, FStatCropNo = 0, FDecade = 0, FStartYear = 0, FEndYear = 0, FTargetYear = 0;
  TStringList FExcludedYears;
  TTransformType FTransformType = tfNone;
  double FYearOffset = 1965;
  int FTimetrend = 0;
  bool FCalibrationMode = false;
  TOptionsArray FOptions{};
  TStringList FFreeIndicators, FForcedIndicators, FStatsToDisplay;
  std::string FCoeffSigns, FIndicatorRanks;
  TRegressionMethod FRegressionMethod = rmSingleFree;
  int FBestModelSelection = 8;
  int FDebugLevel = 0;

  std::unique_ptr<TRunData> FRun;
  int FStatus = 0;
  int FNumTValues = 0;
  double FResidualMeanSquareFull = MissingValue;
  bool FHasResult = false;
  std::string FModelHeader;
  std::vector<std::string> FStatisticHeaders;
  std::vector<std::string> FCoefficientNames;
  std::vector<TOutputModelRow> FRows;
  int FSelectedRow = -1;
  TStringList FNonAliasedIndicators;
};
