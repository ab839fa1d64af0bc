// The main window's commands on stored analyst settings: Retrieve Analyst Settings (the settings
// view, then the chosen set applied) and Test model for other dekads / regions (the current model
// written to the model test's file, duplicated in the settings view, then run and exported by the
// model-test dialog). They are TMainActions's.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UOutputFrame.h"
#include "analysis/URegressionFrame.h"
#include "app/UFormBatch.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "datamgmt/UFormSaveModelTestResults.h"
#include "datamgmt/UFormSettingsView.h"
#include "datamgmt/UFrameSettingsDuplicator.h"
#include "framework/UArrayManager.h"
#include "framework/UEntities.h"
#include "framework/USettings.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "framework/UStringList.h"
#include "framework/UTextUtilities.h"
#include "platform/PlatformFolders.h"
#include "ui/UDialogs.h"
#include "ui/ULogLines.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

// A page that is none of the three analyses gives atNone rather than an error, so the callers must
// cope with that value.
TAnalysisType AnalysisOfPage(int aPage) {
  switch (aPage) {
    case mpRegression: return atRegression;
    case mpScenario: return atScenario;
    case mpMovingAverage: return atMovingAverage;
    default: return atNone;
  }
}

int AnalysisNo(TAnalysisType aKind) { return static_cast<int>(aKind); }

// Now as "yyyymmddhhMMss", the form of a settings set's time stamp.
std::string TimestampNow() {
  const TSQLTimeStamp t = TSettingsManager::GetRunCode();
  char buffer[32];
  // Every part is padded with zeros to a fixed width: 5 March 2019, 07:04:09 becomes
  // "20190305070409". The 14 characters therefore sort as text in order of time.
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  return buffer;
}

// The batch window over the file, as the batch program shows it. The runner takes the message
// boxes of the lower layers while it lives; the window program's dialogs have them back afterwards.
int RunBatchWindow(const std::string& aSettingsFile, bool aCalibrationMode) {
  int exitCode = 1;
  {
    // The inner block destroys the batch window before the dialogs service is set again below, so
    // the exit code has to be copied out while the window still exists.
    TFormBatch batch;
    batch.SetSettingsFileName(aSettingsFile);
    batch.SetInvokedFromGUI(true);
    batch.SetBatchCalibrationMode(aCalibrationMode);
    batch.exec();
    exitCode = batch.ExitCode();
  }
  SetDialogs(&Dialogs());
  return exitCode;
}

// The store's file and folder as they were when the scope ends, whatever happened in it.
class TStoreFileScope {
 public:
  // The store is held by reference and must outlive the scope; name, folder and dirty flag are
  // copied before the caller changes them.
  explicit TStoreFileScope(TSettingsBroker& aStore)
      : FStore(aStore), FName(aStore.GetFilename()), FFolder(aStore.GetCurrentLocation()), FDirty(aStore.GetDirty()) {}
  // The dirty flag goes back last, so whatever the two setters before it do to the flag is
  // overwritten.
  ~TStoreFileScope() {
    FStore.SetFilename(FName);
    // An exception leaving a destructor would end the program. A folder that can no longer be set
    // is therefore passed over, and the dirty flag is still restored.
    try {
      FStore.SetCurrentLocation(FFolder);
    } catch (const std::exception&) {
    }
    FStore.SetDirty(FDirty);
  }
  TStoreFileScope(const TStoreFileScope&) = delete;
  TStoreFileScope& operator=(const TStoreFileScope&) = delete;

 private:
  TSettingsBroker& FStore;
  std::string FName, FFolder;
  bool FDirty;
};

}  // namespace

// --- Retrieve Analyst Settings ------------------------------------------------------------------

void TMainActions::ActRetrieveSettingsExecute() {
  // The selection of the left panel and the current page fill the settings view; the set chosen
  // there then moves the panel and the pages. Those stay as they are unless a complete set was
  // retrieved.
  TSettingsBroker* store = FForm.SettingsBroker();
  if (store == nullptr) throw std::runtime_error("The application has lost track of where settings are stored");
  if (!store->IsActive()) store->CheckMemTable();
  // A dirty store must first get through OpenSettings; when that returns false, the command is
  // given up before the view is made.
  if (store->GetDirty() && !OpenSettings()) return;
  TLeftFrame* panel = FForm.LeftFrame();
  TFormSettingsView view(&FForm);
  view.NutsCode = panel->NutsCode();
  view.NutsName = panel->NutsName().toStdString();
  view.NutsLevel = panel->GetNutsLevel(view.NutsCode);
  view.StatCropNo = panel->StatCropNo();
  view.StatCropName = panel->StatCropName().toStdString();
  view.Decade = panel->Decade();
  // Without a time trend page the view keeps its own defaults for target year and trend.
  if (ITimetrendPage* trend = FForm.TimetrendFrame()) {
    view.TargetYear = trend->TargetYear();
    view.Timetrend = trend->SelectedTrend();
  }
  view.Analysis = AnalysisOfPage(FForm.MainPage());
  view.Activate(store);
  if (view.exec() != QDialog::Accepted) return;

  // A RUN_ID other than 0 stands for a run in the database; with 0 the set is looked up in the
  // store's file. The keys are read back from the view, so changes made to them while it was open
  // count.
  std::unique_ptr<TSettings> settings =
      view.RUN_ID != 0 ? FForm.RetrieveSettingsFromDb(view.RUN_ID)
                       : store->RetrieveFromFile(AnalysisNo(view.Analysis), view.NutsCode, view.StatCropNo, view.Decade);
  if (!settings) return;
  // Logged before the completeness test, so an incomplete set still leaves its selection line in
  // the log although nothing else happens.
  FForm.AddToLogMemo(SelectionLineFor(settings->GetNUTS_CODE(), settings->GetSTAT_CROP_NO(), settings->GetDECADE()));
  if (!settings->IsComplete) return;
  // The order matters: first the dekad, then region and crop through the time trend page, then the
  // page of the analysis. The settings are applied last, when the selection they belong to is in
  // place.
  panel->AdaptDecadePanel(settings->GetDECADE(), &FForm);
  FForm.ShowMainPage(mpTimetrend);
  if (ITimetrendPage* trend = FForm.TimetrendFrame()) trend->Adapt(settings->GetNUTS_CODE(), settings->GetSTAT_CROP_NO());
  // Another letter leaves the time trend page in front, and the settings are applied all the same.
  const std::string letter = settings->GetANALYSIS();
  if (letter == "R") FForm.ShowMainPage(mpRegression);
  if (letter == "S") FForm.ShowMainPage(mpScenario);
  if (letter == "M") FForm.ShowMainPage(mpMovingAverage);
  FForm.ApplySettings(*settings);
}

// --- Test model for other dekads / regions --------------------------------------------------------

std::string TMainActions::ModelIndicatorNumbers(TFrameWithPageControl& aFrame) const {
  // Joins the model's own indicators and the forced ones into one sorted list without duplicates.
  // A frame other than the regression one gives an empty text.
  auto* regression = dynamic_cast<TRegressionFrame*>(&aFrame);
  if (regression == nullptr) return "";
  std::vector<std::string> numbers;
  std::string spec = aFrame.GetOutputFrame()->GetModelSpec();
  // Only the part before the first '&' lists indicators; without an '&', find gives npos and
  // substr keeps the whole text.
  spec = spec.substr(0, spec.find('&'));
  TStringList parts;
  parts.SetCommaText(spec);
  for (int i = 0; i < parts.Count(); ++i) {
    const std::string number = Trim(parts[i]);
    // Zero entries are dropped and single digits padded: "3,0,12" yields "03" and "12".
    if (!number.empty() && number != "0" && number != "00") numbers.push_back(number.size() == 1 ? "0" + number : number);
  }
  // Forced indicators are turned into numbers by the array manager and added as returned.
  // Duplicates are found by comparing text, so "3" and "03" would count as two.
  TStringList forced;
  forced.SetCommaText(regression->IndicatorsFrameRegr->GetForcedIndicators());
  for (int i = 0; i < forced.Count(); ++i)
    if (!Trim(forced[i]).empty()) numbers.push_back(TArrayManager::Instance().GetIndicatorNumber(Trim(forced[i])));
  // std::unique removes only neighbouring duplicates, hence the sort before it. For two-digit
  // numbers the order as text is also the numeric one.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string joined;
  for (const std::string& number : numbers) joined += (joined.empty() ? "" : ",") + number;
  return joined;
}

// Works in three stages: the current model is exported to the duplicator's model file, the
// settings view duplicates it, and the results dialog works on the duplicator's output file.
// Closing the view without accepting it ends the command before the third stage.
void TMainActions::ActRoutineTestModelExecute() {
  TLeftFrame* panel = FForm.LeftFrame();
  const int page = FForm.MainPage();
  const TAnalysisType analysis = AnalysisOfPage(page);
  TSettingsManager& manager = TSettingsManager::Instance();
  // This is a reference to the manager's shared settings: the four values set here remain even
  // when the command stops further down.
  TSettings& current = manager.Settings();
  current.SetNUTS_CODE(panel->NutsCode());
  current.SetSTAT_CROP_NO(panel->StatCropNo());
  current.SetDECADE(panel->Decade());
  current.SetANALYSIS(std::string(1, TSettingsManager::AnalysisTypeToChar(analysis)));

  TSettingsBroker* store = FForm.SettingsBroker();
  if (store == nullptr) throw std::runtime_error("SettingsBroker was destroyed unexpectedly!");
  if (!store->IsActive()) store->CheckMemTable();
  TFrameWithPageControl* frame = ActiveFrame();
  if (frame == nullptr) throw std::runtime_error("Object was not initialised!");
  // OpenSettings is called only when the store is dirty and the output frame appends settings; a
  // false result from it ends the command.
  if (store->GetDirty() && frame->GetOutputFrame()->AppendSettings() && !OpenSettings()) return;

  // The current model in the model test's file; the store keeps the analyst's file whatever happens.
  const fs::path temp = fs::path(TSettingsBroker::GetAppDataFolder()) / "Temp";
  // With an error code the call does not throw, and a folder that exists already is no error, so
  // it can run each time.
  std::error_code ec;
  fs::create_directories(temp, ec);
  {
    // Must stand before the store is redirected. Its destructor at the closing brace puts the
    // analyst's file back before the view is activated on the store.
    const TStoreFileScope keep(*store);
    store->SetCurrentLocation(temp.string());
    store->SetFilename(TFrameSettingsDuplicator::GetModelFileName());
    std::unique_ptr<TSettings> settings = CreatePageSettings();
    const char* kind = page == mpScenario ? "Scenario" : (page == mpMovingAverage ? "Moving average" : "Regression");
    settings->SetDescription(std::string(kind) + " model for " + panel->StatCropName().toStdString());
    settings->CheckUserName();
    // A time stamp the page settings already carry is kept; only an empty one is filled.
    if (settings->GetTimestamp().empty()) settings->SetTimestamp(TimestampNow());
    store->ExportSettings(settings.get());
  }

  TFormSettingsView view(&FForm);
  view.RoutineTestMode = true;
  view.NutsCode = panel->NutsCode();
  view.NutsName = panel->NutsName().toStdString();
  view.NutsLevel = panel->GetNutsLevel(view.NutsCode);
  view.StatCropNo = panel->StatCropNo();
  view.StatCropName = panel->StatCropName().toStdString();
  view.Decade = panel->Decade();
  view.Analysis = analysis;
  view.Timetrend = frame->GetOutputFrame()->Timetrend();
  if (analysis == atRegression) view.ModelIndicators = ModelIndicatorNumbers(*frame);
  // The view is activated before its duplicate page is selected. The direct call runs the page
  // change handling even if that page was already current, a case in which Qt emits no signal.
  view.Activate(store);
  view.PageControlSettings->setCurrentWidget(view.TabsheetsDuplicate);
  view.PageControlSettingsChange(true);
  if (view.exec() != QDialog::Accepted) return;

  TExportSelection selection;
  // The panel is captured as a pointer and asked at each call, so it must outlive the results
  // dialog. An unknown area gives an empty name.
  selection.AreaName = [panel](int aNutsCode) {
    const TNutsArea* area = panel->GetNutsArea(aNutsCode);
    return area ? area->GetNutsName() : std::string();
  };
  selection.CurrentAreaName = panel->NutsName().toStdString();
  selection.StatCropNo = panel->StatCropNo();
  selection.StatCropName = panel->StatCropName().toStdString();
  selection.Decade = panel->Decade();
  // The dialog receives RunBatchWindow as a callback and so needs no knowledge of the batch window
  // itself.
  TFormSaveModelTestResults results(RunBatchWindow, selection, &FForm);
  // The output file and the analysis are read from the view after it has closed, which is why the
  // view has to live until here.
  results.SetSettingsFile(view.FrameSettingsDuplicator->OutputFile());
  results.SetAnalysisType(view.Analysis);
  results.exec();
}
