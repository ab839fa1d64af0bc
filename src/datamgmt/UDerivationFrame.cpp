/*
 * Builds the input panel of a derivation and keeps its boxes consistent with each other. A new
 * source code leads through SourceChange to fillCodes, which refills the new codes, and on to
 * NewCodeChange, which refills the crops for the selected one. Refills done by the program block
 * the signals of the box or are ignored while FBusy is set, so that handlers do not work on
 * half-filled lists. GoClick only sends a message to start the run, and RunFinished brings the
 * crops up to date afterwards.
 */
#include "datamgmt/UDerivationFrame.h"

#include <QSignalBlocker>

#include "datamgmt/UNewIndicatorForm.h"
#include "framework/UCalendar.h"
#include "framework/UCookieTool.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

TDerivationFrame::TDerivationFrame(const QString& aAction, const char* aSection, QWidget* aParent)
    : TDfyfFrame(aParent), FSection(aSection) {
  LblAction = named(new QLabel(aAction, this), "LblAction");
  LblAction->setWordWrap(true);
  newDbFileField();
  cbIndicatorCode = named(new QComboBox(this), "cbIndicatorCode");
  cbStartDekad = named(new QComboBox(this), "cbStartDekad");
  cbEndDekad = named(new QComboBox(this), "cbEndDekad");
  cbNewIndicatorCode = named(new QComboBox(this), "cbNewIndicatorCode");
  newCodeAndCropFields();
  // Only a starting state; readOverwritePreference replaces it with the stored choice.
  chkOverwrite->setChecked(true);
  btnImport = named(new QPushButton("Go", this), "btnImport");

  // The lambda captures the pointer by value, so each handler keeps its own box after the loop has
  // moved on.
  for (QComboBox* box : {cbStartDekad, cbEndDekad})
    ConnectGuarded(box, &QComboBox::currentIndexChanged, this,
                   [box] { box->setToolTip("Dekad " + box->currentData().toString()); });
  ConnectGuarded(cbIndicatorCode, &QComboBox::currentIndexChanged, this, [this] {
    if (!FBusy) SourceChange();
  });
  ConnectGuarded(cbNewIndicatorCode, &QComboBox::currentIndexChanged, this, [this] {
    if (!FBusy) NewCodeChange(true);
  });
  ConnectGuarded(btnNewCode, &QPushButton::clicked, this, [this] { NewCodeClick(); });
  ConnectGuarded(btnImport, &QPushButton::clicked, this, [this] { GoClick(); });
}

void TDerivationFrame::addHeadRows() {
  addRow("Action:", LblAction);
  addRow("Target database file / DSN:", edtDbFile);
  addRow("&Indicator code:", cbIndicatorCode);
}

void TDerivationFrame::addTailRows(std::initializer_list<QWidget*> aHidden) {
  addRow("&Start dekad:", cbStartDekad);
  addRow("&End dekad:", cbEndDekad);
  addCodeAndCropRows("Code for &new indicator:", cbNewIndicatorCode);
  // chkUseDsn is passed on in every case, ahead of the widgets the caller names.
  std::vector<QWidget*> hidden{chkUseDsn};
  hidden.insert(hidden.end(), aHidden.begin(), aHidden.end());
  addFooter(btnImport, hidden);
}

std::vector<int> TDerivationFrame::SeasonOrder() {
  // Three dekads make a month, and the month index counts from 0. Index 0 gives 3 * 1 - 2 = 1;
  // index 9 gives 28, so the list runs 28 to 36 and then 1 to 27. It always holds all 36 dekads.
  const int first = 3 * (MonthIndexOf(GetAgriculturalYearStart()) + 1) - 2;
  std::vector<int> dekads;
  for (int d = first; d <= 36; ++d) dekads.push_back(d);
  for (int d = 1; d < first; ++d) dekads.push_back(d);
  return dekads;
}

void TDerivationFrame::fillDekads(QComboBox* aBox, const std::vector<int>& aDekads) {
  // Without the blocker, clear and the first addItem would each fire currentIndexChanged during
  // the refill.
  const QSignalBlocker block(aBox);
  aBox->clear();
  for (int d : aDekads) aBox->addItem(QString::fromStdString(DekadLabel(d)), d);
}

void TDerivationFrame::clearBoxes(std::initializer_list<QComboBox*> aBoxes) {
  for (QComboBox* box : aBoxes) {
    const QSignalBlocker block(box);
    box->clear();
  }
}

void TDerivationFrame::fillSources() {
  TStringList params;
  // Spellings of both true and false are asked for, so write protection does not keep an indicator
  // from serving as a source.
  params.Add("WriteProtected='TRUE', 'T', 'Y', 'FALSE', 'F', 'N'");
  auto indicators = IniDatabaseBroker().GetObjects(TIndicator::ClassType(), ".\\Queries\\Indicators.sql", &params);
  const QSignalBlocker block(cbIndicatorCode);
  cbIndicatorCode->clear();
  for (int i = 1; i <= indicators->size(); ++i) {
    const auto* indicator = static_cast<const TIndicator*>(indicators->getItem(i));
    const QString code = QString::fromStdString(indicator->GetIndicatorCode()).trimmed();
    // A code that occurs several times is entered once, with the name of its first occurrence. The
    // name is kept as item data, from which the tooltip is taken.
    if (cbIndicatorCode->findText(code) < 0)
      cbIndicatorCode->addItem(code, QString::fromStdString(indicator->GetIndicatorName()));
  }
  cbIndicatorCode->setCurrentIndex(cbIndicatorCode->count() > 0 ? 0 : -1);
  // Set by hand because the blocker above also silences the handler that would do it.
  cbIndicatorCode->setToolTip(cbIndicatorCode->currentData().toString());
}

void TDerivationFrame::readOverwritePreference() {
  TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
  // Without a relevant cookie, or with any value other than "Y", the box is cleared, so
  // overwriting has to have been chosen before.
  chkOverwrite->setChecked(cookie.isRelevant() && cookie.getSetting(FSection, "OverwriteRecs") == "Y");
}

void TDerivationFrame::fillCodes() {
  if (cbIndicatorCode->count() > 0) checkSourceTable(cbIndicatorCode->currentText());
  // The new codes come before the crops, since NewCodeChange fills the crops from the code
  // selected here. It is called with false because the user changed nothing in that box.
  fillIndicators();
  NewCodeChange(false);
}

void TDerivationFrame::SourceChange() {
  cbIndicatorCode->setToolTip(cbIndicatorCode->currentData().toString());
  fillCodes();
}

void TDerivationFrame::NewCodeChange(bool aByUser) {
  if (cbNewIndicatorCode->count() == 0) return;
  // Comes before the crop tooltip is set, which reads the entry selected after the refill.
  fillCropsForIndicator(cbNewIndicatorCode->currentText());
  cbNewIndicatorCode->setToolTip(cbNewIndicatorCode->currentData().toString());
  cbCrops->setToolTip("Crop number " + cbCrops->currentData().toString());
  if (aByUser) Send(UM_IndicatorChanged);
}

void TDerivationFrame::NewCodeClick() {
  TNewIndicatorForm& form = newIndicatorForm();
  form.edtNewCode->setText(proposedCode());
  form.edtNewName->setText(proposedName());
  if (form.exec() == QDialog::Accepted) {
    const QString code = form.IndicatorCode();
    // Keeps the handler quiet while the item is added and selected; the NewCodeChange call at the
    // end does its work once.
    const QSignalBlocker block(cbNewIndicatorCode);
    if (cbNewIndicatorCode->findText(code) < 0) cbNewIndicatorCode->addItem(code, form.IndicatorName());
    cbNewIndicatorCode->setCurrentIndex(cbNewIndicatorCode->count() - 1);
  } else {
    Log("No new indicator added.");
  }
  NewCodeChange(true);
}

bool TDerivationFrame::codesMissing() const {
  if (!cbIndicatorCode->currentText().isEmpty() && !cbNewIndicatorCode->currentText().isEmpty()) return false;
  ShowError("Indicator code cannot be empty!");
  return true;
}

void TDerivationFrame::GoClick() {
  if (!goAllowed()) return;
  // Remembered before the run starts, because RunFinished refills the crop box and the selection
  // would be lost.
  FCropBeforeRun = cbCrops->currentText();
  Send(UM_RunProc);
}

void TDerivationFrame::RunFinished() {
  // The new code may have its first values now, which changes the crops it can be written for.
  if (cbNewIndicatorCode->count() > 0) fillCropsForIndicator(cbNewIndicatorCode->currentText());
  // Selects by text rather than by index, since the refilled list may hold other crops at other
  // positions.
  SelectText(cbCrops, FCropBeforeRun);
}
