/*
 * Builds the shared controls and rows of an operation page and fills its indicator and crop lists
 * from the database. FSrcTable ties the lists together: checkSourceTable sets it from the records
 * an indicator has, and fillIndicators and fillCropsForIndicator choose their way by it, so it has
 * to be current before they run. The lists are filled with their signals blocked, and a page
 * learns of new indicators through IndicatorsFilled instead of a change handler. The rows share
 * one grid, made at the first use, where FRow counts upwards, so the order of the calls is the
 * order on the screen.
 */
#include "datamgmt/UDfyfFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <QDir>

#include "datamgmt/UImportUtils.h"
#include "datamgmt/UNewIndicatorForm.h"
#include "framework/UCookieTool.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/USettingsBroker.h"
#include "framework/UUserMessage.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

namespace {

long long Count(const char* aFile, const QString& aCode) {
  TAggregationList params;
  params.add(new TSqlParameter("IndicatorCode", aCode.trimmed().toStdString(), "String"));
  return CountOf(IniDatabaseBroker().GetScalarResult(aFile, &params));
}

constexpr const char* kAnyCrop = ".\\Queries\\AnyCropIndicatorData.sql";
constexpr const char* kAny = ".\\Queries\\AnyIndicatorData.sql";

}  // namespace

TDfyfFrame::TDfyfFrame(QWidget* aParent) : QWidget(aParent) {}

void TDfyfFrame::Log(const QString& aText) { GetUserMessage().setText(aText.toStdString(), umtInfo); }

void TDfyfFrame::SelectText(QComboBox* aBox, const QString& aText) {
  const int index = aBox->findText(aText);
  // A text that is not found falls back to the first item; an empty box gets -1, which is Qt's
  // index for no selection.
  aBox->setCurrentIndex(index >= 0 ? index : (aBox->count() > 0 ? 0 : -1));
}

void TDfyfFrame::setDbFile(const QString& aPath) {
  edtDbFile->setText(aPath);
  chkUseDsn->setChecked(false);
}

void TDfyfFrame::setDsn(const QString& aDataSourceName) {
  edtDbFile->setText(aDataSourceName);
  chkUseDsn->setChecked(true);
}

void TDfyfFrame::newDbFileField() {
  edtDbFile = named(new QLineEdit(this), "edtDbFile");
  edtDbFile->setReadOnly(true);
  chkUseDsn = named(new QCheckBox("is DSN", this), "chkUseDsn");
  chkUseDsn->setVisible(false);
  chkUseDsn->setEnabled(false);
}

void TDfyfFrame::newCodeAndCropFields() {
  btnNewCode = named(new QPushButton("New code", this), "btnNewCode");
  SpeedButton2 = newHintButton("SpeedButton2", "Choose a code from the list or use the button to add a new one");
  cbCrops = named(new QComboBox(this), "cbCrops");
  chkOverwrite = named(new QCheckBox(this), "chkOverwrite");
  ConnectGuarded(cbCrops, &QComboBox::currentIndexChanged, this,
                 [this] { cbCrops->setToolTip("Crop number " + cbCrops->currentData().toString()); });
}

TNewIndicatorForm& TDfyfFrame::newIndicatorForm() {
  if (FNewIndicator == nullptr) FNewIndicator = new TNewIndicatorForm(this);
  return *FNewIndicator;
}

QToolButton* TDfyfFrame::newHintButton(const char* aName, const QString& aHint) {
  auto* button = named(new QToolButton(this), aName);
  button->setText("?");
  button->setAutoRaise(true);
  button->setToolTip(aHint);
  return button;
}

void TDfyfFrame::addCodeAndCropRows(const QString& aCaption, QComboBox* aCode) {
  addRow(aCaption, aCode, pairOf(btnNewCode, SpeedButton2));
  addRow("C&rop:", cbCrops);
  addRow("&Overwrite existing records?", chkOverwrite);
}

QString TDfyfFrame::recallImportChoices(const char* aSection) {
  TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
  const QString home = QString::fromStdString(TSettingsBroker::GetHomeFolder());
  if (!cookie.isRelevant()) {
    chkOverwrite->setChecked(false);
    return home;
  }
  const QString folder = QString::fromStdString(cookie.getSetting(aSection, "FolderWithInputFiles"));
  chkOverwrite->setChecked(cookie.getSetting(aSection, "OverwriteRecs") == "Y");
  // QDir of an empty string is the current folder, which exists, so an unset folder has to be
  // caught by a test of its own.
  return !folder.isEmpty() && QDir(folder).exists() ? folder : home;
}

void TDfyfFrame::rememberImportChoices(const char* aSection, QString aFolder) {
  TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
  if (!cookie.isRelevant()) return;
  // The slash is added before the comparison, so that "in" chosen again matches the stored "in/"
  // and nothing is written.
  if (!aFolder.endsWith('/')) aFolder += '/';
  if (cookie.getSetting(aSection, "FolderWithInputFiles") != aFolder.toStdString())
    cookie.updateSetting(aSection, "FolderWithInputFiles", aFolder.toStdString());
  const std::string overwrite = chkOverwrite->isChecked() ? "Y" : "N";
  if (cookie.getSetting(aSection, "OverwriteRecs") != overwrite)
    cookie.updateSetting(aSection, "OverwriteRecs", overwrite);
}

void TDfyfFrame::addRow(const QString& aCaption, QWidget* aField, QWidget* aExtra) {
  if (FRows == nullptr) FRows = new QGridLayout(this);
  auto* label = new QLabel(aCaption, this);
  label->setBuddy(aField);
  FRows->addWidget(label, FRow, 0);
  // Without an extra widget the field spans columns 1 and 2, so its right edge lines up with the
  // rows that have one.
  FRows->addWidget(aField, FRow, 1, 1, aExtra ? 1 : 2);
  if (aExtra) FRows->addWidget(aExtra, FRow, 2);
  ++FRow;
}

void TDfyfFrame::addFooter(QPushButton* aRun, const std::vector<QWidget*>& aHidden) {
  if (FRows == nullptr) FRows = new QGridLayout(this);
  int column = 0;
  for (QWidget* widget : aHidden) {
    widget->setVisible(false);
    FRows->addWidget(widget, FRow, column++);
  }
  ++FRow;
  // After five rows FRow is 5: the hidden controls go into row 5, row 6 takes the free height and
  // the run button lands in row 7.
  FRows->setRowStretch(FRow, 1);
  FRows->addWidget(aRun, FRow + 1, 2);
  FRows->setColumnStretch(1, 1);
}

QWidget* TDfyfFrame::pairOf(QWidget* aFirst, QWidget* aSecond) {
  auto* pair = new QWidget(this);
  auto* layout = new QHBoxLayout(pair);
  layout->setContentsMargins(0, 0, 0, 0);
  // Adding a widget to this layout also makes it a child of the pair, although it was created as a
  // child of the page.
  layout->addWidget(aFirst);
  layout->addWidget(aSecond);
  layout->addStretch();
  return pair;
}

void TDfyfFrame::Reset() {
  if (QLineEdit* db = getDbFileCtrl()) db->clear();
  // The indicator box comes from the virtual getter, so a page that overrides it has its target
  // list emptied here, not cbIndicatorCode. A page without one of the boxes returns nullptr.
  for (QComboBox* box : {getIndicatorCtrl(), getLandCoverCtrl(), getCropCtrl()})
    if (box != nullptr) {
      const QSignalBlocker block(box);
      box->clear();
    }
}

void TDfyfFrame::fillIndicators() {
  TStringList params;
  params.Add("WriteProtected='FALSE', 'F', 'N'");
  // Only CROP_INDICATOR_DATA leads to the crop indicators; an empty FSrcTable takes the general
  // query like INDICATOR_DATA does.
  auto indicators = IniDatabaseBroker().GetObjects(
      TIndicator::ClassType(),
      FSrcTable == "CROP_INDICATOR_DATA" ? ".\\Queries\\CropIndicators.sql" : ".\\Queries\\Indicators.sql",
      &params);
  QComboBox* box = getIndicatorCtrl();
  if (box == nullptr) return;
  {
    const QSignalBlocker block(box);
    box->clear();
    // The object lists of the broker count from 1, so the loop runs up to and including size().
    for (int i = 1; i <= indicators->size(); ++i) {
      const auto* indicator = static_cast<const TIndicator*>(indicators->getItem(i));
      box->addItem(QString::fromStdString(indicator->GetIndicatorCode()).trimmed(),
                   QString::fromStdString(indicator->GetIndicatorName()));
    }
  }
  if (box->count() == 0) {
    Log("No indicators available which can be overwritten");
  } else {
    {
      const QSignalBlocker block(box);
      box->setCurrentIndex(0);
    }
    // Both blockers are gone by now, so changes the page makes to the box in this call are
    // signalled again.
    IndicatorsFilled();
  }
}

void TDfyfFrame::checkSourceTable(const QString& aIndicatorCode) {
  const long long crop = Count(kAnyCrop, aIndicatorCode);
  const long long all = Count(kAny, aIndicatorCode);
  // The general count wins: an indicator with 12 records in the crop count and 3 in the general
  // one is treated as INDICATOR_DATA. With neither, the table is emptied and the user is told.
  if (all > 0)
    FSrcTable = "INDICATOR_DATA";
  else if (crop > 0)
    FSrcTable = "CROP_INDICATOR_DATA";
  else {
    FSrcTable.clear();
    ShowInformation("No data available for the selected indicator!");
  }
}

void TDfyfFrame::clearCrops() {
  if (QComboBox* box = getCropCtrl()) {
    const QSignalBlocker block(box);
    box->clear();
  }
}

void TDfyfFrame::fillCrops() {
  QComboBox* box = getCropCtrl();
  if (box == nullptr) return;
  auto crops = IniDatabaseBroker().GetObjects(TStatCrop::ClassType(), ".\\Queries\\ActuallyUsedStatCrops.sql",
                                              static_cast<const TStringList*>(nullptr));
  const QSignalBlocker block(box);
  for (int i = 1; i <= crops->size(); ++i) {
    const auto* crop = static_cast<const TStatCrop*>(crops->getItem(i));
    const QString name = QString::fromStdString(crop->GetStatCropName());
    // Items are added to what the box already holds. Of several crops with the same name only the
    // first gets in, and its number stands for that name.
    if (box->findText(name) < 0) box->addItem(name, crop->GetStatCropNo());
  }
  if (box->count() > 0) box->setCurrentIndex(0);
}

void TDfyfFrame::fillCropsForIndicator(const QString& aIndicatorCode) {
  QComboBox* box = getCropCtrl();
  if (box == nullptr) return;
  const QString remembered = box->currentText();
  if (FSrcTable == "CROP_INDICATOR_DATA") {
    const int all = box->findData(0);
    // "All" carries the number 0 and does not apply to crop-only data. The other items stay,
    // because fillCrops skips the names already there.
    if (all >= 0) box->removeItem(all);
    fillCrops();
  } else {
    const long long crop = Count(kAnyCrop, aIndicatorCode);
    const long long all = Count(kAny, aIndicatorCode);
    // Both kinds of records exist. If the check answers no, the crop list and its selection stay
    // as they were.
    if (crop > 0 && all > 0 && !IniDatabaseBroker().CheckForDuplicatesOk()) return;
    clearCrops();
    const QSignalBlocker block(box);
    if (crop > 0) {
      fillCrops();
      if (all > 0 && box->findData(0) < 0) box->addItem("All", 0);
    } else if (all > 0) {
      box->addItem("All", 0);
    } else {
      // With no records at all "All" goes in first, and fillCrops then selects it as item 0; with
      // both kinds it is added after the crops.
      box->addItem("All", 0);
      fillCrops();
    }
  }
  // fillCrops has moved the selection to the first item, so the earlier crop is sought again by
  // its name. Signals are no longer blocked here, so a change of selection reaches the handlers.
  SelectText(box, remembered);
}
