// The commands of the main window's menus and actions that the window messages run. Until the
// commands are built their actions stay disabled and these do nothing.
#include "app/UFormMain.h"

void TFormMain::ActSaveSettingsExecute() {}

void TFormMain::ActExportSettingsExecute() {}

void TFormMain::ActRetrieveSettingsExecute() {}
