#pragma once
// File > Change database: the database switcher shown modally over the main window, which lets go
// of the old database and takes up the new one through TMainWindowSwitcherHost.

#include <string>

#include "datamgmt/UFormDatabaseSwitcher.h"

class TFormMain;

class TMainWindowSwitcherHost : public IDatabaseSwitcherHost {
 public:
  explicit TMainWindowSwitcherHost(TFormMain& aForm) : FForm(aForm) {}
  void DisconnectPages() override;
  void ApplyLogWindowSetting() override;
  void ActivatePanel() override;
  void ActivatePages() override;
  void PrepareProgramEnd() override;

 private:
  // The panel's selection when the pages let go of the database, and where it came from.
  struct TSelection {
    int NutsCode = 0;
    int StatCropNo = 1;
    int Dekad = 1;
    std::string Dbms;
    std::string DataSource;
  };

  TFormMain& FForm;
  TSelection FSelection;
};

// Shows the switcher modally.
void MiConnectClick(TFormMain& aForm);
