/*
 * Builds the main window and coordinates the selection panel, the page tabs, the log and the
 * current settings held by TSettingsManager. A choice in the panel adapts the data and time-trend
 * pages and resets the analysis pages. A tab change first commits the page being left, then
 * PageControlMainChange and PageControlSubChange bring the entered page up to date. Pages also
 * report through window messages, which WindowMessage routes to handlers. The window is assembled
 * in the constructor, but the pages are activated at the first showing, and settings and panel
 * state are saved on a confirmed exit.
 */
#include "app/UFormMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QComboBox>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "app/UAboutForm.h"
#include "app/UDataDefinitionFrame.h"
#include "app/ULeftFrame.h"
#include "app/USplashForm.h"
#include "app/UTimetrendFrame.h"
#include "app/UYearListComparison.h"
#include "datamgmt/UDataMgmtForm.h"
#include "framework/UApplication.h"
#include "framework/UIniObject.h"
#include "framework/UMissingDataHandler.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "models/UResultsManager.h"
#include "platform/QuenlibApi.h"
#include "ui/UClock.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"
#include "ui/ULogLines.h"
#include "ui/ULogWindow.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

// UMLogMessage throws this text after logging an error, and HandleException recognises it so that
// the user is not asked about the same error twice. Both must use the same constant.
constexpr const char* kAborted = "Operation initiated by the user was aborted.";

struct TPageCaption {
  const char* Name;
  const char* Caption;
  const char* TabText;
};
// Indexed by tab position. The mp constants index the same tabs and sheets, so a row cannot move
// without its constant.
constexpr TPageCaption kPages[6] = {{"TabSheetDummy", "Dummy", ""},
                                    {"TabSheetDataDef", "Data analysis", "Data analysis"},
                                    {"TabSheetTrend", "Time trend", "Time trend analysis"},
                                    {"TabSheetRegr", "Regression", "Regression analysis"},
                                    {"TabSheetScen", "Scenario", "Scenario analysis"},
                                    {"TabSheetMovingAvg", "Moving Average", "Moving average analysis"}};

// The tabs on the left, drawn by the window: the tab text 10 pixels right and 8 down from the
// tab's top-left corner, bold for the active tab; the dummy tab stays empty.
class TMainTabBar : public QTabBar {
 public:
  explicit TMainTabBar(QWidget* aParent) : QTabBar(aParent) {}

 protected:
  QSize tabSizeHint(int aIndex) const override {
    QFont bold = font();
    bold.setBold(true);
    // Measured in bold even for inactive tabs, so that a tab keeps its width when it becomes
    // active. The 24 extra pixels cover the 10-pixel indent of the text and a margin on the right.
    const int w = QFontMetrics(bold).horizontalAdvance(kPages[aIndex].TabText) + 24;
    return {std::max(w, 150), 34};
  }
  // Replaces the base painting entirely, because QTabBar would draw the text of tabs on the west
  // side rotated. Anything the style normally adds, such as a focus frame, is therefore absent.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
      if (!isTabVisible(i)) continue;
      const QRect r = tabRect(i);
      const bool active = i == currentIndex();
      painter.fillRect(r, active ? palette().base().color() : palette().button().color());
      painter.setPen(palette().mid().color());
      // A one-pixel outline drawn with drawRect reaches one pixel beyond the rectangle's width and
      // height, hence the reduction by 1.
      painter.drawRect(r.adjusted(0, 0, -1, -1));
      if (i == 0) continue;
      QFont f = font();
      f.setBold(active);
      painter.setFont(f);
      painter.setPen(isTabEnabled(i) ? palette().buttonText().color() : palette().mid().color());
      painter.drawText(r.adjusted(10, 8, -2, -2), Qt::AlignLeft | Qt::AlignTop, kPages[i].TabText);
    }
  }
};

class TMainPageControl : public QTabWidget {
 public:
  explicit TMainPageControl(QWidget* aParent) : QTabWidget(aParent) {
    // The tab bar has to be installed before the first page is added; Qt does not support
    // exchanging it later.
    setTabBar(new TMainTabBar(this));
    setTabPosition(QTabWidget::West);
  }
};

std::string IniValue(const char* aKey) {
  // A missing file or an exception for the key yields an empty text. Callers then fall back to
  // their own default: ToInt returns its second argument, and a switch compared with "true" counts
  // as off.
  try {
    return TIniObject::Instance().getValue(aKey);
  } catch (const std::exception&) {
    return {};
  }
}

std::string Lower(std::string aText) {
  // The cast to unsigned char matters because tolower is undefined for negative char values, which
  // letters outside ASCII can have.
  for (char& c : aText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return aText;
}

int ToInt(const std::string& aText, int aDefault) {
  try {
    size_t used = 0;
    const int value = std::stoi(aText, &used);
    // The number must reach the end of the text: "1990" gives 1990, while "1990a" and "1990 " give
    // the default. Empty text and values too large for int make stoi throw and give the default as
    // well.
    return used == aText.size() ? value : aDefault;
  } catch (const std::exception&) {
    return aDefault;
  }
}

// Two comma lists of years hold the same years.
bool SameYearLists(const std::string& aFirst, const std::string& aSecond) {
  const auto first = TYearListComparison::createYearList(aFirst);
  const auto second = TYearListComparison::createYearList(aSecond);
  return TYearListComparison().compare(first.get(), second.get()) == 0;
}

// The years of a comma list from aFirst to aLast, in order, without blanks; "1900" when none.
std::string YearsWithin(const std::string& aYears, int aFirst, int aLast) {
  const auto years = TYearListComparison::createYearList(aYears);
  std::string within;
  for (int i = 0; i < years->Count(); ++i) {
    // An entry that is not a number becomes 0 and so falls outside any real period. For 1990 to
    // 2005, "1980,1995,2010" gives "1995"; for 2011 to 2020 nothing is left and the result is
    // "1900".
    const int year = ToInt((*years)[i], 0);
    if (year >= aFirst && year <= aLast) within += (within.empty() ? "" : ",") + std::to_string(year);
  }
  return within.empty() ? "1900" : within;
}

// Re-raises the error in flight as a plain error with the same message.
[[noreturn]] void Reraise() {
  // The bare throw needs an exception in flight, so this may be called only from a catch block;
  // elsewhere it would terminate the program. The original type is lost for standard exceptions,
  // and anything not derived from std::exception passes through unchanged.
  try {
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

}  // namespace

// --- creation -----------------------------------------------------------------------------------

TFormMain::TFormMain(QWidget* aParent) : QMainWindow(aParent) {
  setObjectName("FormMain");
  setWindowTitle("Ferrow Statistical Tool");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setMinimumSize(1022, 735);
  resize(1022, 735);
  SetMainMessageWindow(this);
  // The order matters: CreateMenus connects to the panel's retrieve button, and FormCreate
  // switches the log window, which needs both the log and its menu entry.
  CreatePages();
  CreateMenus();
  CreateActions();
  FormCreate();
}

void TFormMain::CreatePages() {
  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  FPageControlMain = new TMainPageControl(central);
  FPageControlMain->setObjectName("PageControlMain");
  // Sheets are added in page order, so that the tab index, the index into FTabSheets and the mp
  // constant agree. The hidden dummy tab still takes its index.
  for (int p = 0; p < 6; ++p) {
    FTabSheets[p] = new QWidget(FPageControlMain);
    FTabSheets[p]->setObjectName(kPages[p].Name);
    new QVBoxLayout(FTabSheets[p]);
    FTabSheets[p]->layout()->setContentsMargins(0, 0, 0, 0);
    FPageControlMain->addTab(FTabSheets[p], kPages[p].Caption);
  }
  FPageControlMain->setTabEnabled(mpDummy, false);
  FPageControlMain->setTabVisible(mpDummy, false);
  // The time-trend page makes the first use of the INI file (a missing file ends the program).
  try {
    // Called just to find out whether the INI file can be read. If not, FIniMissing leaves
    // FTimetrendFrame and FSettingsBroker null, which is why their users test them first.
    TIniObject::Instance();
  } catch (const std::exception&) {
    FIniMissing = true;
  }
  if (!FIniMissing) SetTimetrendPage(new TTimetrendFrame(FTabSheets[mpTimetrend]));
  SetDataDefinitionPage(new TDataDefinitionFrame(FTabSheets[mpDataAnalysis]));
  FLeftFrame = new TLeftFrame(central);
  FLeftFrame->SetMainWindow(this);
  FLeftFrame->setFixedWidth(250);
  FLogMemo = new TLogWindow(central);
  FLogMemo->setFixedHeight(130);
  auto* right = new QVBoxLayout;
  right->addWidget(FPageControlMain, 1);
  right->addWidget(FLogMemo);
  layout->addWidget(FLeftFrame);
  layout->addLayout(right, 1);
  setCentralWidget(central);
  statusBar()->setObjectName("StatusBar");

  ConnectGuarded(FLeftFrame->NutsareaListbox(), &QListWidget::itemClicked, this, [this] { LeftFrameNutsareaListboxClick(); });
  // Enter on an item chooses it as a click does.
  ConnectGuarded(FLeftFrame->NutsareaListbox(), &QListWidget::itemActivated, this, [this] { LeftFrameNutsareaListboxClick(); });
  // The signal activated comes from the user's choices and not from setCurrentIndex, so filling or
  // adapting the box in code does not run the crop handler.
  ConnectGuarded(FLeftFrame->CropComboBox(), &QComboBox::activated, this, [this] { LeftFrameCropComboBoxChange(); });
  ConnectGuarded(FLeftFrame->NavigationMapBrowser(), &TWebBrowser::TitleChanged, this,
                 [this](const QString& aTitle) { LeftFrameNavigationMapBrowserTitleChange(aTitle); });
  // Connected after the tabs are added, because QTabWidget emits currentChanged for the first one
  // and MainTabChanged would then run on a half-built window.
  ConnectGuarded(FPageControlMain, &QTabWidget::currentChanged, this, [this](int aIndex) { MainTabChanged(aIndex); });
  ConnectGuarded(FLogMemo, &TLogWindow::HideRequested, this, [this] { ShowLogWindow(false); });
}

void TFormMain::CreateMenus() {
  MenuFile = menuBar()->addMenu("&File");
  MenuView = menuBar()->addMenu("&View");
  MenuTools = menuBar()->addMenu("&Tools");
  MenuHelp = menuBar()->addMenu("&Help");
  // The object name given here is what findChild uses below to pick an entry out of its menu, so a
  // changed name must change there too.
  auto item = [](QMenu* aMenu, const char* aName, const char* aCaption) {
    QAction* a = aMenu->addAction(aCaption);
    a->setObjectName(aName);
    return a;
  };
  for (auto [name, caption] : {std::pair{"MiConnect", "&Change database"}, {"MiNew", "&New settings file"},
                               {"MiOpen", "&Open settings file"}, {"MiSaveAs", "S&ave settings as"},
                               {"MiSave", "&Save current model"}, {"MiExport", "&Export current settings"},
                               {"MiPrint", "&Print report"}})
    item(MenuFile, name, caption)->setEnabled(false);
  MenuFile->addSeparator();
  MiExit = item(MenuFile, "MiExit", "E&xit");
  MiLogWindow = item(MenuView, "MiLogWindow", "&Log Window");
  MiLogWindow->setCheckable(true);
  MiLogWindow->setChecked(true);
  for (auto [name, caption] : {std::pair{"MiDataMgmt", "&Data import and management"},
                               {"MiRoutineTestModel", "Test model for other dekads / regions"}, {"MiRun", "&Run"}})
    item(MenuTools, name, caption)->setEnabled(false);
  // The loop above created this entry disabled like its neighbours. The lookup works because
  // addAction makes the menu the parent of the action.
  QAction* dataMgmt = MenuTools->findChild<QAction*>("MiDataMgmt");
  dataMgmt->setEnabled(true);
  ConnectGuarded(dataMgmt, &QAction::triggered, this,
                 [this] { TDataMgmtForm::ShowModalFor(this, FLeftFrame->StatCropNo(), this); });
  MenuTools->addSeparator();
  item(MenuTools, "SaveModelDetailsAsMHT1", "&Save report to file")->setEnabled(false);
  for (auto [name, caption] : {std::pair{"MiUserManual", "&User manual"}, {"MiLicense", "&License agreement"}})
    item(MenuHelp, name, caption)->setEnabled(false);
  MiAbout = item(MenuHelp, "MiAbout", "&About");

  ActSaveSettings = new QAction("&Save", this);
  ActSaveSettings->setObjectName("ActSaveSettings");
  ActExportSettings = new QAction("&Export", this);
  ActExportSettings->setObjectName("ActExportSettings");
  ActRetrieveSettings = new QAction(this);
  ActRetrieveSettings->setObjectName("ActRetrieveSettings");
  for (QAction* a : {ActSaveSettings, ActExportSettings, ActRetrieveSettings}) a->setEnabled(false);
  FLeftFrame->BtnRetrieveUserDefaults()->setEnabled(false);
  // The panel's button stands for the action: it follows the action's enabled state and its click
  // triggers the action. The signal changed is connected after the initial disabling, so the
  // button was disabled separately above.
  ConnectGuarded(ActRetrieveSettings, &QAction::changed, this,
                 [this] { FLeftFrame->BtnRetrieveUserDefaults()->setEnabled(ActRetrieveSettings->isEnabled()); });
  ConnectGuarded(FLeftFrame->BtnRetrieveUserDefaults(), &QPushButton::clicked, this, [this] { ActRetrieveSettings->trigger(); });
  ConnectGuarded(ActSaveSettings, &QAction::triggered, this, [this] { ActSaveSettingsExecute(); });
  ConnectGuarded(ActExportSettings, &QAction::triggered, this, [this] { ActExportSettingsExecute(); });
  ConnectGuarded(ActRetrieveSettings, &QAction::triggered, this, [this] { ActRetrieveSettingsExecute(); });
  ConnectGuarded(MiExit, &QAction::triggered, this, [this] { ConfirmExit(true); });
  // Clicking a checkable action flips its tick before triggered arrives. ShowLogWindow sets the
  // tick again from the new state of the window, so the two cannot drift apart.
  ConnectGuarded(MiLogWindow, &QAction::triggered, this, [this] { ShowLogWindow(!LogWindowShown()); });
  ConnectGuarded(MiAbout, &QAction::triggered, this, [this] {
    if (FAbout) FAbout->exec();
  });
}

void TFormMain::FormCreate() {
  // 1. Icon and place.
  setWindowIcon(QIcon(ProgramPicture(32)));
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // 3. The number format of the system.
  const QLocale system = QLocale::system();
  // With one character for both separators, a text such as "1,234" could mean two different
  // numbers. The end of the program is requested, after which closeEvent asks no question.
  if (system.decimalPoint() == system.groupSeparator()) {
    TMessageBoxRequest request;
    request.Kind = TDialogKind::Error;
    request.Text = "Computer is configured wrongly! Decimal separator should never be the same as the thousand separator!";
    request.Buttons = dbClose;
    Dialogs().MessageBox(request);
    RequestProgramEnd();
  }
  // 5, 6. The program log and the handler of unhandled exceptions.
  SetUnhandledExceptionHandler([this](const QString& aSender, const QString& aMessage) { HandleException(aSender, aMessage); });
  SetReceiverErrorHandler([this](const std::exception& aError) {
    HandleUnhandledMessage(this, QString::fromStdString(aError.what()));
  });
  // 7. The numerical library beside the program.
  CheckInstallation();
  // 8-11. The settings store and the user's settings file; nothing of it without the INI file.
  if (!FIniMissing) {
    FSettingsBroker = std::make_unique<TSettingsBroker>();
    ProvideSettingsFile();
  }
  // 12, 13.
  ModelSaved = false;
  // Anything but "true", in whatever letter case, hides the log, and so do a missing key and a
  // missing INI file.
  if (FIniMissing || Lower(IniValue("ShowLogWindow")) != "true") ShowLogWindow(false);
  // 14.
  ShowMainPage(mpDataAnalysis);
  // The value -1 means that no sub-page has been reached yet; PageControlMainChange then opens the
  // page on its first sub-page.
  if (FDataDefinitionFrame) {
    FDataDefinitionFrame->SetActivePageIndex(0);
    FDataDefinitionFrame->SetPageReachedByUser(-1);
  }
}

void TFormMain::CheckInstallation() {
  std::error_code ec;
  // Looks in the current working directory, so the program has to be started there. A file system
  // error counts as a missing file, because exists with an error code returns false instead of
  // throwing.
  if (fs::exists(fs::current_path(ec) / quenlib::kLibraryFileName, ec)) return;
  ShowError(QString("Fatal error! File %1 is missing in the installation directory!").arg(quenlib::kLibraryFileName));
  RequestProgramEnd();
}

void TFormMain::ProvideSettingsFile() {
  const fs::path userFile = fs::path(TSettingsBroker::GetHomeFolder()) / "Korvana.csv";
  std::error_code ec;
  // The supplied file is copied only when the user has none, so existing user settings are not
  // overwritten. Errors of these steps land in ec and do not stop the start; LoadSettings gets the
  // path in either case.
  if (!fs::exists(userFile, ec)) {
    fs::create_directories(userFile.parent_path(), ec);
    fs::copy_file(fs::current_path(ec) / "resources" / "Korvana.csv", userFile, ec);
  }
  FSettingsBroker->CheckAppDataFolder();
  FSettingsBroker->LoadSettings(userFile.string());
}

// --- pages --------------------------------------------------------------------------------------

void TFormMain::SetDataDefinitionPage(IDataDefinitionPage* aPage) {
  // The former page is hidden, not deleted, and its sheet keeps it as a child. Adding the new
  // widget to the layout makes the sheet its parent as well.
  if (FDataDefinitionFrame && FDataDefinitionFrame->Widget()) FDataDefinitionFrame->Widget()->hide();
  FDataDefinitionFrame = aPage;
  if (aPage && aPage->Widget()) FTabSheets[mpDataAnalysis]->layout()->addWidget(aPage->Widget());
}

void TFormMain::SetTimetrendPage(ITimetrendPage* aPage) {
  FTimetrendFrame = aPage;
  if (aPage && aPage->Widget()) FTabSheets[mpTimetrend]->layout()->addWidget(aPage->Widget());
}

void TFormMain::SetAnalysisPage(int aMainPage, IAnalysisPage* aPage) {
  // Indexes outside the analysis pages are ignored; the subtraction below relies on that to stay
  // within the array.
  if (aMainPage < mpRegression || aMainPage > mpMovingAverage) return;
  FAnalysisFrames[aMainPage - mpRegression] = aPage;
  if (aPage && aPage->Widget()) FTabSheets[aMainPage]->layout()->addWidget(aPage->Widget());
}

// Returns null outside the analysis pages and otherwise makes the page on the first request. Code
// that goes through this method can therefore create pages, while loops over FAnalysisFrames touch
// just those that exist. Choose between them deliberately.
IAnalysisPage* TFormMain::AnalysisFrame(int aMainPage) const {
  if (aMainPage < mpRegression || aMainPage > mpMovingAverage) return nullptr;
  const int i = aMainPage - mpRegression;
  if (!FAnalysisFrames[i] && FPageMaker && !FPageAsked[i]) const_cast<TFormMain*>(this)->MakeAnalysisPage(aMainPage);
  return FAnalysisFrames[i];
}

// A page made later starts as the pages made with the window did: on its first sub-page, not
// reached, and activated when the window's pages were.
void TFormMain::MakeAnalysisPage(int aMainPage) {
  // Set before the maker runs, so that a nested request for the same page does not start a second
  // creation, and a maker that throws or returns null is not asked again.
  FPageAsked[aMainPage - mpRegression] = true;
  IAnalysisPage* page = nullptr;
  try {
    page = FPageMaker(aMainPage);
  } catch (const std::exception& e) {
    HandleException("TFormMain", QString::fromStdString(e.what()));
    return;
  }
  if (!page) return;
  // Registered before the calls below, so that a lookup made while they run already finds the
  // page.
  SetAnalysisPage(aMainPage, page);
  page->SetActivePageIndex(0);
  page->SetPageReachedByUser(-1);
  if (FPagesActivated) page->Activate();
  if (page->Widget() && FTabSheets[aMainPage]->isVisible()) page->Widget()->show();
}

// Null while the data or time-trend page is showing, since AnalysisFrame answers null for those
// indexes.
IAnalysisPage* TFormMain::ActiveAnalysisFrame() const { return AnalysisFrame(MainPage()); }

int TFormMain::MainPage() const { return FPageControlMain->currentIndex(); }

void TFormMain::ShowMainPage(int aMainPage) {
  AnalysisFrame(aMainPage);  // an analysis page is made when it is first shown
  // Blocking the signal makes this a plain switch: MainTabChanged does not run, so the page left
  // is not committed and the one entered is not recalculated. FCurrentPage must then be set by
  // hand, or the next tab change would take the wrong page for the one being left.
  const QSignalBlocker blocker(FPageControlMain);
  FPageControlMain->setCurrentIndex(aMainPage);
  FCurrentPage = aMainPage;
  FPageControlMain->tabBar()->update();
}

void TFormMain::MainTabChanged(int aIndex) {
  AnalysisFrame(aIndex);  // an analysis page is made when it is first shown
  // currentChanged arrives when the new tab is already current, so FCurrentPage is the record of
  // the page being left.
  const int leaving = FCurrentPage;
  FCurrentPage = aIndex;
  // A failed commit is reported but does not keep the entered page from being brought up to date.
  try {
    PageControlMainChanging(leaving);
  } catch (...) {
    HandleCurrentException(this);
  }
  PageControlMainChange(aIndex);
}

void TFormMain::PageControlMainChanging(int aLeaving) {
  // Remembered so that PageControlMainChange can go back here if the dummy tab is chosen.
  ActiveTabSheet = aLeaving;
  if (aLeaving == mpDataAnalysis && FDataDefinitionFrame) FDataDefinitionFrame->CommitResult();
  if (aLeaving == mpTimetrend && FTimetrendFrame) FTimetrendFrame->CommitResult();
}

// Setting -1 makes AnalysisSubChange run each existing page again from its first sub-page. Pages
// made later start at -1 anyway, so they need no mention here.
void TFormMain::SetAllPagesReached(int aIndex) {
  for (IAnalysisPage* frame : FAnalysisFrames)
    if (frame) frame->SetPageReachedByUser(aIndex);
}

void TFormMain::PageControlMainChange(int aPage) {
  // The analysis kind in force when the page is entered (opened settings set it).
  const char before = TSettingsManager::Instance().GetAppliesTo();
  if (aPage == mpDummy) {
    ShowMainPage(ActiveTabSheet);
    return;
  }
  // A period of 1900 to 1900 marks a time trend that is not determined yet. The tab stays where
  // the user went, but nothing is calculated, and the reached marks are cleared so that the next
  // entry starts afresh.
  if (aPage >= mpRegression && FTimetrendFrame && FTimetrendFrame->StartYear() == 1900 &&
      FTimetrendFrame->EndYear() == 1900) {
    GetUserMessage().setText("Please determine time trend first! ", umtInfo);
    SetAllPagesReached(-1);
    return;
  }
  if (aPage == mpTimetrend && FTimetrendFrame) PageControlSubChange(FTimetrendFrame->Widget());
  if (aPage >= mpRegression) {
    if (IAnalysisPage* frame = AnalysisFrame(aPage)) {
      // Has to precede PageControlSubChange, which works on whichever sub-page is active.
      if (frame->PageReachedByUser() == -1) frame->SetActivePageIndex(0);
      PageControlSubChange(frame->Widget());
    }
    // Ordered like the main pages from mpRegression on: regression R, scenario S, moving average
    // M.
    static const char kLetters[] = {'R', 'S', 'M'};
    TSettingsManager::Instance().SetAppliesTo(kLetters[aPage - mpRegression]);
  }
  if (aPage == mpDataAnalysis && FDataDefinitionFrame) {
    if (FDataDefinitionFrame->PageReachedByUser() == -1) FDataDefinitionFrame->SetActivePageIndex(0);
    PageControlSubChange(FDataDefinitionFrame->Widget());
  }
  // Only the settings of a file tie the analyses to its trend; a change of selection or trend
  // (which ends what applies) unties them.
  if (before == 'N') FFileAnalysis = 0;
  // Example: a file saved for 'R' sets both the analysis kind and FFileAnalysis to 'R'. Entering
  // the scenario page then finds 'R' still in force and warns. After a change of the target year
  // the kind is 'N', so FFileAnalysis has just been cleared and no warning comes.
  if (aPage != mpDataAnalysis && aPage != mpTimetrend) {
    const char file = FFileAnalysis;
    if ((file == 'R' && aPage != mpRegression) || (file == 'S' && aPage != mpScenario) ||
        (file == 'M' && aPage != mpMovingAverage))
      GetUserMessage().setText(
          "Warning: a subsequent analysis will be based on the time trend model as saved to / retrieved from file!",
          umtWarning);
  }
}

TAnalysisPageContext TFormMain::PageContext() const {
  TAnalysisPageContext context;
  context.NutsCode = FLeftFrame->NutsCode();
  context.StatCropNo = FLeftFrame->StatCropNo();
  context.Decade = FLeftFrame->Decade();
  // Without a time-trend page the remaining fields keep the defaults of TAnalysisPageContext.
  if (FTimetrendFrame) {
    context.ExcludedYears = FTimetrendFrame->ExcludedYears();
    context.StartYear = FTimetrendFrame->StartYear();
    context.EndYear = FTimetrendFrame->EndYear();
    context.TargetYear = FTimetrendFrame->TargetYear();
    context.TransformType = FTimetrendFrame->TransformType();
    context.YearOffset = FTimetrendFrame->YearOffset();
    context.SelectedTrend = FTimetrendFrame->SelectedTrend();
  }
  return context;
}

void TFormMain::AnalysisSubChange(IAnalysisPage& aFrame, bool aRegression) {
  (void)aRegression;
  const int s = aFrame.ActivePageIndex();
  // A sub-page up to the furthest one reached is not prepared again: with 2 reached, going back to
  // 1 returns here. To force a new calculation the mark must first be lowered, as UMDataChanged
  // does.
  if (aFrame.PageReachedByUser() >= s) return;
  TSettings& settings = TSettingsManager::Instance().Settings();
  if (s == 2) settings.SetNUTS_CODE(FLeftFrame->NutsCode());
  // Every sub-page runs on the time-trend page's years less its exclusions; the settings that the
  // correlation window reads on the indicators page and that a saved or exported model, its model
  // test and the duplicator write take the same exclusions and count the years left, however the
  // selection was made (a dekad click clears the settings' exclusions).
  // The period and the target year are the time-trend page's as well (the data page writes its
  // own when it is left), and the stored exclusions are those within that period.
  if (FTimetrendFrame) {
    // These writes must come before PrepareSubPage and PageControlChange below, since the page may
    // read the shared settings there.
    const int first = FTimetrendFrame->StartYear(), last = FTimetrendFrame->EndYear();
    settings.SetStartYear(std::to_string(first));
    settings.SetEndYear(std::to_string(last));
    settings.SetTargetYear(std::to_string(FTimetrendFrame->TargetYear()));
    settings.SetExcludedYears(YearsWithin(FTimetrendFrame->ExcludedYears(), first, last));
    settings.SetNumInclYears(
        std::to_string(FTimetrendFrame->GetNumIncludedYears(FLeftFrame->NutsCode(), FLeftFrame->StatCropNo())));
  }
  // Lets pending events, such as repaints of the newly shown sub-page, through before its work
  // starts.
  if (s == 3) QApplication::processEvents();
  aFrame.PrepareSubPage(s, PageContext());
  aFrame.PageControlChange();
}

// The common entry for tab changes and the pages' own messages. It recognises the page by
// comparing widget pointers, so aFrame must be the page's Widget(); an object that belongs to no
// page is ignored without a message.
void TFormMain::PageControlSubChange(QObject* aFrame) {
  try {
    for (int p = mpRegression; p <= mpMovingAverage; ++p)
      if (IAnalysisPage* frame = AnalysisFrame(p); frame && frame->Widget() == aFrame) {
        AnalysisSubChange(*frame, p == mpRegression);
        return;
      }
    if (FDataDefinitionFrame && FDataDefinitionFrame->Widget() == aFrame) {
      // Adapts only when area, crop or decade differ from what the page already holds, so
      // returning to the tab with the same selection leaves the page as it is.
      if (FDataDefinitionFrame->NutsCode() != FLeftFrame->NutsCode() ||
          FDataDefinitionFrame->StatCropNo() != FLeftFrame->StatCropNo() ||
          FDataDefinitionFrame->Decade() != FLeftFrame->Decade())
        FDataDefinitionFrame->Adapt(FLeftFrame->NutsCode(), FLeftFrame->StatCropNo(), FLeftFrame->Decade());
      return;
    }
    if (FTimetrendFrame && FTimetrendFrame->Widget() == aFrame) {
      const int area = FLeftFrame->NutsCode(), crop = FLeftFrame->StatCropNo();
      if (area == 0 && crop == 0) {
        GetUserMessage().setText("First select an area on the left.", umtInfo);
        return;
      }
      const std::string dataYears = FDataDefinitionFrame ? FDataDefinitionFrame->ExcludedYears() : "1900";
      // The trend is adapted anew when the area, the crop or the set of excluded years has
      // changed. The decade is not compared, so a change of dekad alone does not cause it. Without
      // a data page the exclusions count as "1900", the mark for none.
      if (area != FTimetrendFrame->NutsCode() || crop != FTimetrendFrame->StatCropNo() ||
          !SameYearLists(dataYears, FTimetrendFrame->ExcludedYears())) {
        // The new exclusions go in before Adapt, so that they are in place when the page takes up
        // the area and crop.
        FTimetrendFrame->SetExcludedYears(dataYears);
        FTimetrendFrame->Adapt(area, crop);
        FTimetrendFrame->ResetOptions();
        if (FDataDefinitionFrame) FDataDefinitionFrame->SetDirty(false);
      }
    }
  } catch (...) {
    Reraise();
  }
}

void TFormMain::CopySettings(QObject* aFrame, int aNutsCode, int aStatCropNo) {
  // Acts for the time-trend page alone; any other widget is ignored. The two codes serve just to
  // count the included years, and neither they nor the excluded years are written to the settings
  // here.
  if (!FTimetrendFrame || FTimetrendFrame->Widget() != aFrame) return;
  try {
    TSettings& settings = TSettingsManager::Instance().Settings();
    settings.SetStartYear(std::to_string(FTimetrendFrame->StartYear()));
    settings.SetEndYear(std::to_string(FTimetrendFrame->EndYear()));
    settings.SetTargetYear(std::to_string(FTimetrendFrame->TargetYear()));
    settings.SetNumInclYears(std::to_string(FTimetrendFrame->GetNumIncludedYears(aNutsCode, aStatCropNo)));
    settings.SetOrderOfTimetrend(std::to_string(FTimetrendFrame->SelectedTrend()));
  } catch (...) {
    Reraise();
  }
}

void TFormMain::ApplySettings(const TSettings& aSettings) {
  // Incomplete settings are dropped without a message and leave everything as it was.
  if (!aSettings.IsComplete) return;
  try {
    TSettingsManager& manager = TSettingsManager::Instance();
    // The shared settings are filled first, because the time-trend page below reads its
    // exclusions, codes and trend options back from them.
    manager.Settings().Assign(aSettings);
    // An empty analysis text counts as 'N', which means that the settings are tied to no analysis;
    // FFileAnalysis then becomes 0 and no warning follows.
    manager.SetAppliesTo(aSettings.GetANALYSIS().empty() ? 'N' : aSettings.GetANALYSIS()[0]);
    FFileAnalysis = manager.GetAppliesTo() == 'N' ? 0 : manager.GetAppliesTo();
    // Unreadable years get defaults. During 2024 that would be a period of 1975 to 2023 here and a
    // target year of 2024 further down.
    const int startYear = ToInt(aSettings.GetStartYear(), 1975);
    const int endYear = ToInt(aSettings.GetEndYear(), ClockToday().year() - 1);
    if (FDataDefinitionFrame) {
      FDataDefinitionFrame->SetStartYear(startYear);
      FDataDefinitionFrame->SetEndYear(endYear);
      FDataDefinitionFrame->SetExcludedYears(aSettings.GetExcludedYears());
    }
    if (FTimetrendFrame) {
      const TSettings& current = manager.Settings();
      FTimetrendFrame->SetExcludedYears(current.GetExcludedYears());
      FTimetrendFrame->AdaptComboBoxes(current.GetNUTS_CODE(), current.GetSTAT_CROP_NO());
      FTimetrendFrame->SetStartYear(startYear);
      FTimetrendFrame->SetEndYear(endYear);
      FTimetrendFrame->SetTargetYear(ToInt(aSettings.GetTargetYear(), ClockToday().year()));
      // Placed after the exclusions and both ends of the period are set, so that the count is
      // taken from the new values.
      FTimetrendFrame->CalculateNumExcludedYears();
      FTimetrendFrame->ApplyTrendOptions(current);
      FTimetrendFrame->AdaptTimetrendInfo(current.GetNUTS_CODE(), current.GetSTAT_CROP_NO());
    }
    // Just the analysis page now showing takes the settings over; on the data or time-trend tab
    // there is none and this step is skipped.
    if (IAnalysisPage* frame = ActiveAnalysisFrame()) {
      frame->AssignSettings(aSettings);
      frame->SetActivePageIndex(0);
    }
  } catch (...) {
    Reraise();
  }
}

std::unique_ptr<TSettings> TFormMain::RetrieveSettingsFromDb(int aRunId) {
  // The broker exists only when the INI file was found at the start, so a caller must be prepared
  // for null. The caller owns the settings returned.
  if (!FSettingsBroker) return nullptr;
  return FSettingsBroker->RetrieveFromDb(aRunId);
}

void TFormMain::Reset() {
  if (FSettingsBroker) FSettingsBroker->Reset();
}

void TFormMain::SaveMemTableToFile() {
  if (!FSettingsBroker) return;
  try {
    const int limit = ToInt(IniValue("MaxNumModelsInCsvFile"), 2000);
    if (FSettingsBroker->IsActive()) {
      auto regression = FSettingsBroker->RetrieveAll(0);
      auto scenario = FSettingsBroker->RetrieveAll(1);
      const int r = regression->size(), s = scenario->size();
      // A limit of -1 switches pruning off. An unreadable value falls back to 2000.
      if (limit != -1 && limit < r + s) {
        if (r == 0) {
          FSettingsBroker->PruneSettings(*scenario, limit);
        } else if (s == 0) {
          FSettingsBroker->PruneSettings(*regression, limit);
        } else {
          // Halves go to the even integer.
          const auto share = [&](int aCount) {
            // The limit is shared in proportion to the two counts: with 1500 regression and 1000
            // scenario models and a limit of 2000 the shares are 1200 and 800. With 3 of each and
            // a limit of 5, both get 2.5 rounded to 2, so the shares need not add up to the limit.
            // Calculating in double avoids integer division.
            return static_cast<int>(std::nearbyint(double(aCount) * limit / (r + s)));
          };
          FSettingsBroker->PruneSettings(*regression, share(r));
          FSettingsBroker->PruneSettings(*scenario, share(s));
        }
      }
    }
    // Saving does not depend on the pruning above; it also runs when the broker is not active or
    // the limit is not exceeded.
    FSettingsBroker->Save();
  } catch (...) {
    Reraise();
  }
}

// --- first showing, closing, destruction --------------------------------------------------------

void TFormMain::showEvent(QShowEvent* aEvent) {
  QMainWindow::showEvent(aEvent);
  // Show events come again whenever the window is hidden and shown once more, but the start-up
  // work may run only once.
  if (FShown) return;
  FShown = true;
  // An exception must not escape from a Qt event handler, so the guard reports it instead.
  RunGuarded(this, [this] { FormShow(); });
}

void TFormMain::FormShow() {
  FLeftFrame->Activate();
  // These values stand unless RetrieveState overwrites them through its reference parameters. An
  // area of 0 means that nothing is remembered, and the panel is then left without a restored
  // selection.
  int nutsCode = 0, statCropNo = 1, dekad = FLeftFrame->CalendarStartDekad();
  FLeftFrame->RetrieveState(nutsCode, statCropNo, dekad);
  if (nutsCode != 0) SelectInPanel(nutsCode, statCropNo, dekad);
  ActivatePages();
}

void TFormMain::ActivatePages() {
  if (FDataDefinitionFrame) {
    FDataDefinitionFrame->Activate();
    FDataDefinitionFrame->SetDirty(true);
  }
  if (FTimetrendFrame) FTimetrendFrame->Activate();
  // From now on MakeAnalysisPage activates a new page itself. Without this mark, a page first
  // opened later would miss its activation.
  FPagesActivated = true;
  for (IAnalysisPage* frame : FAnalysisFrames)
    if (frame) frame->Activate();
}

void TFormMain::SelectInPanel(int aNutsCode, int aStatCropNo, int aDekad) {
  QListWidget* list = FLeftFrame->NutsareaListbox();
  // setCurrentRow does not emit itemClicked, so the click handler is called by hand to give the
  // panel a first area to work from.
  if (list->currentItem() == nullptr && list->count() > 0) {
    list->setCurrentRow(0);
    LeftFrameNutsareaListboxClick();
  }
  FLeftFrame->AdaptNavigationMap(FLeftFrame->GetNutsareaIndex(aNutsCode));
  QApplication::processEvents();
  FLeftFrame->AdaptNutsareaListBox(aNutsCode);
  QApplication::processEvents();
  // The crop box is adapted to the area before the crop is chosen in it, and the dekad comes last.
  // Keep this order: the later choices build on the earlier ones.
  FLeftFrame->AdaptCropCombobox(aNutsCode);
  FLeftFrame->AdaptCropSelection(aStatCropNo, this);
  FLeftFrame->AdaptDecadePanel(aDekad, this);
  TSettings& settings = TSettingsManager::Instance().Settings();
  settings.SetNUTS_CODE(aNutsCode);
  // Crop and decade are read back from the panel instead of being taken from the arguments, so
  // that the settings agree with what the panel holds after adapting.
  settings.SetSTAT_CROP_NO(FLeftFrame->StatCropNo());
  settings.SetDECADE(FLeftFrame->Decade());
}

bool TFormMain::ConfirmExit(bool aFromMenu) {
  // Nothing is saved or ended before the user agrees, so a cancelled exit leaves the program as it
  // was.
  if (!AskOkCancel("Exit Korvana?")) return false;
  SaveMemTableToFile();
  FLeftFrame->SaveState();
  // Pages not shown yet are made here, so that each saves its state as it always did.
  for (int p = mpRegression; p <= mpMovingAverage; ++p)
    if (IAnalysisPage* frame = AnalysisFrame(p)) frame->Terminate(aFromMenu);
  // Must be set before close() below, because closeEvent would otherwise ask the question a second
  // time.
  FConfirmedExit = true;
  // Queued, so the application quits after the current handler has returned and not in the middle
  // of it. close() is called for the menu alone; in the other case a close event is already being
  // handled.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  if (aFromMenu) close();
  return true;
}

void TFormMain::closeEvent(QCloseEvent* aEvent) {
  // A fatal condition ends the program as its message said: no question that could keep it open
  // on what it found unusable.
  if (FConfirmedExit || ProgramEndRequested()) {
    aEvent->accept();
    return;
  }
  // Stays false when ConfirmExit throws, since the guard catches the error. A failed save
  // therefore keeps the window open instead of losing the data.
  bool confirmed = false;
  RunGuarded(this, [&] { confirmed = ConfirmExit(false); });
  if (confirmed) aEvent->accept();
  else aEvent->ignore();
}

TFormMain::~TFormMain() {
  // An exception leaving a destructor would terminate the program at once and skip the steps
  // below.
  try {
    FormDestroy();
  } catch (const std::exception& e) {
    // The program ends here; what could not be written is said on standard error.
    std::fprintf(stderr, "TFormMain: %s\n", e.what());
  }
  // Both handlers capture this window, so they have to be removed before it is gone.
  SetUnhandledExceptionHandler({});
  SetReceiverErrorHandler({});
  // The registrations are cleared only if they still point here, so that another window registered
  // meanwhile keeps its place.
  if (MainMessageWindow() == this) SetMainMessageWindow(nullptr);
  if (GetMessageTarget() == this) SetMessageTarget(nullptr);
}

void TFormMain::FormDestroy() {
  const fs::path folder = fs::current_path() / "Log";
  fs::create_directories(folder);
  // One file name per day: 5 March 2024 gives 240305.log. If the folder cannot be created, the
  // exception reaches the destructor, which prints it, and the broker is then released along with
  // the other members.
  const QString name = ClockToday().toString("yyMMdd") + ".log";
  FProgramLog.SaveToFile((folder / name.toStdString()).string());
  FSettingsBroker.reset();
}

// --- log ----------------------------------------------------------------------------------------

void TFormMain::AddToLogMemo(const QString& aText) { FLogMemo->AddLine(aText); }

// isHidden reports whether the log itself was hidden. isVisible would also be false while the main
// window is not on screen, for instance during construction.
bool TFormMain::LogWindowShown() const { return !FLogMemo->isHidden(); }

void TFormMain::ShowLogWindow(bool aShow) {
  FLogMemo->setVisible(aShow);
  // setChecked does not emit triggered, so the menu handler is not called back from here.
  MiLogWindow->setChecked(aShow);
}

void TFormMain::HandleException(const QString& aSenderClass, const QString& aMessage) {
  const bool added = FLogMemo->AddLine(aMessage);
  // The program log gets every message with its sender, even when the log window did not add the
  // line.
  FProgramLog.Output(0, (aSenderClass + ": " + aMessage).toStdString());
  // An error of a command or a page would otherwise end unseen behind the hidden log window; the
  // abort that closes an error message follows a question already asked.
  if (added && aMessage != kAborted) AskToReadLog(umtError);
}

void TFormMain::UMLogMessage(TUserMessage& aSink) {
  const bool added = FLogMemo->AddLine(QString::fromStdString(aSink.text()));
  FLogMemo->verticalScrollBar()->setValue(FLogMemo->verticalScrollBar()->maximum());
  // A repeated line was asked about when it first came.
  if (aSink.MessageType() != umtInfo && added) AskToReadLog(aSink.MessageType());
  // Errors throw whether or not the line was new or the user was asked, so code that reports an
  // error cannot count on a normal return from this handler. Warnings and information return
  // normally.
  if (aSink.MessageType() == umtError) throw std::runtime_error(kAborted);
}

void TFormMain::AskToReadLog(TUserMessageType aKind) {
  // Messages that arrive while the question is open (its box runs its own event loop) ask nothing more.
  if (LogWindowShown() || FAskingToReadLog) return;
  FAskingToReadLog = true;
  // Clears the flag on leaving the method even if the dialog throws. A flag left set would
  // suppress all later questions.
  const struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FAskingToReadLog};
  bool show = false;
  if (aKind == umtWarning) {
    show = AskYesNo("There are warnings. Do you want to read them?", TDialogKind::Warning);
  } else {
    TMessageBoxRequest request;
    request.Kind = TDialogKind::Error;
    request.Text = "There are errors. Do you want to read them?";
    // Any answer other than OK, including a closed box, leaves the log hidden.
    show = Dialogs().MessageBox(request) == dbOk;
  }
  if (show) ShowLogWindow(true);
}

// --- window messages ----------------------------------------------------------------------------

bool TFormMain::WindowMessage(const TWindowMessage& aMessage) {
  // A new message needs a row here to reach its handler. The first entry is written ::UMLogMessage
  // because the member function of that name would otherwise hide the message constant.
  static const TMessageHandler<TFormMain> kTable[] = {
      {::UMLogMessage, &TFormMain::UMLogMessageMsg},
      {UM_RegressionSubChange, &TFormMain::UMRegressionSubChange},
      {UM_ScenarioSubChange, &TFormMain::UMScenarioSubChange},
      {UM_SyncExcludedYears, &TFormMain::UMSyncExcludedYears},
      {UM_SelectionChanged, &TFormMain::UMSelectionChanged},
      {UM_DataChanged, &TFormMain::UMDataChanged},
      {UM_TargetYearChanged, &TFormMain::UMTargetYearChanged},
      {UM_TimetrendChanged, &TFormMain::UMTimetrendChanged},
      {UM_SaveModel, &TFormMain::UMSaveModel},
      {UM_ShowDataAnalysis, &TFormMain::UMShowDataAnalysis},
      {UM_ShowTimetrend, &TFormMain::UMShowTimetrend},
      {UM_ExportSettings, &TFormMain::UMExportSettings},
      {UM_MovingAvgSubChange, &TFormMain::UMMovingAvgSubChange},
  };
  return DispatchWindowMessage(*this, kTable, aMessage);
}

void TFormMain::UMLogMessageMsg(const TWindowMessage&) { UMLogMessage(GetUserMessage()); }

void TFormMain::UMRegressionSubChange(const TWindowMessage&) {
  // AnalysisFrame makes the page if it has not been requested before, so the message also works
  // for a page never opened.
  if (IAnalysisPage* frame = AnalysisFrame(mpRegression)) PageControlSubChange(frame->Widget());
}

void TFormMain::UMScenarioSubChange(const TWindowMessage&) {
  if (IAnalysisPage* frame = AnalysisFrame(mpScenario)) PageControlSubChange(frame->Widget());
}

void TFormMain::UMMovingAvgSubChange(const TWindowMessage&) {
  if (IAnalysisPage* frame = AnalysisFrame(mpMovingAverage)) PageControlSubChange(frame->Widget());
}

void TFormMain::UMSyncExcludedYears(const TWindowMessage& aMessage) {
  // LParam tells where the change came from: 0 is the regression page, 1 the scenario page, and 2
  // is ignored. For other values the source stays "1900".
  if (aMessage.LParam == 2 || !FTimetrendFrame) return;
  std::string source = "1900";
  if (aMessage.LParam == 0 || aMessage.LParam == 1) {
    if (IAnalysisPage* frame = AnalysisFrame(aMessage.LParam == 0 ? mpRegression : mpScenario))
      source = frame->ExcludedYears();
  }
  std::string merged = FTimetrendFrame->ExcludedYears();
  // Changes merged in place, from the trend page's years and those of the source.
  TMissingDataHandler::ModifyDelimitedText(source, merged);
  FTimetrendFrame->SetExcludedYears(merged);
  FTimetrendFrame->AdaptTimetrendInfo(FLeftFrame->NutsCode(), FLeftFrame->StatCropNo());
  FTimetrendFrame->CalculateNumExcludedYears();
  if (FDataDefinitionFrame) {
    // The data page gets the same list, since PageControlSubChange compares the two pages'
    // exclusions and would otherwise adapt the trend again at the next visit.
    FDataDefinitionFrame->SetExcludedYears(merged);
    FDataDefinitionFrame->ApplyExcludedYears();
  }
}

void TFormMain::UMSelectionChanged(const TWindowMessage& aMessage) {
  ShowMainPage(mpDataAnalysis);
  if (FDataDefinitionFrame) {
    FDataDefinitionFrame->SetPageReachedByUser(0);
    FDataDefinitionFrame->SetActivePageIndex(0);
  }
  // With an LParam of 1 the settings keep their period, target year and trend; otherwise the
  // values of the time-trend page are copied over them.
  if (aMessage.LParam != 1 && FTimetrendFrame)
    CopySettings(FTimetrendFrame->Widget(), FLeftFrame->NutsCode(), FLeftFrame->StatCropNo());
  if (FDataDefinitionFrame)
    FDataDefinitionFrame->Adapt(FLeftFrame->NutsCode(), FLeftFrame->StatCropNo(), FLeftFrame->Decade());
  ResetAnalysisFrames();
  // Results held for a saved model belong to the former selection, so they are released once and
  // the mark is cleared.
  if (ModelSaved) {
    TResultsManager::FreeInstance();
    ModelSaved = false;
  }
}

void TFormMain::UMDataChanged(const TWindowMessage&) { SetAllPagesReached(-1); }

void TFormMain::UMTargetYearChanged(const TWindowMessage& aMessage) {
  UMDataChanged(aMessage);
  // 'N' unties the settings from an opened file: at the next tab change PageControlMainChange sees
  // it and clears FFileAnalysis.
  TSettingsManager::Instance().SetAppliesTo('N');
}

void TFormMain::UMTimetrendChanged(const TWindowMessage& aMessage) { UMTargetYearChanged(aMessage); }

void TFormMain::UMSaveModel(const TWindowMessage&) { ActSaveSettingsExecute(); }

void TFormMain::UMShowDataAnalysis(const TWindowMessage&) { ShowMainPage(mpDataAnalysis); }

void TFormMain::UMShowTimetrend(const TWindowMessage&) { ShowMainPage(mpTimetrend); }

void TFormMain::UMExportSettings(const TWindowMessage&) { ActExportSettingsExecute(); }

void TFormMain::ResetAnalysisFrames() {
  // Goes over the existing pages directly, so that a reset does not create any.
  for (IAnalysisPage* frame : FAnalysisFrames)
    if (frame) frame->Reset();
}

// --- handlers of the selection panel --------------------------------------------------------------

QString TFormMain::SelectionLine() const {
  // The leading :: selects the free function; without it the name would mean this member, which
  // takes no arguments.
  return ::SelectionLine(FLeftFrame->NutsName(), FLeftFrame->StatCropName(), FLeftFrame->Decade());
}

void TFormMain::HandlePanelError(const std::exception& aError, bool aResetTrend) {
  const std::string text = aError.what();
  // A '|' marks a text that holds several messages. The time-trend page splits it into lines for
  // the log, and the error ends here, without the reset below and without being thrown again.
  if (text.find('|') != std::string::npos && FTimetrendFrame) {
    for (const std::string& line : FTimetrendFrame->ProcessMessages(text)) AddToLogMemo(QString::fromStdString(line));
    return;
  }
  if (aResetTrend && FTimetrendFrame) FTimetrendFrame->Reset();
  throw std::runtime_error(text);
}

void TFormMain::LeftFrameNutsareaListboxClick() {
  try {
    // Runs first because the panel has to take up the clicked area before DataAvailable and the
    // codes are read below.
    FLeftFrame->NutsareaListboxClick();
    ShowMainPage(mpDataAnalysis);
    if (FDataDefinitionFrame) {
      // A new area starts without exclusions and with the period from 1971 to the current year.
      // This is set before Adapt, so that the page does not begin with the former area's values.
      FDataDefinitionFrame->SetExcludedYears("1900");
      FDataDefinitionFrame->SetStartYear(1971);
      FDataDefinitionFrame->SetEndYear(ClockToday().year());
      FDataDefinitionFrame->SetActivePageIndex(0);
    }
    if (FLeftFrame->DataAvailable) {
      // Settles the crop for the new area, so that the code handed to Adapt belongs to it.
      FLeftFrame->CropComboBoxChange();
      if (FDataDefinitionFrame)
        FDataDefinitionFrame->Adapt(FLeftFrame->NutsCode(), FLeftFrame->StatCropNo(), FLeftFrame->Decade());
      if (FTimetrendFrame) CopySettings(FTimetrendFrame->Widget(), FLeftFrame->NutsCode(), FLeftFrame->StatCropNo());
    } else {
      if (FDataDefinitionFrame) {
        // Without data for the area both pages are emptied, and the dirty mark makes the data view
        // rebuild its lists later.
        FDataDefinitionFrame->Reset();
        FDataDefinitionFrame->SetDirty(true);
      }
      if (FTimetrendFrame) FTimetrendFrame->Reset();
    }
    ResetAnalysisFrames();
  } catch (const std::exception& e) {
    HandlePanelError(e, true);
  }
}

void TFormMain::LeftFrameCropComboBoxChange() {
  try {
    FLeftFrame->CropComboBoxChange();
    AddToLogMemo(SelectionLine());
    ShowMainPage(mpDataAnalysis);
    if (FDataDefinitionFrame) {
      FDataDefinitionFrame->SetPageReachedByUser(0);
      // The data page goes before the time trend, because the trend takes its excluded years from
      // the data page and should see those of the new crop.
      PageControlSubChange(FDataDefinitionFrame->Widget());
    }
    if (FTimetrendFrame) PageControlSubChange(FTimetrendFrame->Widget());
    if (FDataDefinitionFrame)
      FDataDefinitionFrame->Adapt(FLeftFrame->NutsCode(), FLeftFrame->StatCropNo(), FLeftFrame->Decade());
    // Copied after the trend page has been adapted, so that the settings receive the new crop's
    // period and trend.
    if (FTimetrendFrame) CopySettings(FTimetrendFrame->Widget(), FLeftFrame->NutsCode(), FLeftFrame->StatCropNo());
    ResetAnalysisFrames();
  } catch (const std::exception& e) {
    HandlePanelError(e, false);
  }
}

void TFormMain::LeftFrameNavigationMapBrowserTitleChange(const QString& aTitle) {
  try {
    // An empty browser page has "blank" in its title and stands for no area.
    if (aTitle.contains("blank")) return;
    if (FLeftFrame->DataAvailable) {
      // Takes the part after the last slash or backslash and drops ".htm": "maps/AB12.htm" gives
      // "AB12", which is accepted. "overview.htm" gives "overview", whose 8 characters exceed the
      // limit of 7, so the title is ignored.
      QString last = aTitle.section('/', -1).section('\\', -1);
      last.remove(".htm");
      if (last.size() > 7) return;
      FLeftFrame->CropComboBoxChange();
      AddToLogMemo(SelectionLine());
      ShowMainPage(mpDataAnalysis);
      if (FDataDefinitionFrame) FDataDefinitionFrame->SetPageReachedByUser(0);
      if (FTimetrendFrame) CopySettings(FTimetrendFrame->Widget(), FLeftFrame->NutsCode(), FLeftFrame->StatCropNo());
      ResetAnalysisFrames();
    } else {
      ShowMainPage(mpDataAnalysis);
      // Without data for the area the pages are emptied as after a click in the list, but the data
      // page is not marked dirty here.
      if (FDataDefinitionFrame) FDataDefinitionFrame->Reset();
      if (FTimetrendFrame) FTimetrendFrame->Reset();
      ResetAnalysisFrames();
    }
  } catch (const std::exception& e) {
    HandlePanelError(e, true);
  }
}
