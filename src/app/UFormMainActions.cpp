// The commands of the main window's menus and actions that the window messages run; they are
// TMainActions's.
#include "app/UFormMain.h"
#include "app/UMainActions.h"

void TFormMain::CreateActions() {
  FActions = new TMainActions(*this);
  if (!FIniMissing) FActions->CreateAnalysisPages();
}

void TFormMain::ActSaveSettingsExecute() { FActions->ActSaveSettingsExecute(); }

void TFormMain::ActExportSettingsExecute() { FActions->ActExportSettingsExecute(); }

// The settings view that Retrieve Analyst Settings opens is not part of the program yet.
void TFormMain::ActRetrieveSettingsExecute() {}
