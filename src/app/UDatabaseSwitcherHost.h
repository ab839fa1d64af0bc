#pragma once
// File > Change database: the database switcher shown modally over the main window, which lets go
// of the old database and takes up the new one through TMainWindowSwitcherHost.

#include "datamgmt/UFormDatabaseSwitcher.h"

class TFormMain;

class TMainWindowSwitcherHost : public IDatabaseSwitcherHost {
 public:
  explicit TMainWindowSwitcherHost(TFormMain& aForm) : FForm(aForm) {}
  void DisconnectPages() override;
  void ApplyLogWindowSetting() override;
  void ActivatePanel() override;
  void PrepareProgramEnd() override;

 private:
  TFormMain& FForm;
};

// Shows the switcher modally; when it changed the database the data-analysis page is reset.
void MiConnectClick(TFormMain& aForm);
