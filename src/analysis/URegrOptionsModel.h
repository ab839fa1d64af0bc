#pragma once
// What the regression options page decides, free of widgets: the list of summary statistics with
// its selection (at most five shown), the list of ordering criteria, the grid of desired signs and
// order of the coefficients, the settings texts made of them, and the arithmetic of the spin
// buttons. The page keeps its controls in step with this model.
//
// The settings texts of signs ("S" then one character per indicator) and ranks ("#" then one
// character per indicator) are indexed by indicator number: the character at position k (from 1)
// belongs to the indicator whose name begins with the number k.

#include <string>
#include <vector>

#include "framework/UCollection.h"
#include "framework/UStringList.h"

class TIndicator;

// Orders indicators by the number at the start of their names (31 when there is none).
class TComparisonByName : public TComparison {
 public:
  int compare(TObject* aObject1, TObject* aObject2) const override;
  // The two-digit number at the start of a stored indicator name; 31 when there is none.
  static int NumberOf(const std::string& aIndicatorName);
};

// Labels of the statistics list, as resources/statistics.txt names them.
namespace regrlabels {
inline constexpr const char* kRSquared = "R-squared";
inline constexpr const char* kAdjustedRSquared = "Adjusted R-squared";
inline constexpr const char* kMallowsCp = "Corrected Mallows Cp";
inline constexpr const char* kResidualStdDev = "Residual standard deviation";
inline constexpr const char* kRmsep = "Root mean squared error for prediction";
inline constexpr const char* kPrediction = "Prediction for target year";
inline constexpr const char* kSePredMean = "Standard error of prediction for mean";
inline constexpr const char* kSePred = "Standard error of prediction";
inline constexpr const char* kMaxVif = "Maximum VIF of indicators";
}  // namespace regrlabels

// One ordering criterion: its text and its statistics column.
struct TCriterion {
  std::string Text;
  int Number = 0;
};

// The sign chosen in a row of the coefficient grid.
enum class TSignChoice { None = -1, Positive = 0, Negative = 1, Unknown = 2 };

struct TCoefficientRow {
  std::string Name;  // the stored indicator name
  TSignChoice Sign = TSignChoice::Unknown;
  std::string Role;  // "Forced", "Free" or empty
  std::string Code;
};

struct TStatisticItem {
  std::string Label;
  bool Selected = false;
};

class TRegrOptionsModel {
 public:
  static constexpr int kMaxShown = 5;
  // The message shown when more would be selected.
  static std::string TooManyStatisticsText();

  // aStatisticLines: the lines "KEY=Label" of statistics.txt without its first line.
  explicit TRegrOptionsModel(const TStringList& aStatisticLines);

  // --- the indicators (all of the database, code and stored name) -----------------------------
  void SetIndicators(std::vector<std::pair<std::string, std::string>> aCodesAndNames);
  bool IndicatorsLoaded() const { return FIndicatorsLoaded; }
  const std::vector<std::pair<std::string, std::string>>& Indicators() const { return FIndicators; }

  // --- statistics list ------------------------------------------------------------------------
  const std::vector<TStatisticItem>& Statistics() const { return FStatistics; }
  int IndexOfLabel(const std::string& aLabel) const;
  void InsertLabel(int aPosition, const std::string& aLabel);  // when absent; position clamped
  void RemoveLabel(const std::string& aLabel);
  void SetSelected(int aIndex, bool aSelected);
  void Select(const std::string& aLabel, bool aSelected);
  int SelectedCount() const;
  // The keys of the selected labels in list order, comma-separated (labels not in the file skipped).
  std::string GetStatsToDisplay() const;
  // Deselects all, then selects the label of each key given.
  void SetStatsToDisplay(const std::string& aKeys);
  // The INI's StatsToDisplay value walked over the list (the third character is skipped when the
  // list has no Mallows Cp); then, when fewer than five came from it, the second item as well.
  void ApplyStatsToDisplayFlags(const std::string& aFlags);
  // The default selection of a reset: R-squared, residual standard deviation, RMSEP and the
  // standard error of prediction, where listed.
  void SelectDefaultStatistics();
  // The prediction statistics: removed in calibration mode, else inserted from aFirstPosition on
  // (reset: 6; preparing for indicators: 3 with the order of that step).
  void AdaptPredictionStatisticsForReset(bool aCalibrationMode);
  void AdaptPredictionStatisticsForIndicators(bool aCalibrationMode);
  // After the analyst changed the selection, however (a click, a range, a key, select-all), with
  // six or more selected: the item at the cursor (aIndex, -1 for none) and then its neighbours
  // (towards the start when the item before it is selected, else towards the end; then the other
  // side) are deselected until five remain. A single item added to five is thus taken back
  // alone. True when the limit message is due.
  bool LimitSelection(int aIndex);

  // --- criteria -------------------------------------------------------------------------------
  const std::vector<TCriterion>& Criteria() const { return FCriteria; }
  int ChosenCriterion() const { return FChosen; }  // index, -1 when none
  int GetBestModelSelection() const;               // the chosen number, 0 when none
  // Chooses the first criterion with that number; none when there is none.
  void SetBestModelSelection(int aNumber);
  void ChooseCriterionIndex(int aIndex);
  // The two standard errors of prediction: removed in calibration mode, else inserted at 3.
  void AdaptCriteriaForIndicators(bool aCalibrationMode);
  // Keeps the number of shown statistics while making sure the chosen criterion's is shown.
  void CriterionChanged();

  // --- method ---------------------------------------------------------------------------------
  // Best subset: Mallows Cp becomes a criterion and a statistic, with the maximum VIF statistic;
  // single free: both go. Criterion 8 is chosen when none is.
  void SwitchMethod(bool aBestSubset);
  // Drops Mallows Cp from the statistics (a method other than best subset in the INI file).
  void RemoveMallowsStatistic() { RemoveLabel(regrlabels::kMallowsCp); }

  // --- coefficient grid -----------------------------------------------------------------------
  const std::vector<TCoefficientRow>& Rows() const { return FRows; }
  // The rows for the chosen indicators (every indicator when both lists are empty); none when
  // aNutsCode is 0.
  void ShowIndicators(int aNutsCode, const std::string& aForced, const std::string& aFree);
  void SetRowSign(int aRow, TSignChoice aSign);
  void SetAllSigns(TSignChoice aSign);
  // Moves row aRow one place up or down (not past the ends); the new index of the row.
  int MoveRow(int aRow, int aDelta);
  std::string GetSigns() const;
  std::string GetRanks() const;
  void SetSigns(const std::string& aText);
  void SetRanks(const std::string& aText);

  // --- spin arithmetic ------------------------------------------------------------------------
  // The next VIF limit up or down from aMaxVif (the page's own value) and the edit's value; false
  // when the step is refused (the page beeps).
  static bool VifUp(double& aMaxVif, double& aEdit);
  static bool VifDown(double& aMaxVif, double& aEdit);
  // A step within aLow .. aHigh; false (beep) at the end.
  static bool StepWithin(int& aValue, int aDelta, int aLow, int aHigh);
  // A typed value brought within aLow .. aHigh.
  static int ClampTyped(int aValue, int aLow, int aHigh) { return aValue > aHigh ? aHigh : (aValue < aLow ? aLow : aValue); }
  // The next significance level up or down the ladder; raises "Significance level not within
  // usual range" outside 0.001 .. 0.1 and the ladder's error past its ends.
  static double SignificanceStep(double aValue, bool aUp);

 private:
  int IndexOfCriterion(int aNumber) const;
  void InsertCriterion(int aPosition, const TCriterion& aCriterion);
  void RemoveCriterion(int aNumber);
  int LastSelected() const;
  // Selects aLabel when listed and not selected, after deselecting the first selected of
  // aPreferred, else the last selected statistic.
  void MakeShown(const std::string& aLabel, const std::vector<std::string>& aPreferred);
  std::string KeyOf(const std::string& aLabel) const;
  std::string LabelOf(const std::string& aKey) const;

  TStringList FStatisticLines;
  std::vector<TStatisticItem> FStatistics;
  std::vector<TCriterion> FCriteria;
  int FChosen = -1;
  std::vector<std::pair<std::string, std::string>> FIndicators;  // sorted by number
  bool FIndicatorsLoaded = false;
  std::vector<TCoefficientRow> FRows;
};
