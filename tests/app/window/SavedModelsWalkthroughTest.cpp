// The saved-models pages in the main window on a copy of the demo database, at the window's
// default size: the analyst saves a regression, a scenario and a moving-average model for Aalvik
// Coast, soft wheat, dekad 15, having looked at the regression's saved models before; then on each
// analysis's saved-models page the own run is the one selected, View opens it again with its
// report, Rename stores a new description and Delete removes the run after the confirmation only.
// Pictures: saved-models-page.png (as the page shows) and saved-models-view.png (scrolled to the
// description and the extra information).

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cctype>

#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UFormSynchronise.h"
#include "analysis/UIndicatorsFrameMavg.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UModelDetailsFrame.h"
#include "analysis/UMovingAverageFrame.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/UOutputFrame.h"
#include "analysis/URegressionFrame.h"
#include "analysis/USavedModels.h"
#include "analysis/USavedModelsFrame.h"
#include "analysis/UScenarioFrame.h"
#include "app/UFormMain.h"
#include "app/UMainActions.h"
#include "app/UTimetrendFrame.h"
#include "datamgmt/UFormSettingsView.h"
#include "framework/USettingsBroker.h"
#include "framework/USqlTimeStamp.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

using windowtest::Query;

std::string Lower(std::string aText) {
  std::transform(aText.begin(), aText.end(), aText.begin(), [](unsigned char c) { return std::tolower(c); });
  return aText;
}

// What the walkthrough keeps of a saved model.
struct TSaved {
  TAnalysisType Type = atNone;
  int Page = 0;
  std::string Letter;
  std::string Run;     // its RUN_ID
  std::string Anchor;  // the model the output had selected, as its link names it
};

class SavedModelsWalkthrough : public windowtest::TAnalysisWalkthrough {
 protected:
  TSavedModelsFrame& SavedPage(int aPage) { return *dynamic_cast<TSavedModelsFrame*>(Frame(aPage).GetSavedModelsFrame()); }
  void ShowSubPage(int aPage, int aSubPage) {
    ShowPage(aPage);
    Frame(aPage).PageControl->setCurrentIndex(aSubPage);
    uitest::ProcessEvents();
  }
  // Saves the model the output of aPage has selected with the description aDescription.
  TSaved Save(int aPage, const char* aLetter, const QString& aDescription) {
    TSaved saved;
    saved.Type = static_cast<TAnalysisType>(aPage - mpRegression);
    saved.Page = aPage;
    saved.Letter = aLetter;
    double prediction = 0;
    EXPECT_TRUE(Frame(aPage).IsResultAvailable(prediction, saved.Anchor)) << Log();
    saved.Anchor = saved.Anchor.substr(0, saved.Anchor.find('&'));
    SaveCurrentModel(aDescription);
    const std::vector<std::string> run = Query(Database, std::string("SELECT RUN_ID FROM RUN WHERE ANALYSIS = '") + aLetter + "'");
    EXPECT_EQ(run.size(), 1u) << Log();
    if (!run.empty()) saved.Run = run[0];
    return saved;
  }
  std::string Setting(const TSaved& aSaved, const char* aName) {
    const std::vector<std::string> rows = Query(
        Database, "SELECT STRVALUE FROM MODEL_SETTINGS WHERE DESCRIPTION = '" + std::string(aName) + "' AND RUN_ID = " + aSaved.Run);
    return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " rows)";
  }
  // The extra information the grid of a saved model gives, from its rows in the database.
  std::string ExtraInformation(const TSaved& aSaved) {
    if (aSaved.Type == atRegression) return "obtained with Best Subset method";
    if (aSaved.Type == atScenario)
      return "prediction based on \"" + Lower(Query(Database, "SELECT SCEN_MODEL_TYPE FROM MODEL_SCEN_INDICATIFS").at(0)) + "\"";
    return Query(Database, "SELECT WINDOW_SIZE FROM MODEL_MAVG_INDICATIFS").at(0) == "0" ? "obtained by fitting a time trend."
                                                                                         : "obtained by averaging over the years.";
  }
};

TEST_F(SavedModelsWalkthrough, ViewRenameAndDeleteASavedModelOfEachKind) {
  WriteIni(windowtest::kModelsIni);
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoSelection());
  ASSERT_EQ(Form->size(), QSize(1022, 735));
  ASSERT_NO_FATAL_FAILURE(windowtest::ChooseDemoTrend(*Form));

  // Regression: best subsets of four free indicators; the analyst looks at the saved models (none
  // yet) before saving, so that the save refills that page.
  ASSERT_NO_FATAL_FAILURE(RunTheDemoRegression());
  ShowSubPage(mpRegression, TFrameWithPageControl::spSavedModels);
  EXPECT_EQ(SavedPage(mpRegression).GridModel(atRegression)->Text(smcRunId, 1), "0");
  ShowSubPage(mpRegression, TFrameWithPageControl::spOutput);
  const TSaved r = Save(mpRegression, "R", "Walkthrough regression");

  // Scenario on five indicators, and the moving average, each saved from its output.
  ASSERT_NO_FATAL_FAILURE(RunTheDemoScenario());
  const TSaved s = Save(mpScenario, "S", "Walkthrough scenario");

  ASSERT_NO_FATAL_FAILURE(RunTheDemoMovingAverage());
  const TSaved m = Save(mpMovingAverage, "M", "Walkthrough moving average");
  ASSERT_FALSE(r.Run.empty() || s.Run.empty() || m.Run.empty());

  // Every page lists the three runs with their whole texts; the own run is selected.
  for (const TSaved* own : {&r, &s, &m}) {
    SCOPED_TRACE(own->Letter);
    ShowSubPage(own->Page, TFrameWithPageControl::spSavedModels);
    TSavedModelsFrame& page = SavedPage(own->Page);
    for (const TSaved* listed : {&r, &s, &m}) {
      const TGridModel& grid = *page.GridModel(listed->Type);
      EXPECT_EQ(grid.Text(smcRunId, 1).toStdString(), listed->Run);
      EXPECT_EQ(grid.Text(smcDescription, 1).toStdString(), Setting(*listed, "Description"));
      EXPECT_EQ(grid.Text(smcExtraInfo, 1).toStdString(), ExtraInformation(*listed));
    }
    TAnalysisType type = atNone;
    EXPECT_EQ(std::to_string(page.SelectedRunId(type)), own->Run);
    EXPECT_EQ(type, own->Type);
  }

  // The pictures, on the regression's page: as it shows, and scrolled to its last columns, where
  // the description and the extra information of every grid lie whole within the grid.
  ShowSubPage(mpRegression, TFrameWithPageControl::spSavedModels);
  TSavedModelsFrame& first = SavedPage(mpRegression);
  Picture("saved-models-page.png");
  first.AdvStringGridR->horizontalScrollBar()->setValue(first.AdvStringGridR->horizontalScrollBar()->maximum());
  uitest::ProcessEvents();
  for (TAnalysisType type : {atRegression, atScenario, atMovingAverage}) {
    TGridView* grid = first.Grid(type);
    for (int c : {smcDescription, smcExtraInfo}) {
      EXPECT_TRUE(grid->viewport()->rect().contains(grid->CellRect(c, 1))) << type << " " << c;
      EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(first.GridModel(type)->Text(c, 1)) + 6);
    }
  }
  Picture("saved-models-view.png");
  first.AdvStringGridR->horizontalScrollBar()->setValue(0);

  // On each page its own run: View, Rename, Delete cancelled, Delete confirmed.
  for (const TSaved* own : {&r, &s, &m}) {
    SCOPED_TRACE(own->Letter);
    ShowSubPage(own->Page, TFrameWithPageControl::spSavedModels);
    TSavedModelsFrame& page = SavedPage(own->Page);
    TAnalysisType type = atNone;
    ASSERT_EQ(std::to_string(page.SelectedRunId(type)), own->Run);

    // View: the analysis runs again on the current data and shows the report of that model.
    page.BitBtnView->click();
    uitest::ProcessEvents();
    EXPECT_EQ(Form->PageControlMain()->currentIndex(), own->Page);
    TFrameWithPageControl& frame = Frame(own->Page);
    EXPECT_EQ(frame.GetActivePageIndex(), TFrameWithPageControl::spModelDetails) << Log();
    auto* details = dynamic_cast<TModelDetailsFrame*>(frame.GetModelDetailsFrame());
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->ShowsReport()) << Log();
    EXPECT_EQ(details->GetModelSpec(), own->Anchor);
    const char* table = own->Type == atRegression ? "MODEL_REGR_INDICATIFS"
                        : own->Type == atScenario ? "MODEL_SCEN_INDICATIFS"
                                                  : "MODEL_MAVG_INDICATIFS";
    const std::vector<std::string> stored =
        Query(Database, std::string("SELECT RMSQ_ERR_PRED FROM ") + table + " WHERE RUN_ID = " + own->Run);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NEAR(windowtest::Fixed(details->KeyValues().Values("RMSQ_ERR_PRED")), windowtest::Fixed(stored[0]), 0.0005)
        << "the report's error of prediction is the saved model's";
    EXPECT_TRUE(Form->LogMemo()->Lines().contains(
        "Results may differ from those stored, as a result of updates to the yield and indicator data."));

    // Rename: stored as typed and shown; the own run stays selected.
    ShowSubPage(own->Page, TFrameWithPageControl::spSavedModels);
    const QString renamed = QString::fromStdString("Renamed " + Lower(own->Letter) + " model of the walkthrough");
    Dialogs->AnswerText(renamed);
    page.BitBtnRename->click();
    uitest::ProcessEvents();
    EXPECT_EQ(Setting(*own, "Description"), renamed.toStdString());
    EXPECT_EQ(page.GridModel(own->Type)->Text(smcDescription, 1), renamed);
    ASSERT_EQ(std::to_string(page.SelectedRunId(type)), own->Run);

    // Delete, cancelled: nothing is removed; confirmed: the run is gone from the grid and the database.
    const std::string rows = "SELECT COUNT(*) FROM RUN WHERE RUN_ID = " + own->Run;
    Dialogs->AnswerMessage(dbCancel);
    page.BitBtnDelete->click();
    uitest::ProcessEvents();
    EXPECT_TRUE(Dialogs->Messages.back().Text.startsWith("Please confirm that you want to delete the following model:"));
    EXPECT_EQ(Query(Database, rows), std::vector<std::string>{"1"});
    EXPECT_EQ(page.GridModel(own->Type)->Text(smcRunId, 1).toStdString(), own->Run);
    Dialogs->AnswerMessage(dbOk);
    page.BitBtnDelete->click();
    uitest::ProcessEvents();
    EXPECT_EQ(Query(Database, rows), std::vector<std::string>{"0"});
    EXPECT_EQ(Query(Database, "SELECT COUNT(*) FROM MODEL_SETTINGS WHERE RUN_ID = " + own->Run), std::vector<std::string>{"0"});
    EXPECT_EQ(page.GridModel(own->Type)->Text(smcRunId, 1), "0");
    EXPECT_EQ(page.GridModel(own->Type)->Text(smcModel, 1), "");
  }
  EXPECT_EQ(Query(Database, "SELECT COUNT(*) FROM RUN"), std::vector<std::string>{"0"});

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
}

// The regression saved, viewed again and then deleted on its saved-models page: a later model
// test of a moving average writes its own time stamp into testmodel.csv, not that of the deleted
// run, and the significance level the view read back from the database as it was written.
TEST_F(SavedModelsWalkthrough, AModelTestAfterTheRunWasDeletedHasATimeStampOfItsOwn) {
  WriteIni(windowtest::kModelsIni);
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoSelection());
  ASSERT_NO_FATAL_FAILURE(windowtest::ChooseDemoTrend(*Form));
  ASSERT_NO_FATAL_FAILURE(RunTheDemoRegression());
  const TSaved r = Save(mpRegression, "R", "To be deleted");
  ASSERT_EQ(Setting(r, "Timestamp"), "20200715103000");
  ShowSubPage(mpRegression, TFrameWithPageControl::spSavedModels);
  SavedPage(mpRegression).BitBtnView->click();
  uitest::ProcessEvents();
  ShowSubPage(mpRegression, TFrameWithPageControl::spSavedModels);
  Dialogs->AnswerMessage(dbOk);
  SavedPage(mpRegression).BitBtnDelete->click();
  uitest::ProcessEvents();
  ASSERT_EQ(Query(Database, "SELECT COUNT(*) FROM RUN"), std::vector<std::string>{"0"});

  TDateTime later;
  TryEncodeDateTime(2020, 7, 16, 9, 0, 0, 0, later);
  SetClockForTesting([later] { return later; });
  ASSERT_NO_FATAL_FAILURE(RunTheDemoMovingAverage());
  windowtest::WhenModal<TFormSettingsView>([](TFormSettingsView& aView) { aView.reject(); });
  QAction* test = Form->MenuTools->findChild<QAction*>("MiRoutineTestModel");
  Form->Actions()->UpdateActions();
  ASSERT_TRUE(test != nullptr && test->isEnabled());
  test->trigger();
  uitest::ProcessEvents();
  const std::string file =
      testfiles::ReadFile(std::filesystem::path(TSettingsBroker::GetAppDataFolder()) / "Temp" / "testmodel.csv");
  EXPECT_NE(file.find("\"Timestamp\",\"20200716090000\""), std::string::npos) << file;
  EXPECT_NE(file.find("\"TimetrendSignificanceLevel\",\"0.1\""), std::string::npos) << file;
  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
}

}  // namespace
