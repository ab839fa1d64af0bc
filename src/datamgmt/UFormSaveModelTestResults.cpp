/*
 * Builds the dialog and carries out its OK button. OK applies the settings file through the batch
 * run, and the first run id in the outcome then tells the export which saved runs to write to CSV.
 * The export therefore depends on the apply step, and the check boxes enforce that: export can be
 * ticked only while apply is ticked and the analysis is a regression. The settings file and the
 * analysis type have to be set before OK is pressed.
 */
#include "datamgmt/UFormSaveModelTestResults.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "datamgmt/USettingsDuplication.h"
#include "framework/UCookieTool.h"
#include "framework/UIniDatabase.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "platform/PlatformFolders.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowCaption.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "FormSaveModelTestResults";
constexpr const char* kFolderKey = "FolderWithTestOutput";

// The destructor puts the working directory back to the program folder on every way out of a
// scope, exceptions included. The error_code form of current_path reports a failure without
// throwing, which matters while an exception is already unwinding.
struct TProgramFolderAfterwards {
  ~TProgramFolderAfterwards() {
    std::error_code ec;
    fs::current_path(platform::ProgramFolder(), ec);
  }
};

}  // namespace

TFormSaveModelTestResults::TFormSaveModelTestResults(TModelTestBatchRun aBatchRun, TExportSelection aSelection,
                                                     QWidget* aParent)
    : QDialog(aParent), FBatchRun(std::move(aBatchRun)), FSelection(std::move(aSelection)) {
  setObjectName("FormSaveModelTestResults");
  setWindowTitle("Apply and export model test results?");
  KeepCaptionWhole(*this);
  auto* layout = new QVBoxLayout(this);
  LblExplanation = new QLabel("The duplicated settings were saved successfully.  ", this);
  LblFile = new QLabel("File with settings:", this);
  LblActualFile = new QLabel("not applicable", this);
  LblActualFile->setObjectName("LblActualFile");
  LblActualFile->setMinimumWidth(420);
  LblQuestion = new QLabel("Please indicate what you want to do with these settings:", this);
  ChkApplyAndSave = new QCheckBox("Apply and have the results saved to the database", this);
  ChkApplyAndSave->setObjectName("ChkApplyAndSave");
  ChkExportResults = new QCheckBox("Export results to CSV so that they can be plotted in Excel", this);
  ChkExportResults->setObjectName("ChkExportResults");
  // Disabled to match the unticked apply box; ChkApplyAndSaveClick enables it later.
  ChkExportResults->setEnabled(false);
  layout->addWidget(LblExplanation);
  auto* file = new QHBoxLayout;
  file->addWidget(LblFile);
  file->addWidget(LblActualFile, 1);
  layout->addLayout(file);
  layout->addSpacing(8);
  layout->addWidget(LblQuestion);
  layout->addWidget(ChkApplyAndSave);
  layout->addWidget(ChkExportResults);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setDefault(true);
  BitBtnCancel = new QPushButton("Cancel", this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  layout->addLayout(buttons);

  // The toggled signal also fires when code changes the box, so the export box follows in that
  // case too.
  ConnectGuarded(ChkApplyAndSave, &QCheckBox::toggled, this, [this] { ChkApplyAndSaveClick(); });
  ConnectGuarded(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
  ConnectGuarded(BitBtnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormSaveModelTestResults::SetSettingsFile(const std::string& aFile) {
  FSettingsFile = aFile;
  ShowFileName();
}

void TFormSaveModelTestResults::ShowFileName() {
  // With no file set, the label keeps its "not applicable" text.
  if (FSettingsFile.empty()) return;
  const QString text = QString::fromStdString(FSettingsFile);
  // The text is shortened in the middle to the label's present width, so it has to be worked out
  // again after each resize. The tooltip keeps the whole path.
  LblActualFile->setText(LblActualFile->fontMetrics().elidedText(text, Qt::ElideMiddle, LblActualFile->width()));
  LblActualFile->setToolTip(text);
}

void TFormSaveModelTestResults::resizeEvent(QResizeEvent* aEvent) {
  QDialog::resizeEvent(aEvent);
  ShowFileName();
}

void TFormSaveModelTestResults::SetAnalysisType(TAnalysisType aValue) {
  FAnalysisType = aValue;
  // The type may change while the apply box is already ticked, so the export box is judged again
  // here.
  ChkApplyAndSaveClick();
}

std::string TFormSaveModelTestResults::GetAnalysisType() const {
  return TSettingsManager::AnalysisTypeToStr(FAnalysisType);
}

// The export holds regression statistics only.
void TFormSaveModelTestResults::ChkApplyAndSaveClick() {
  const bool possible = ChkApplyAndSave->isChecked() && FAnalysisType == atRegression;
  ChkExportResults->setEnabled(possible);
  // Unticking matters as much as disabling, because BitBtnOkClick looks only at the tick. Changing
  // from regression to scenario with both boxes ticked thus drops the export.
  if (!possible) ChkExportResults->setChecked(false);
}

bool TFormSaveModelTestResults::SelectOutputFile() {
  const TProgramFolderAfterwards afterwards;
  std::string remembered;
  bool relevant = false;
  try {
    TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
    // A failure here is swallowed and the dialog merely opens in the default folder. If only
    // getSetting throws, relevant is already true and the folder is still stored below.
    relevant = cookie.HasFile() && cookie.isRelevant();
    if (relevant) remembered = cookie.getSetting(kSection, kFolderKey);
  } catch (const std::exception&) {
  }
  std::error_code ec;
  TFileDialogRequest request;
  request.Caption = "Indicate output file";
  // A remembered folder that no longer exists is passed over for the application data folder.
  request.Folder = QString::fromStdString(!remembered.empty() && fs::is_directory(remembered, ec)
                                              ? remembered
                                              : TSettingsBroker::GetAppDataFolder());
  request.Filter = "CSV Files (*.csv)";
  request.DefaultSuffix = "csv";
  const std::optional<QString> chosen = Dialogs().SaveFileName(request);
  // Cancelling leaves FOutputFile as it was.
  if (!chosen) return false;
  FOutputFile = chosen->toStdString();
  if (relevant) {
    try {
      TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
      cookie.updateSetting(kSection, kFolderKey, fs::path(FOutputFile).parent_path().string());
    } catch (const std::exception&) {
    }
  }
  return true;
}

void TFormSaveModelTestResults::BitBtnOkClick() {
  const TProgramFolderAfterwards afterwards;
  const bool apply = ChkApplyAndSave->isChecked();
  int firstRunId = 0;
  if (apply) {
    // A non-zero exit code changes only the message; the export can still follow. An exception
    // leaves before accept(), so the dialog stays open.
    const TModelTestOutcome outcome = TModelTestApply::Apply(FSettingsFile, FBatchRun);
    firstRunId = outcome.FirstRunId;
    if (outcome.ExitCode == 0)
      GetUserMessage().setText("The settings were applied and results were saved to the database", umtInfo);
    else
      GetUserMessage().setText("The settings were applied, but not every item was saved to the database; the batch "
                               "log tells which",
                               umtWarning);
  }
  // The order of the tests matters: the file dialog appears only when both boxes are ticked.
  // Cancelling it skips the export, yet the dialog still closes as accepted.
  if (apply && ChkExportResults->isChecked() && SelectOutputFile()) {
    // The extension is settled before the comparison, so the name compared is the name that would
    // be written.
    FOutputFile = TSettingsDuplication::WithCsvExtension(FOutputFile);
    if (TSettingsDuplication::SameFile(FSettingsFile, FOutputFile)) {
      ShowError("Input and output file cannot be the same!");
      // Keeps OutputFile() from naming a file that received no export.
      FOutputFile.clear();
    } else {
      TModelTestExport(IniDatabaseBroker(), FSelection).ExportLastRunsToCsv(firstRunId, FOutputFile);
      GetUserMessage().setText("The model results were written to file " + FOutputFile, umtInfo);
    }
  }
  accept();
}
