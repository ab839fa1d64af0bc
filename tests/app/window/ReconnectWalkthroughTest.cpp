// File > Change database in the real main window: the analyst on the demo database reconnects to
// the same database, picks Aalvik / Soft wheat / dekad 35 again, looks at the time-trend page,
// runs a regression, exports its settings and tests the model for other dekads and regions. What
// the Export, the model test's settings file and its results CSV hold must equal what the same
// steps write after a fresh start; the data view shows the selection's data again. The window
// after the reconnect goes to test-artifacts/change-database.png.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/UOutputFrameRegr.h"
#include "analysis/URegressionFrame.h"
#include "app/UDataDefinitionFrame.h"
#include "app/UFormMain.h"
#include "app/UFrameDataview.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "app/UTimetrendFrame.h"
#include "datamgmt/UFormDatabaseSwitcher.h"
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

// What the analyst's steps leave behind.
struct TWritten {
  std::vector<std::string> Exported;   // Export: the settings rows without their time stamp
  std::vector<std::string> ModelFile;  // the model test's testmodel.csv, the same way
  std::vector<std::string> Results;    // the model test's results CSV without the run ids
  std::string ModelHeader;             // the regression output's model header
};

std::vector<std::string> Lines(const fs::path& aFile) {
  std::vector<std::string> lines;
  std::istringstream in(testfiles::ReadFile(aFile));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> SettingsRows(const fs::path& aFile) {
  std::vector<std::string> rows;
  for (const std::string& line : Lines(aFile))
    if (line.find("\"Timestamp\"") == std::string::npos) rows.push_back(line);
  return rows;
}

// The results CSV without its first column (RUN_ID).
std::vector<std::string> ResultRows(const fs::path& aFile) {
  std::vector<std::string> rows;
  for (const std::string& line : Lines(aFile)) rows.push_back(line.substr(line.find(',') + 1));
  return rows;
}

// A row of aFile's settings: the value of aName, empty when there is none.
std::string SettingValue(const std::vector<std::string>& aRows, const std::string& aName) {
  const std::string key = "\"" + aName + "\",\"";
  for (const std::string& row : aRows)
    if (const size_t at = row.find(key); at != std::string::npos) {
      const size_t start = at + key.size();
      return row.substr(start, row.find('"', start) - start);
    }
  return {};
}

class ReconnectWalkthrough : public windowtest::TWindowTest {
 protected:
  void TearDown() override {
    TOutputFrame::SetDialogRunner({});
    windowtest::TWindowTest::TearDown();
  }

  void StartWindow() {
    WriteIni("\n[regression]\nModelingMethod=BestSubset\nStatsToDisplay=YYNYNYNN\nMaxNumFreeIndicators=4\n"
             "[window]\nShowLogWindow=true\n");
    FreeSingletons();
    Form = std::make_unique<TFormMain>();
    SetMessageTarget(Form.get());
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    uitest::ProcessEvents();
  }
  void CloseWindow() {
    Form.reset();
    uitest::ProcessEvents();
  }
  std::string Log() const { return Form->LogMemo()->Lines().join(" / ").toStdString(); }

  static void ClickItem(QListWidget* aList, const QString& aText) {
    const auto items = aList->findItems(aText, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << aText.toStdString();
    QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, aList->visualItemRect(items[0]).center());
    uitest::ProcessEvents();
  }
  // Aalvik (4), Soft wheat (1), the second dekad of December (35; the demo's year starts in
  // October, so December is the grid's third column).
  void PickAalvik() {
    TLeftFrame* panel = Form->LeftFrame();
    for (const char* name : {"Korvana", "   Nordmark", "      Aalvik"}) ClickItem(panel->NutsareaListbox(), name);
    windowtest::Choose(panel->CropComboBox(), "Soft wheat");
    QTest::mouseClick(panel->AdvStringGrid()->viewport(), Qt::LeftButton, {},
                      panel->AdvStringGrid()->CellRect(3, 2).center());
    uitest::ProcessEvents();
    ASSERT_EQ(panel->NutsCode(), 4);
    ASSERT_EQ(panel->StatCropNo(), 1);
    ASSERT_EQ(panel->Decade(), 35);
  }

  // Tools > Change database: the demo database file clicked, Switch, Yes to reconnecting, Close.
  void ReconnectToTheSameDatabase() {
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* switcher = qobject_cast<TFormDatabaseSwitcher*>(QApplication::activeModalWidget());
      ASSERT_NE(switcher, nullptr);
      ASSERT_TRUE(switcher->RadioBtnFile->isChecked());
      switcher->OpenFolder(QString::fromStdString(Database.parent_path().string()));
      QTableWidget* grid = switcher->AdvStringGrid;
      for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
          if (grid->item(r, c) && grid->item(r, c)->text().toStdString() == Database.filename().string()) {
            grid->setCurrentCell(r, c);
            emit grid->cellClicked(r, c);
          }
      Dialogs->AnswerMessage(dbYes);
      switcher->BitBtnSwitch->click();
      driven = switcher->DatabaseChanged();
      switcher->BitBtnOk->click();
    });
    QAction* item = Form->MenuFile->findChild<QAction*>("MiConnect");
    ASSERT_NE(item, nullptr);
    item->trigger();
    uitest::ProcessEvents();
    ASSERT_TRUE(driven) << Log();
    EXPECT_TRUE(Log().find("The application is already connected") == std::string::npos);
  }

  // The data view of the data-analysis page holds the selection's years and indicators.
  void ExpectDataViewOfTheSelection() {
    auto* page = dynamic_cast<TDataDefinitionFrame*>(Form->DataDefinitionFrame());
    ASSERT_NE(page, nullptr);
    const TGridModel& grid = *page->FrameDataview->GridModel();
    EXPECT_EQ(page->FrameDataview->NutsCode(), 4);
    ASSERT_GT(grid.ColCount(), 3);
    EXPECT_EQ(grid.Text(1, 0), "Campaign Year");
    EXPECT_EQ(grid.Text(2, 0), "Official Yield");
    EXPECT_FALSE(grid.Text(3, 0).isEmpty());
    ASSERT_GT(grid.RowCount(), 20);
    EXPECT_EQ(grid.Text(1, 1), "1990");
    EXPECT_FALSE(grid.Text(2, 1).isEmpty());
    EXPECT_FALSE(grid.Text(3, 1).isEmpty());
  }

  static void AddFree(TRegressionFrame& aFrame, const char* aCode) {
    QTreeWidget* available = aFrame.IndicatorsFrameRegr->ColumnListBoxAvailable;
    available->clearSelection();
    for (int i = 0; i < available->topLevelItemCount(); ++i)
      if (TIndicatorsFrame::CodeOf(available->topLevelItem(i)) == aCode) available->topLevelItem(i)->setSelected(true);
    aFrame.IndicatorsFrameRegr->SpeedButtonAddToFree->click();
    uitest::ProcessEvents();
  }

  // The time-trend page, a best-subset run, Export and the model test for Aalvik and Brennholm,
  // dekads 34 and 35 (December I and II).
  TWritten AnalyseExportAndTest(const fs::path& aFolder) {
    TWritten written;
    Form->ShowMainPage(mpTimetrend);
    uitest::ProcessEvents();
    auto* trend = dynamic_cast<TTimetrendFrame*>(Form->TimetrendFrame());
    EXPECT_NE(trend, nullptr);
    if (trend == nullptr) return written;
    EXPECT_EQ(trend->State().GetTrendModelType(), tmLinear);
    EXPECT_EQ(trend->SelectedTrend(), 1);

    Form->PageControlMain()->setCurrentIndex(mpRegression);
    uitest::ProcessEvents();
    auto* frame = dynamic_cast<TRegressionFrame*>(Form->AnalysisFrame(mpRegression)->Widget());
    EXPECT_NE(frame, nullptr);
    if (frame == nullptr) return written;
    for (const char* code : {"RAIN", "TAVG", "NDVI", "WBIOM", "SMI", "RAD"}) AddFree(*frame, code);
    frame->IndicatorsFrameRegr->BitBtnNext->click();
    uitest::ProcessEvents();
    frame->OptionsFrameRegr->BitBtnNext->click();
    uitest::ProcessEvents();
    const TRegressionOutput& output = frame->OutputFrameRegr->Output();
    EXPECT_TRUE(output.HasResult()) << Log();
    if (!output.HasResult()) return written;
    written.ModelHeader = output.ModelHeader();
    TGridView* grid = frame->OutputFrameRegr->AdvStringGridOutput;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 2).center());
    uitest::ProcessEvents();
    Form->Actions()->UpdateActions();

    // Export into a file of its own.
    TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
      aDialog.findChild<QLineEdit*>()->setText("Reconnect model");
      if (auto* append = aDialog.findChild<QCheckBox*>()) append->setChecked(false);
      return static_cast<int>(QDialog::Accepted);
    });
    const fs::path exported = aFolder / "exported.csv";
    Dialogs->AnswerFile(QString::fromStdString(exported.string()));
    Form->ActExportSettings->trigger();
    uitest::ProcessEvents();
    written.Exported = SettingsRows(exported);

    // Tools > Test model for other dekads / regions, applied and exported.
    const fs::path duplicated = aFolder / "duplicated.csv", results = aFolder / "results.csv";
    Dialogs->AnswerFile(QString::fromStdString(duplicated.string()));
    Dialogs->AnswerFile(QString::fromStdString(results.string()));
    bool tested = false;
    windowtest::WhenModal<TFormSettingsView>([&](TFormSettingsView& aView) {
      TFrameSettingsDuplicator& duplicator = *aView.FrameSettingsDuplicator;
      for (int i = 0; i < duplicator.CbTargetRegions->count(); ++i)
        duplicator.CbTargetRegions->item(i)->setCheckState(Qt::Checked);
      for (const int row : {1, 2})
        QTest::mouseClick(duplicator.AdvStringGrid->viewport(), Qt::LeftButton, {},
                          duplicator.AdvStringGrid->CellRect(3, row).center());
      EXPECT_EQ(duplicator.SelectedDekads(), (std::vector<int>{34, 35}));
      windowtest::WhenModal<TFormSaveModelTestResults>([&](TFormSaveModelTestResults& aResults) {
        aResults.ChkApplyAndSave->setChecked(true);
        aResults.ChkExportResults->setChecked(true);
        tested = true;
        aResults.BitBtnOk->click();
      });
      aView.BitBtnOk->click();
    });
    QAction* test = Form->MenuTools->findChild<QAction*>("MiRoutineTestModel");
    EXPECT_TRUE(test != nullptr && test->isEnabled());
    if (test == nullptr) return written;
    test->trigger();
    uitest::ProcessEvents();
    EXPECT_TRUE(tested) << Log();
    written.ModelFile = SettingsRows(fs::path(TSettingsBroker::GetAppDataFolder()) / "Temp" / "testmodel.csv");
    written.Results = ResultRows(results);
    return written;
  }

  std::unique_ptr<TFormMain> Form;
};

}  // namespace

TEST_F(ReconnectWalkthrough, AfterAReconnectTheSettingsAndTestResultsAreThoseOfAFreshStart) {
  // A fresh start.
  StartWindow();
  PickAalvik();
  ExpectDataViewOfTheSelection();
  const TWritten fresh = AnalyseExportAndTest(Root);
  CloseWindow();

  // A new program on a new copy of the demo database: the same steps after a reconnect.
  TearDown();
  SetUp();
  StartWindow();
  PickAalvik();
  ReconnectToTheSameDatabase();
  // The panel holds the selection again and the data view shows its data.
  EXPECT_EQ(Form->LeftFrame()->NutsCode(), 4);
  EXPECT_EQ(Form->LeftFrame()->StatCropNo(), 1);
  EXPECT_EQ(Form->LeftFrame()->Decade(), 35);
  EXPECT_EQ(Form->MainPage(), mpDataAnalysis);
  ExpectDataViewOfTheSelection();
  EXPECT_TRUE(Form->grab().save(
      QString::fromStdString((windowtest::ArtifactsFolder() / "change-database.png").string())));
  // The analyst's steps of the fault: the selection picked once more, then the analysis.
  PickAalvik();
  const TWritten reconnected = AnalyseExportAndTest(Root);

  // What a fresh start writes: the page's linear trend with the INI's offset; Aalvik's model of
  // dekad 35 as the window shows it.
  EXPECT_NE(fresh.ModelHeader.find("linear trend"), std::string::npos) << fresh.ModelHeader;
  EXPECT_EQ(SettingValue(fresh.Exported, "TrendModelType"), "Linear");
  EXPECT_EQ(SettingValue(fresh.Exported, "YearOffset"), "1980");
  ASSERT_EQ(fresh.Results.size(), 1u + 2 * 2) << testing::PrintToString(fresh.Results);
  EXPECT_NE(std::find_if(fresh.Results.begin(), fresh.Results.end(),
                         [](const std::string& aRow) {
                           return aRow.find("\"Aalvik\",\"Soft wheat\",\"R\",\"2020\",\"1\",\"RAIN+TAVG+NDVI+WBIOM\","
                                            "\"35\",\"88.53") == 0;
                         }),
            fresh.Results.end())
      << testing::PrintToString(fresh.Results);

  EXPECT_EQ(reconnected.ModelHeader, fresh.ModelHeader);
  EXPECT_EQ(reconnected.Exported, fresh.Exported);
  EXPECT_EQ(reconnected.ModelFile, fresh.ModelFile);
  EXPECT_EQ(reconnected.Results, fresh.Results);
  CloseWindow();
}
