#pragma once
// TAccumulateFrame: the page "Accumulate Data" of the data-management window. The source
// indicator's values are summed over a season from its start dekad up to each dekad (optionally
// daily values multiplied by the dekads' lengths) and written under the new code.

#include "datamgmt/UDerivationFrame.h"

class TAccumulateFrame : public TDerivationFrame {
  Q_OBJECT
 public:
  explicit TAccumulateFrame(QWidget* aParent = nullptr);

  void FrameActivate(QObject* aSender) override;
  // Start dekad, end dekad, source code, "y" or "n" for the values per day.
  QStringList getMiscArgs() override;
  // Empties the source, new-code, dekad and crop boxes and activates the page again.
  void Reset() override;

  QCheckBox* chkAvgPerday;
  QToolButton* SpeedButton1;

 protected:
  QString proposedCode() const override { return "C" + cbIndicatorCode->currentText(); }
  QString proposedName() const override { return "Accumulated " + sourceName(); }
  bool goAllowed() override;
};
