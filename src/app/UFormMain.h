#pragma once
// TFormMain: the main window of the interactive program. A menu bar on top, the selection panel
// on the left, the page control PageControlMain with the data-analysis, time-trend and analysis
// pages in the middle, the log window LogMemo under the pages and a status bar. It checks the
// installation and the number format when it is created, loads the user's settings file and
// saves it at exit, routes unhandled exceptions into the log window and the program log, receives
// the user messages and the window messages of its pages (a table of handlers), and carries the
// panel's choice and the time-trend page's values into the pages.
//
// Pages are placed with the Set...Page operations (CreatePages places those that exist); a page
// without a frame keeps its place empty, and the handlers pass it over.

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/ULogComponent.h"
#include "framework/UUserMessage.h"
#include "ui/UMainPages.h"
#include "ui/UWindowMessages.h"

class QAction;
class QMenu;
class QTabWidget;
class TLeftFrame;
class TLogWindow;
class TSettings;
class TSettingsBroker;
class TfrmAbout;
class TMainActions;

// Indexes of the main pages.
enum TMainPage : int {
  mpDummy = 0,
  mpDataAnalysis = 1,
  mpTimetrend = 2,
  mpRegression = 3,
  mpScenario = 4,
  mpMovingAverage = 5,
};

class TFormMain : public QMainWindow, public TMessageWindow, public TUserMessageReceiver {
  Q_OBJECT
 public:
  // Creates the pages, then runs the creation handler (checks, program log, settings store).
  explicit TFormMain(QWidget* aParent = nullptr);
  // Writes the program log into the folder Log of the program folder.
  ~TFormMain() override;

  // --- pages
  void SetDataDefinitionPage(IDataDefinitionPage* aPage);
  void SetTimetrendPage(ITimetrendPage* aPage);
  // aMainPage: mpRegression, mpScenario or mpMovingAverage.
  void SetAnalysisPage(int aMainPage, IAnalysisPage* aPage);
  // Makes the analysis page of a main page; called once per page, when the page is first asked
  // for (shown, or reached by a command), so that the window starts without building them.
  using TAnalysisPageMaker = std::function<IAnalysisPage*(int aMainPage)>;
  void SetAnalysisPageMaker(TAnalysisPageMaker aMaker) { FPageMaker = std::move(aMaker); }
  IDataDefinitionPage* DataDefinitionFrame() const { return FDataDefinitionFrame; }
  ITimetrendPage* TimetrendFrame() const { return FTimetrendFrame; }
  // The page, made on first use when a maker is set (nullptr when none is or making it failed).
  IAnalysisPage* AnalysisFrame(int aMainPage) const;
  // The analysis frame of the main page shown; nullptr on the other pages.
  IAnalysisPage* ActiveAnalysisFrame() const;
  TLeftFrame* LeftFrame() const { return FLeftFrame; }
  QTabWidget* PageControlMain() const { return FPageControlMain; }
  QWidget* TabSheet(int aMainPage) const { return FTabSheets[aMainPage]; }
  // Shows a main page as code does: no change handler runs.
  void ShowMainPage(int aMainPage);
  int MainPage() const;

  // --- log
  TLogWindow* LogMemo() const { return FLogMemo; }
  void AddToLogMemo(const QString& aText);
  bool LogWindowShown() const;
  // Shows or hides the log memo as View > Log Window does.
  void ShowLogWindow(bool aShow);
  TLogComponent& ProgramLog() { return FProgramLog; }
  // The handler of unhandled exceptions: the message into the log memo, "<class>: <message>" into
  // the program log; with the log memo hidden the analyst is asked to read it, as for an error
  // message.
  void HandleException(const QString& aSenderClass, const QString& aMessage);

  // --- the window's public operations
  TSettingsBroker* SettingsBroker() const { return FSettingsBroker.get(); }
  void SaveMemTableToFile();
  void Reset();
  std::unique_ptr<TSettings> RetrieveSettingsFromDb(int aRunId);
  void PageControlSubChange(QObject* aFrame);
  void CopySettings(QObject* aFrame, int aNutsCode, int aStatCropNo);
  void ApplySettings(const TSettings& aSettings);
  // The settings in force were saved to a file of kind aAnalysis ('R', 'S' or 'M'): entering
  // another analysis page warns that it builds on that file's time trend.
  void SettingsWentToFile(char aAnalysis) { FFileAnalysis = aAnalysis; }
  // Points the map, the region list, the crop list and the dekad panel at aNutsCode, aStatCropNo
  // and aDekad, as the window does when it is first shown, and the current settings at what the
  // panel then shows.
  void SelectInPanel(int aNutsCode, int aStatCropNo, int aDekad);
  // The pages' step of the first showing: each page takes up the connected database and puts its
  // options into the current settings (also after a database change made new settings).
  void ActivatePages();
  void MakeAnalysisPage(int aMainPage);
  // Asks "Exit Korvana?"; on OK saves what the exit saves and asks the application to end.
  // aFromMenu: File > Exit, which also saves the scenario options.
  bool ConfirmExit(bool aFromMenu);
  // The results manager of the last save (the actions set it); released at a change of selection.
  bool ModelSaved = false;

  // --- messages
  bool WindowMessage(const TWindowMessage& aMessage) override;
  void UMLogMessage(TUserMessage& aSink) override;

  // --- menus and actions (wired by the commands of the menus)
  QMenu* MenuFile = nullptr;
  QMenu* MenuView = nullptr;
  QMenu* MenuTools = nullptr;
  QMenu* MenuHelp = nullptr;
  QAction* MiLogWindow = nullptr;
  QAction* MiExit = nullptr;
  QAction* MiAbout = nullptr;
  QAction* ActSaveSettings = nullptr;
  QAction* ActExportSettings = nullptr;
  QAction* ActRetrieveSettings = nullptr;
  // The commands that the window messages run (their own file).
  void ActSaveSettingsExecute();
  void ActExportSettingsExecute();
  void ActRetrieveSettingsExecute();

  // The commands of the menus and their enabled rules.
  TMainActions* Actions() const { return FActions; }

  // The About box (created by the program entry, owned by the application).
  void SetAboutBox(TfrmAbout* aAbout) { FAbout = aAbout; }

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  void CreatePages();
  void CreateMenus();
  // The commands of the menus (their own file) and the regression page.
  void CreateActions();
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void CheckInstallation();
  void ProvideSettingsFile();

  // Window messages.
  void UMLogMessageMsg(const TWindowMessage& aMessage);
  void UMRegressionSubChange(const TWindowMessage& aMessage);
  void UMScenarioSubChange(const TWindowMessage& aMessage);
  void UMMovingAvgSubChange(const TWindowMessage& aMessage);
  void UMSyncExcludedYears(const TWindowMessage& aMessage);
  void UMSelectionChanged(const TWindowMessage& aMessage);
  void UMDataChanged(const TWindowMessage& aMessage);
  void UMTargetYearChanged(const TWindowMessage& aMessage);
  void UMTimetrendChanged(const TWindowMessage& aMessage);
  void UMSaveModel(const TWindowMessage& aMessage);
  void UMShowDataAnalysis(const TWindowMessage& aMessage);
  void UMShowTimetrend(const TWindowMessage& aMessage);
  void UMExportSettings(const TWindowMessage& aMessage);

  // Page changes.
  void PageControlMainChanging(int aLeaving);
  void PageControlMainChange(int aPage);
  void MainTabChanged(int aIndex);
  void ResetAnalysisFrames();
  void SetAllPagesReached(int aIndex);
  void AnalysisSubChange(IAnalysisPage& aFrame, bool aRegression);
  TAnalysisPageContext PageContext() const;

  // Handlers of the selection panel.
  void LeftFrameNutsareaListboxClick();
  void LeftFrameCropComboBoxChange();
  void LeftFrameNavigationMapBrowserTitleChange(const QString& aTitle);
  void HandlePanelError(const std::exception& aError, bool aResetTrend);
  QString SelectionLine() const;
  // With the log memo hidden: "There are warnings. Do you want to read them?" (aKind umtWarning)
  // or "There are errors. Do you want to read them?"; the answer to read shows the memo.
  void AskToReadLog(TUserMessageType aKind);
  bool FAskingToReadLog = false;

  TMainActions* FActions = nullptr;
  TLeftFrame* FLeftFrame = nullptr;
  QTabWidget* FPageControlMain = nullptr;
  std::array<QWidget*, 6> FTabSheets{};
  TLogWindow* FLogMemo = nullptr;
  IDataDefinitionPage* FDataDefinitionFrame = nullptr;
  ITimetrendPage* FTimetrendFrame = nullptr;
  std::array<IAnalysisPage*, 3> FAnalysisFrames{};
  TAnalysisPageMaker FPageMaker;
  std::array<bool, 3> FPageAsked{};  // the maker was called for the page
  bool FPagesActivated = false;
  int ActiveTabSheet = mpDataAnalysis;
  char FFileAnalysis = 0;  // the analysis of the settings file the settings in force came from or went to
  int FCurrentPage = mpDataAnalysis;
  bool FIniMissing = false;
  bool FShown = false;
  bool FConfirmedExit = false;
  TLogComponent FProgramLog;
  std::unique_ptr<TSettingsBroker> FSettingsBroker;
  TfrmAbout* FAbout = nullptr;
};
