#include "app/UDatabaseSwitcherHost.h"

#include <algorithm>

#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "ui/UGuardedSlot.h"
#include "ui/ULogWindow.h"

namespace {

std::string IniValue(const char* aKey) {
  try {
    return TIniObject::Instance().getValue(aKey);
  } catch (const std::exception&) {
    return {};
  }
}

// The database kind and data source the broker is on; empty when there is none.
void CurrentDataSource(std::string& aDbms, std::string& aDataSource) {
  aDbms.clear();
  aDataSource.clear();
  try {
    const TDatabaseBroker& broker = TDatabaseBroker::Instance();
    aDbms = broker.DatabaseMgmtSystem();
    aDataSource = broker.DataSourceName();
  } catch (const std::exception&) {
  }
}

}  // namespace

// The pages are reset, not passed through their page change: that would read the old database
// for an empty selection.
void TMainWindowSwitcherHost::DisconnectPages() {
  TLeftFrame& panel = *FForm.LeftFrame();
  FSelection = {panel.NutsCode(), panel.StatCropNo(), panel.Decade(), {}, {}};
  CurrentDataSource(FSelection.Dbms, FSelection.DataSource);
  FForm.SaveMemTableToFile();
  panel.Suspend();
  FForm.ShowMainPage(mpDataAnalysis);
  if (IDataDefinitionPage* page = FForm.DataDefinitionFrame()) page->Reset();
  if (ITimetrendPage* page = FForm.TimetrendFrame()) page->Reset();
  for (int p = mpRegression; p <= mpMovingAverage; ++p)
    if (IAnalysisPage* frame = FForm.AnalysisFrame(p)) frame->Reset();
  FForm.LogMemo()->clear();
  FForm.Reset();
}

void TMainWindowSwitcherHost::ApplyLogWindowSetting() {
  std::string value = IniValue("ShowLogWindow");
  std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
  FForm.ShowLogWindow(value == "true");
}

void TMainWindowSwitcherHost::ActivatePanel() { FForm.LeftFrame()->Activate(); }

// What the first showing does after the panel's activation: the remembered selection chosen (here
// the one of the same database, which a reconnection gives back), then the pages activated, so
// that the new settings manager holds what the pages show. A selection that cannot be made again
// goes to the log; the pages are activated all the same.
void TMainWindowSwitcherHost::ActivatePages() {
  std::string dbms, source;
  CurrentDataSource(dbms, source);
  if (FSelection.NutsCode != 0 && !source.empty() && dbms == FSelection.Dbms && source == FSelection.DataSource) {
    try {
      FForm.SelectInPanel(FSelection.NutsCode, FSelection.StatCropNo, FSelection.Dekad);
    } catch (...) {
      HandleCurrentException(&FForm);
    }
  }
  FForm.ActivatePages();
}

void TMainWindowSwitcherHost::PrepareProgramEnd() {
  FForm.SaveMemTableToFile();
  FForm.LeftFrame()->SaveState();
  if (IAnalysisPage* frame = FForm.AnalysisFrame(mpRegression)) frame->Terminate(false);
}

void MiConnectClick(TFormMain& aForm) {
  TMainWindowSwitcherHost host(aForm);
  TFormDatabaseSwitcher switcher(host, &aForm);
  // The pages were reset for the former database and show the new one's data for the panel's
  // selection; resetting the data-analysis page here would empty it again.
  switcher.exec();
}
