// Every page whole: the main window on a copy of the demo database, at its default size
// (1022 x 735) and enlarged (1600 x 1000). With indicators chosen on the analysis pages, every tab
// of every main page is shown in order (so that each analysis runs and its output, report and
// saved models are full), and every tool window and dialog the analyst reaches from the menus and
// pages is opened; the layout check walks what each shows. At the default size a picture of each
// goes to build/test-artifacts/default-size-<page>.png.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <algorithm>
#include <iostream>

#include "LayoutCheck.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UFormCorrelation.h"
#include "analysis/UFormSynchronise.h"
#include "analysis/UIndicatorsFrame.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UOutputFrame.h"
#include "analysis/URegressionFrame.h"
#include "analysis/UOutputFrameRegr.h"
#include "app/UAboutForm.h"
#include "app/UDataDefinitionFrame.h"
#include "app/UExcludedYearSaveForm.h"
#include "app/UFormMain.h"
#include "app/UFrameDataview.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "app/USplashForm.h"
#include "app/UTimetrendFrame.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"
#include "datamgmt/UFormSaveModelTestResults.h"
#include "datamgmt/UNewIndicatorForm.h"

namespace {

// A page's name in a file name: "Yield data check" -> "yield-data-check".
std::string Slug(const QString& aText) {
  std::string slug;
  for (const QChar c : aText) {
    if (c == '&') continue;
    if (c.isLetterOrNumber())
      slug += static_cast<char>(c.toLower().toLatin1());
    else if (!slug.empty() && slug.back() != '-')
      slug += '-';
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug;
}

// The tab widgets on aPage that no other tab widget on it holds.
std::vector<QTabWidget*> TabWidgetsOn(QWidget& aPage) {
  std::vector<QTabWidget*> direct;
  for (QTabWidget* tabs : aPage.findChildren<QTabWidget*>()) {
    QWidget* up = tabs->parentWidget();
    while (up != &aPage && !qobject_cast<QTabWidget*>(up)) up = up->parentWidget();
    if (up == &aPage) direct.push_back(tabs);
  }
  return direct;
}

class LayoutWalk : public windowtest::TAnalysisWalkthrough {
 protected:
  void Start() {
    WriteIni(windowtest::kModelsIni);
    ASSERT_NO_FATAL_FAILURE(StartOnTheDemoSelection());
    ASSERT_EQ(Form->size(), QSize(1022, 735));
    TFormSynchronise::SetAnswerer([] { return TFormSynchronise::saYes; });
    QApplication::setApplicationDisplayName("Ferrow Statistical Tool");  // as the program names itself
  }

  // The layout check of aWindow as it shows now, and its picture at the default size.
  void Visit(QWidget& aWindow, const std::string& aName) {
    uitest::ProcessEvents();
    Visited.push_back(aName);
    for (const std::string& fault : layoutcheck::Faults(aWindow)) Faults.push_back(aName + ": " + fault);
    if (!Pictures) return;
    const std::string file = (windowtest::ArtifactsFolder() / ("default-size-" + aName + ".png")).string();
    EXPECT_TRUE(aWindow.grab().save(QString::fromStdString(file))) << file;
    // A page that scrolls is also pictured scrolled to its end, to judge what lies below.
    for (QScrollArea* area : aWindow.findChildren<QScrollArea*>()) {
      QScrollBar* bar = area->verticalScrollBar();
      if (!area->isVisible() || bar->maximum() == 0) continue;
      bar->setValue(bar->maximum());
      uitest::ProcessEvents();
      const std::string end = (windowtest::ArtifactsFolder() / ("default-size-" + aName + "-scrolled.png")).string();
      EXPECT_TRUE(aWindow.grab().save(QString::fromStdString(end))) << end;
      bar->setValue(0);
      uitest::ProcessEvents();
    }
  }

  // Every tab of aTabs in order, and on each the tabs of its own tab widgets; aEntered runs when
  // a tab has become the current one.
  void VisitTabs(QWidget& aWindow, QTabWidget& aTabs, const std::string& aName,
                 const std::function<void(int)>& aEntered = {}) {
    for (int i = 0; i < aTabs.count(); ++i) {
      if (!aTabs.isTabVisible(i)) continue;
      const std::string name = (aName.empty() ? "" : aName + "-") + Slug(aTabs.tabText(i));
      if (!aTabs.isTabEnabled(i)) OpenDisabledTab(aTabs, i);
      aTabs.setCurrentIndex(i);
      uitest::ProcessEvents();
      if (aTabs.currentIndex() != i) {
        ADD_FAILURE() << name << " could not be shown (" << aTabs.currentIndex() << " is): " << Log();
        continue;
      }
      if (aEntered) aEntered(i);
      const std::vector<QTabWidget*> inner = TabWidgetsOn(*aTabs.widget(i));
      if (inner.empty()) {
        Visit(aWindow, name);
        continue;
      }
      for (QTabWidget* tabs : inner) VisitTabs(aWindow, *tabs, name);
    }
  }

  // A tab that opens by a command of its page: an analysis's model details by the link of the
  // first model of its output.
  void OpenDisabledTab(QTabWidget& aTabs, int aIndex) {
    for (int page : {mpRegression, mpScenario, mpMovingAverage}) {
      TFrameWithPageControl& frame = Frame(page);
      if (frame.PageControl != &aTabs || aIndex != TFrameWithPageControl::spModelDetails) continue;
      for (TGridView* grid : frame.GetOutputFrame()->findChildren<TGridView*>()) {
        TGridModel* model = grid->GridModel();
        for (int r = 0; model && r < model->RowCount(); ++r)
          for (int c = 0; c < model->ColCount(); ++c)
            if (!model->Cell(c, r).Anchor.isEmpty()) {
              emit model->AnchorClicked(c, r, model->Cell(c, r).Anchor);
              uitest::ProcessEvents();
              return;
            }
      }
      ADD_FAILURE() << "no model to open on page " << page;
    }
  }

  // The modal window that aOpen shows, visited (with its tabs) and closed.
  void VisitModal(const std::string& aName, const std::function<void()>& aOpen) {
    bool shown = false;
    windowtest::WhenModal(QDialog::staticMetaObject, [&](QWidget& aModal) {
      shown = true;
      const std::vector<QTabWidget*> tabs = TabWidgetsOn(aModal);
      if (tabs.empty()) Visit(aModal, aName);
      for (QTabWidget* t : tabs) VisitTabs(aModal, *t, aName);
      static_cast<QDialog&>(aModal).reject();
    });
    aOpen();
    uitest::ProcessEvents();
    EXPECT_TRUE(shown) << aName << ": " << Log();
  }

  // A window the program makes for itself, shown on its own.
  void VisitWindow(QWidget& aWindow, const std::string& aName) {
    aWindow.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&aWindow)) << aName;
    Visit(aWindow, aName);
    aWindow.close();
  }

  // On entering an analysis page its indicators are chosen, once.
  void ChooseIndicators(int aMainPage) {
    if (aMainPage == mpRegression) {
      auto& regression = dynamic_cast<TRegressionFrame&>(Frame(mpRegression));
      if (regression.IndicatorsFrameRegr->ColumnListBoxFree->topLevelItemCount() > 0) return;
      windowtest::PickIndicators(regression.IndicatorsFrameRegr->ColumnListBoxAvailable, {"CWB"}, regression.IndicatorsFrameRegr->SpeedButtonAddToForced);
      windowtest::PickIndicators(regression.IndicatorsFrameRegr->ColumnListBoxAvailable, {"RAIN", "TAVG", "RAD", "NDVI"},
                                 regression.IndicatorsFrameRegr->SpeedButtonAddToFree);
    } else if (aMainPage == mpScenario) {
      auto* scenario = dynamic_cast<TIndicatorsFrameScen*>(Frame(mpScenario).GetIndicatorsFrame());
      if (scenario->ColumnListBoxSelected->topLevelItemCount() > 0) return;
      windowtest::PickIndicators(scenario->ColumnListBoxAvailable, {"RAIN", "TAVG", "RAD", "CWB", "NDVI"}, scenario->SpeedButtonAddSome);
    }
  }

  // Every main page with every tab, at the window's present size.
  void VisitPages() {
    VisitTabs(*Form, *Form->PageControlMain(), "", [this](int aMainPage) { ChooseIndicators(aMainPage); });
    for (int page : {mpRegression, mpScenario, mpMovingAverage})
      EXPECT_GE(Frame(page).PageReachedByUser(), TFrameWithPageControl::spSavedModels) << page << ": " << Log();
  }

  // The tool windows and dialogs: from the menus, from the pages and those made on their own.
  void VisitToolWindows() {
    const auto action = [this](const char* aName) {
      QAction* item = Form->findChild<QAction*>(aName);
      EXPECT_NE(item, nullptr) << aName;
      return item;
    };
    VisitModal("data-management", [&] { action("MiDataMgmt")->trigger(); });
    VisitModal("change-database", [&] { action("MiConnect")->trigger(); });

    auto* data = dynamic_cast<TDataDefinitionFrame*>(Form->DataDefinitionFrame());
    Form->PageControlMain()->setCurrentIndex(mpDataAnalysis);
    data->PageControl->setCurrentIndex(0);
    uitest::ProcessEvents();
    VisitModal("data-view-full-screen", [&] { Form->findChild<QPushButton*>("BitBtnFullScreen")->click(); });

    ShowPage(mpRegression);
    auto& regression = dynamic_cast<TRegressionFrame&>(Frame(mpRegression));
    regression.PageControl->setCurrentIndex(TFrameWithPageControl::spOutput);
    uitest::ProcessEvents();
    Form->Actions()->UpdateActions();
    VisitModal("model-test", [&] { action("MiRoutineTestModel")->trigger(); });
    VisitModal("settings-viewer", [&] { Form->LeftFrame()->BtnRetrieveUserDefaults()->click(); });
    bool described = false;
    TOutputFrame::SetDialogRunner([&](QDialog& aDialog) {
      described = true;
      Visit(aDialog, "model-description");
      return static_cast<int>(QDialog::Rejected);
    });
    regression.OutputFrameRegr->BitBtnSave->click();
    uitest::ProcessEvents();
    TOutputFrame::SetDialogRunner({});
    EXPECT_TRUE(described) << Log();
    regression.PageControl->setCurrentIndex(TFrameWithPageControl::spIndicators);
    uitest::ProcessEvents();
    TFormCorrelation correlation(Form.get());
    SetFormCorrelation(&correlation);
    bool correlated = false;
    TFormCorrelation::SetModalRunner([&](TFormCorrelation& aForm) {
      correlated = true;
      aForm.show();
      Visit(aForm, "correlation-matrix");
      return static_cast<int>(QDialog::Rejected);
    });
    regression.IndicatorsFrameRegr->BtnCorrelation->click();
    uitest::ProcessEvents();
    TFormCorrelation::SetModalRunner({});
    SetFormCorrelation(nullptr);
    EXPECT_TRUE(correlated) << Log();

    TfrmAbout about(Form.get());
    VisitWindow(about, "about");
    TfrmSplash splash;
    VisitWindow(splash, "splash");
    TFormSynchronise synchronise(Form.get());
    VisitWindow(synchronise, "synchronise");
    TExcludedYearSaveForm exclusion(Form.get());
    exclusion.SetYear(2001);
    exclusion.SetYield(5.125f);
    VisitWindow(exclusion, "excluded-year");
    TNewIndicatorForm indicator(Form.get());
    VisitWindow(indicator, "new-indicator");
    TFormSaveModelTestResults results([](const std::string&, bool) { return 0; }, TExportSelection{}, Form.get());
    VisitWindow(results, "model-test-results");
  }

  std::string Report() const {
    std::string text;
    for (const std::string& fault : Faults) text += fault + "\n";
    return text;
  }

  bool Pictures = true;
  std::vector<std::string> Visited;
  std::vector<std::string> Faults;
};

TEST_F(LayoutWalk, EveryPageAndToolWindowShowsWholeAtTheDefaultSizeAndEnlarged) {
  Start();
  VisitPages();
  VisitToolWindows();
  EXPECT_TRUE(Faults.empty()) << "at 1022 x 735:\n" << Report();
  for (const char* page : {"data-analysis-view-data", "data-analysis-yield-data-check", "data-analysis-indicator-data-check",
                           "time-trend", "regression-output", "scenario-output", "moving-average-output"})
    EXPECT_NE(std::find(Visited.begin(), Visited.end(), page), Visited.end()) << page;

  Faults.clear();
  Pictures = false;
  Form->resize(1600, 1000);
  uitest::ProcessEvents();
  VisitPages();
  VisitToolWindows();
  EXPECT_TRUE(Faults.empty()) << "at 1600 x 1000:\n" << Report();
  Dialogs->AnswerMessage(dbOk);
}

// The analyses' five tabs have the form's width side by side where the frame holds them (the
// enlarged window); at the default size the frame is narrower, and they share its width, so that
// none hides behind scroll arrows.
TEST_F(LayoutWalk, TheAnalysisTabsHaveTheirFormsWidthWhereTheyFit) {
  Start();
  for (const QSize size : {QSize(1022, 735), QSize(1600, 1000)}) {
    Form->resize(size);
    for (int page : {mpRegression, mpScenario, mpMovingAverage}) {
      SCOPED_TRACE(std::to_string(size.width()) + " page " + std::to_string(page));
      ShowPage(page);
      const TPageControl& control = *Frame(page).PageControl;
      const QTabBar* bar = control.tabBar();
      ASSERT_EQ(bar->count(), 5);
      const int width = bar->tabRect(0).width();
      for (int i = 0; i < bar->count(); ++i) EXPECT_EQ(bar->tabRect(i).width(), width) << i;
      EXPECT_GE(bar->tabRect(0).left(), 0);
      EXPECT_LE(bar->tabRect(4).right(), bar->width());
      EXPECT_EQ(width, size.width() == 1600 ? kDrawnTabWidth : (control.width() - 8) / 5);
    }
  }
  Form->resize(1022, 735);
  uitest::ProcessEvents();
}

// The check finds a page made one label too narrow, a child pushed out of its parent and two
// siblings laid over each other.
TEST_F(LayoutWalk, TheCheckFindsALabelTooNarrowAChildOutsideAndAnOverlap) {
  Start();
  ShowPage(mpTimetrend);
  auto* trend = dynamic_cast<TTimetrendFrame*>(Form->TimetrendFrame());
  ASSERT_NE(trend, nullptr);
  EXPECT_EQ(layoutcheck::Faults(*trend), std::vector<std::string>{});
  QLabel* label = nullptr;
  for (QLabel* each : trend->findChildren<QLabel*>())
    if (each->text() == "&Offset for year:") label = each;
  ASSERT_NE(label, nullptr);
  label->setObjectName("LblYearOffset");
  label->setMaximumWidth(label->sizeHint().width() - 1);
  uitest::ProcessEvents();
  const std::vector<std::string> faults = layoutcheck::Faults(*trend);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("LblYearOffset: label \"&Offset for year:\" needs"), std::string::npos) << faults[0];
  std::cout << "[ narrowed ] " << faults[0] << "\n";

  QWidget box;
  box.resize(200, 100);
  auto* inside = new QLabel("in", &box);
  inside->setGeometry(10, 10, 50, 30);
  auto* over = new QLabel("over", &box);
  over->setObjectName("Over");
  over->setGeometry(40, 20, 60, 30);
  auto* out = new QLabel("out", &box);
  out->setObjectName("Out");
  out->setGeometry(170, 80, 50, 30);
  box.show();
  uitest::ProcessEvents();
  const std::vector<std::string> boxFaults = layoutcheck::Faults(box);
  EXPECT_EQ(boxFaults, (std::vector<std::string>{"QWidget/QLabel: overlaps Over", "QWidget/Out: lies outside its parent (170, 80, 50 x 30 in 200 x 100)"}));
  Dialogs->AnswerMessage(dbOk);
}

// The check finds a combo box too narrow for an item not chosen, a caption wider than its small
// dialog, a table below the fold of a page that scrolls and a report that scrolls sideways; the
// same widgets given room enough pass.
TEST_F(LayoutWalk, TheCheckFindsACutComboItemACutCaptionATableBelowTheFoldAndAWideReport) {
  Start();
  QDialog dialog;
  dialog.setObjectName("Dialog");
  dialog.setWindowTitle("Save year exclusion to database");
  auto* combo = new QComboBox(&dialog);
  combo->setObjectName("Combo");
  combo->addItems({"None", "Automatic testing up to linear", "Automatic testing up to quadratic"});
  auto* page = new QScrollArea(&dialog);
  page->setObjectName("Page");
  page->setWidgetResizable(true);
  auto* content = new QWidget;
  content->setObjectName("Content");
  auto* spacer = new QLabel("options", content);
  auto* table = new QTableWidget(8, 1, content);
  table->setObjectName("Table");
  table->setFixedHeight(260);
  auto* column = new QVBoxLayout(content);
  column->addWidget(spacer);
  column->addWidget(table);
  page->setWidget(content);
  auto* report = new QTextBrowser(&dialog);
  report->setObjectName("Report");
  report->setHtml("<table><tr><td><img width=\"300\" height=\"20\"></td><td><img width=\"300\" height=\"20\"></td></tr></table>");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(combo);
  layout->addWidget(page);
  layout->addWidget(report);
  const auto faults = [&](int aWidth, int aPageHeight) {
    combo->setFixedWidth(aWidth);
    page->setFixedHeight(aPageHeight);
    report->setFixedWidth(aWidth + 100);
    dialog.resize(aWidth + 300, aPageHeight + 300);
    dialog.show();
    uitest::ProcessEvents();
    return layoutcheck::Faults(dialog);
  };
  const std::vector<std::string> found = faults(120, 150);
  const std::vector<std::string> expected = {
      "Dialog: caption \"Save year exclusion to database \u2014 Ferrow Statistical Tool\" needs ",
      "Dialog/Combo: combo box item \"Automatic testing up to quadratic\" needs ",
      "Dialog/Page/Table: table (", "Dialog/Report: page "};
  ASSERT_EQ(found.size(), expected.size()) << ::testing::PrintToString(found);
  for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].rfind(expected[i], 0), 0u) << found[i];
  EXPECT_EQ(faults(600, 400), std::vector<std::string>{});
  Dialogs->AnswerMessage(dbOk);
}

}  // namespace
