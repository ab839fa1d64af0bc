#pragma once
// The commands of the main window's menus and actions and their enabled rules: settings files
// (new, open, save as, export), the save of the current model with its forecast, Run, the
// documents of the Help menu, the printing of the model-details report and its saving as a web
// archive, retrieving analyst settings, the model test and the database switcher (Change
// database). The regression and scenario pages are placed on their main pages here.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QTimer;
class QUrl;
class TFormMain;
class TFrameWithPageControl;
class TSettings;

class TMainActions : public QObject {
  Q_OBJECT
 public:
  explicit TMainActions(TFormMain& aForm);
  ~TMainActions() override;

  // Has the regression, scenario and moving-average pages made on main pages 3 to 5 when each is
  // first shown or used (not when the INI file is missing).
  void CreateAnalysisPages();

  // The enabled rules of the actions (run on a timer, and after each command).
  void UpdateActions();

  void ActSaveSettingsExecute();
  void ActExportSettingsExecute();
  bool OpenSettings();
  void MiNewClick();
  void ActSaveSettingsAsExecute();
  void ActRunAnalysisExecute();
  // The active analysis frame prints what it shows; without one "Analysis not completed.".
  void ActPrintResultsExecute();
  // Saves the model-details report shown as a web archive chosen in the save dialog.
  void ActSaveMDAsMHTExecute();
  void MiUserManualClick();
  void MiLicenseClick();
  // Retrieve Analyst Settings and Test model for other dekads / regions.
  void ActRetrieveSettingsExecute();
  void ActRoutineTestModelExecute();

  // The active analysis frame (main page 3, 4 or 5 with a frame); nullptr otherwise.
  TFrameWithPageControl* ActiveFrame() const;
  // "Regression model for Grain maize in NL12 for dekad 15", asked in the output page's input box.
  std::string AskDescription(TFrameWithPageControl* aFrame, const std::string& aMode);
  bool IsAnalysisCompleted() const;
  // A new settings object of the page's analysis from the current settings and the frame's choices.
  std::unique_ptr<TSettings> CreatePageSettings();

  // How a document is opened (the desktop's viewer, through the platform's opener); false when no
  // viewer took it. Tests replace it; an empty one restores the desktop's.
  using TDocumentOpener = std::function<bool(const QUrl& aUrl)>;
  static void SetDocumentOpener(TDocumentOpener aOpener);

 private:
  QAction* Find(const char* aName) const;
  void WriteSettingsToFile(const std::string& aDescription, bool aAppend);
  // The save of the current model of an analysis frame; afterwards the saved-models pages that
  // show their runs are filled anew.
  void SaveFrameModel(TFrameWithPageControl& aFrame, char aLetter);
  void OpenDocument(const QString& aRelativePath, const std::string& aMissingText);
  // A folder remembered in the window's section of the preference file under aKey.
  std::string RememberedFolder(const char* aKey) const;
  void RememberFolder(const std::string& aFolder, const char* aKey);
  void ApplyOneModel(const std::string& aPath);
  // The two-digit numbers of the model on the output page and of the forced indicators, sorted.
  std::string ModelIndicatorNumbers(TFrameWithPageControl& aFrame) const;

  TFormMain& FForm;
  QTimer* FTimer;
  QAction* ActRunAnalysis = nullptr;
  QAction* ActSaveSettingsAs = nullptr;
  QAction* ActOpenSettings = nullptr;
  QAction* ActPrintResults = nullptr;
  QAction* ActSaveMDAsMHT = nullptr;
};
