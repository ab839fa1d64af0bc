// The commands of the main window's menus and actions that the window messages run; they are
// TMainActions's.
#include "app/UFormMain.h"
#include "app/UMainActions.h"

#include <exception>

void TFormMain::CreateActions() {
  FActions = new TMainActions(*this);
  if (FIniMissing) return;
  try {
    FActions->CreateAnalysisPages();
  } catch (const std::exception& e) {
    // Without its resources (statistics.txt) the regression page is not made; the window says so.
    HandleException("TFormMain", QString::fromStdString(e.what()));
  }
}

void TFormMain::ActSaveSettingsExecute() { FActions->ActSaveSettingsExecute(); }

void TFormMain::ActExportSettingsExecute() { FActions->ActExportSettingsExecute(); }

void TFormMain::ActRetrieveSettingsExecute() { FActions->ActRetrieveSettingsExecute(); }
