#pragma once
// TFormSettingsView: the modal window "Settings view". For the current region and crop it lists
// the settings sets saved in the database with a model run and those held in the settings file,
// filtered by dekad and analysis, and the analyst picks one; its third page hosts the settings
// duplicator. The caller sets the properties, calls Activate, shows the window and reads the
// choice back after OK (RUN_ID for a database set; Analysis, Decade, TargetYear for a file set).

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "framework/UUserMessage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFrameSettingsDuplicator;
class TGridModel;
class TGridView;
class TSettings;
class TSettingsBroker;

class TFormSettingsView : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSettingsView(QWidget* aParent = nullptr);
  ~TFormSettingsView() override;

  static std::string GetModelFileName();

  int RUN_ID = 0;
  int NutsCode = 0;
  std::string NutsName;
  int NutsLevel = 0;
  int StatCropNo = 0;
  std::string StatCropName;
  int Decade = 1;
  TAnalysisType Analysis = atRegression;
  int TargetYear = 0;
  int Timetrend = 0;
  std::string ModelIndicators;
  bool RoutineTestMode = false;
  const std::string& Username() const { return FUsername; }
  int FbSettingsCount() const { return FFileRows; }
  int DbSettingsCount() const { return FDbRows; }

  // Takes the store whose file and database sets the window lists.
  void Activate(TSettingsBroker* aSettingsBroker);
  // Prepares the page shown; aFromWindow: the caller prepares the duplicate page for the model
  // test (its input file is then the model test's file).
  void PageControlSettingsChange(bool aFromWindow);

  QTabWidget* PageControlSettings;
  QWidget* TabSheetDatabase;
  QWidget* TabSheetFilebased;
  QWidget* TabsheetsDuplicate;
  QLineEdit* EdtDatabase;
  QLineEdit* EdtSettingsFile;
  QCheckBox* CbDecadeD;
  QCheckBox* CbAnalysisD;
  QCheckBox* CbUsernameD;
  QComboBox* DecadeComboBoxD;
  QComboBox* AnalysisComboBoxD;
  QComboBox* UsernameComboBoxD;
  QCheckBox* CbDecadeF;
  QCheckBox* CbAnalysisF;
  QCheckBox* CbUsernameF;
  QComboBox* DecadeComboBoxF;
  QComboBox* AnalysisComboBoxF;
  QComboBox* UsernameComboBoxF;
  TGridModel* GridD;
  TGridView* AdvStringGridD;
  TGridModel* GridF;
  TGridView* AdvStringGridF;
  TFrameSettingsDuplicator* FrameSettingsDuplicator;
  QPushButton* BitBtnOk;
  QPushButton* BitBtnCancel;

  // The handlers, public so that the page change and the tests reach them.
  void BitBtnOkClick();
  void RefillDatabaseGrid();
  void RefillFileGrid();
  // The row whose radio button is on (from 1), 0 when none.
  static int SelectedRow(const TGridModel& aGrid);

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  struct TPage;
  QWidget* BuildPage(bool aDatabase);
  void FormShow();
  void WriteTitles(TGridModel& aGrid);
  void AddRow(TGridModel& aGrid, const TSettings& aSettings);
  void SelectRow(TGridModel& aGrid, int aRow);
  void FilterToggled(bool aDatabase, bool aDekad);
  void DekadListChange(bool aDatabase);
  void AnalysisListChange(bool aDatabase);
  void UsernameFilterClicked(QCheckBox* aBox);
  void UsernameChosen(bool aDatabase);
  void RadioClicked(bool aDatabase, int aRow);
  void AddUsername(const std::string& aName);
  void SelectDekadIn(QComboBox* aList);
  void SelectAnalysisIn(QComboBox* aList);

  std::string FUsername;
  int FFileRows = 0;
  int FDbRows = 0;
  bool FBusy = false;
  bool FProcessingDestroy = false;
  bool FShown = false;
  int FPrevPage = -1;
};
