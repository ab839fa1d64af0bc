/*
 * Shows the page on which a Zelta file and the part of it to import are chosen, and starts the
 * run. The scan's result stays in FScan and the choices cascade from it: the sensor decides the
 * variables and the variable the land covers, each step refilling its box with signals blocked and
 * then calling the next step itself. The numbers behind the shown names travel as item data or in
 * the hidden land-cover box, where getMiscArgs picks them up. ImportClick checks the choices
 * before it sends UM_RunProc, and RunFinished refreshes the crops afterwards.
 */
#include "datamgmt/UImportZeltaFrame.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include "datamgmt/UNewIndicatorForm.h"
#include "framework/USettingsBroker.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

namespace {

// FrameActivate recalls the choices under this name and ImportClick remembers them under it, so
// both must use the same one.
const char* const kSection = "ImportZeltaFrame";

QString IdOf(const std::string& aEntry) { return QString::fromStdString(SplitEntry(aEntry).first); }
QString NameOf(const std::string& aEntry) { return QString::fromStdString(SplitEntry(aEntry).second); }

// The name of an id in a list of "id=name" entries.
QString NameOfId(const std::vector<std::string>& aList, int aId) {
  // Ids are compared as text, so the id 7 matches an entry "7=..." but not "07=...".
  for (const auto& entry : aList)
    if (IdOf(entry) == QString::number(aId)) return NameOf(entry);
  // An id without an entry is shown as its number, so the item can still be chosen.
  return QString::number(aId);
}

}  // namespace

TImportZeltaFrame::TImportZeltaFrame(QWidget* aParent) : TDfyfFrame(aParent) {
  setObjectName("ImportZeltaFrame1");
  // This is the folder of the file dialog until FrameActivate replaces it with the recalled one.
  FCurrentFolder = QString::fromStdString(TSettingsBroker::GetHomeFolder());
  lblActualAction = named(new QLabel("Import Zelta data from a file", this), "lblActualAction");
  newDbFileField();
  edtInputFile = named(new QLineEdit(this), "edtInputFile");
  btnBrowseFile = named(new QPushButton("Browse", this), "btnBrowseFile");
  cbSensor = named(new QComboBox(this), "cbSensor");
  cbVariable = named(new QComboBox(this), "cbVariable");
  cbLandCover = named(new QComboBox(this), "cbLandCover");
  cbLandCoverHidden = named(new QComboBox(this), "cbLandCoverHidden");
  cbLandCoverHidden->setVisible(false);
  cbIndicatorCode = named(new QComboBox(this), "cbIndicatorCode");
  newCodeAndCropFields();
  btnImport = named(new QPushButton("Import", this), "btnImport");

  addRow("Action:", lblActualAction);
  addRow("Target database file:", edtDbFile);
  addRow("&Input file:", edtInputFile, btnBrowseFile);
  addRow("&Sensor:", cbSensor);
  addRow("&Variable:", cbVariable);
  addRow("&Land cover selection:", cbLandCover);
  addCodeAndCropRows("Indicator &code:", cbIndicatorCode);
  addFooter(btnImport, {chkUseDsn, cbLandCoverHidden});

  ConnectGuarded(edtInputFile, &QLineEdit::editingFinished, this, [this] { InputFileLeft(); });
  ConnectGuarded(btnBrowseFile, &QPushButton::clicked, this, [this] { BrowseClick(); });
  ConnectGuarded(cbSensor, &QComboBox::currentIndexChanged, this, [this] { FillVariables(); });
  ConnectGuarded(cbVariable, &QComboBox::currentIndexChanged, this, [this] { FillLandCovers(); });
  ConnectGuarded(cbLandCover, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    // Both land-cover boxes must stand at the same index, because getMiscArgs takes the number
    // from the hidden one. It is moved before the message goes out, so a receiver finds the new
    // number there.
    cbLandCoverHidden->setCurrentIndex(aIndex);
    cbLandCover->setToolTip(cbLandCoverHidden->currentText());
    Send(UM_LandCoverChanged);
  });
  ConnectGuarded(cbIndicatorCode, &QComboBox::currentIndexChanged, this, [this] { IndicatorChange(); });
  ConnectGuarded(btnNewCode, &QPushButton::clicked, this, [this] { NewCodeClick(); });
  ConnectGuarded(chkOverwrite, &QCheckBox::clicked, this, [this] { Send(UM_OverwriteChanged); });
  ConnectGuarded(btnImport, &QPushButton::clicked, this, [this] { ImportClick(); });
}

// The order is file, sensor, variable, land cover. A box without a selection gives an empty string
// in its place.
QStringList TImportZeltaFrame::getMiscArgs() {
  return {edtInputFile->text(), cbSensor->currentData().toString(), cbVariable->currentData().toString(),
          cbLandCoverHidden->currentText()};
}

void TImportZeltaFrame::FrameActivate(QObject*) {
  FCurrentFolder = recallImportChoices(kSection);
  fillIndicators();
  if (cbIndicatorCode->count() > 0) fillCropsForIndicator(cbIndicatorCode->currentText());
}

void TImportZeltaFrame::InputFileLeft() {
  const QString name = edtInputFile->text();
  if (name.isEmpty()) return;
  // Whatever is there is scanned, so that a FIFO or a folder is refused with its reason.
  if (QFileInfo::exists(name))
    ScanFile();
  else
    GetUserMessage().setText(("File " + QFileInfo(name).fileName() + " does not exist.").toStdString(), umtWarning);
}

void TImportZeltaFrame::BrowseClick() {
  TFileDialogRequest request;
  request.Caption = "Select file";
  request.Folder = FCurrentFolder;
  request.Filter = "CSV files (*.csv);;All files (*.*)";
  const auto file = Dialogs().OpenFileName(request);
  // A cancelled dialog returns no file and leaves the page as it was.
  if (!file) return;
  {
    const QSignalBlocker block(edtInputFile);
    edtInputFile->setText(*file);
  }
  FCurrentFolder = QFileInfo(*file).absolutePath();
  ScanFile();
}

void TImportZeltaFrame::ScanFile() {
  if (edtInputFile->text().isEmpty()) return;
  TSinkObserver sink;
  FScan = ScanZeltaFile(edtInputFile->text().toStdString(), sink);
  {
    // Clearing a box, or adding the first item to an empty one, changes its current index. Without
    // the blockers the cascade would run on lists that are half filled.
    const QSignalBlocker a(cbSensor), b(cbVariable), c(cbLandCover), d(cbLandCoverHidden);
    for (QComboBox* box : {cbSensor, cbVariable, cbLandCover, cbLandCoverHidden}) box->clear();
    for (const auto& entry : FScan.Sensors) cbSensor->addItem(NameOf(entry), IdOf(entry).toInt());
  }
  // Without any combination there is nothing to choose. The emptied input field also makes
  // ImportClick refuse, as an empty path is no file.
  if (FScan.Combinations.empty()) {
    const QSignalBlocker block(edtInputFile);
    edtInputFile->clear();
    QApplication::beep();
    return;
  }
  cbSensor->setCurrentIndex(0);
  // The first addItem has already selected index 0 while signals were blocked, so
  // setCurrentIndex(0) emits nothing and the cascade has to be started by hand.
  FillVariables();
}

// Refills the variables from the combinations of the chosen sensor and keeps each id as item data.
// It runs both from the sensor box's signal and directly from ScanFile.
void TImportZeltaFrame::FillVariables() {
  cbSensor->setToolTip(cbSensor->currentData().toString());
  {
    const QSignalBlocker block(cbVariable);
    cbVariable->clear();
    for (int id : VariablesOfSensor(FScan.Combinations, cbSensor->currentData().toInt()))
      cbVariable->addItem(NameOfId(FScan.Variables, id), id);
    cbVariable->setCurrentIndex(cbVariable->count() > 0 ? 0 : -1);
  }
  // The blocked box has not announced its new selection, so the land covers are refilled by this
  // call, once for each change of the sensor.
  FillLandCovers();
}

void TImportZeltaFrame::FillLandCovers() {
  cbVariable->setToolTip(cbVariable->currentData().toString());
  {
    const QSignalBlocker a(cbLandCover), b(cbLandCoverHidden);
    cbLandCover->clear();
    cbLandCoverHidden->clear();
    // Each class is added to both boxes in the same pass, so that one index means the same class
    // in both: for the ids 3 and 8, index 1 is the name of 8 in one box and "8" in the other.
    for (int id : LandCoversOfVariable(FScan.Combinations, cbVariable->currentData().toInt())) {
      cbLandCover->addItem(NameOfId(FScan.LandCovers, id), id);
      cbLandCoverHidden->addItem(QString::number(id));
    }
    cbLandCover->setCurrentIndex(cbLandCover->count() > 0 ? 0 : -1);
    cbLandCoverHidden->setCurrentIndex(cbLandCover->currentIndex());
  }
  cbLandCover->setToolTip(cbLandCoverHidden->currentText());
  // Sent once, after both boxes are filled and agree, instead of once for every item.
  Send(UM_LandCoverChanged);
}

void TImportZeltaFrame::IndicatorChange() {
  // Nothing happens while the frame is busy or before the list of codes is filled.
  if (FBusy || cbIndicatorCode->count() == 0) return;
  // The crop is noted before the refill below, which may lose the selection, and is selected again
  // at the end.
  const QString crop = cbCrops->currentText();
  Send(UM_IndicatorChanged);
  checkSourceTable(cbIndicatorCode->currentText());
  // The crops follow the code: a code without values may go to any crop or to all crops.
  fillCropsForIndicator(cbIndicatorCode->currentText());
  cbIndicatorCode->setToolTip(cbIndicatorCode->currentData().toString());
  SelectText(cbCrops, crop);
}

void TImportZeltaFrame::NewCodeClick() {
  TNewIndicatorForm& form = newIndicatorForm();
  // exec waits until the dialog is closed; after a cancel the list of codes is unchanged.
  if (form.exec() == QDialog::Accepted) {
    const QString code = form.IndicatorCode();
    if (cbIndicatorCode->findText(code) < 0) cbIndicatorCode->addItem(code, form.IndicatorName());
    cbIndicatorCode->setCurrentIndex(cbIndicatorCode->count() - 1);
  } else {
    Log("No new indicator added.");
  }
  if (cbCrops->count() == 0)
    GetUserMessage().setText(
        "Sorry, not able to show any crops at the moment. Please close this form and open it again from the menu.",
        umtWarning);
}

void TImportZeltaFrame::ImportClick() {
  // The lambda returns nothing, which lets a check show its message and leave ImportClick in one
  // statement. The first check that fails is thus the one the analyst sees.
  const auto fail = [](const char* aText) {
    ShowError(aText);
    return;
  };
  if (!QFileInfo(edtInputFile->text()).isFile()) return fail("Path to file is invalid!");
  // With the DSN box ticked the database is not taken from a file, so the path may be invalid.
  if (!QFileInfo(edtDbFile->text()).isFile() && !chkUseDsn->isChecked())
    return fail("Path to database file is invalid!");
  if (cbSensor->currentIndex() < 0) return fail("Sensor name cannot be empty!");
  if (cbVariable->currentIndex() < 0) return fail("Variable name cannot be empty!");
  if (cbIndicatorCode->currentText().isEmpty()) return fail("Indicator code cannot be empty!");
  if (cbLandCover->count() == 0) return fail("No land cover found!");
  if (cbCrops->count() == 0) return fail("No crop found!");
  // The choices are remembered after all checks have passed, so a refused click does not change
  // them.
  rememberImportChoices(kSection, QFileInfo(edtInputFile->text()).absolutePath());
  Send(UM_RunProc);
}

void TImportZeltaFrame::RunFinished() {
  const QString crop = cbCrops->currentText();
  // The run may have stored the first values of this code, which can change the crops that belong
  // to it, so they are fetched again.
  IndicatorChange();
  SelectText(cbCrops, crop);
}
