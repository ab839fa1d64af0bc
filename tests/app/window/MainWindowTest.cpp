// The main window offscreen on a copy of the demo database: start-up checks, the log window and
// the program log, unhandled exceptions, user messages, the window messages of the pages (with
// recording pages), page changes and the exit question.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QUrl>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <functional>

#include "FakePages.h"
#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UMovingAverageFrame.h"
#include "analysis/UOutputFrameMavg.h"
#include "app/ULeftFrame.h"
#include "app/UFormMain.h"
#include "app/UMainActions.h"
#include "app/UTimetrendFrame.h"
#include "app/UProgramEntry.h"
#include "app/UAboutForm.h"
#include "app/USplashForm.h"
#include "framework/USettingsBroker.h"
#include <QLabel>
#include "framework/UApplication.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "ui/UGuardedSlot.h"
#include "ui/UClock.h"
#include "ui/ULogLines.h"
#include "ui/ULogWindow.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

class MainWindow : public windowtest::TWindowTest {
 public:
  void TearDown() override {
    Form.reset();
    TMainActions::SetDocumentOpener({});
    TOutputFrame::SetDialogRunner({});
    TWindowTest::TearDown();
  }
  TFormMain& NewForm() {
    Form.reset();
    FreeSingletons();
    Form = std::make_unique<TFormMain>();
    SetMessageTarget(Form.get());
    return *Form;
  }
  // The form with recording pages shown, the first region of the list clicked: it has data.
  void ShowOnTheFirstRegion() {
    FormWithPages();
    Form->show();
    uitest::ProcessEvents();
    QListWidget* list = Form->LeftFrame()->NutsareaListbox();
    list->setCurrentRow(0);
    emit list->itemClicked(list->item(0));
    ASSERT_TRUE(Form->LeftFrame()->DataAvailable);
  }
  // The form with recording pages on its five pages.
  TFormMain& FormWithPages() {
    NewForm();
    Data = new TFakeDataPage;
    Trend = new TFakeTrendPage;
    Regr = new TFakeAnalysisPage;
    Scen = new TFakeAnalysisPage;
    Mavg = new TFakeAnalysisPage;
    Form->SetDataDefinitionPage(Data);
    Form->SetTimetrendPage(Trend);
    Form->SetAnalysisPage(mpRegression, Regr);
    Form->SetAnalysisPage(mpScenario, Scen);
    Form->SetAnalysisPage(mpMovingAverage, Mavg);
    return *Form;
  }
  QStringList Memo() const { return Form->LogMemo()->Lines(); }
  fs::path TodaysLog() const { return LogFolder() / "200715.log"; }
  // Lets the analyst click a main tab.
  void ClickTab(int aPage) { Form->PageControlMain()->setCurrentIndex(aPage); }

  std::unique_ptr<TFormMain> Form;
  TFakeDataPage* Data = nullptr;
  TFakeTrendPage* Trend = nullptr;
  TFakeAnalysisPage *Regr = nullptr, *Scen = nullptr, *Mavg = nullptr;
};

TEST_F(MainWindow, FrameAndFirstShowingOnTheDemoDatabase) {
  NewForm();
  EXPECT_EQ(Form->windowTitle(), "Ferrow Statistical Tool");
  EXPECT_EQ(Form->minimumSize(), QSize(1022, 735));
  QTabWidget* pages = Form->PageControlMain();
  ASSERT_EQ(pages->count(), 6);
  EXPECT_FALSE(pages->isTabVisible(mpDummy));
  EXPECT_FALSE(pages->isTabEnabled(mpDummy));
  const QStringList captions{"Dummy", "Data analysis", "Time trend", "Regression", "Scenario", "Moving Average"};
  for (int p = 0; p < 6; ++p) EXPECT_EQ(pages->tabText(p), captions[p]);
  EXPECT_EQ(Form->MainPage(), mpDataAnalysis);
  Form->show();
  uitest::ProcessEvents();
  EXPECT_EQ(Form->LeftFrame()->NutsareaListbox()->count(), 1);
  EXPECT_EQ(Form->LeftFrame()->Decade(), 19);
  EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Text.toStdString();
  EXPECT_FALSE(ProgramEndRequested());
  // The user's settings file was provided from the shipped one.
  EXPECT_TRUE(fs::exists(Root / "documents" / "Korvana.csv"));
}

TEST_F(MainWindow, StartedFromAnotherFolderItReadsFromTheProgramFolder) {
  fs::current_path(Root / "documents");
  EXPECT_EQ(MakeProgramFolderCurrent(), (Root / "documents").string());
  EXPECT_EQ(fs::current_path(), ProgramDir);
  NewForm();
  EXPECT_EQ(Form->LeftFrame()->NavigationMapBrowser()->Title(), "Navigation map");
  EXPECT_FALSE(ProgramEndRequested());  // the library was found beside the program
}

TEST_F(MainWindow, LogWindowShownOnlyWhenTheIniSaysTrue) {
  const struct {
    const char* Line;
    bool Shown;
  } cases[] = {{"", false}, {"ShowLogWindow=", false}, {"ShowLogWindow=false", false},
               {"ShowLogWindow=true", true}, {"ShowLogWindow=TRUE", true}, {"ShowLogWindow=True", true}};
  for (const auto& c : cases) {
    WriteIni(std::string("\n[window]\n") + c.Line + "\n");
    NewForm();
    EXPECT_EQ(Form->LogWindowShown(), c.Shown) << c.Line;
    EXPECT_EQ(Form->MiLogWindow->isChecked(), c.Shown) << c.Line;
  }
  Form->MiLogWindow->trigger();
  EXPECT_FALSE(Form->LogWindowShown());
}

TEST_F(MainWindow, AnExceptionInASlotReachesTheLogWindowAndTheProgramLog) {
  WriteIni("\n[window]\nShowLogWindow=true\n");
  NewForm();
  QPushButton button;
  ConnectGuarded(&button, &QPushButton::clicked, Form.get(), [] { throw std::runtime_error("Calendar start undefined!"); });
  button.click();
  EXPECT_EQ(Memo().back(), "Calendar start undefined!");
  ASSERT_EQ(Form->ProgramLog().Lines().size(), 1u);
  EXPECT_EQ(Form->ProgramLog().Lines()[0], "TFormMain: Calendar start undefined!");
  EXPECT_TRUE(Dialogs->Messages.empty());
  Form.reset();
  EXPECT_EQ(testfiles::ReadFile(TodaysLog()), "TFormMain: Calendar start undefined!\n");
  // A run without unhandled exceptions writes no log file; the former file stays.
  NewForm();
  Form.reset();
  EXPECT_EQ(testfiles::ReadFile(TodaysLog()), "TFormMain: Calendar start undefined!\n");
  fs::remove(TodaysLog());
  NewForm();
  Form.reset();
  EXPECT_FALSE(fs::exists(TodaysLog()));
}

TEST_F(MainWindow, UserMessagesInTheLogWindow) {
  WriteIni("\n[window]\nShowLogWindow=true\n");
  NewForm();
  // An error with the memo shown: no box; the sender carries on.
  bool after = false;
  GetUserMessage().setText("Reading of TNutsArea data failed; no such table", umtError);
  after = true;
  EXPECT_TRUE(after);
  EXPECT_EQ(Memo(), (QStringList{"Reading of TNutsArea data failed; no such table",
                                 "Operation initiated by the user was aborted."}));
  EXPECT_EQ(Form->ProgramLog().Lines(),
            std::vector<std::string>{"TFormMain: Operation initiated by the user was aborted."});
  EXPECT_TRUE(Dialogs->Messages.empty());
  // The same line twice is shown once.
  GetUserMessage().setText("File x opened.", umtInfo);
  GetUserMessage().setText("File x opened.", umtInfo);
  EXPECT_EQ(Memo().count("File x opened."), 1);

  // With the memo hidden: a warning asks (No keeps it hidden), an error asks and shows it.
  Form->ShowLogWindow(false);
  Dialogs->AnswerMessage(dbNo);
  GetUserMessage().setText("Indicator with code X not found!", umtWarning);
  ASSERT_EQ(Dialogs->Messages.size(), 1u);
  EXPECT_EQ(Dialogs->Messages[0].Text, "There are warnings. Do you want to read them?");
  EXPECT_EQ(Dialogs->Messages[0].Buttons, unsigned(dbYes | dbNo));
  EXPECT_FALSE(Form->LogWindowShown());
  Dialogs->AnswerMessage(dbOk);
  GetUserMessage().setText("Connection to the database was lost!", umtError);
  ASSERT_EQ(Dialogs->Messages.size(), 2u);
  EXPECT_EQ(Dialogs->Messages[1].Text, "There are errors. Do you want to read them?");
  EXPECT_EQ(Dialogs->Messages[1].Kind, TDialogKind::Error);
  EXPECT_TRUE(Form->LogWindowShown());
  EXPECT_EQ(Memo().mid(Memo().size() - 2), (QStringList{"Connection to the database was lost!",
                                                          "Operation initiated by the user was aborted."}));
}

// With the log window hidden (the INI without ShowLogWindow) a warning or an error is not lost
// behind it: the analyst is asked, and the answer to read shows the log window with the line.
// Information messages (such as "Please determine time trend first! ") stay in the log alone.
TEST_F(MainWindow, WithTheLogWindowHiddenWarningsAndErrorsAskToBeRead) {
  FormWithPages();
  ASSERT_FALSE(Form->LogWindowShown());
  const QString warnings = "There are warnings. Do you want to read them?";
  const QString errors = "There are errors. Do you want to read them?";

  // Information: no question.
  ClickTab(mpRegression);
  EXPECT_EQ(Memo().back(), "Please determine time trend first! ");
  EXPECT_TRUE(Dialogs->Messages.empty());

  // A warning answered No keeps the window hidden; the same line once more asks nothing again
  // (it is not repeated in the log either); another warning asks again, and Yes shows it.
  Dialogs->AnswerMessage(dbNo);
  GetUserMessage().setText("Maximum offset exceeded", umtWarning);
  GetUserMessage().setText("Maximum offset exceeded", umtWarning);
  ASSERT_EQ(Dialogs->MessageTexts(), std::vector<QString>{warnings});
  EXPECT_EQ(Dialogs->Messages[0].Kind, TDialogKind::Warning);
  EXPECT_FALSE(Form->LogWindowShown());
  Dialogs->AnswerMessage(dbYes);
  GetUserMessage().setText("Attempt to fit a model with less than 4 years of data was aborted", umtWarning);
  EXPECT_EQ(Dialogs->MessageTexts(), (std::vector<QString>{warnings, warnings}));
  EXPECT_TRUE(Form->LogWindowShown());
  EXPECT_EQ(Memo().back(), "Attempt to fit a model with less than 4 years of data was aborted");

  // An error message: one question (the abort that ends it asks nothing more); OK shows the line.
  Form->ShowLogWindow(false);
  Dialogs->Messages.clear();
  GetUserMessage().setText("Connection to the database was lost!", umtError);
  EXPECT_EQ(Dialogs->MessageTexts(), std::vector<QString>{errors});
  EXPECT_EQ(Dialogs->Messages[0].Kind, TDialogKind::Error);
  EXPECT_TRUE(Form->LogWindowShown());
  EXPECT_EQ(Memo().mid(Memo().size() - 2),
            (QStringList{"Connection to the database was lost!", "Operation initiated by the user was aborted."}));

  // An error raised by a command (Tools > Run on the data-analysis page) is asked about as well.
  Form->ShowLogWindow(false);
  Dialogs->Messages.clear();
  ClickTab(mpDataAnalysis);
  Form->findChild<QAction*>("MiRun")->setEnabled(true);
  Form->findChild<QAction*>("MiRun")->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), std::vector<QString>{errors});
  EXPECT_TRUE(Form->LogWindowShown());
  EXPECT_EQ(Memo().back(), "No runnable analysis selected!");
  EXPECT_EQ(Form->ProgramLog().Lines().back(), "TFormMain: No runnable analysis selected!");
}

// Help > User manual and License agreement: the document of doc/ goes to the desktop's opener;
// when no viewer takes it a box says so and names the file; a missing document is a warning.
TEST_F(MainWindow, HelpDocumentsOpenOrSayWhyNot) {
  NewForm();
  const struct {
    const char* Item;
    const char* File;
    const char* Missing;
  } commands[] = {{"MiUserManual", "doc/Ferrow-Statistical-Tool_V_3_5_1.pdf", "User manual not found!"},
                  {"MiLicense", "doc/Korvana EULA.pdf", "End-User License Agreement not found!"}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.Item);
    QAction* item = Form->findChild<QAction*>(c.Item);
    ASSERT_NE(item, nullptr);
    std::vector<QUrl> opened;
    bool viewer = false;
    TMainActions::SetDocumentOpener([&](const QUrl& aUrl) {
      opened.push_back(aUrl);
      return viewer;
    });
    const fs::path document = ProgramDir / c.File;
    fs::remove(document);
    // Missing: the warning, seen although the log window is hidden.
    Form->ShowLogWindow(false);
    Dialogs->Messages.clear();
    Dialogs->AnswerMessage(dbYes);
    item->trigger();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Dialogs->MessageTexts(), std::vector<QString>{"There are warnings. Do you want to read them?"});
    EXPECT_EQ(Memo().back(), c.Missing);
    // No viewer takes it: a box names the file.
    testfiles::WriteFile(document, "%PDF-1.4\n");
    Dialogs->Messages.clear();
    item->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(document.string())));
    ASSERT_EQ(Dialogs->Messages.size(), 1u);
    EXPECT_EQ(Dialogs->Messages[0].Kind, TDialogKind::Warning);
    EXPECT_EQ(Dialogs->Messages[0].Text,
              QString::fromStdString("No PDF viewer could open the file " + document.string() + "."));
    // A viewer takes it: nothing to say.
    viewer = true;
    Dialogs->Messages.clear();
    item->trigger();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(Dialogs->Messages.empty());
  }
}

// Export, appended to the settings file, while the store is flagged as without a loaded file: the
// command opens a settings file first. A file of another extension is not taken; the command goes
// on with the store's own file, which gains the rows, unless that file failed to load: then it is
// not saved over, and the analyst is told so instead of "Saved to file".
TEST_F(MainWindow, ExportAppendedAfterAFileOfAnotherExtensionWasChosen) {
  const fs::path settings = Root / "documents" / "Korvana.csv";
  const fs::path other = Root / "settings.txt";
  testfiles::WriteFile(other, "not a settings file\n");
  const std::string broken = std::string("\"REG_MAP_ID\",\"STAT_CROP_NO\"\r\n\"1\",\0\"2\"\r\n", 34);
  const struct {
    bool LoadFails;
    const char* Why;
  } cases[] = {{false, "the store's file takes the rows"}, {true, "a file that failed to load is not saved over"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    WriteIni("\n[window]\nShowLogWindow=true\n");
    if (c.LoadFails) testfiles::WriteFile(settings, broken);
    NewForm();
    Form->show();
    uitest::ProcessEvents();
    // A moving average of the demo selection on the linear trend of 1990 - 2019.
    windowtest::PickDemoSelection(*Form);
    Form->PageControlMain()->setCurrentIndex(mpTimetrend);
    uitest::ProcessEvents();
    auto* trend = dynamic_cast<TTimetrendFrame*>(Form->TimetrendFrame());
    ASSERT_NE(trend, nullptr);
    windowtest::Choose(trend->findChild<QComboBox*>("StartyearComboBox"), "        1990");
    windowtest::Choose(trend->findChild<QComboBox*>("EndyearComboBox"), "        2019");
    windowtest::Choose(trend->findChild<QComboBox*>("ModelComboBox"), "Linear");
    Form->PageControlMain()->setCurrentIndex(mpMovingAverage);
    uitest::ProcessEvents();
    Form->Actions()->ActRunAnalysisExecute();
    uitest::ProcessEvents();
    auto* frame = dynamic_cast<TMovingAverageFrame*>(Form->AnalysisFrame(mpMovingAverage)->Widget());
    ASSERT_TRUE(frame && frame->OutputFrameMavg->Result().Computed) << Memo().join(" / ").toStdString();

    TSettingsBroker& store = *Form->SettingsBroker();
    if (!c.LoadFails) store.SetDirty(true);
    ASSERT_TRUE(store.GetDirty());
    const std::string before = testfiles::ReadFile(settings);
    TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
      aDialog.findChild<QCheckBox*>()->setChecked(true);  // append to the settings file
      return static_cast<int>(QDialog::Accepted);
    });
    Dialogs->AnswerFile(QString::fromStdString(other.string()));
    Form->Actions()->UpdateActions();
    Form->ActExportSettings->trigger();
    uitest::ProcessEvents();

    EXPECT_TRUE(Memo().contains(
        "Warning: only files with extension \"csv\" can be opened; continuing with file Korvana.csv"))
        << Memo().join(" / ").toStdString();
    EXPECT_EQ(store.GetFilename(), "Korvana.csv");
    EXPECT_EQ(store.GetCurrentLocation(), (Root / "documents").string() + "/");
    EXPECT_EQ(testfiles::ReadFile(other), "not a settings file\n");
    const std::string after = testfiles::ReadFile(settings);
    const bool saidSaved = Memo().contains(QString::fromStdString("Saved to file " + settings.string()));
    if (c.LoadFails) {
      EXPECT_EQ(after, before);
      EXPECT_FALSE(saidSaved);
      EXPECT_TRUE(Memo().contains(QString::fromStdString(
          "The settings file " + settings.string() +
          " could not be loaded completely; it is not saved, so that none of its settings are lost.")));
    } else {
      EXPECT_NE(after.find("\"8\",\"1\",\"15\",\"M\",\"WindowSize\",\"5\""), std::string::npos) << after;
      EXPECT_TRUE(saidSaved) << Memo().join(" / ").toStdString();
    }
    EXPECT_FALSE(Memo().contains("Settings were not saved to file."));
  }
}

TEST_F(MainWindow, WindowMessagesOfThePages) {
  struct TCase {
    const char* Why;
    int Msg;
    long long LParam;
    std::function<void(MainWindow&)> Prepare;
    std::function<void(MainWindow&)> Check;
  };
  const std::vector<TCase> cases = {
      {"data changed: every analysis frame back to -1", UM_DataChanged, 0,
       [](MainWindow& t) { t.Regr->Reached = 2, t.Scen->Reached = 1, t.Mavg->Reached = 0; },
       [](MainWindow& t) {
         EXPECT_EQ(t.Regr->Reached, -1); EXPECT_EQ(t.Scen->Reached, -1); EXPECT_EQ(t.Mavg->Reached, -1);
       }},
      {"target year changed: as data changed, and the settings apply to no analysis", UM_TargetYearChanged, 0,
       [](MainWindow& t) { t.Regr->Reached = 2, TSettingsManager::Instance().SetAppliesTo('R'); },
       [](MainWindow& t) {
         EXPECT_EQ(t.Regr->Reached, -1); EXPECT_EQ(TSettingsManager::Instance().GetAppliesTo(), 'N');
       }},
      {"trend changed: as target year changed", UM_TimetrendChanged, 0,
       [](MainWindow& t) { t.Mavg->Reached = 3, TSettingsManager::Instance().SetAppliesTo('M'); },
       [](MainWindow& t) {
         EXPECT_EQ(t.Mavg->Reached, -1); EXPECT_EQ(TSettingsManager::Instance().GetAppliesTo(), 'N');
       }},
      {"show the data-analysis page", UM_ShowDataAnalysis, 0, [](MainWindow& t) { t.Form->ShowMainPage(mpTimetrend); },
       [](MainWindow& t) { EXPECT_EQ(t.Form->MainPage(), mpDataAnalysis); }},
      {"show the time-trend page", UM_ShowTimetrend, 0, [](MainWindow&) {},
       [](MainWindow& t) { EXPECT_EQ(t.Form->MainPage(), mpTimetrend); }},
      {"merge with parameter 2 changes nothing", UM_SyncExcludedYears, 2,
       [](MainWindow& t) { t.Regr->Years = "1995", t.Trend->Years = "2001"; },
       [](MainWindow& t) {
         EXPECT_EQ(t.Trend->Years, "2001"); EXPECT_TRUE(t.Trend->Calls.empty()); EXPECT_TRUE(t.Data->Calls.empty());
       }},
      {"merge the regression indicators' years into the trend and data pages", UM_SyncExcludedYears, 0,
       [](MainWindow& t) { t.Regr->Years = "1995,2003", t.Trend->Years = "2001"; },
       [](MainWindow& t) {
         EXPECT_EQ(t.Trend->Years, "2001,1995,2003");
         EXPECT_TRUE(t.Trend->Called("AdaptTimetrendInfo")); EXPECT_TRUE(t.Trend->Called("CalculateNumExcludedYears"));
         EXPECT_EQ(t.Data->Calls, std::vector<std::string>{"ApplyExcludedYears 2001,1995,2003"});
       }},
      {"merge from the scenario frame (parameter 1)", UM_SyncExcludedYears, 1,
       [](MainWindow& t) { t.Scen->Years = "1999", t.Trend->Years = "1900"; },
       [](MainWindow& t) { EXPECT_EQ(t.Trend->Years, "1999"); }},
      {"a dekad was chosen: data page adapted, analysis frames reset, main page 1", UM_SelectionChanged, 1,
       [](MainWindow& t) { t.Form->ShowMainPage(mpTimetrend), t.Data->Reached = 2; },
       [](MainWindow& t) {
         EXPECT_EQ(t.Form->MainPage(), mpDataAnalysis); EXPECT_EQ(t.Data->Reached, 0);
         EXPECT_TRUE(t.Data->Called("Adapt 0 0 0")); EXPECT_TRUE(t.Regr->Called("Reset"));
         EXPECT_TRUE(t.Scen->Called("Reset")); EXPECT_TRUE(t.Mavg->Called("Reset"));
       }},
      {"the crop list was emptied: the trend values go into the settings", UM_SelectionChanged, 0,
       [](MainWindow& t) { t.Trend->Start = 1991, t.Trend->End = 2019; },
       [](MainWindow&) {
         const TSettings& s = TSettingsManager::Instance().Settings();
         EXPECT_EQ(s.GetStartYear(), "1991"); EXPECT_EQ(s.GetEndYear(), "2019"); EXPECT_EQ(s.GetNumInclYears(), "28");
       }},
      {"regression sub-page moved forward: prepared, then its step", UM_RegressionSubChange, 0,
       [](MainWindow& t) { t.Regr->Reached = 0, t.Regr->Active = 1; },
       [](MainWindow& t) {
         EXPECT_EQ(t.Regr->Calls, (std::vector<std::string>{"PrepareSubPage 1 0", "PageControlChange"}));
       }},
      {"scenario sub-page not beyond the page reached: nothing", UM_ScenarioSubChange, 0,
       [](MainWindow& t) { t.Scen->Reached = 2, t.Scen->Active = 1; },
       [](MainWindow& t) { EXPECT_TRUE(t.Scen->Calls.empty()); }},
      {"moving-average sub-page moved forward", UM_MovingAvgSubChange, 0,
       [](MainWindow& t) { t.Mavg->Reached = -1, t.Mavg->Active = 0; },
       [](MainWindow& t) { EXPECT_TRUE(t.Mavg->Called("PageControlChange")); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    FormWithPages();
    for (TCallLog* page : std::initializer_list<TCallLog*>{Data, Trend, Regr, Scen, Mavg}) page->Calls.clear();
    c.Prepare(*this);
    EXPECT_TRUE(SendToMainWindow(c.Msg, Data, c.LParam));
    c.Check(*this);
  }
  EXPECT_FALSE(SendToMainWindow(0x0410, Data));
}

TEST_F(MainWindow, EnteringAnAnalysisPage) {
  FormWithPages();
  // No trend period yet: the page shows, its progress is reset and the analyst is told.
  Regr->Reached = 1;
  ClickTab(mpRegression);
  EXPECT_EQ(Memo().back(), "Please determine time trend first! ");
  EXPECT_EQ(Regr->Reached, -1);
  EXPECT_EQ(Scen->Reached, -1);
  EXPECT_TRUE(Data->Called("CommitResult"));  // leaving the data page commits it
  // With a period: its first sub-page, its step, and the settings apply to regression.
  Trend->Start = 1990, Trend->End = 2019;
  ClickTab(mpDataAnalysis);
  Regr->Active = 2;
  ClickTab(mpRegression);
  EXPECT_EQ(Regr->Active, 0);
  EXPECT_TRUE(Regr->Called("PageControlChange"));
  EXPECT_EQ(TSettingsManager::Instance().GetAppliesTo(), 'R');
  // Going from one analysis to another warns only while the settings of a file are in force: of
  // regression settings the other pages warn, the regression page does not; a change of selection
  // ends them.
  const QString warning =
      "Warning: a subsequent analysis will be based on the time trend model as saved to / retrieved from file!";
  const auto warned = [&](int aPage) {
    Form->AddToLogMemo("-");  // the memo takes no line twice in a row
    const qsizetype before = Memo().size();
    ClickTab(aPage);
    return Memo().size() > before && Memo().back() == warning;
  };
  EXPECT_FALSE(warned(mpScenario)) << "no settings file was opened";
  EXPECT_FALSE(warned(mpMovingAverage));
  EXPECT_FALSE(warned(mpRegression));
  TRegressionSettings file;
  file.Assign(TSettingsManager::Instance().Settings());
  file.SetANALYSIS("R");
  file.IsComplete = true;
  Form->ApplySettings(file);
  EXPECT_TRUE(warned(mpScenario));
  EXPECT_FALSE(warned(mpRegression));
  EXPECT_TRUE(warned(mpMovingAverage));
  TSettingsManager::Instance().SetAppliesTo('N');
  EXPECT_FALSE(warned(mpScenario)) << "the selection changed";
  EXPECT_TRUE(Trend->Calls.empty() || !Trend->Called("CommitResult"));
}

// The first sub-page of an analysis (where the correlation window opens) and its output run on
// the time-trend page's years: the current settings take its exclusions and the years left, also
// when a dekad click cleared them.
TEST_F(MainWindow, AnAnalysisSubPageTakesTheTimetrendPagesExclusionsIntoTheSettings) {
  FormWithPages();
  Trend->Start = 1990, Trend->End = 2019;
  Trend->Years = "2001,2003";
  for (const int subPage : {0, 2}) {
    SCOPED_TRACE(subPage);
    TSettings& settings = TSettingsManager::Instance().Settings();
    settings.SetExcludedYears("1900");
    settings.SetNumInclYears("30");
    Regr->Reached = -1, Regr->Active = subPage;
    EXPECT_TRUE(SendToMainWindow(UM_RegressionSubChange, Data, 0));
    EXPECT_TRUE(Regr->Called("PageControlChange"));
    EXPECT_EQ(settings.GetExcludedYears(), "2001,2003");
    EXPECT_EQ(settings.GetNumInclYears(), "28");
  }
}

TEST_F(MainWindow, ExitQuestionAnsweredBothWays) {
  NewForm();
  Form->show();
  uitest::ProcessEvents();
  QListWidget* list = Form->LeftFrame()->NutsareaListbox();
  list->setCurrentRow(0);
  emit list->itemClicked(list->item(0));
  Dialogs->AnswerMessage(dbCancel);
  EXPECT_FALSE(Form->close());
  EXPECT_TRUE(Form->isVisible());
  ASSERT_EQ(Dialogs->MessageTexts(), std::vector<QString>{"Exit Korvana?"});
  EXPECT_EQ(Dialogs->Messages[0].Buttons, unsigned(dbOk | dbCancel));
  EXPECT_EQ(testfiles::ReadFile(CookieFile()).find("RegMapId=1"), std::string::npos);
  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
  EXPECT_NE(testfiles::ReadFile(CookieFile()).find("RegMapId=1"), std::string::npos);
}

TEST_F(MainWindow, ASettingsFileThatFailedToLoadIsNotSavedOverAtExit) {
  WriteIni("\n[window]\nShowLogWindow=true\n");
  const fs::path settings = Root / "documents" / "Korvana.csv";
  const std::string broken = std::string("\"REG_MAP_ID\",\"STAT_CROP_NO\"\r\n\"1\",\0\"2\"\r\n", 34);
  testfiles::WriteFile(settings, broken);
  NewForm();
  Form->show();
  uitest::ProcessEvents();
  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
  EXPECT_EQ(testfiles::ReadFile(settings), broken);
  int reports = 0;
  for (const QString& line : Memo()) reports += line.contains("it is not saved");
  EXPECT_EQ(reports, 1);
}

TEST_F(MainWindow, FatalStartUpConditionsEndWithCode1) {
  // A missing INI file: its message through the dialogs service, no window shown.
  RemoveIni();
  EXPECT_EQ(RunWindowProgram(), 1);
  ASSERT_FALSE(Dialogs->Messages.empty());
  EXPECT_TRUE(Dialogs->Messages[0].Text.contains("Ini-file")) << Dialogs->Messages[0].Text.toStdString();
  EXPECT_EQ(Dialogs->Messages[0].Kind, TDialogKind::Error);
  int fatal = 0;
  for (const QString& text : Dialogs->MessageTexts()) fatal += text.startsWith("Fatal error! Ini-file");
  EXPECT_EQ(fatal, 1) << "the fatal message once";
  // A missing numerical library.
  WriteIni();
  fs::remove(ProgramDir / "libquenlib.so");
  Dialogs->Messages.clear();
  FreeSingletons();
  EXPECT_EQ(RunWindowProgram(), 1);
  EXPECT_EQ(Dialogs->MessageTexts(),
            std::vector<QString>{"Fatal error! File libquenlib.so is missing in the installation directory!"});
}

TEST(ProgramEntry, CommandLineModes) {
  const struct {
    std::vector<std::string> Arguments;
    TStartMode Mode;
  } cases[] = {
      {{}, TStartMode::Window},
      {{"anything"}, TStartMode::Window},
      {{"/batch"}, TStartMode::Window},  // the switch alone is one argument
      {{"/BATCH"}, TStartMode::Window},
      {{"/batch", "s.csv"}, TStartMode::Batch},
      {{"/Batch", "s.csv", "ignored"}, TStartMode::Batch},
      {{"abc", "def"}, TStartMode::Usage},
      {{"batch", "s.csv"}, TStartMode::Usage},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.Arguments) line += a + " ";
    EXPECT_EQ(StartModeOf(c.Arguments), c.Mode) << line;
  }
}

// Batch mode asks for a server's missing credentials in the login dialog wherever its window
// shows, and goes on without asking where nobody could answer.
TEST(ProgramEntry, BatchModeAsksForCredentialsWhereItsWindowShows) {
  for (const auto& [platform, asks] : std::vector<std::pair<std::string, bool>>{
           {"xcb", true}, {"wayland", true}, {"offscreen", false}, {"minimal", false}})
    EXPECT_EQ(AsksForCredentials(platform), asks) << platform;
}

TEST_F(MainWindow, ANormalEndGivesCode0) {
  // The analyst closes the window, once it is shown, and confirms.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [this, &closer] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TFormMain*>(w); form && form->isVisible()) {
        closer.stop();
        Dialogs->AnswerMessage(dbOk);
        form->close();
      }
  });
  closer.start(20);
  EXPECT_EQ(RunWindowProgram(), 0);
  EXPECT_EQ(Dialogs->MessageTexts(), std::vector<QString>{"Exit Korvana?"});
}

}  // namespace

namespace {

// Regression and scenario settings sets in the settings store, pruned at exit by
// MaxNumModelsInCsvFile with the oldest time stamps going first.
class MainWindowPruning : public MainWindow {
 protected:
  void AddSets(TSettingsBroker& aStore, int aCount, bool aScenario) {
    for (int i = 0; i < aCount; ++i) {
      std::unique_ptr<TSettings> s;
      if (aScenario) s = std::make_unique<TScenarioSettings>();
      else s = std::make_unique<TRegressionSettings>();
      s->SetNUTS_CODE(1);
      s->SetSTAT_CROP_NO(aScenario ? 2 : 1);
      s->SetDECADE(i + 1);
      s->SetANALYSIS(aScenario ? "S" : "R");
      s->SetTimestamp("2019" + std::string(i < 9 ? "010" : "01") + std::to_string(i + 1) + "120000");
      aStore.AddToMemTable(s.get());
    }
  }
};

TEST_F(MainWindowPruning, SettingsSetsKeptAtExit) {
  const struct {
    const char* Limit;
    int Regression, Scenario, KeptRegression, KeptScenario;
    const char* Why;
  } cases[] = {
      {"10", 30, 10, 8, 2, "shares 7.5 and 2.5 round to the even integers 8 and 2"},
      {"-1", 30, 10, 30, 10, "-1 means no limit"},
      {"10", 0, 15, 0, 10, "only scenario sets: pruned to the limit"},
      {"x", 30, 10, 30, 10, "a limit that is no number: 2000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    WriteIni(std::string("\n[window]\nMaxNumModelsInCsvFile=") + c.Limit + "\n");
    NewForm();
    TSettingsBroker& store = *Form->SettingsBroker();
    AddSets(store, c.Regression, false);
    AddSets(store, c.Scenario, true);
    Form->SaveMemTableToFile();
    EXPECT_EQ(store.RetrieveAll(0)->size(), c.KeptRegression);
    EXPECT_EQ(store.RetrieveAll(1)->size(), c.KeptScenario);
    // The saved file holds what the store kept: a new window loads the same sets.
    NewForm();
    EXPECT_EQ(Form->SettingsBroker()->RetrieveAll(0)->size(), c.KeptRegression);
    fs::remove(Root / "documents" / "Korvana.csv");
  }
}

TEST_F(MainWindow, MapTitlesAndARegionWithoutCropStatistics) {
  windowtest::Exec(Database, "INSERT INTO REGION VALUES (30, 'KV3', 'Westmark', 1, 'KV')");
  ASSERT_NO_FATAL_FAILURE(ShowOnTheFirstRegion());
  QListWidget* list = Form->LeftFrame()->NutsareaListbox();
  const struct {
    const char* Title;
    bool Refresh;
  } cases[] = {{"about:blank", false}, {"file:///C:/maps/NL12.htm", true}, {"Navigation map", false}, {"KV1.htm", true}};
  for (const auto& c : cases) {
    Regr->Calls.clear();
    emit Form->LeftFrame()->NavigationMapBrowser()->TitleChanged(c.Title);
    EXPECT_EQ(Regr->Called("Reset"), c.Refresh) << c.Title;
  }
  // A region without crop statistics resets the data, time-trend and analysis pages.
  Data->Calls.clear(), Trend->Calls.clear(), Scen->Calls.clear();
  const auto items = list->findItems("   Westmark", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  list->setCurrentItem(items[0]);
  emit list->itemClicked(items[0]);
  EXPECT_FALSE(Form->LeftFrame()->DataAvailable);
  EXPECT_TRUE(Data->Called("Reset"));
  EXPECT_TRUE(Data->IsDirty);
  EXPECT_TRUE(Trend->Called("Reset"));
  EXPECT_TRUE(Scen->Called("Reset"));
  EXPECT_EQ(Memo().mid(Memo().size() - 2),
            (QStringList{"No crop statistics available for this area",
                         QString::fromStdString(windowtest::FixedMomentText()) +
                             ": new selection for Westmark, Unknown crop, dekad 19"}));
}

TEST_F(MainWindow, LogLinesWriteTheirMomentAlikeAndNameRegionAndCrop) {
  // The short date and the time to the second: clicks a second apart leave lines of their own.
  const QDateTime moment(QDate(2020, 7, 15), QTime(10, 30, 5));
  const QString text = LogMomentText(moment);
  EXPECT_TRUE(text.startsWith(QLocale::system().toString(moment.date(), QLocale::ShortFormat) + " ")) << text.toStdString();
  EXPECT_TRUE(text.contains("05")) << text.toStdString();
  EXPECT_NE(LogMomentText(moment.addSecs(1)), text);
  // Lines for codes name their region and crop; codes that name nothing read as the panel has them.
  const QString now = LogMomentText(windowtest::FixedMoment());
  EXPECT_EQ(SelectionLineFor(8, 1, 15), now + ": new selection for Aalvik Coast, Soft wheat, dekad 15");
  EXPECT_EQ(SelectionLineFor(777, 9, 3), now + ": new selection for Unknown, Unknown crop, dekad 3");
}

// The links of the page a browser shows, each with a point of the viewport on its text.
std::vector<std::pair<QString, QPoint>> Links(TWebBrowser& aBrowser) {
  std::vector<std::pair<QString, QPoint>> links;
  for (QTextBlock block = aBrowser.document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isAnchor()) continue;
      QTextCursor cursor(aBrowser.document());
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      links.emplace_back(fragment.charFormat().anchorHref(), aBrowser.cursorRect(cursor).center());
    }
  return links;
}

TEST_F(MainWindow, EveryLinkOfTheMapPageShowsTheCurrentChoiceAgain) {
  ASSERT_NO_FATAL_FAILURE(ShowOnTheFirstRegion());
  TWebBrowser* map = Form->LeftFrame()->NavigationMapBrowser();
  const auto links = Links(*map);
  std::vector<QString> targets;
  for (const auto& link : links) targets.push_back(link.first);
  ASSERT_EQ(targets, (std::vector<QString>{"KV1.htm", "KV11.htm", "KV12.htm", "KV2.htm", "KV21.htm", "KV22.htm"}));
  int seconds = 0;
  for (const auto& [target, point] : links)
    for (int click = 1; click <= 2; ++click) {
      SCOPED_TRACE(target.toStdString() + " click " + std::to_string(click));
      const QDateTime now = windowtest::FixedMoment().addSecs(++seconds);
      SetClockForTesting(now);
      Form->ShowMainPage(mpTimetrend);
      Data->Reached = 2;
      Trend->Start = 1980 + seconds, Trend->End = 2019;
      for (TCallLog* page : std::initializer_list<TCallLog*>{Regr, Scen, Mavg}) page->Calls.clear();
      const int lines = Memo().size();
      QTest::mouseClick(map->viewport(), Qt::LeftButton, {}, point);
      uitest::ProcessEvents();
      EXPECT_EQ(Form->MainPage(), mpDataAnalysis);
      EXPECT_EQ(Data->Reached, 0);
      EXPECT_TRUE(Regr->Called("Reset") && Scen->Called("Reset") && Mavg->Called("Reset"));
      EXPECT_EQ(TSettingsManager::Instance().Settings().GetStartYear(), std::to_string(1980 + seconds));
      // The title names no region: the link shows the panel's choice, which stays, as the page does.
      EXPECT_EQ(Form->LeftFrame()->NutsCode(), 1);
      ASSERT_EQ(Memo().size(), lines + 1);
      EXPECT_EQ(Memo().back(), LogMomentText(now) + ": new selection for Korvana, Soft wheat, dekad 19");
      EXPECT_TRUE(map->LocationURL().toString().endsWith("/maps/plugincheck.htm"));
      EXPECT_EQ(map->documentTitle(), "Navigation map");
    }
}

TEST_F(MainWindow, SplashAndAboutShowTheVersionLine) {
  QApplication::setApplicationDisplayName("Ferrow Statistical Tool");
  EXPECT_EQ(TfrmSplash::VersionLine(), "Ferrow Statistical Tool 3.5.3, 11-10-2019");
  TfrmSplash splash;
  splash.show();
  EXPECT_EQ(splash.Label()->text(), "Ferrow Statistical Tool 3.5.3, 11-10-2019");
  EXPECT_TRUE(splash.grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / "splash.png").string())));
  TfrmAbout about;
  about.show();
  EXPECT_EQ(about.windowTitle(), "About Ferrow Statistical Tool");
  EXPECT_EQ(about.Label()->text(), "Ferrow Statistical Tool 3.5.3, 11-10-2019");
}

// The About box is white with dark texts whatever the desktop's colours: here a dark scheme with
// light texts on grey, as a dark desktop gives the application.
TEST_F(MainWindow, TheAboutBoxIsWhite) {
  QApplication::setApplicationDisplayName("Ferrow Statistical Tool");
  const QPalette before = QApplication::palette();
  QPalette dark = before;
  dark.setColor(QPalette::Window, QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  QApplication::setPalette(dark);
  {
    TfrmAbout about;
    about.show();
    uitest::ProcessEvents();
    EXPECT_TRUE(about.autoFillBackground());
    EXPECT_EQ(about.palette().color(about.backgroundRole()), QColor(Qt::white));
    EXPECT_LT(about.Label()->palette().color(about.Label()->foregroundRole()).lightness(), 80)
        << "the texts read on white";
    const QImage picture = about.grab().toImage();
    EXPECT_TRUE(picture.save(QString::fromStdString((windowtest::ArtifactsFolder() / "about.png").string())));
    for (const QPoint corner : {QPoint(2, 2), QPoint(picture.width() - 3, picture.height() - 3)})
      EXPECT_EQ(picture.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
  }
  QApplication::setPalette(before);
}

}  // namespace

namespace {

TEST_F(MainWindow, ApplyingASettingsObject) {
  FormWithPages();
  TRegressionSettings settings;
  settings.SetNUTS_CODE(3);
  settings.SetSTAT_CROP_NO(1);
  settings.SetANALYSIS("R");
  settings.SetStartYear("1992");
  settings.SetEndYear("2018");
  settings.SetTargetYear("2019");
  settings.SetExcludedYears("1995");
  // Incomplete settings change nothing.
  settings.IsComplete = false;
  Form->ApplySettings(settings);
  EXPECT_TRUE(Trend->Calls.empty());
  settings.IsComplete = true;
  Form->ShowMainPage(mpRegression);
  Regr->Active = 2;
  Form->ApplySettings(settings);
  EXPECT_EQ(TSettingsManager::Instance().GetAppliesTo(), 'R');
  EXPECT_EQ(TSettingsManager::Instance().Settings().GetNUTS_CODE(), 3);
  EXPECT_EQ(std::vector<int>({Data->StartYear, Data->EndYear}), std::vector<int>({1992, 2018}));
  EXPECT_EQ(Data->Years, "1995");
  EXPECT_EQ(std::vector<int>({Trend->Start, Trend->End, Trend->Target}), std::vector<int>({1992, 2018, 2019}));
  EXPECT_EQ(Trend->Years, "1995");
  EXPECT_EQ(Trend->Calls, (std::vector<std::string>{"AdaptComboBoxes", "CalculateNumExcludedYears", "ApplyTrendOptions",
                                                     "AdaptTimetrendInfo"}));
  EXPECT_TRUE(Regr->Called("AssignSettings"));
  EXPECT_EQ(Regr->Active, 0);
  EXPECT_FALSE(Scen->Called("AssignSettings"));
}

TEST_F(MainWindow, SubPageChangeOfTheTimetrendPage) {
  FormWithPages();
  // Without an area or a crop on the left the analyst is told to choose one.
  Form->PageControlSubChange(Trend);
  EXPECT_EQ(Memo().back(), "First select an area on the left.");
  EXPECT_TRUE(Trend->Calls.empty());
  Form->show();
  uitest::ProcessEvents();
  QListWidget* list = Form->LeftFrame()->NutsareaListbox();
  list->setCurrentRow(0);
  emit list->itemClicked(list->item(0));
  // Another area than the trend page's: it takes the data page's excluded years and the area.
  Trend->Calls.clear();
  Data->Years = "2001,2003";
  Data->IsDirty = true;
  Form->PageControlSubChange(Trend);
  EXPECT_EQ(Trend->Years, "2001,2003");
  EXPECT_EQ(Trend->Calls, (std::vector<std::string>{"Adapt 1 1", "ResetOptions"}));
  EXPECT_FALSE(Data->IsDirty);
  // The same area, crop and years (in another order): nothing to do.
  Trend->Calls.clear();
  Data->Years = "2003,2001";
  Form->PageControlSubChange(Trend);
  EXPECT_TRUE(Trend->Calls.empty());
}

}  // namespace
