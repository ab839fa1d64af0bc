/*
 * Builds the accumulation page and keeps its dekad boxes and codes in a state the operation
 * accepts. The constructor creates the widgets and connects them, FrameActivate fills the lists
 * and selects the whole season, and Reset clears the boxes and runs FrameActivate again. goAllowed
 * repeats the operation's own checks on codes and dekads, so that the user gets a message on the
 * page.
 */
#include "datamgmt/UAccumulateFrame.h"

#include <QSignalBlocker>

#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

TAccumulateFrame::TAccumulateFrame(QWidget* aParent)
    : TDerivationFrame("Accumulate indicator data over a period", "AccumulateFrame", aParent) {
  setObjectName("AccumulateFrame1");
  chkAvgPerday = named(new QCheckBox("Concerns average values &per day", this), "chkAvgPerday");
  SpeedButton1 =
      newHintButton("SpeedButton1", "Values will be multiplied by the lengths of the respective dekads.");
  addHeadRows();
  addRow("", pairOf(chkAvgPerday, SpeedButton1));
  addTailRows();

  // A new start dekad moves the end dekad to the entry after it; from the last entry it wraps to
  // the first.
  ConnectGuarded(cbStartDekad, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (FBusy) return;
    // The season ends one dekad after its start at the earliest.
    cbEndDekad->setCurrentIndex(aIndex + 1 < cbEndDekad->count() ? aIndex + 1 : 0);
  });
  ConnectGuarded(chkOverwrite, &QCheckBox::clicked, this, [this] { Send(UM_OverwriteChanged); });
}

void TAccumulateFrame::FrameActivate(QObject*) {
  const std::vector<int> season = SeasonOrder();
  fillDekads(cbStartDekad, season);
  fillDekads(cbEndDekad, season);
  {
    // Without the blockers, selecting the start entry could run the connected handler and move the
    // end dekad. They last until the closing brace.
    const QSignalBlocker a(cbStartDekad), b(cbEndDekad);
    cbStartDekad->setCurrentIndex(0);
    cbEndDekad->setCurrentIndex(cbEndDekad->count() - 1);
  }
  for (QComboBox* box : {cbStartDekad, cbEndDekad}) box->setToolTip("Dekad " + box->currentData().toString());
  fillSources();
  readOverwritePreference();
  fillCodes();
}

QStringList TAccumulateFrame::getMiscArgs() {
  return {QString::number(DekadOf(cbStartDekad)), QString::number(DekadOf(cbEndDekad)),
          cbIndicatorCode->currentText(), chkAvgPerday->isChecked() ? "y" : "n"};
}

void TAccumulateFrame::Reset() {
  clearBoxes({cbIndicatorCode, cbNewIndicatorCode, cbStartDekad, cbEndDekad, cbCrops});
  FrameActivate(nullptr);
}

bool TAccumulateFrame::goAllowed() {
  if (codesMissing()) return false;
  if (cbIndicatorCode->currentText() == cbNewIndicatorCode->currentText()) {
    ShowError("You cannot accumulate data for an indicator and store the results under the same code!");
    return false;
  }
  if (DekadOf(cbStartDekad) == DekadOf(cbEndDekad)) {
    ShowError("Start and end dekad cannot be the same!");
    return false;
  }
  return true;
}
