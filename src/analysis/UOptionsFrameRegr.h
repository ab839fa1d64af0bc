#pragma once
// TOptionsFrameRegr: the "Options" sub-page of the regression analysis: the method, the ordering
// criterion, the display filters, the significance level, the best-subset limits, the statistics
// to show and the desired sign and order of each chosen indicator's coefficient. Its decisions are
// TRegrOptionsModel's; the controls show the model. Every change by the analyst (and every value
// set from code, as the analyst's input would) emits OptionChanged.

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <memory>

#include "analysis/UOptionsFrame.h"
#include "analysis/URegrOptionsModel.h"
#include "framework/UModelHelpers.h"

class TOptionsFrameRegr : public TOptionsFrame {
  Q_OBJECT
 public:
  // Reads resources/statistics.txt ("File statistics.txt cannot be found" when it is missing) and
  // the INI defaults of the criteria.
  explicit TOptionsFrameRegr(QWidget* aParent = nullptr);

  void ResetPanels() override;
  void SetCalibrationMode(bool aValue) override;

  // Reads every indicator of the database.
  void Activate();
  // Prepares the statistics, criteria and coefficient grid for the chosen indicators.
  void ShowIndicators(int aNutsCode, const std::string& aForcedIndicators, const std::string& aFreeIndicators);

  TRegressionMethod GetMethod() const;
  void SetMethod(TRegressionMethod aMethod);
  int GetBestModelSelection() const { return FModel->GetBestModelSelection(); }
  void SetBestModelSelection(int aNumber);
  int GetModelOrdering() const { return GetBestModelSelection(); }
  void SetModelOrdering(int aNumber) { SetBestModelSelection(aNumber); }
  double GetLimitByVif() const { return 1.0; }
  std::string GetSigns() const { return FModel->GetSigns(); }
  void SetSigns(const std::string& aText);
  std::string GetRanks() const { return FModel->GetRanks(); }
  void SetRanks(const std::string& aText);
  std::string GetStatsToDisplay() const { return FModel->GetStatsToDisplay(); }
  void SetStatsToDisplay(const std::string& aText);
  void SetDirty(bool aValue) { FDirty = aValue; }

  // The filter code of a combo: 1 "Highlight", -1 "Exclude", 0 otherwise.
  static double FilterCode(const QComboBox* aCombo);
  // Chooses the item of that text, the first ("Allow") when none has it.
  static void ChooseFilter(QComboBox* aCombo, const std::string& aText);
  double Significance() const;
  void SetSignificance(double aValue);
  double MaxVif() const;
  void SetMaxVif(double aValue);
  int MaxNumFreeIndicators() const;
  void SetMaxNumFreeIndicators(int aValue);
  int NumOfBestModels() const;
  void SetNumOfBestModels(int aValue);

  bool Simulating = false;
  bool Initialized = false;

  QRadioButton* RadioButtonSingleIndicators;
  QRadioButton* RadioButtonBestSubsetSelection;
  QComboBox* BestModelComboBox;
  QComboBox* cbLimitBySign;
  QComboBox* cbLimitBySignificance;
  QLineEdit* AdvEdtSignificance;
  QToolButton *SpinSignificanceUp, *SpinSignificanceDown;
  QListWidget* ListBoxDisplaySummaryStats;
  QLineEdit* AdvEdtLimitByVifMeasure;
  QToolButton *SpinVifUp, *SpinVifDown;
  QLineEdit* AdvEdtMaxNumIndicators;
  QToolButton *SpinMaxNumIndicatorsUp, *SpinMaxNumIndicatorsDown;
  QLineEdit* AdvEdtNumOfBestModels;
  QToolButton *SpinNumOfBestModelsUp, *SpinNumOfBestModelsDown;
  QTableWidget* AdvStringGridCoeffDetails;
  QToolButton *SpeedButtonUp, *SpeedButtonDown;
  QPushButton* BitBtnNext;

  const TRegrOptionsModel& Model() const { return *FModel; }

 signals:
  void OptionChanged();
  void MethodSwitchedToBestSubset();

 private:
  void Changed();
  void ShowStatistics();
  void ShowCriteria();
  void ShowGrid();
  void MethodClicked(bool aBestSubset);
  void CriterionChosen(int aIndex);
  // Takes the list's selection into the model after any change by the analyst; LimitStatistics
  // keeps at most five and says so.
  void StatisticsSelectionChanged();
  void LimitStatistics();
  void SignificanceSpin(bool aUp);
  void VifSpin(bool aUp);
  void CountSpin(QLineEdit* aEdit, int aDelta, int aLow, int aHigh);
  void GridClicked(int aRow, int aColumn);
  void MoveGridRow(int aDelta);
  void EnableBestSubset(bool aEnabled);

  std::unique_ptr<TRegrOptionsModel> FModel;
  double FMaxVif = 1.0;
  bool FBusy = false;
  bool FUpdating = false;          // the controls are being set from the model
  bool FStatisticsPending = false;  // a selection made with the mouse down awaits the limit
};
