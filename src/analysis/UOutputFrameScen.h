#pragma once
// TOutputFrameScen: the "Output" sub-page of the scenario analysis. ShowOutput runs the
// similar-years analysis of the current selection (TScenarioOutput's computation) and shows the
// principal components used, the trend residuals of the similar and the other years, the three
// forecasts (trend alone, plus the plain and plus the distance-weighted mean of the similar years'
// residuals) with the preselected model, and a chart of the yields, the trend and the forecasts
// ("simyears.bmp" from its pop-up menu). What cannot be computed is said on the page, never shown
// as a number. Save and Export hand over to the main window by window messages.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "analysis/UOutputFrame.h"
#include "analysis/UScenarioOutput.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

class TChart;

class TOutputFrameScen : public TOutputFrame {
  Q_OBJECT
 public:
  explicit TOutputFrameScen(QWidget* aParent = nullptr);

  // SSE / m over the past years of the model the last run preselected (the square of its RMSEp);
  // the missing value before a run.
  double GetResidualMeanSquareFull() override;
  void Reset() override;
  // The selected model's forecast and link target ("1&517"); false when none is selected.
  bool ResultIsAvailable(double& Prediction, std::string& Anchor) override;
  void ShowOutput() override;

  void SetIncludedIndicators(const std::string& aList) { FIncludedIndicators.SetCommaText(aList); }
  std::string IncludedIndicators() const { return FIncludedIndicators.CommaText(); }
  std::string GetSimilarYears() const;

  // Options copied in by the scenario frame before each run.
  int MinPCompCount = 1;
  double MinExplVariance = 0.7;
  double CutoffD1 = 1;
  bool CutoffOpt = false;
  int MinSimYears = 2;
  int MinObs = 10;
  double OptimalCutoff() const { return FResult ? FResult->OptimalCutoff : 0; }

  // The last run's result (none before a run or after a reset).
  const std::optional<TScenarioResult>& Result() const { return FResult; }
  // The model of the selected row (smNone for the trend row); -1 when none is selected.
  int SelectedModelType() const { return FSelected; }
  // A click on the radio button of model aType (0 .. 2), as the grid's radio does.
  void SelectModel(int aType);
  // The standard error of the trend's predicted mean for aYear from a plain trend fit.
  double GetStdErrOfPredMean(int aYear, int aStartYr, int aEndYr, int aOffset) const;

  QLineEdit* AdvEdtNumPCompUsed;
  QLineEdit* AdvEdtPercOfVarExpl;
  QLineEdit* AdvEdtHighestTolDissim1;
  QLineEdit* AdvEdtHighestTolDissim2;
  TGridView* AdvStringGridExplVariance;
  TGridModel* ExplVarianceModel;
  TGridView* AdvStringGridResidues;
  TGridModel* ResiduesModel;
  TGridView* AdvStringGridOutput;
  TGridModel* OutputModel;
  TChart* RChart;
  QLabel* LegendImage;
  // Why a value is not shown (too few similar years, weights that sum to 0, ...).
  QLabel* LabelNotes;
  QPushButton* BitBtnSave;
  QPushButton* BitBtnExport;

 signals:
  // A click on a model's link, with its target ("2&31").
  void AnchorClicked(const QString& aAnchor);

 private:
  void ClearGrids();
  void FitGridHeights();
  void WriteOutputHeaders();
  void ShowResult(const TScenarioResult& r);
  void ShowChart(const TScenarioResult& r, const TYearArray& aYears, const TYieldArray& aYields,
                 const TYieldArray& aTrend, int aNumObs);
  bool Enough() const;

  TStringList FIncludedIndicators;
  std::optional<TScenarioResult> FResult;
  int FSelected = -1;
};
