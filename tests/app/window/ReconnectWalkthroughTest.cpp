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
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <locale>
#include <sstream>

#include "DbTestSupport.h"
#include "SwitcherTestSupport.h"
#include "TestFiles.h"
#include "TestFolders.h"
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
#include "datamgmt/UDataMgmtForm.h"
#include "datamgmt/UFormDatabaseSwitcher.h"
#include "datamgmt/UImportVoskFrame.h"
#include "datamgmt/UFormSaveModelTestResults.h"
#include "datamgmt/UFormSettingsView.h"
#include "datamgmt/UFrameSettingsDuplicator.h"
#include "framework/UApplication.h"
#include "framework/UCookieTool.h"
#include "framework/UDatabaseBroker.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

// What the analyst's steps leave behind.
struct TWritten {
  std::vector<std::string> Exported;   // Export: the settings rows without their time stamp
  std::vector<std::string> ModelFile;  // the model test's testmodel.csv, the same way
  std::vector<std::string> Results;    // the model test's results CSV without the run ids
  std::string ModelHeader;             // the regression output's model header
  std::string TrendPage;               // what the time-trend page shows, in short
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

  void StartWindow(const std::string& aDataSource = "") {
    WriteIni("\n[regression]\nModelingMethod=BestSubset\nStatsToDisplay=YYNYNYNN\nMaxNumFreeIndicators=4\n"
             "[window]\nShowLogWindow=true\n");
    if (!aDataSource.empty()) {
      // The preconfigured database, used at the start: a data source of the Access kind.
      std::string ini = testfiles::ReadFile(testfolders::IniFileUnder(Root));
      ini.replace(ini.find("UseDps=N"), 8, "UseDps=Y");
      ini.replace(ini.find("DbxProviderStr="), 15, "DbxProviderStr=" + aDataSource);
      ini.replace(ini.find("\nDbms=Sqlite"), 12, "\nDbms=Access");
      testfiles::WriteFile(testfolders::IniFileUnder(Root), ini);
    }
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

  // Tools > Change database: the option aChoose picks, Switch, Close.
  void ChangeDatabase(const std::function<void(TFormDatabaseSwitcher&)>& aChoose) {
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* switcher = qobject_cast<TFormDatabaseSwitcher*>(QApplication::activeModalWidget());
      ASSERT_NE(switcher, nullptr);
      aChoose(*switcher);
      switcher->BitBtnSwitch->click();
      driven = switcher->DatabaseChanged();
      switcher->BitBtnOk->click();
    });
    QAction* item = Form->MenuFile->findChild<QAction*>("MiConnect");
    ASSERT_NE(item, nullptr);
    item->trigger();
    uitest::ProcessEvents();
    ASSERT_TRUE(driven) << Log();
  }
  // The SQLite file aFile clicked in the switcher's folder grid.
  static void ChooseFile(TFormDatabaseSwitcher& aSwitcher, const fs::path& aFile) {
    if (!aSwitcher.RadioBtnFile->isChecked()) aSwitcher.RadioBtnFile->click();
    aSwitcher.OpenFolder(QString::fromStdString(aFile.parent_path().string()));
    QTableWidget* grid = aSwitcher.AdvStringGrid;
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->item(r, c) && grid->item(r, c)->text().toStdString() == aFile.filename().string()) {
          grid->setCurrentCell(r, c);
          emit grid->cellClicked(r, c);
        }
  }
  // The demo database file clicked, Switch, Yes to reconnecting, Close.
  void ReconnectToTheSameDatabase() {
    ChangeDatabase([&](TFormDatabaseSwitcher& aSwitcher) {
      ChooseFile(aSwitcher, Database);
      Dialogs->AnswerMessage(dbYes);
    });
    EXPECT_TRUE(Log().find("The application is already connected") == std::string::npos);
  }

  // The regression tab, emptied by the change, and its Save: refused before a description is asked.
  void ExpectSaveRefusedWithoutModel(const fs::path& aDatabase) {
    Form->PageControlMain()->setCurrentIndex(mpRegression);
    uitest::ProcessEvents();
    ASSERT_EQ(Form->MainPage(), mpRegression);
    auto* frame = dynamic_cast<TRegressionFrame*>(Form->AnalysisFrame(mpRegression)->Widget());
    ASSERT_NE(frame, nullptr);
    bool asked = false;
    TOutputFrame::SetDialogRunner([&](QDialog&) {
      asked = true;
      return static_cast<int>(QDialog::Rejected);
    });
    const std::vector<std::string> runs = windowtest::Query(aDatabase, "SELECT COUNT(*) FROM RUN");
    frame->OutputFrameRegr->BitBtnSave->click();
    uitest::ProcessEvents();
    TOutputFrame::SetDialogRunner({});
    EXPECT_FALSE(asked) << "a description for no model";
    EXPECT_NE(Log().find("No model selected; unable to save prediction to the database."), std::string::npos) << Log();
    EXPECT_EQ(windowtest::Query(aDatabase, "SELECT COUNT(*) FROM RUN"), runs);
    Form->ShowMainPage(mpDataAnalysis);
    uitest::ProcessEvents();
  }

  // Tools > Data management: the Vosk page's target field and the window's log.
  struct TDataManagement {
    std::string Target, Log;
  };
  TDataManagement DataManagement() {
    TDataManagement shown;
    QTimer::singleShot(0, [&] {
      TDataMgmtForm* window = TDataMgmtForm::Instance();
      ASSERT_NE(window, nullptr);
      window->PageControl1->setCurrentIndex(0);
      uitest::ProcessEvents();
      shown.Target = window->ImportVoskFrame1->getDbFileCtrl()->text().toStdString();
      shown.Log = window->LogMemo->toPlainText().toStdString();
      window->reject();
    });
    QAction* item = Form->MenuTools->findChild<QAction*>("MiDataMgmt");
    EXPECT_TRUE(item != nullptr && item->isEnabled());
    if (item != nullptr) item->trigger();
    uitest::ProcessEvents();
    return shown;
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
    windowtest::AddIndicator(aFrame, aCode, aFrame.IndicatorsFrameRegr->SpeedButtonAddToFree);
  }

  // The time-trend page, a best-subset run, Export and the model test for Aalvik and Brennholm,
  // dekads 34 and 35 (December I and II).
  // aSave: the model is saved before it is exported.
  TWritten AnalyseExportAndTest(const fs::path& aFolder, bool aSave = false) {
    TWritten written;
    Form->ShowMainPage(mpTimetrend);
    uitest::ProcessEvents();
    auto* trend = dynamic_cast<TTimetrendFrame*>(Form->TimetrendFrame());
    EXPECT_NE(trend, nullptr);
    if (trend == nullptr) return written;
    EXPECT_EQ(trend->State().GetTrendModelType(), tmLinear);
    EXPECT_EQ(trend->SelectedTrend(), 1);
    const TTimetrendState& state = trend->State();
    std::ostringstream page;
    page.imbue(std::locale::classic());  // years without a group separator whatever the locale
    page << state.GetStartYear() << "-" << state.GetEndYear() << " target " << state.GetTargetYear() << ", years "
         << state.NumYears() << "/" << state.NumYearsWithYields() << "/" << state.NumExcludedYears() << ", windows "
         << state.WindowRows().size() << ", points " << state.Chart().Points.size() << ", " << state.TestTrendText();
    written.TrendPage = page.str();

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
    if (aSave) {
      TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
        aDialog.findChild<QLineEdit*>()->setText("Saved model");
        return static_cast<int>(QDialog::Accepted);
      });
      frame->OutputFrameRegr->BitBtnSave->click();
      uitest::ProcessEvents();
      EXPECT_NE(Log().find("Model and prediction saved to database."), std::string::npos) << Log();
    }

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

// After a switch to another database nothing is selected yet: the data view shows no cells, as
// before the first selection, not the former selection's grid without its texts; the analyst's
// first pick shows its data.
TEST_F(ReconnectWalkthrough, AfterASwitchToAnotherFileTheDataViewWaitsEmptyForTheSelection) {
  StartWindow();
  PickAalvik();
  ExpectDataViewOfTheSelection();
  const fs::path copy = Root / "copy.db";
  fs::copy_file(Database, copy);
  ChangeDatabase([&](TFormDatabaseSwitcher& aSwitcher) { ChooseFile(aSwitcher, copy); });
  EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), copy.string());
  Form->ShowMainPage(mpDataAnalysis);
  uitest::ProcessEvents();
  auto* page = dynamic_cast<TDataDefinitionFrame*>(Form->DataDefinitionFrame());
  ASSERT_NE(page, nullptr);
  const QAbstractItemModel* shown = page->FrameDataview->AdvStringGrid->model();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->rowCount(), 0);
  EXPECT_EQ(shown->columnCount(), 0);
  EXPECT_TRUE(Form->grab().save(
      QString::fromStdString((windowtest::ArtifactsFolder() / "data-view-after-switch.png").string())));
  PickAalvik();
  ExpectDataViewOfTheSelection();
}

// A database found unsuitable ends the program as the message says: the main window closes without
// asking whether to exit, so that no Cancel can keep it running on the unusable database.
TEST_F(ReconnectWalkthrough, AnUnsuitableDatabaseEndsTheProgramWithoutAQuestion) {
  StartWindow();
  dbtest::TFixtureDb unsuitable;
  unsuitable.Kind = TDbmsType::Sqlite;
  unsuitable.File = Root / "unsuitable.db";
  dbtest::ExecOnFixture(unsuitable, {"CREATE TABLE OTHER (A INTEGER)"});
  QTimer::singleShot(0, [&] {
    auto* switcher = qobject_cast<TFormDatabaseSwitcher*>(QApplication::activeModalWidget());
    ASSERT_NE(switcher, nullptr);
    ChooseFile(*switcher, unsuitable.File);
    switcher->BitBtnSwitch->click();
    switcher->BitBtnOk->click();
  });
  Form->MenuFile->findChild<QAction*>("MiConnect")->trigger();
  uitest::ProcessEvents();
  const std::vector<QString> shown = Dialogs->MessageTexts();
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "The database is NOT suitable for use with this application! It's unfortunate, but Korvana has "
                      "to close now."),
            shown.end());
  ASSERT_TRUE(ProgramEndRequested());

  Dialogs->AnswerMessage(dbCancel);  // what the analyst would answer to a question
  Form->close();  // as the application's end closes its windows
  uitest::ProcessEvents();
  const std::vector<QString> after = Dialogs->MessageTexts();
  QStringList asked;
  for (const QString& text : after) asked << text;
  EXPECT_EQ(std::count(after.begin(), after.end(), "Exit Korvana?"), 0) << asked.join(" | ").toStdString();
  EXPECT_FALSE(Form->isVisible());
  ClearProgramEndRequest();
}

// Two database changes in one start, from the preconfigured data source (on a copy of the demo
// database) to the demo file and back: after each, the analyst's steps leave what they leave after
// a fresh start, and every later step, also after the release of a save's results manager, stays
// on the database changed to. The window after the second change goes to
// test-artifacts/second-database-change.png.
TEST_F(ReconnectWalkthrough, AfterTwoSwitchesInOneStartTheAnalysisIsThatOfAFreshStart) {
  StartWindow();
  PickAalvik();
  const TWritten fresh = AnalyseExportAndTest(Root, true);
  CloseWindow();

  TearDown();
  SetUp();
  const fs::path copy = swtest::DsnFolder() / "demo.mdb";
  fs::copy_file(Database, copy, fs::copy_options::overwrite_existing);
  swtest::RegisterDataSource("Demo_DB", copy);
  StartWindow("Demo_DB");
  ASSERT_EQ(TDatabaseBroker::Instance().DataSourceName(), "Demo_DB");
  const fs::path fileFolder = Root / "file", odbcFolder = Root / "odbc";
  fs::create_directories(fileFolder);
  fs::create_directories(odbcFolder);
  // The Vosk files last imported on the data source.
  const std::string voskFolder = (Root / "vosk").string() + "/";
  fs::create_directories(Root / "vosk");
  TCookieTool(TCookieTool::getIniDir() + "Cookie.ini").updateSetting("ImportVoskFrame", "FolderWithInputFiles", voskFolder);

  struct TChange {
    const char* Name;
    std::function<void(TFormDatabaseSwitcher&)> Choose;
    std::string DataSource;
    fs::path Folder;
    std::string VoskFolder;
    fs::path File;  // the database file, the data source's own for the data source
  };
  const TChange changes[] = {
      {"to the file", [&](TFormDatabaseSwitcher& aSwitcher) { ChooseFile(aSwitcher, Database); }, Database.string(),
       fileFolder, TSettingsBroker::GetHomeFolder(), Database},
      {"back to the data source", [](TFormDatabaseSwitcher& aSwitcher) { aSwitcher.RadioBtnDsn->click(); }, "Demo_DB",
       odbcFolder, voskFolder, copy},
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.Name);
    ChangeDatabase(change.Choose);
    EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), change.DataSource);
    EXPECT_TRUE(Form->LeftFrame()->NavigationMapBrowser()->LocationURL().toString().endsWith("/maps/plugincheck.htm"))
        << Form->LeftFrame()->NavigationMapBrowser()->LocationURL().toString().toStdString();
    ExpectSaveRefusedWithoutModel(change.File);
    PickAalvik();
    ExpectDataViewOfTheSelection();
    const TWritten after = AnalyseExportAndTest(change.Folder, true);
    EXPECT_EQ(after.TrendPage, fresh.TrendPage);
    EXPECT_EQ(after.ModelHeader, fresh.ModelHeader);
    EXPECT_EQ(after.Exported, fresh.Exported);
    EXPECT_EQ(after.ModelFile, fresh.ModelFile);
    EXPECT_EQ(after.Results, fresh.Results);
    // A new selection releases the save's results manager and with it the connection; the next
    // query opens the database changed to again, not the one the INI file names.
    PickAalvik();
    EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), change.DataSource);
    const TDataManagement management = DataManagement();
    EXPECT_EQ(management.Target, change.DataSource);
    EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), change.DataSource);
    // The Vosk page's folder: the one stored for the preconfigured data source only while the
    // program is on it, else the home folder, as after a fresh start on that database.
    EXPECT_EQ(management.Log.rfind("Scanning folder " + change.VoskFolder + " ...", 0), 0u) << management.Log;
  }
  EXPECT_TRUE(Form->grab().save(
      QString::fromStdString((windowtest::ArtifactsFolder() / "second-database-change.png").string())));
  EXPECT_EQ(fresh.TrendPage, "1990-2019 target 2020, years 30/30/0, windows 27, points 30, Resulting trend is linear")
      << "the demo's page";
  CloseWindow();
}
