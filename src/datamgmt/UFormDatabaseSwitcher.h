#pragma once
// TFormDatabaseSwitcher: the modal window "Connect to database" with which the analyst changes the
// database the whole program works on while it runs: the preconfigured database (the data source
// of the INI key DbxProviderStr) or a file database picked from a folder (SQLite, Access or
// Firebird). A switch disconnects every page from the old database through the window's host,
// connects to the new one, checks it and activates the selection panel again; Close can write
// the choice to the INI file for the next start (never a password). A switch that cannot connect
// leaves the program on the database it had.

#include <QDialog>
#include <string>

#include "datamgmt/UDatabaseSwitch.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeView;

// What a switch asks of the main window.
class IDatabaseSwitcherHost {
 public:
  virtual ~IDatabaseSwitcherHost() = default;
  // Saves the settings table, empties the selection panel, shows the data-analysis page, resets
  // every page and clears the log; then the settings store lets go of the database.
  virtual void DisconnectPages() = 0;
  // Shows or hides the log window as the INI key ShowLogWindow says.
  virtual void ApplyLogWindowSetting() = 0;
  // The selection panel on the connected database (regions, calendar start, dekad grid).
  virtual void ActivatePanel() = 0;
  // The pages on the connected database as at the program's start, now that the settings and
  // array managers are new: the selection the panel held is chosen again when the database is
  // the one it came from, and every page puts its options into the new current settings.
  virtual void ActivatePages() = 0;
  // The database is unsuitable: the settings table and the panel's choice are saved and the pages
  // are told that the program ends.
  virtual void PrepareProgramEnd() = 0;
};

class TFormDatabaseSwitcher : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDatabaseSwitcher(IDatabaseSwitcherHost& aHost, QWidget* aParent = nullptr);
  ~TFormDatabaseSwitcher() override;

  // A switch happened while the window was shown.
  bool DatabaseChanged() const { return FDatabaseChanged; }
  bool FileSelectionEnabled() const { return FFileSelectionEnabled; }
  void SetFileSelectionEnabled(bool aEnabled);

  // Connects to the chosen database and checks it; true when it is suitable.
  bool Connect(QObject* aSender);
  // Closes the connection and clears everything that depends on it.
  void Disconnect(QObject* aSender);
  void CloseWithoutSaving();

  // The folder the grid shows; opening one refills the grid.
  QString CurrentFolder() const;
  void OpenFolder(const QString& aFolder);
  // Selects the cell of a file of the grid (as code does: no click); false when it is not shown.
  bool SelectGridFile(const QString& aFileName);
  // The file names the grid shows, cell by cell.
  QStringList GridFiles() const;
  // The kind of the file type chosen.
  TFileBasedDbSystem FileBasedDbSystem() const { return FFileBasedDbSystem; }

  // Controls (named as the analyst sees them; tests drive them).
  QRadioButton* RadioBtnDsn = nullptr;
  QLabel* LblDsn = nullptr;
  QRadioButton* RadioBtnFile = nullptr;
  QLineEdit* EdtSelectedDbFile = nullptr;
  QTreeView* JvDirectoryListBox = nullptr;
  QPushButton* BtnRefreshFolders = nullptr;
  QComboBox* CbDbFileType = nullptr;
  QTableWidget* AdvStringGrid = nullptr;
  QCheckBox* ChkShowDPSs = nullptr;
  QPushButton* BitBtnSwitch = nullptr;
  QCheckBox* ChkSaveToInifile = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QWidget* JvPanelDpsSelection = nullptr;
  QWidget* JvPanelFileSelection = nullptr;

  void done(int aResult) override;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void hideEvent(QHideEvent* aEvent) override;

 private:
  void BuildControls();
  void FormCreate();
  void FormShow();
  void SelectEntryOfKind(TFileBasedDbSystem aKind);
  void ShowFileOf(const std::string& aPath);
  void RefillGrid();
  void MakeFolderModel();
  void RefreshFolders();
  void TakeTypedPath();
  void ClearGrid();
  void AdvStringGridClickCell(int aRow, int aCol);
  void CbDbFileTypeChange();
  void RadioBtnDsnClick();
  void RadioBtnFileClick();
  void UpdateSelectionPanels();
  void BitBtnSwitchClick();
  void BitBtnOkClick();
  bool ConnectTo(TConnectionValues& aTarget, const TConnectionValues* aPrevious);
  bool AskFirebirdLogin(TConnectionValues& aTarget);
  QString SelectedFolderPath() const;

  IDatabaseSwitcherHost& FHost;
  QFileSystemModel* FFolders = nullptr;
  TFileBasedDbSystem FFileBasedDbSystem = TFileBasedDbSystem::fdSqlite;
  bool FInitialised = false;
  bool FShownBefore = false;  // a later showing reads the folders anew
  bool FFileSelectionEnabled = false;
  bool FDatabaseChanged = false;
  bool FSelectionChanged = false;
  bool FProcessingClose = false;
  bool FAceInstalled = false;
  bool FSqlt3Installed = false;
  bool FFirebirdInstalled = false;
  int FModalResult = 0;
  std::string FUsername;
  std::string FPassword;  // memory only
  std::string FConnectedFile;  // the file the last switch of this showing connected to
  TFileBasedDbSystem FConnectedKind = TFileBasedDbSystem::fdNone;
  bool FConnectedPreconfigured = false;
};
