// The walkthrough of the settings tools on a copy of the demo database: the analyst saves a
// regression model, tests it for two regions and three dekads (Tools > Test model for other
// dekads / regions: the duplicator writes the settings, the model-test dialog runs them through
// the batch window and exports the runs as CSV), then retrieves the saved model's settings from
// the database in the settings view. The rows, files and pictures it leaves are checked.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "FakePages.h"
#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/UOutputFrameRegr.h"
#include "analysis/URegressionFrame.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "datamgmt/UFormSaveModelTestResults.h"
#include "datamgmt/UFormSettingsView.h"
#include "datamgmt/UFrameSettingsDuplicator.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Query(const fs::path& aDatabase, const std::string& aSql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open(aDatabase.c_str(), &db) != SQLITE_OK) return rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, aSql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

void Picture(QWidget& aWidget, const char* aName) {
  uitest::ProcessEvents();
  EXPECT_TRUE(aWidget.grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / aName).string())));
}

using windowtest::AddIndicator;
using windowtest::WhenModal;

class SettingsToolsWalkthrough : public windowtest::TWindowTest {
 protected:
  void TearDown() override {
    TOutputFrame::SetDialogRunner({});
    windowtest::TWindowTest::TearDown();
  }
  static void ClickItem(QListWidget* aList, const QString& aText) {
    const auto items = aList->findItems(aText, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << aText.toStdString();
    QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, aList->visualItemRect(items[0]).center());
    uitest::ProcessEvents();
  }
  // Aalvik Coast (8), Soft wheat (1), the third dekad of May (15); a best-subset model saved.
  TRegressionFrame* SaveAModel(TFormMain& aForm) {
    TLeftFrame* panel = aForm.LeftFrame();
    for (const char* name : {"Korvana", "   Nordmark", "      Aalvik", "         Aalvik Coast"})
      ClickItem(panel->NutsareaListbox(), name);
    QComboBox* crops = panel->CropComboBox();
    crops->setCurrentIndex(crops->findText("Soft wheat"));
    emit crops->activated(crops->currentIndex());
    uitest::ProcessEvents();
    QTest::mouseClick(panel->AdvStringGrid()->viewport(), Qt::LeftButton, {}, panel->AdvStringGrid()->CellRect(8, 3).center());
    uitest::ProcessEvents();
    aForm.PageControlMain()->setCurrentIndex(mpRegression);
    uitest::ProcessEvents();
    auto* frame = dynamic_cast<TRegressionFrame*>(aForm.AnalysisFrame(mpRegression)->Widget());
    AddIndicator(*frame, "CWB", frame->IndicatorsFrameRegr->SpeedButtonAddToForced);
    for (const char* code : {"RAIN", "TAVG", "NDVI"}) AddIndicator(*frame, code, frame->IndicatorsFrameRegr->SpeedButtonAddToFree);
    frame->IndicatorsFrameRegr->BitBtnNext->click();
    uitest::ProcessEvents();
    frame->OptionsFrameRegr->BitBtnNext->click();
    uitest::ProcessEvents();
    // The largest model listed, so that it has free indicators to force.
    const int chosen = static_cast<int>(frame->OutputFrameRegr->Output().Rows().size()) - 1;
    TGridView* grid = frame->OutputFrameRegr->AdvStringGridOutput;
    grid->scrollTo(grid->model()->index(chosen + 2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, chosen + 2).center());
    grid->scrollToTop();
    uitest::ProcessEvents();
    TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
      aDialog.findChild<QLineEdit*>()->setText("Walkthrough model");
      return static_cast<int>(QDialog::Accepted);
    });
    frame->OutputFrameRegr->BitBtnSave->click();
    uitest::ProcessEvents();
    aForm.Actions()->UpdateActions();
    return frame;
  }
};

}  // namespace

TEST_F(SettingsToolsWalkthrough, AnalystTestsASavedModelForTwoRegionsAndThreeDekadsAndRetrievesIt) {
  WriteIni("\n[regression]\nModelingMethod=BestSubset\nStatsToDisplay=YYNYNYNN\nMaxNumFreeIndicators=2\n"
           "[window]\nShowLogWindow=true\n");
  FreeSingletons();
  TFormMain form;
  SetMessageTarget(&form);
  auto* trend = new TFakeTrendPage;
  trend->Start = 1990;
  trend->End = 2019;
  trend->Years = "2003";
  form.SetTimetrendPage(trend);
  form.resize(1280, 860);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  uitest::ProcessEvents();
  TRegressionFrame* frame = SaveAModel(form);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(Query(Database, "SELECT COUNT(*) FROM RUN"), std::vector<std::string>{"1"})
      << form.LogMemo()->Lines().join(" / ").toStdString();
  const std::string savedRun = Query(Database, "SELECT RUN_ID FROM RUN")[0];
  QAction* test = form.MenuTools->findChild<QAction*>("MiRoutineTestModel");
  ASSERT_TRUE(test->isEnabled());

  TSettingsBroker* store = form.SettingsBroker();
  const std::string storeFile = store->GetFilename(), storeFolder = store->GetCurrentLocation();
  const fs::path duplicated = Root / "duplicated.csv", exported = Root / "model-test.csv";
  Dialogs->AnswerFile(QString::fromStdString(duplicated.string()));
  Dialogs->AnswerFile(QString::fromStdString(exported.string()));
  bool viewDriven = false, resultsDriven = false;
  WhenModal<TFormSettingsView>([&](TFormSettingsView& aView) {
    TFormSettingsView* view = &aView;
    ASSERT_EQ(view->PageControlSettings->currentWidget(), view->TabsheetsDuplicate);
    TFrameSettingsDuplicator& duplicator = *view->FrameSettingsDuplicator;
    EXPECT_EQ(fs::path(duplicator.InputFile()).filename(), "testmodel.csv");
    EXPECT_NE(duplicator.SettingsView->toPlainText().indexOf("\"8\",\"1\",\"15\",\"R\",\"ForcedIndicators\",\"CWB\""), -1)
        << duplicator.SettingsView->toPlainText().toStdString();
    EXPECT_EQ(duplicator.LblActualNutsname->text(), "Aalvik Coast");
    EXPECT_EQ(duplicator.LblActualCrop->text(), "Soft wheat");
    EXPECT_EQ(duplicator.GridModel->Text(1, 0), "O") << "the demo's agricultural year starts in October";
    // Both areas of Aalvik, and May I to May III (column 8 with an October start).
    ASSERT_EQ(duplicator.CbTargetRegions->count(), 2);
    for (int i = 0; i < 2; ++i) duplicator.CbTargetRegions->item(i)->setCheckState(Qt::Checked);
    for (const int row : {1, 3})
      QTest::mouseClick(duplicator.AdvStringGrid->viewport(), Qt::LeftButton, {},
                        duplicator.AdvStringGrid->CellRect(8, row).center());
    EXPECT_EQ(duplicator.SelectedDekads(), (std::vector<int>{13, 14, 15}));
    duplicator.ChkFixTrendType->setChecked(true);
    duplicator.ChkForceIndicators->setChecked(true);
    Picture(*view, "settings-duplicator.png");
    WhenModal<TFormSaveModelTestResults>([&](TFormSaveModelTestResults& aResults) {
      TFormSaveModelTestResults* results = &aResults;
      EXPECT_FALSE(results->ChkExportResults->isEnabled());
      results->ChkApplyAndSave->setChecked(true);
      ASSERT_TRUE(results->ChkExportResults->isEnabled());
      results->ChkExportResults->setChecked(true);
      Picture(*results, "model-test.png");
      resultsDriven = true;
      results->BitBtnOk->click();
    });
    viewDriven = true;
    view->BitBtnOk->click();
  });
  test->trigger();
  uitest::ProcessEvents();
  ASSERT_TRUE(viewDriven) << form.LogMemo()->Lines().join(" / ").toStdString();
  ASSERT_TRUE(resultsDriven);
  const QString log = form.LogMemo()->Lines().join(" / ");
  EXPECT_TRUE(log.contains("The settings were applied and results were saved to the database")) << log.toStdString();

  // The duplicated file: two areas by three dekads of the model's settings, the model forced.
  const std::string text = testfiles::ReadFile(duplicated);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 2 * 3 * 30);
  EXPECT_NE(text.find("\"9\",\"1\",\"13\",\"R\",\"FreeIndicators\",\"\""), std::string::npos);
  EXPECT_EQ(Query(Database, "SELECT NUTS_CODE || '/' || DECADE FROM RUN WHERE RUN_ID <> " + savedRun +
                                " ORDER BY NUTS_CODE, DECADE"),
            (std::vector<std::string>{"8/13", "8/14", "8/15", "9/13", "9/14", "9/15"}));

  // The export: one line per model of the test, areas and crop by name.
  const std::string csv = testfiles::ReadFile(exported);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7) << csv;
  EXPECT_NE(csv.find("\"Aalvik Uplands\",\"Soft wheat\",\"R\",\"2020\",\"1\""), std::string::npos) << csv;
  fs::copy_file(exported, windowtest::ArtifactsFolder() / "model-test.csv", fs::copy_options::overwrite_existing);

  // The analyst's store, settings and selection are as they were.
  EXPECT_EQ(store->GetFilename(), storeFile);
  EXPECT_EQ(store->GetCurrentLocation(), storeFolder);
  EXPECT_EQ(TSettingsManager::Instance().Settings().GetNUTS_CODE(), 8);
  EXPECT_EQ(TSettingsManager::Instance().Settings().GetDECADE(), 15);

  // When the model test's file cannot be written, the command ends with the error and the store
  // keeps the analyst's file (here a folder stands where the file belongs).
  const fs::path modelFile = fs::path(TSettingsBroker::GetAppDataFolder()) / "Temp" / "testmodel.csv";
  fs::remove(modelFile);
  fs::create_directories(modelFile);
  const int logLines = form.LogMemo()->Lines().size();
  bool opened = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = true;
      dialog->reject();
    }
  });
  guard.start(50);
  test->trigger();
  guard.stop();
  EXPECT_FALSE(opened);
  EXPECT_GT(form.LogMemo()->Lines().size(), logLines) << "the error is in the log";
  EXPECT_EQ(store->GetFilename(), storeFile);
  EXPECT_EQ(store->GetCurrentLocation(), storeFolder);
  fs::remove(modelFile);

  // Retrieve Analyst Settings: the saved run on the database page, chosen and applied.
  ASSERT_TRUE(form.ActRetrieveSettings->isEnabled());
  bool retrieved = false;
  WhenModal<TFormSettingsView>([&](TFormSettingsView& aView) {
    TFormSettingsView* view = &aView;
    view->PageControlSettings->setCurrentWidget(view->TabSheetDatabase);
    EXPECT_EQ(view->DbSettingsCount(), 2) << "dekad 15 of Aalvik Coast: the saved model and its test";
    int row = 0;
    for (int r = 1; r < view->GridD->RowCount(); ++r)
      if (view->GridD->Text(8, r).toStdString() == savedRun) row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(view->GridD->Text(7, row), "Walkthrough model");
    EXPECT_EQ(view->GridD->Text(1, row).left(8), "trend + ");
    emit view->GridD->RadioClicked(0, row);
    Picture(*view, "settings-viewer.png");
    retrieved = true;
    view->BitBtnOk->click();
  });
  const int linesBefore = form.LogMemo()->Lines().size();
  form.LeftFrame()->BtnRetrieveUserDefaults()->click();
  uitest::ProcessEvents();
  ASSERT_TRUE(retrieved);
  // The command's own line comes before the panel's (which repeats it and is dropped), and writes
  // the moment as every log line does: the system's short date and the time.
  QString selectionLine;
  for (const QString& line : form.LogMemo()->Lines().mid(linesBefore))
    if (selectionLine.isEmpty() && line.contains(": new selection for ")) selectionLine = line;
  EXPECT_EQ(selectionLine.toStdString(),
            windowtest::FixedMomentText() + ": new selection for Aalvik Coast, Soft wheat, dekad 15")
      << form.LogMemo()->Lines().join(" / ").toStdString();
  EXPECT_EQ(form.PageControlMain()->currentIndex(), mpRegression);
  EXPECT_EQ(frame->IndicatorsFrameRegr->GetForcedIndicators(), "CWB");

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form.close());
}
