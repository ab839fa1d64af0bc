/*
 * Carries out the main window's menu commands and decides four times a second which of them are
 * enabled. Each command finds the active analysis frame or the settings store through the form,
 * asks through the dialogs, and reports the outcome as a user message. Settings travel from the
 * settings manager through CreatePageSettings, which adds the frame's choices, into the store and
 * from there to a file; opening a file goes the other way, through the store to the panel and the
 * pages. How far the analyst has come on a frame (PageReachedByUser) is the shared state: Run sets
 * it to 1, and saving needs at least 2. Document paths are relative to the current folder, so
 * commands that can move it put it back when they end.
 */
#include "app/UMainActions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "analysis/UFrameSaveSource.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UModelDetailsFrame.h"
#include "analysis/UModelSave.h"
#include "analysis/UMovingAverageFrame.h"
#include "analysis/UOutputFrameRegr.h"
#include "analysis/URegressionFrame.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UOptionsFrameScen.h"
#include "analysis/UOutputFrameScen.h"
#include "analysis/UScenarioFrame.h"
#include "app/UDatabaseSwitcherHost.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "app/USettingsFileCheck.h"
#include "app/USavedModelsHost.h"
#include "framework/UCookieTool.h"
#include "framework/USettings.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "models/UStatsManager.h"
#include "platform/DocumentOpener.h"
#include "platform/PlatformFolders.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

namespace fs = std::filesystem;

namespace {

// Section and keys of the preference file. Settings files and web archives have separate keys, so
// choosing a folder for one does not move the other's dialog.
constexpr const char* kSection = "FormMain";
constexpr const char* kFolderKey = "FolderWithSettingsFiles";
constexpr const char* kMhtFolderKey = "SaveMhtReportToFolder";
constexpr const char* kNotCompleted = "You have not yet completed your analysis; cannot save any results ";

// Expects a file URL: for any other kind toLocalFile gives an empty path.
bool OpenWithDesktop(const QUrl& aUrl) { return platform::OpenDocument(aUrl.toLocalFile().toStdString()); }

// The one opener shared by the whole program, made at the first call. It is returned by reference
// so that SetDocumentOpener can replace it in place.
TMainActions::TDocumentOpener& Opener() {
  static TMainActions::TDocumentOpener opener = OpenWithDesktop;
  return opener;
}

void Info(const std::string& aText) { GetUserMessage().setText(aText, umtInfo); }
void Warn(const std::string& aText) { GetUserMessage().setText(aText, umtWarning); }

// The current folder goes back to the program folder, also when a command fails.
struct TProgramFolderAfterwards {
  ~TProgramFolderAfterwards() {
    // The error_code form keeps current_path from throwing: an exception leaving a destructor
    // during another failure would end the program.
    std::error_code ec;
    fs::current_path(platform::ProgramFolder(), ec);
  }
};

// Converts to std::string only; no quotation marks are added.
std::string Quoted(const QString& aText) { return aText.toStdString(); }

// Now as "yyyymmddhhMMss", the form of a settings set's time stamp.
std::string NowText() {
  const TSQLTimeStamp t = TSettingsManager::GetRunCode();
  char buffer[32];
  // Each part is padded with zeros to a fixed width, so that 7 March 2024, 14:05:09 gives
  // "20240307140509". The fixed width also makes the order of the texts the order of the times.
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  return buffer;
}

}  // namespace

void TMainActions::SetDocumentOpener(TDocumentOpener aOpener) {
  Opener() = aOpener ? std::move(aOpener) : OpenWithDesktop;
}

// The form is the QObject parent and deletes this object; the actions and the timer are in turn
// children of this object. The menu items are looked up by name while this runs, so they must
// exist on the form beforehand.
TMainActions::TMainActions(TFormMain& aForm) : QObject(&aForm), FForm(aForm), FTimer(new QTimer(this)) {
  setObjectName("ActionList");
  ActRunAnalysis = new QAction("&Run", this);
  ActRunAnalysis->setObjectName("ActRunAnalysis");
  ActRunAnalysis->setToolTip("Run analysis");
  ActOpenSettings = new QAction("&Open", this);
  ActOpenSettings->setObjectName("ActOpenSettings");
  ActOpenSettings->setToolTip("Use a non-default settings file");
  // This action is not connected below: MiSaveAs calls the method directly and takes only its
  // enabled state from here.
  ActSaveSettingsAs = new QAction(this);
  ActSaveSettingsAs->setObjectName("ActSaveSettingsAs");
  ActPrintResults = new QAction("&Print", this);
  ActPrintResults->setObjectName("ActPrintResults");
  ActPrintResults->setToolTip("Print currently visible results");
  ActSaveMDAsMHT = new QAction("Save Model Details As MHT", this);
  ActSaveMDAsMHT->setObjectName("ActSaveMDAsMHT");
  ActSaveMDAsMHT->setToolTip("Save model details in a web archive (single file)");
  FForm.ActSaveSettings->setToolTip("Save settings and results and results for current analysis to database");
  FForm.ActExportSettings->setToolTip("Save settings to file");

  // Connects a menu item of the form to a command. An item the form does not have is passed over
  // without an error, so a misspelt name shows only as a menu item that does nothing.
  const auto wire = [this](const char* aItem, auto aBody) {
    if (QAction* item = Find(aItem)) ConnectGuarded(item, &QAction::triggered, &FForm, aBody);
  };
  wire("MiNew", [this] { MiNewClick(); });
  wire("MiOpen", [this] { OpenSettings(); });
  wire("MiSaveAs", [this] { ActSaveSettingsAsExecute(); });
  // Save and Export fire the form's own actions instead of calling the methods here, so the menu
  // item and the action run whatever is connected to that action.
  wire("MiSave", [this] { FForm.ActSaveSettings->trigger(); });
  wire("MiExport", [this] { FForm.ActExportSettings->trigger(); });
  wire("MiRun", [this] { ActRunAnalysisExecute(); });
  wire("MiPrint", [this] { ActPrintResultsExecute(); });
  wire("SaveModelDetailsAsMHT1", [this] { ActSaveMDAsMHTExecute(); });
  ConnectGuarded(ActPrintResults, &QAction::triggered, &FForm, [this] { ActPrintResultsExecute(); });
  ConnectGuarded(ActSaveMDAsMHT, &QAction::triggered, &FForm, [this] { ActSaveMDAsMHTExecute(); });
  wire("MiUserManual", [this] { MiUserManualClick(); });
  wire("MiLicense", [this] { MiLicenseClick(); });
  wire("MiRoutineTestModel", [this] { ActRoutineTestModelExecute(); });
  wire("MiConnect", [this] { MiConnectClick(FForm); });
  ConnectGuarded(ActRunAnalysis, &QAction::triggered, &FForm, [this] { ActRunAnalysisExecute(); });
  ConnectGuarded(ActOpenSettings, &QAction::triggered, &FForm, [this] { OpenSettings(); });
  ConnectGuarded(FTimer, &QTimer::timeout, &FForm, [this] { UpdateActions(); });
  // These items have no rule in UpdateActions, so they are enabled once here and stay so. An item
  // that depends on the state of the window belongs in UpdateActions instead, where the next tick
  // would set it.
  for (const char* name : {"MiNew", "MiOpen", "MiUserManual", "MiLicense", "MiConnect"})
    if (QAction* item = Find(name)) item->setEnabled(true);
  // In milliseconds. The first pass of the rules comes one interval after construction; until then
  // the other items keep the state they were made with.
  FTimer->start(250);
}

// Nothing is deleted by hand, as the QObject base deletes the children.
TMainActions::~TMainActions() = default;

// Searches all levels below the form by object name; nullptr when there is no such action, which
// callers must check.
QAction* TMainActions::Find(const char* aName) const { return FForm.findChild<QAction*>(aName); }

void TMainActions::CreateAnalysisPages() {
  // The regression page reads this file when it is made; a missing one is said at start, and then
  // no analysis page is made.
  (void)TStatsManager::Instance();
  new TSavedModelsHost(FForm);  // the host of the saved-models pages, a child of the window
  // The maker is kept by the form and uses this object's FForm, so it must not be called after
  // this object is gone. A page number without an analysis gives nullptr, not an error.
  FForm.SetAnalysisPageMaker([this](int aMainPage) -> IAnalysisPage* {
    switch (aMainPage) {
      case mpRegression: return new TRegressionFrame(FForm.TabSheet(mpRegression));
      case mpScenario: return new TScenarioFrame(FForm.TabSheet(mpScenario));
      case mpMovingAverage: return new TMovingAverageFrame(FForm.TabSheet(mpMovingAverage));
      default: return nullptr;
    }
  });
}

// The cast also turns a page whose widget is not a TFrameWithPageControl into nullptr, so callers
// have one case to check for both "no page" and "other kind of page".
TFrameWithPageControl* TMainActions::ActiveFrame() const {
  IAnalysisPage* page = FForm.ActiveAnalysisFrame();
  return page ? dynamic_cast<TFrameWithPageControl*>(page->Widget()) : nullptr;
}

// --- enabled rules -------------------------------------------------------------------------------

void TMainActions::UpdateActions() {
  const TFrameWithPageControl* frame = ActiveFrame();
  // Saving needs a finished analysis and is off on sub-page 4. For example, reached 2 on sub-page
  // 3 enables it, while reached 2 on sub-page 4 and reached 1 on any sub-page do not.
  const bool reached = frame && frame->PageReachedByUser() >= 2 && frame->GetActivePageIndex() != 4;
  FForm.ActSaveSettings->setEnabled(reached);
  FForm.ActExportSettings->setEnabled(reached);
  // A dynamic_cast of nullptr is nullptr, so the three casts need no check of their own for a
  // missing frame, and at most one of them applies to a frame of these types.
  if (auto* regression = dynamic_cast<const TRegressionFrame*>(frame)) {
    // One indicator in either list, free or forced, is enough to run a regression. A scenario
    // needs one in its selected list, and a moving average has no such condition.
    const bool chosen = regression->IndicatorsFrameRegr->ColumnListBoxFree->topLevelItemCount() > 0 ||
                        regression->IndicatorsFrameRegr->ColumnListBoxForced->topLevelItemCount() > 0;
    ActRunAnalysis->setEnabled(chosen && regression->PageReachedByUser() >= 0);
  }
  if (auto* scenario = dynamic_cast<const TScenarioFrame*>(frame)) {
    ActRunAnalysis->setEnabled(scenario->IndicatorsFrameScen->ColumnListBoxSelected->topLevelItemCount() > 0 &&
                               scenario->PageReachedByUser() >= 0);
    // The scenario output's Save button follows the save action.
    scenario->OutputFrameScen->BitBtnSave->setEnabled(reached);
  }
  if (auto* movingAverage = dynamic_cast<const TMovingAverageFrame*>(frame))
    ActRunAnalysis->setEnabled(movingAverage->PageReachedByUser() >= 0);
  // Sub-page 3 holds the model details; printing and the web archive are offered only while it is
  // the active one.
  const bool details = frame && frame->GetActivePageIndex() == 3;
  ActPrintResults->setEnabled(details);
  ActSaveMDAsMHT->setEnabled(details);
  TSettingsBroker* store = FForm.SettingsBroker();
  // The checks run from left to right: the store must exist before it is asked, and it must hold
  // an active table with settings in it.
  ActSaveSettingsAs->setEnabled(store != nullptr && store->IsActive() && store->HasSettings());
  // Copies an action's state to its menu item. The calls come after all the rules above, as an
  // earlier copy would show the state of the previous tick. The model test has no action of its
  // own here and goes with the save action.
  const auto follow = [this](const char* aItem, const QAction* aAction) {
    if (QAction* item = Find(aItem)) item->setEnabled(aAction->isEnabled());
  };
  follow("MiSave", FForm.ActSaveSettings);
  follow("MiExport", FForm.ActExportSettings);
  follow("MiRun", ActRunAnalysis);
  follow("MiSaveAs", ActSaveSettingsAs);
  follow("MiPrint", ActPrintResults);
  follow("SaveModelDetailsAsMHT1", ActSaveMDAsMHT);
  follow("MiRoutineTestModel", FForm.ActSaveSettings);
  const int page = FForm.MainPage();
  // Depends on the main page alone, so it is enabled there even before the page has a frame.
  FForm.ActRetrieveSettings->setEnabled(page == mpRegression || page == mpScenario || page == mpMovingAverage);
}

// --- helpers -------------------------------------------------------------------------------------

std::string TMainActions::AskDescription(TFrameWithPageControl* aFrame, const std::string& aMode) {
  TLeftFrame* panel = FForm.LeftFrame();
  const int page = FForm.MainPage();
  // Pages other than scenario and moving average count as regression; CreatePageSettings and
  // ActSaveSettingsExecute use the same rule and must stay in step with it.
  const char letter = page == mpScenario ? 'S' : (page == mpMovingAverage ? 'M' : 'R');
  const std::string proposal = DefaultModelDescription(letter, Quoted(panel->StatCropName()), Quoted(panel->RegCode()),
                                                       panel->Decade());
  // Without a frame there is no output page to ask on, so the proposal itself is the answer. Both
  // ways out cut the description to 255 bytes.
  if (aFrame == nullptr) return proposal.substr(0, 255);
  std::string answer =
      aFrame->GetOutputFrame()->WideInputBox("Input desired", "Description for the current result:", proposal, aMode);
  // The input box answers with this word when it is cancelled; it becomes an empty text, which the
  // export takes as the sign to stop.
  if (answer == "Canceled") answer.clear();
  return answer.substr(0, 255);
}

// Throws without an active frame instead of answering false. The limit is the one in
// UpdateActions: above 1 here is the same as at least 2 there.
bool TMainActions::IsAnalysisCompleted() const {
  const TFrameWithPageControl* frame = ActiveFrame();
  if (frame == nullptr) throw std::runtime_error("Object was not initialised!");
  return frame->PageReachedByUser() > 1;
}

// The caller owns the result, whose class fits the main page. There must be an active frame,
// because the check for completion below throws without one. The call also changes the settings
// manager, which from then on applies to this page's analysis letter.
std::unique_ptr<TSettings> TMainActions::CreatePageSettings() {
  TSettingsManager& manager = TSettingsManager::Instance();
  std::unique_ptr<TSettings> settings;
  const int page = FForm.MainPage();
  if (page == mpScenario)
    settings = std::make_unique<TScenarioSettings>();
  else if (page == mpMovingAverage)
    settings = std::make_unique<TMovingAvgSettings>();
  else
    settings = std::make_unique<TRegressionSettings>();
  // The current settings go in first, so that the analysis letter and the frame's own choices,
  // written afterwards, are not overwritten by them.
  settings->Assign(manager.Settings());
  const char letter = page == mpScenario ? 'S' : (page == mpMovingAverage ? 'M' : 'R');
  settings->SetANALYSIS(std::string(1, letter));
  manager.SetAppliesTo(letter);
  // Before completion the frame's choices are left out, and the result holds the manager's
  // settings with the new letter.
  if (IsAnalysisCompleted()) ActiveFrame()->RetrieveSettings(*settings);
  return settings;
}

// Every failure, such as an unreadable preference file, gives an empty text; the callers then
// start their dialog in a default folder.
std::string TMainActions::RememberedFolder(const char* aKey) const {
  try {
    TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
    if (cookie.HasFile() && cookie.isRelevant()) return cookie.getSetting(kSection, aKey);
  } catch (const std::exception&) {
  }
  return "";
}

// A failure is dropped on purpose of the caller's result: by now the file has been chosen or
// written, and the command should not fail over a remembered folder.
void TMainActions::RememberFolder(const std::string& aFolder, const char* aKey) {
  try {
    TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
    if (cookie.HasFile() && cookie.isRelevant()) cookie.updateSetting(kSection, aKey, aFolder);
  } catch (const std::exception&) {
  }
}

// --- save and export -----------------------------------------------------------------------------

void TMainActions::ActSaveSettingsExecute() {
  const TProgramFolderAfterwards afterwards;
  TFrameWithPageControl* frame = ActiveFrame();
  // Without a frame the save ends silently, whereas the export raises an error.
  if (frame == nullptr) return;
  const int page = FForm.MainPage();
  SaveFrameModel(*frame, page == mpScenario ? 'S' : (page == mpMovingAverage ? 'M' : 'R'));
}

void TMainActions::SaveFrameModel(TFrameWithPageControl& aFrame, char aLetter) {
  // The settings are not made here: the source calls the lambda when it needs them. It refers to
  // this object, so the source must stay local to the save.
  TFrameSaveSource source(aFrame, aLetter, [this] { return CreatePageSettings(); });
  // Without a model there is nothing to describe: the save ends before the description is asked.
  double prediction = 0;
  std::string anchor;
  // Only the answer matters here; prediction and anchor are filled because the function asks for
  // them.
  if (!HasModelToSave(source, prediction, anchor)) return;
  const std::string description = AskDescription(&aFrame, "S");
  // The last argument is the question put to the analyst when a similar model was saved before;
  // its answer decides whether the save goes on.
  const TModelSaveResult result = SaveCurrentModel(source, description, [] {
    return AskOkCancel(
        "You're saving a model that seems similar to one saved earlier on - possibly a modified version. Please "
        "confirm to continue with saving");
  });
  if (result.Saved) {
    FForm.ModelSaved = true;
    // The saved-models pages that show their runs list the new one.
    const auto type = static_cast<TAnalysisType>(FForm.MainPage() - mpRegression);
    // The type is the main page counted from mpRegression, so the regression page gives 0. The
    // main pages must therefore stay consecutive and in the order of TAnalysisType.
    if (ISavedModelsHost* host = SavedModelsHost()) host->SavedModelsChanged(type, nullptr);
  }
  // Brings the actions up to date at once instead of at the next tick; this also happens when
  // nothing was saved.
  UpdateActions();
}

void TMainActions::ActExportSettingsExecute() {
  const TProgramFolderAfterwards afterwards;
  TFrameWithPageControl* frame = ActiveFrame();
  if (frame == nullptr) throw std::runtime_error("Object was not initialised!");
  const std::string description = AskDescription(frame, "X");
  if (description.empty()) return;
  // Chooses between two ways of writing: adding to the table of the loaded file, or a new file for
  // this model alone.
  const bool append = frame->GetOutputFrame()->AppendSettings();
  TSettingsBroker* store = FForm.SettingsBroker();
  // When the store has unsaved changes and the model is to be added, the analyst first picks the
  // settings file. Cancelling or an unusable file ends the export before anything is written. A
  // file with a wrong extension does not: OpenSettings then returns true, and the export goes on
  // with the store's own file.
  if (store != nullptr && store->GetDirty() && append) {
    store->CheckMemTable();
    if (!OpenSettings()) {
      Info("Settings were not saved to file.");
      return;
    }
  }
  WriteSettingsToFile(description, append);
}

void TMainActions::WriteSettingsToFile(const std::string& aDescription, bool aAppend) {
  const TProgramFolderAfterwards afterwards;
  TSettingsBroker* store = FForm.SettingsBroker();
  // Adding puts the model into the store's table and then saves the whole table to the store's
  // current file.
  if (aAppend) {
    if (!IsAnalysisCompleted()) {
      Info(kNotCompleted);
      return;
    }
    if (store == nullptr) throw std::runtime_error("Could not retrieve where user specific settings should be stored");
    // Only a missing table is made: filling it anew from the default file would drop the sets of
    // the loaded file, and the save below would write the file without them.
    if (!store->IsActive()) store->CheckMemTable();
    std::unique_ptr<TSettings> settings = CreatePageSettings();
    settings->SetDescription(aDescription);
    // A time stamp that is already there is kept; only a missing one is filled in.
    if (settings->GetTimestamp().empty()) settings->SetTimestamp(NowText());
    const char letter = settings->GetANALYSIS().empty() ? 'R' : settings->GetANALYSIS()[0];
    // Analysis letter, area, crop and dekad together are the key of a record. A regression and a
    // scenario for the same area, crop and dekad can stand side by side, while a second regression
    // for them leads to the question below.
    if (!store->SettingsExist(letter, settings->GetNUTS_CODE(), settings->GetSTAT_CROP_NO(), settings->GetDECADE())) {
      store->AddToMemTable(settings.get());
    } else {
      TMessageBoxRequest request;
      request.Kind = TDialogKind::Confirmation;
      request.Caption = "Records already exist";
      request.Text = "Records for this combination of area, crop, dekad and analysis already exist. Overwrite?";
      request.Buttons = dbYes | dbNo;
      // Any answer but Yes, closing the dialog included, leaves the table as it was.
      if (Dialogs().MessageBox(request) != dbYes) {
        Info("Settings were not saved to file.");
        return;
      }
      store->UpdateMemTable(settings.get());
    }
    if (!store->Save()) return;  // the store has said why
    FForm.SettingsWentToFile(letter);
    Info("Saved to file " + store->GetCurrentLocation() + store->GetFilename());
    return;
  }
  if (store == nullptr) throw std::runtime_error("Could not retrieve where user specific settings should be stored");
  const std::string remembered = RememberedFolder(kFolderKey);
  TSettingsManager& manager = TSettingsManager::Instance();
  manager.SetBusy(false);
  const int runId = manager.GetRunId();
  manager.SetBusy(false);
  TFileDialogRequest request;
  // A remembered folder that no longer exists fails the is_directory check, and the dialog starts
  // in the store's folder instead.
  request.Folder = QString::fromStdString(!remembered.empty() && fs::is_directory(remembered)
                                              ? remembered
                                              : store->GetCurrentLocation());
  // With run 12 and the extension csv, for example, the proposed name is "Run12.csv".
  request.FileName = QString::fromStdString("Run" + std::to_string(runId) + "." + store->GetSettingsFileExt());
  request.Filter = "comma separated values files (*.csv)";
  request.DefaultSuffix = "csv";
  const std::optional<QString> chosen = Dialogs().SaveFileName(request);
  if (!chosen) return;
  const fs::path file(chosen->toStdString());
  // The comparison is exact, so "Run12.CSV" is refused as well.
  if (file.extension() != ".csv") {
    Warn("Warning: nothing was saved because saving is only allowed to files with extension \"csv\"");
    store->SetCurrentLocation(request.Folder.toStdString());
    return;
  }
  std::unique_ptr<TSettings> settings = CreatePageSettings();
  settings->SetDescription(aDescription);
  settings->CheckUserName();
  if (settings->GetTimestamp().empty()) settings->SetTimestamp(NowText());
  {
    // Append mode makes a missing file and leaves the content of an existing one alone. The inner
    // block closes the file again before the store writes to it.
    std::ofstream created(file, std::ios::app);
  }
  // The exported file holds one model's settings only: afterwards, also after a failure, the store
  // takes the default name again, so that no later save of the whole table writes over it.
  struct TDefaultNameAfterwards {
    TSettingsBroker& Store;
    ~TDefaultNameAfterwards() { Store.SetFilename(""); }
  } defaultName{*store};
  // The guard above must exist before this line, so that every way out from here on, an exception
  // included, gives the store its default name back.
  store->SetFilename(file.filename().string());
  store->SetCurrentLocation(file.parent_path().string());
  store->ExportSettings(settings.get());
  FForm.SettingsWentToFile(settings->GetANALYSIS().empty() ? 'R' : settings->GetANALYSIS()[0]);
  Info("Saved to file " + file.string());
  // Reached only after the export has succeeded, so a folder that could not be written to is not
  // remembered.
  RememberFolder(file.parent_path().string(), kFolderKey);
}

// --- settings files ------------------------------------------------------------------------------

bool TMainActions::OpenSettings() {
  const TProgramFolderAfterwards afterwards;
  TSettingsBroker* store = FForm.SettingsBroker();
  // The result tells the caller whether to go on, not whether a new file was loaded. It is true
  // after a load and also when a wrong extension keeps the store's own file, and false after a
  // cancel, a refusal or an exception.
  if (store == nullptr) return false;
  try {
    const std::string remembered = RememberedFolder(kFolderKey);
    // Name and folder are noted before the store is touched; the way back after a failed load
    // needs both.
    const std::string currentName = store->GetFilename();
    const std::string currentFolder = store->GetCurrentLocation();
    TFileDialogRequest request;
    request.Folder = QString::fromStdString(!remembered.empty() && fs::is_directory(remembered) ? remembered
                                                                                                : currentFolder);
    request.FileName = QString::fromStdString(currentName);
    request.Filter = "comma separated values files (*.csv)";
    const std::optional<QString> chosen = Dialogs().OpenFileName(request);
    if (!chosen) return false;
    const std::string path = chosen->toStdString();
    // The file is checked before the store sees it, so a refusal below leaves the loaded settings
    // untouched.
    const TSettingsFileCheck check = CheckSettingsFile(path);
    if (check.Verdict == TSettingsFileVerdict::Missing) {
      Warn(SettingsFileRefusalText(check.Verdict, path, currentName));
      return false;
    }
    // Asked before the other verdicts are looked at, so a large file can bring up this question
    // first and still be refused afterwards.
    if (check.Large() && !AskYesNo("Loading this file may take several minutes. Continue?")) {
      Info("Loading of CSV file cancelled");
      return false;
    }
    switch (check.Verdict) {
      case TSettingsFileVerdict::WrongExtension:
        // Not taken; the command goes on with the store's own file (name and folder), which is what
        // the warning names.
        Warn(SettingsFileRefusalText(check.Verdict, path, currentName));
        return true;
      case TSettingsFileVerdict::Empty:
      case TSettingsFileVerdict::BadHeader:
      case TSettingsFileVerdict::BadQuoting: {
        const std::string text = SettingsFileRefusalText(check.Verdict, fs::path(path).filename().string(), currentName);
        Warn(text);
        ShowError(QString::fromStdString(text));
        return false;
      }
      case TSettingsFileVerdict::NoSecondLine: return false;
      default: break;
    }
    Info("So far no problems with opening file " + path + " ...");
    // The folder is remembered before the load, so the next dialog starts there even if the store
    // then refuses the file.
    RememberFolder(fs::path(path).parent_path().string(), kFolderKey);
    if (!store->LoadSettings(path)) {
      // The store takes back the file it had, so that nothing of the refused file is saved over it.
      store->LoadSettings(currentFolder + currentName);
      Warn("File " + path + " could not be opened; continuing with file " + currentName);
      return false;
    }
    // Only a file with the settings of one model can be applied to the pages directly. Answering
    // No still leaves the file loaded in the store.
    if (check.OneModel()) {
      if (AskYesNo("The file seems to contain the settings for one particular model. Do you want to retrieve these "
                   "settings now?"))
        ApplyOneModel(path);
    } else {
      Info("File " + path + " opened.");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Works on the table the store has just loaded; aPath serves only for the messages. The order
// matters: the selection in the panel comes first, then the pages that depend on it, and last the
// settings of the analysis itself.
void TMainActions::ApplyOneModel(const std::string& aPath) {
  TSettingsBroker* store = FForm.SettingsBroker();
  int nutsCode = 0, statCropNo = 0, dekad = 0;
  std::string analysis;
  // Fills all four variables from the loaded record; the letter in analysis decides below which
  // page is opened.
  store->GetKeyValues(nutsCode, statCropNo, dekad, analysis);
  // The panel, the data-analysis page and the time-trend page follow the file's selection.
  FForm.SelectInPanel(nutsCode, statCropNo, dekad);
  if (IDataDefinitionPage* data = FForm.DataDefinitionFrame()) data->SetDirty(true);
  FForm.ShowMainPage(mpTimetrend);
  if (ITimetrendPage* trend = FForm.TimetrendFrame()) trend->Adapt(nutsCode, statCropNo);
  // The analysis letter names the page and the kind of settings the store hands out.
  const int page = analysis == "R" ? mpRegression : analysis == "S" ? mpScenario : analysis == "M" ? mpMovingAverage : 0;
  // With an unknown letter the selection stays applied, but no analysis page is opened and no
  // settings are taken over.
  if (page == 0) {
    Info("File " + aPath + " opened.");
    return;
  }
  // The page is shown before its frame is asked for, because an analysis frame is made only when
  // its page is first shown or used.
  FForm.ShowMainPage(page);
  std::unique_ptr<TSettings> settings = store->RetrieveFromFile(page - mpRegression, nutsCode, statCropNo, dekad);
  if (settings) FForm.ApplySettings(*settings);
  IAnalysisPage* analysisPage = FForm.AnalysisFrame(page);
  // For the other two analyses the cast gives nullptr and the block is skipped.
  if (auto* scenario = analysisPage ? dynamic_cast<TScenarioFrame*>(analysisPage->Widget()) : nullptr) {
    // A file's cut-off is used as it is: the optimisation is switched off.
    scenario->OptionsFrameScen->SetCutoffOpt(false);
    scenario->SetActivePageIndex(0);
  }
  // An order of "-1" after all these steps means that no usable time trend is set for the area;
  // the analyst is then asked to select the area by hand.
  if (TSettingsManager::Instance().Settings().GetOrderOfTimetrend() != "-1") {
    Info("File " + aPath + " opened.");
    // Reached 1 allows a run but not a save, which needs 2: settings from a file have to be run
    // before their result can be kept.
    if (IAnalysisPage* frame = FForm.AnalysisFrame(page)) frame->SetPageReachedByUser(1);
  } else {
    ShowInformation(QString::fromStdString("Sorry, a problem occurred. Please try to select area " +
                                           TSettingsManager::Instance().GetNutsName() +
                                           "\nbefore trying to open the settings file again"));
  }
}

void TMainActions::MiNewClick() {
  const TProgramFolderAfterwards afterwards;
  TSettingsBroker* store = FForm.SettingsBroker();
  if (store == nullptr) throw std::runtime_error("The application has lost track of where user defaults are stored");
  const std::string remembered = RememberedFolder(kFolderKey);
  const std::string currentName = store->GetFilename();
  TFileDialogRequest request;
  request.Caption = "New";
  request.Folder = QString::fromStdString(!remembered.empty() && fs::is_directory(remembered)
                                              ? remembered
                                              : store->GetCurrentLocation());
  request.FileName = "newsettings.csv";
  request.Filter = "comma separated values files (*.csv)";
  request.DefaultSuffix = "csv";
  // The open dialog is used for a new name, so it must accept a file that does not exist yet.
  request.MustExist = false;  // the name of the file to make
  const std::optional<QString> chosen = Dialogs().OpenFileName(request);
  if (!chosen) return;
  const fs::path file(chosen->toStdString());
  if (file.extension() != ".csv") {
    Warn("Warning: file extension must be \"csv\";  continuing with file " + currentName);
    return;
  }
  // An existing file is refused without a question, so this command cannot overwrite one.
  if (fs::exists(file)) {
    Warn("Warning: file " + file.string() + " already exists; continuing with file " + currentName);
    return;
  }
  // The store is handed a path where no file exists yet. Only if it accepts the path is the folder
  // remembered.
  if (store->LoadSettings(file.string())) {
    Info("File " + file.string() + " opened");
    RememberFolder(file.parent_path().string(), kFolderKey);
  }
}

// Writes the table as it is loaded, without the choices made on the active frame.
void TMainActions::ActSaveSettingsAsExecute() {
  TSettingsBroker* store = FForm.SettingsBroker();
  if (store == nullptr) return;
  TFileDialogRequest request;
  request.Caption = "Save currently loaded settings under another name";
  request.Folder = QString::fromStdString(TSettingsBroker::GetHomeFolder());
  request.Filter = "CSV file (*.csv)";
  request.DefaultSuffix = "csv";
  const std::optional<QString> chosen = Dialogs().SaveFileName(request);
  if (!chosen) return;
  const fs::path file(chosen->toStdString());
  // Name and folder are set before Save, which writes to the place they give. Unlike after an
  // export, they are not set back, so later saves of the table also go to the new file.
  store->SetFilename(file.filename().string());
  store->SetCurrentLocation(file.parent_path().string());
  if (store->Save()) Info("Saved to file " + file.string());
}

// --- run and help --------------------------------------------------------------------------------

void TMainActions::ActRunAnalysisExecute() {
  TFrameWithPageControl* frame = ActiveFrame();
  if (frame == nullptr) throw std::runtime_error("No runnable analysis selected!");
  // Falling back to 1 also withdraws an earlier completion: saving and exporting stay disabled
  // until the frame counts up to 2 again.
  frame->SetPageReachedByUser(1);
  frame->SetActivePageIndex(2);
  // The form is told of the change to sub-page 2 explicitly; this method itself calculates nothing
  // and leaves the rest to the form's handling of that change.
  FForm.PageControlSubChange(frame);
}

void TMainActions::ActPrintResultsExecute() {
  TFrameWithPageControl* frame = ActiveFrame();
  if (frame == nullptr) throw std::runtime_error("Analysis not completed.");
  frame->PrintResults();
}

void TMainActions::ActSaveMDAsMHTExecute() {
  const TProgramFolderAfterwards afterwards;
  TFrameWithPageControl* frame = ActiveFrame();
  // A missing frame and a details page of another class both end as nullptr and get the same
  // warning as a page without a report.
  auto* details = frame ? dynamic_cast<TModelDetailsFrame*>(frame->GetModelDetailsFrame()) : nullptr;
  if (details == nullptr || !details->ShowsReport()) {
    // Also while the error page shows: there is no report to keep.
    Warn("There is no model details report to save.");
    return;
  }
  TSettingsManager& manager = TSettingsManager::Instance();
  manager.SetBusy(false);
  const int runId = manager.GetRunId();
  manager.SetBusy(false);
  TFileDialogRequest request;
  const std::string remembered = RememberedFolder(kMhtFolderKey);
  request.Folder = QString::fromStdString(!remembered.empty() && fs::is_directory(remembered)
                                              ? remembered
                                              : TSettingsBroker::GetHomeFolder());
  request.FileName = QString::fromStdString("Run" + std::to_string(runId) + ".mht");
  request.Filter = "Web archive (single file) (*.mht)";
  const std::optional<QString> chosen = Dialogs().SaveFileName(request);
  // An empty name is treated like a cancelled dialog.
  if (!chosen || chosen->isEmpty()) return;
  const fs::path file(chosen->toStdString());
  if (file.extension() != ".mht") return;
  // The question comes before anything is written, so any answer but Yes leaves the existing file
  // as it was.
  if (fs::exists(file)) {
    TMessageBoxRequest ask;
    ask.Kind = TDialogKind::Confirmation;
    ask.Caption = "File exists";
    ask.Text = "File already exists. Overwrite?";
    ask.Buttons = dbYes | dbNo;
    if (Dialogs().MessageBox(ask) != dbYes) return;
  }
  details->SaveModelDetailsAsMHT(file.string());
  Info("Model details saved to file " + file.string());
  // Stored under its own key, apart from the folder of the settings files.
  RememberFolder(file.parent_path().string(), kMhtFolderKey);
}

void TMainActions::OpenDocument(const QString& aRelativePath, const std::string& aMissingText) {
  // Relative to the current folder, not to the program file. This is why the commands with file
  // dialogs return to the program folder: otherwise the manual would be looked for in the folder
  // last visited.
  const fs::path file = fs::current_path() / aRelativePath.toStdString();
  // Also false for a folder of that name, which then counts as not found.
  if (!fs::is_regular_file(file)) {
    Warn(aMissingText);
    return;
  }
  // Makes the path absolute and drops its detours: "/opt/app/./doc/a.pdf" becomes
  // "/opt/app/doc/a.pdf".
  const QString path = QString::fromStdString(fs::absolute(file).lexically_normal().string());
  // Qt keeps override cursors on a stack, so this call needs exactly one restore, and it has to
  // come before the warning dialog.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool opened = Opener()(QUrl::fromLocalFile(path));
  QApplication::restoreOverrideCursor();
  // Without a viewer the desktop says nothing; the analyst learns which file to open otherwise.
  if (!opened) ShowWarning("No PDF viewer could open the file " + QDir::toNativeSeparators(path) + ".");
}

void TMainActions::MiUserManualClick() {
  OpenDocument("doc/Ferrow-Statistical-Tool_V_3_5_1.pdf", "User manual not found!");
}

void TMainActions::MiLicenseClick() { OpenDocument("doc/Korvana EULA.pdf", "End-User License Agreement not found!"); }
