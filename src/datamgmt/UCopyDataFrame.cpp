/*
 * Sets up the page that asks for a copy: a reference dekad, a target range and the codes. The
 * three dekad boxes are chained: a new reference moves the start and end, and a new start moves
 * the end, so the user widens the range last. goAllowed turns down equal codes and ranges that run
 * into a following year or season. getMiscArgs passes the choices by position to TDataMgmtForm.
 */
#include "datamgmt/UCopyDataFrame.h"

#include <QSignalBlocker>

#include "datamgmt/UCopyData.h"
#include "framework/UCalendar.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

TCopyDataFrame::TCopyDataFrame(QWidget* aParent)
    : TDerivationFrame("Copy indicator data valid for one dekad to other dekads", "CopyDataFrame", aParent) {
  setObjectName("CopyDataFrame1");
  cbRefDekad = named(new QComboBox(this), "cbRefDekad");
  addHeadRows();
  addRow("Re&ference dekad:", cbRefDekad);
  addTailRows();

  // The start and end lists are the reference list without its first dekad, so that the item at
  // the reference's position is the dekad after it.
  ConnectGuarded(cbRefDekad, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    cbRefDekad->setToolTip("Dekad " + cbRefDekad->currentData().toString());
    if (FBusy) return;
    // The last reference item has no counterpart in the shorter lists, so their last item is taken
    // instead.
    const bool last = aIndex == cbRefDekad->count() - 1;
    cbStartDekad->setCurrentIndex(last ? cbStartDekad->count() - 1 : aIndex);
    // The start box's handler moves the end too, but Qt signals a change only when the index
    // differs, so the end is set here as well.
    cbEndDekad->setCurrentIndex(last ? cbEndDekad->count() - 1 : aIndex);
  });
  ConnectGuarded(cbStartDekad, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (!FBusy) cbEndDekad->setCurrentIndex(aIndex);
  });
}

void TCopyDataFrame::FrameActivate(QObject*) {
  const std::vector<int> season = SeasonOrder();
  fillDekads(cbRefDekad, season);
  // Needs a season of at least one dekad.
  const std::vector<int> later(season.begin() + 1, season.end());
  fillDekads(cbStartDekad, later);
  fillDekads(cbEndDekad, later);
  {
    // Blocking keeps the chained handlers out while the defaults are set: for a season from dekad
    // 28, reference 28 and range 29 to 27.
    const QSignalBlocker a(cbRefDekad), b(cbStartDekad), c(cbEndDekad);
    cbRefDekad->setCurrentIndex(0);
    cbStartDekad->setCurrentIndex(0);
    cbEndDekad->setCurrentIndex(cbEndDekad->count() - 1);
  }
  // The reference box's handler was blocked above, so its tip has to be set here.
  for (QComboBox* box : {cbRefDekad, cbStartDekad, cbEndDekad})
    box->setToolTip("Dekad " + box->currentData().toString());
  fillSources();
  readOverwritePreference();
  fillCodes();
}

QStringList TCopyDataFrame::getMiscArgs() {
  return {QString::number(DekadOf(cbRefDekad)), QString::number(DekadOf(cbStartDekad)),
          QString::number(DekadOf(cbEndDekad)), cbIndicatorCode->currentText()};
}

void TCopyDataFrame::Reset() {
  clearBoxes({cbIndicatorCode, cbNewIndicatorCode, cbStartDekad, cbEndDekad, cbRefDekad, cbCrops});
  FrameActivate(nullptr);
}

bool TCopyDataFrame::goAllowed() {
  if (codesMissing()) return false;
  const int r = DekadOf(cbRefDekad), s = DekadOf(cbStartDekad), e = DekadOf(cbEndDekad);
  const int m = MonthIndexOf(GetAgriculturalYearStart()) + 1;
  // With October (m = 10) the season runs from dekad 28 to 27, with January from 1 to 36.
  const int first = 3 * m - 2, last = m == 1 ? 36 : 3 * m - 3;
  if (cbIndicatorCode->currentText() == cbNewIndicatorCode->currentText()) {
    ShowError(kSameCodeCopy);
    return false;
  }
  if (m == 1 && !(r <= s && s <= e)) {
    ShowError("It does not make sense to copy data to dekads of a following year!");
    return false;
  }
  // Here last is first - 1, so this finds a range that starts before the season's first dekad and
  // reaches it or goes beyond. For October, 25 to 30 is turned down, while 29 to 27 passes.
  if (m != 1 && s < first && e > last) {
    ShowError("It does not make sense to copy data to dekads of a following campaign year!");
    return false;
  }
  return true;
}
