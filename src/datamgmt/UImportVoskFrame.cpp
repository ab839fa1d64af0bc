/*
 * Drives the page where the user picks a folder, file extension, land cover class, indicator and
 * crop for an import. Typing in the folder field starts a timer, and the folder is scanned once
 * the text has stood still for a full tick; other changes of the text act at once. Selections are
 * announced with Send, and ImportClick checks the fields before it sends UM_RunProc. FBrowsing,
 * the running timer and signal blockers keep one user action from setting off repeated scans.
 */
#include "datamgmt/UImportVoskFrame.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "datamgmt/UImportUtils.h"
#include "datamgmt/UNewIndicatorForm.h"
#include "datamgmt/UVoskReader.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/USettingsBroker.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

namespace {

const char* const kSection = "ImportVoskFrame";

// The code is trimmed before it is bound as the only parameter. A null answer counts as 0.
long long Count(const char* aFile, const QString& aCode) {
  TAggregationList params;
  params.add(new TSqlParameter("IndicatorCode", aCode.trimmed().toStdString(), "String"));
  return CountOf(IniDatabaseBroker().GetScalarResult(aFile, &params));
}

}  // namespace

TImportVoskFrame::TImportVoskFrame(QWidget* aParent) : TDfyfFrame(aParent) {
  setObjectName("ImportVoskFrame1");
  LblAction = named(new QLabel("Import Vosk data from files", this), "LblAction");
  newDbFileField();
  edtInputFolder = named(new QLineEdit(this), "edtInputFolder");
  edtInputFolder->installEventFilter(this);
  btnBrowseFolder = named(new QPushButton("Browse", this), "btnBrowseFolder");
  cbFileExt = named(new QComboBox(this), "cbFileExt");
  cbLandCover = named(new QComboBox(this), "cbLandCover");
  btnFillLccList = named(new QPushButton("Scan input files for codes", this), "btnFillLccList");
  cbIndicatorCode = named(new QComboBox(this), "cbIndicatorCode");
  newCodeAndCropFields();
  chkOverwrite->setChecked(true);
  btnImport = named(new QPushButton("Import", this), "btnImport");
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  // Set before the signals are connected, so no scan starts during construction; FrameActivate
  // makes up for it.
  edtInputFolder->setText(QString::fromStdString(TSettingsBroker::GetHomeFolder()));

  addRow("Action:", LblAction);
  addRow("Target database file / DSN:", edtDbFile);
  addRow("&Folder with input files:", edtInputFolder, btnBrowseFolder);
  addRow("File &extension:", cbFileExt);
  addRow("&Land cover selection:", cbLandCover, btnFillLccList);
  addCodeAndCropRows("Indicator &code:", cbIndicatorCode);
  addFooter(btnImport, {chkUseDsn});

  // While the timer runs, changes are left to Timer1Timer, which calls FolderChange when typing
  // has paused.
  ConnectGuarded(edtInputFolder, &QLineEdit::textChanged, this, [this] {
    if (!Timer1->isActive()) FolderChange();
  });
  ConnectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  ConnectGuarded(btnBrowseFolder, &QPushButton::clicked, this, [this] { BrowseClick(); });
  ConnectGuarded(cbFileExt, &QComboBox::currentIndexChanged, this, [this] {
    if (!FBrowsing) CountInputFiles();
  });
  ConnectGuarded(cbLandCover, &QComboBox::currentIndexChanged, this, [this] { Send(UM_LandCoverChanged); });
  ConnectGuarded(btnFillLccList, &QPushButton::clicked, this, [this] { btnFillLccListClick(); });
  ConnectGuarded(cbIndicatorCode, &QComboBox::currentIndexChanged, this, [this] { IndicatorChange(); });
  ConnectGuarded(btnNewCode, &QPushButton::clicked, this, [this] { NewCodeClick(); });
  ConnectGuarded(chkOverwrite, &QCheckBox::clicked, this, [this] { Send(UM_OverwriteChanged); });
  ConnectGuarded(btnImport, &QPushButton::clicked, this, [this] { ImportClick(); });
}

// The values carry no names, so their order matters: folder, extension mask, land cover.
QStringList TImportVoskFrame::getMiscArgs() {
  return {edtInputFolder->text(), cbFileExt->currentText(), cbLandCover->currentText()};
}

bool TImportVoskFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // The filter sees the key before the field does, so the remembered text is still the old one.
  // Only the first key of a burst gets in here, which pairs the one override cursor with the one
  // restore in Timer1Timer.
  if (aWatched == edtInputFolder && aEvent->type() == QEvent::KeyPress && !Timer1->isActive()) {
    FLastFolderText = edtInputFolder->text();
    Timer1->start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  return TDfyfFrame::eventFilter(aWatched, aEvent);
}

void TImportVoskFrame::Timer1Timer() {
  // With keys at 0 and 0.4 seconds, the tick at 1 second finds new text and waits on; the tick at
  // 2 seconds finds it unchanged and scans.
  if (edtInputFolder->text() != FLastFolderText) {
    FLastFolderText = edtInputFolder->text();
    return;
  }
  // The timer and the cursor are put back before the scan, so an error in the scan leaves neither
  // behind.
  Timer1->stop();
  QApplication::restoreOverrideCursor();
  FolderChange();
}

void TImportVoskFrame::FillMasks() {
  const QString folder = edtInputFolder->text();
  // The empty text needs its own test, because QDir takes an empty path as the current directory,
  // which exists.
  if (folder.isEmpty() || !QDir(folder).exists()) return;
  // Clearing and refilling would otherwise trigger a count of the files at index changes; callers
  // count afterwards where it is wanted.
  const QSignalBlocker block(cbFileExt);
  cbFileExt->clear();
  for (const auto& mask : ExtensionMasks(folder.toStdString())) cbFileExt->addItem(QString::fromStdString(mask));
  // The match ignores case, so a mask written "*.VOSK" is found too. Without one, the first mask
  // is taken.
  const int vosk = cbFileExt->findText("*.vosk", Qt::MatchFixedString);
  cbFileExt->setCurrentIndex(vosk >= 0 ? vosk : 0);
}

void TImportVoskFrame::CountInputFiles() {
  const QString folder = edtInputFolder->text();
  if (folder.isEmpty() || !QDir(folder).exists() || cbFileExt->currentText().isEmpty()) return;
  Log("Scanning folder " + folder + " ...");
  const auto files = InputFiles(folder.toStdString(), cbFileExt->currentText().toStdString());
  Log("In all " + QString::number(files.size()) + " files were found of type " + cbFileExt->currentText());
}

void TImportVoskFrame::FolderChange() {
  FillMasks();
  if (!FBrowsing) CountInputFiles();
}

void TImportVoskFrame::BrowseClick() {
  TFileDialogRequest request;
  request.Caption = "Select Directory";
  request.Folder = edtInputFolder->text();
  // While this is set, the text change below refreshes the masks but does not count files, so the
  // count runs once, at the end of this method. That also happens after a cancelled dialog, for
  // the unchanged folder.
  FBrowsing = true;
  const auto folder = Dialogs().ExistingFolder(request);
  if (folder) edtInputFolder->setText(*folder);
  FBrowsing = false;
  FillMasks();
  CountInputFiles();
}

void TImportVoskFrame::btnFillLccListClick() {
  if (FBrowsing) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<int> classes;
  try {
    TSinkObserver sink;
    classes = ScanVoskLandCovers(edtInputFolder->text().toStdString(), cbFileExt->currentText().toStdString(), sink);
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  {
    // The list changes in silence and a single message follows. Codes from an earlier scan stay,
    // and those already listed are not added twice.
    const QSignalBlocker block(cbLandCover);
    for (int lcc : classes)
      if (cbLandCover->findText(QString::number(lcc)) < 0) cbLandCover->addItem(QString::number(lcc));
    if (cbLandCover->count() > 0) cbLandCover->setCurrentIndex(0);
  }
  Send(UM_LandCoverChanged);
  if (cbCrops->count() == 0) IndicatorChange();
  Log(QString("A total of %1 different land cover codes was found").arg(classes.size()));
}

void TImportVoskFrame::IndicatorChange() {
  if (FBusy || cbIndicatorCode->currentText().isEmpty()) return;
  // Kept because the crop list may be rebuilt below; the last line selects this text again.
  const QString crop = cbCrops->currentText();
  Send(UM_IndicatorChanged);
  cbIndicatorCode->setToolTip(cbIndicatorCode->currentData().toString());
  const QString code = cbIndicatorCode->currentText();
  // Crop choices follow what is stored for the code. Rows per crop rule out "All", rows for all
  // crops leave only "All", and a code without rows offers both. This steers new values to the
  // table the code already uses; if both tables hold rows, the crop table decides.
  if (Count(".\\Queries\\AnyCropIndicatorData.sql", code) > 0) {
    if (cbCrops->findData(0) >= 0) clearCrops();
    fillCrops();
  } else if (Count(".\\Queries\\AnyIndicatorData.sql", code) != 0) {
    clearCrops();
    const QSignalBlocker block(cbCrops);
    cbCrops->addItem("All", 0);
  } else {
    {
      // The blocker has its own scope so that signals flow again before fillCrops runs.
      const QSignalBlocker block(cbCrops);
      if (cbCrops->findData(0) < 0) cbCrops->addItem("All", 0);
    }
    fillCrops();
  }
  SelectText(cbCrops, crop);
}

void TImportVoskFrame::NewCodeClick() {
  TNewIndicatorForm& form = newIndicatorForm();
  if (form.exec() == QDialog::Accepted) {
    cbIndicatorCode->addItem(form.IndicatorCode(), form.IndicatorName());
    // The new entry is selected with signals held back, since IndicatorChange is called directly
    // below.
    const QSignalBlocker block(cbIndicatorCode);
    cbIndicatorCode->setCurrentIndex(cbIndicatorCode->count() - 1);
  } else {
    Log("No new indicator added.");
    return;
  }
  IndicatorChange();
}

void TImportVoskFrame::FrameActivate(QObject*) {
  // The folder's masks are listed also when the field holds that folder already (the home folder
  // the field starts with), where setting its text changes nothing and so runs no handler.
  const QString folder = recallImportChoices(kSection);
  // A differing folder reaches FolderChange through the text signal. If the timer is running, its
  // tick does that work instead.
  if (folder != edtInputFolder->text())
    edtInputFolder->setText(folder);
  else if (!Timer1->isActive())
    FolderChange();
  // Offers the mask even when the folder has no such file. The search ignores case, so "*.vosk"
  // from the folder already suffices.
  if (cbFileExt->findText("*.VOSK", Qt::MatchFixedString) < 0) cbFileExt->addItem("*.VOSK");
  if (cbIndicatorCode->count() > 0) {
    // Choosing index 0 sends no signal when it is already current, so the signal is blocked and
    // IndicatorChange called explicitly to cover both cases.
    const QSignalBlocker block(cbIndicatorCode);
    cbIndicatorCode->setCurrentIndex(0);
  }
  IndicatorChange();
  cbCrops->setToolTip("Crop number " + cbCrops->currentData().toString());
}

void TImportVoskFrame::Reset() {
  // Emptying these two fields would otherwise start folder scans. The indicator list is not
  // blocked, so returning to its first entry from another one runs IndicatorChange.
  const QSignalBlocker a(edtInputFolder), b(cbFileExt);
  edtInputFolder->clear();
  TDfyfFrame::Reset();
  cbFileExt->clear();
  cbFileExt->addItem("*.VOSK");
  if (cbIndicatorCode->count() > 0) cbIndicatorCode->setCurrentIndex(0);
}

// The first check that fails shows its message and ends the attempt. A database file is not
// required when a DSN is used.
void TImportVoskFrame::ImportClick() {
  if (!QDir(edtInputFolder->text()).exists() || edtInputFolder->text().isEmpty())
    return ShowError("Path to folder is invalid!");
  if (!QFileInfo(edtDbFile->text()).isFile() && !chkUseDsn->isChecked())
    return ShowError("Path to database file is invalid!");
  if (cbLandCover->count() == 0) return ShowError("No land cover found!");
  if (cbIndicatorCode->currentText().isEmpty()) return ShowError("Indicator code cannot be empty!");
  // Stored only after all checks have passed, so a rejected folder is not recalled at the next
  // activation.
  rememberImportChoices(kSection, edtInputFolder->text());
  Send(UM_RunProc);
}

// Rows just written can change which crops apply. After a first import for "All" under a new code,
// for instance, IndicatorChange finds rows for all crops and drops the single crops from the list.
void TImportVoskFrame::RunFinished() {
  const QString crop = cbCrops->currentText();
  IndicatorChange();
  SelectText(cbCrops, crop);
}
