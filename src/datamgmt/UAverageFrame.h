#pragma once
// TAverageFrame: the page "Moving Sums" of the data-management window. For each dekad of a range
// the source indicator's values over the period of 2 to 9 dekads that ends there are summed
// (optionally daily values multiplied by the dekads' lengths) and written under the new code.
// The box that would give moving averages instead is hidden and ticked: the page gives sums.

#include "datamgmt/UDerivationFrame.h"

class TAverageFrame : public TDerivationFrame {
  Q_OBJECT
 public:
  explicit TAverageFrame(QWidget* aParent = nullptr);

  void FrameActivate(QObject* aSender) override;
  // Start dekad, end dekad, period length, source code, "y" or "n" for the values per day and
  // for sums.
  QStringList getMiscArgs() override;
  // Empties the period, source, dekad and crop boxes.
  void Reset() override;

  QCheckBox* chkAvgPerday;
  QToolButton* SpeedButton3;
  QComboBox* cbPeriodLength;
  QCheckBox* chkMultiplyAvg;

 protected:
  QString proposedCode() const override;
  QString proposedName() const override;
  bool goAllowed() override;

 private:
  int Period() const { return cbPeriodLength->currentData().toInt(); }
  void PeriodLengthChange();
};
