#pragma once
// TIndicatorsFrameRegr: the "Indicators" sub-page of the regression analysis. Beside the list of
// available indicators it holds the forced indicators (in every model) and the free indicators
// (the candidates), the buttons that move indicators between the lists, the calibration-mode
// switch and the button of the correlation matrix.

#include <QCheckBox>
#include <QPushButton>

#include "analysis/UIndicatorsFrame.h"

class TIndicatorsFrameRegr : public TIndicatorsFrame {
  Q_OBJECT
 public:
  explicit TIndicatorsFrameRegr(QWidget* aParent = nullptr);

  int GetStatus(const std::string& aIndicatorCode) override;
  void SetButtons() override;
  void SetCalibrationMode(bool aValue) override;
  std::string GetSelectedIndicators() override;
  void Reset(QObject* aSender) override;

  std::string GetFreeIndicators() const;
  std::string GetForcedIndicators() const;
  void SetFreeIndicators(const std::string& aSource) { MoveListedCodes(aSource, ColumnListBoxFree); }
  void SetForcedIndicators(const std::string& aSource) { MoveListedCodes(aSource, ColumnListBoxForced); }
  void Terminate() { FTerminating = true; }

  // The button handlers (the regression frame wraps the add buttons in its missing-value check).
  void AddToFree();
  void RemFromFree();
  void AddAllToFree();
  void RemAllFromFree();
  void AddToForced();
  void RemFromForced();
  void AddAllToForced();
  void RemAllFromForced();
  // Opens the correlation window on the chosen free and forced indicators.
  void BtnCorrelationClick();

  QTreeWidget* ColumnListBoxFree;
  QTreeWidget* ColumnListBoxForced;
  QPushButton *SpeedButtonAddToFree, *SpeedButtonRemFromFree, *SpeedButtonAddAllToFree, *SpeedButtonRemAllFromFree;
  QPushButton *SpeedButtonAddToForced, *SpeedButtonRemFromForced, *SpeedButtonAddAllToForced,
      *SpeedButtonRemAllFromForced;
  QPushButton* BitBtnNext;
  QPushButton* BtnCorrelation;
  QPushButton* BitBtnSync;
  QCheckBox* ChkCalibrationMode;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void ChkCalibrationModeClick();
  bool FTerminating = false;
};
