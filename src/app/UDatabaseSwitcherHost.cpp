#include "app/UDatabaseSwitcherHost.h"

#include <algorithm>

#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "framework/UIniObject.h"
#include "ui/ULogWindow.h"

namespace {

std::string IniValue(const char* aKey) {
  try {
    return TIniObject::Instance().getValue(aKey);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

// The pages are reset, not passed through their page change: that would read the old database
// for an empty selection.
void TMainWindowSwitcherHost::DisconnectPages() {
  FForm.SaveMemTableToFile();
  FForm.LeftFrame()->Suspend();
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

void TMainWindowSwitcherHost::PrepareProgramEnd() {
  FForm.SaveMemTableToFile();
  FForm.LeftFrame()->SaveState();
  if (IAnalysisPage* frame = FForm.AnalysisFrame(mpRegression)) frame->Terminate(false);
}

void MiConnectClick(TFormMain& aForm) {
  TMainWindowSwitcherHost host(aForm);
  TFormDatabaseSwitcher switcher(host, &aForm);
  switcher.exec();
  if (switcher.DatabaseChanged())
    if (IDataDefinitionPage* page = aForm.DataDefinitionFrame()) page->Reset();
}
