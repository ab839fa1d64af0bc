#pragma once
// TCopyDataFrame: the page "Copy Data" of the data-management window. The source indicator's
// values of a reference dekad are copied to each dekad of a range under the new code.

#include "datamgmt/UDerivationFrame.h"

class TCopyDataFrame : public TDerivationFrame {
  Q_OBJECT
 public:
  explicit TCopyDataFrame(QWidget* aParent = nullptr);

  void FrameActivate(QObject* aSender) override;
  // Reference dekad, start dekad, end dekad, source code.
  QStringList getMiscArgs() override;
  // Empties the source, new-code, dekad and crop boxes and activates the page again.
  void Reset() override;

  QComboBox* cbRefDekad;

 protected:
  QString proposedCode() const override { return "X" + cbIndicatorCode->currentText(); }
  QString proposedName() const override {
    return sourceName() + ", copied from dekad " + QString::number(DekadOf(cbRefDekad));
  }
  bool goAllowed() override;
};
