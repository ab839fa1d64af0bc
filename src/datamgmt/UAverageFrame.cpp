/*
 * Sets up the page that asks for a moving sum: a range of dekads, a period length, a source code
 * and two ticks. FrameActivate fills the boxes from the season order and picks defaults; after
 * that a change of the period moves the start dekad through PeriodLengthChange. getMiscArgs hands
 * the choices over as texts by position, and TDataMgmtForm builds the operation from them.
 */
#include "datamgmt/UAverageFrame.h"

#include <QSignalBlocker>

#include "framework/UCalendar.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

TAverageFrame::TAverageFrame(QWidget* aParent)
    : TDerivationFrame("Calculate moving sums from indicator data", "AverageFrame", aParent) {
  setObjectName("AverageFrame1");
  chkAvgPerday = named(new QCheckBox("Concerns average values &per day", this), "chkAvgPerday");
  SpeedButton3 =
      newHintButton("SpeedButton3", "Values will be multiplied by the lengths of the respective dekads.");
  cbPeriodLength = named(new QComboBox(this), "cbPeriodLength");
  chkMultiplyAvg = named(new QCheckBox("Multiply averages w/ period length", this), "chkMultiplyAvg");
  chkMultiplyAvg->setChecked(true);
  addHeadRows();
  addRow("", pairOf(chkAvgPerday, SpeedButton3));
  addRow("Period &length:", cbPeriodLength);
  addTailRows({chkMultiplyAvg});

  ConnectGuarded(cbPeriodLength, &QComboBox::currentIndexChanged, this, [this] {
    if (!FBusy) PeriodLengthChange();
  });
}

void TAverageFrame::FrameActivate(QObject*) {
  {
    // Filling the box changes its current index; unblocked, that could run PeriodLengthChange
    // before the dekad boxes below are filled.
    const QSignalBlocker block(cbPeriodLength);
    cbPeriodLength->clear();
    for (int p = 2; p <= 9; ++p) cbPeriodLength->addItem(QString::number(p) + " dekads", p);
    cbPeriodLength->setCurrentIndex(0);
  }
  const std::vector<int> season = SeasonOrder();
  fillDekads(cbStartDekad, season);
  fillDekads(cbEndDekad, season);
  {
    const QSignalBlocker a(cbStartDekad), b(cbEndDekad);
    // Item 1 suits the default period of 2: the season's second dekad is the first one with a
    // whole period behind it.
    cbStartDekad->setCurrentIndex(1);
    cbEndDekad->setCurrentIndex(cbEndDekad->count() - 1);
  }
  for (QComboBox* box : {cbStartDekad, cbEndDekad}) box->setToolTip("Dekad " + box->currentData().toString());
  fillSources();
  fillCodes();
  readOverwritePreference();
}

void TAverageFrame::PeriodLengthChange() {
  // The first dekad whose period lies wholly in the season.
  const int m = MonthIndexOf(GetAgriculturalYearStart()) + 1;
  // The season starts at dekad 3m - 2, and a period of p dekads from there ends at 3m - 3 + p.
  // With October (m = 10) and p = 3 this looks for dekad 30, whose period is 28 to 30.
  const int index = cbStartDekad->findData(3 * m - 3 + Period());
  if (index >= 0) cbStartDekad->setCurrentIndex(index);
}

QStringList TAverageFrame::getMiscArgs() {
  // TDataMgmtForm::PreparedOperation reads these entries by index, so their order must change in
  // both places together.
  return {QString::number(DekadOf(cbStartDekad)), QString::number(DekadOf(cbEndDekad)), QString::number(Period()),
          cbIndicatorCode->currentText(),         chkAvgPerday->isChecked() ? "y" : "n",
          chkMultiplyAvg->isChecked() ? "y" : "n"};
}

void TAverageFrame::Reset() { clearBoxes({cbPeriodLength, cbIndicatorCode, cbStartDekad, cbEndDekad, cbCrops}); }

QString TAverageFrame::proposedCode() const {
  // Source code RAIN with a period of 3 gives MSRAIN3 for sums and MARAIN3 for averages.
  return (chkMultiplyAvg->isChecked() ? "MS" : "MA") + cbIndicatorCode->currentText() + QString::number(Period());
}

QString TAverageFrame::proposedName() const {
  return sourceName() + (chkMultiplyAvg->isChecked() ? ", moving sum over " : ", moving average over ") +
         QString::number(Period()) + " dekads";
}

bool TAverageFrame::goAllowed() {
  if (codesMissing()) return false;
  if (cbIndicatorCode->currentText() == cbNewIndicatorCode->currentText()) {
    ShowError(QString("You cannot calculate ") + (chkMultiplyAvg->isChecked() ? "moving sums" : "moving averages") +
              " for an indicator " + " and store the results under the same code!");
    return false;
  }
  return true;
}
