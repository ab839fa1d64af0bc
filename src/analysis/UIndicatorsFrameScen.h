#pragma once
// TIndicatorsFrameScen: the "Indicators" sub-page of the scenario analysis. The analyst moves the
// crop indicators whose principal components describe a year from the available list into the
// selected list (name and number of years with missing values); the scenario frame wraps the
// adding buttons in the missing-value check.

#include <QPushButton>

#include "analysis/UIndicatorsFrame.h"

class TIndicatorsFrameScen : public TIndicatorsFrame {
  Q_OBJECT
 public:
  explicit TIndicatorsFrameScen(QWidget* aParent = nullptr);

  // 0 available, 1 selected, -1 in neither list.
  int GetStatus(const std::string& aIndicatorCode) override;
  void SetButtons() override;
  // The codes of the selected list ordered by indicator name, comma-joined; empty when none.
  std::string GetSelectedIndicators() override;
  void Reset(QObject* aSender) override;
  // Moves the listed codes from the available into the selected list.
  void SetIndicators(const std::string& aSource) { MoveListedCodes(aSource, ColumnListBoxSelected); }

  // The button handlers; a failure is reported and ends with the abort.
  void AddSome();
  void RemoveSome();
  void AddAll();
  void RemoveAll();
  // Opens the correlation window, in its scenario form, on the selected indicators.
  void BtnCorrelationClick();

  QTreeWidget* ColumnListBoxSelected;
  QPushButton *SpeedButtonAddSome, *SpeedButtonRemoveSome, *SpeedButtonAddAll, *SpeedButtonRemoveAll;
  QPushButton* BitBtnNext;
  QPushButton* BtnCorrelation;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
};
