// The moving-average analysis in the main window on a copy of the demo database: pick region,
// crop and dekad, fit a linear trend on the time-trend page, enter the moving-average page, widen
// the window and ask for more windows, run, keep the chart, choose the moving average and save it
// with a description; the rows it leaves are read back (moving-average-output.png, sma_model.bmp).
// Then the page's settings are exported to a file of their own and opened again, which puts the
// options back on the page. Beside it the report of the moving average, opened from its link
// and saved as a web archive that headless Chromium shows (moving-average-report.png).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest/QTest>
#include <cmath>
#include <sqlite3.h>

#include "ChromiumTestSupport.h"
#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UIndicatorsFrameMavg.h"
#include "analysis/UModelDetailsFrameMavg.h"
#include "analysis/UMovingAverageFrame.h"
#include "analysis/UOptionsFrameMavg.h"
#include "analysis/UOutputFrameMavg.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "app/UTimetrendFrame.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "framework/USqlTimeStamp.h"
#include "framework/UTextUtilities.h"
#include "framework/UUserMessage.h"
#include "ui/UChart.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

using windowtest::Fixed;
using windowtest::Number;
using windowtest::Query;

class MovingAverageWalkthrough : public windowtest::TAnalysisWalkthrough {};

TEST_F(MovingAverageWalkthrough, AnalystRunsAndSavesAMovingAverageModel) {
  // The demo selection and the time trend: 1990 - 2019, target year 2020, linear.
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoTrend());

  // The moving-average page opens on its indicators page, which needs nothing.
  auto* frame = dynamic_cast<TMovingAverageFrame*>(OpenAnalysisPage(mpMovingAverage));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->PageReachedByUser(), 0) << Log();
  EXPECT_EQ(frame->IndicatorsFrameMavg->LblNoNeed->text(), "No need to select indicators.");
  EXPECT_FALSE(Form->ActSaveSettings->isEnabled());
  Form->Actions()->UpdateActions();
  EXPECT_TRUE(Form->findChild<QAction*>("MiRun")->isEnabled());

  // Options: the INI defaults, then a window of 6 years and at least 4 windows.
  frame->IndicatorsFrameMavg->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), 1);
  TOptionsFrameMavg* options = frame->OptionsFrameMavg;
  options->SetBeep({});
  EXPECT_EQ(options->WindowSize(), 5);
  EXPECT_EQ(options->MinNumYearsWithData(), 3);
  EXPECT_EQ(options->MinNumWindows(), 3);
  options->SpinWindowSizeUp->click();
  options->SpinMinimumNumWindowsUp->click();
  options->SpinMinNumYearsWithDataDown->click();  // refused: not below 3
  EXPECT_EQ(options->WindowSize(), 6);
  EXPECT_EQ(options->MinNumYearsWithData(), 3);
  EXPECT_EQ(options->MinNumWindows(), 4);
  Picture("moving-average-options.png");

  // Tools > Run: the output.
  Form->findChild<QAction*>("MiRun")->trigger();
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), 2) << Log();
  TOutputFrameMavg* output = frame->OutputFrameMavg;
  ASSERT_TRUE(output->Result().Computed) << Log();
  const TMovingAverageResult& r = output->Result();
  EXPECT_EQ(output->AdvEdtNumWindowsUsed->text().toInt(), r.NumWindowsUsed);
  EXPECT_GE(r.NumWindowsUsed, 4);
  const TGridModel& grid = *output->GridModel;
  EXPECT_EQ(grid.Text(1, 1), "none");
  EXPECT_EQ(grid.Text(1, 2), "Simple moving average");
  EXPECT_TRUE(grid.Cell(1, 2).Anchor.startsWith("1&"));
  EXPECT_EQ(grid.IsChecked(0, 1), r.TrendRmse <= r.Rmse + 5e-4) << "the smaller error is preselected";
  Form->Actions()->UpdateActions();
  EXPECT_TRUE(Form->ActSaveSettings->isEnabled());
  Picture("moving-average-output.png");

  // The chart through its pop-up menu.
  ASSERT_NO_FATAL_FAILURE(SaveChartAs(*output->RChart, "sma_model.bmp"));

  // The analyst chooses the moving average and saves it with a description.
  QTest::mouseClick(output->AdvStringGridOutput->viewport(), Qt::LeftButton, {},
                    output->AdvStringGridOutput->CellRect(0, 2).center());
  uitest::ProcessEvents();
  ASSERT_TRUE(grid.IsChecked(0, 2));
  EXPECT_FALSE(grid.IsChecked(0, 1));
  double forecast = 0;
  std::string anchor;
  ASSERT_TRUE(output->ResultIsAvailable(forecast, anchor));
  std::string run, where;
  const auto proposed = [](const QString& aText) {
    EXPECT_TRUE(aText.startsWith("Moving average model for Soft wheat in ") && aText.endsWith(" for dekad 15"))
        << aText.toStdString();
  };
  ASSERT_NO_FATAL_FAILURE(SaveModelAs(*output->BitBtnSave, "Walkthrough moving average", run, where, proposed));
  EXPECT_EQ(run, "8|1|15|M|2020");
  EXPECT_EQ(Query(Database, "SELECT START_YEAR, END_YEAR, ORDER_OF_TIMETREND, TRANSFORM_YEARS, YEAR_OFFSET, WINDOW_SIZE, "
                            "MIN_NUM_YRS_WITH_DATA, MIN_NUM_WINDOWS, CONST_COEF FROM MODEL_MAVG_INDICATIFS" + where),
            (std::vector<std::string>{"1990|2019|0|None|1980|6|3|4|0.0"}));
  EXPECT_NEAR(Number(Database, "SELECT RMSQ_ERR_PRED FROM MODEL_MAVG_INDICATIFS" + where), r.Rmse, 5e-4);
  EXPECT_NEAR(Number(Database, "SELECT STD_ERR_PRED_NEW FROM MODEL_MAVG_INDICATIFS" + where), r.StdErrPredNew, 5e-4);
  EXPECT_NEAR(Number(Database, "SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION" + where), forecast, 1e-9);
  EXPECT_NEAR(forecast, r.Forecast, 5e-4);
  const auto setting = [&](const char* aName) { return ModelSetting(where, aName); };
  EXPECT_EQ(setting("Description"), "Walkthrough moving average");
  EXPECT_EQ(std::stoi(setting("WindowSize")), 6);
  EXPECT_EQ(std::stoi(setting("MinNumYearsWithData")), 3);
  EXPECT_EQ(std::stoi(setting("MinNumWindows")), 4);

  // Export into a file of its own, then open it again after the options changed: the page takes
  // the file's options back.
  TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
    if (QCheckBox* append = aDialog.findChild<QCheckBox*>()) append->setChecked(false);
    return static_cast<int>(QDialog::Accepted);
  });
  const fs::path exported = Root / "movingaverage.csv";
  Dialogs->AnswerFile(QString::fromStdString(exported.string()));
  Form->ActExportSettings->trigger();
  uitest::ProcessEvents();
  const std::string text = testfiles::ReadFile(exported);
  EXPECT_NE(text.find("\"8\",\"1\",\"15\",\"M\",\"WindowSize\",\"6\""), std::string::npos) << text;
  Form->findChild<QAction*>("MiRun")->trigger();
  uitest::ProcessEvents();
  frame->SetActivePageIndex(1);
  options->SpinWindowSizeUp->click();
  options->SpinMinimumNumWindowsDown->click();
  ASSERT_EQ(options->WindowSize(), 7);
  Dialogs->AnswerFile(QString::fromStdString(exported.string()));
  Dialogs->AnswerMessage(dbYes);
  EXPECT_TRUE(Form->Actions()->OpenSettings());
  uitest::ProcessEvents();
  EXPECT_EQ(Form->PageControlMain()->currentIndex(), mpMovingAverage) << Log();
  EXPECT_EQ(options->WindowSize(), 6);
  EXPECT_EQ(options->MinNumWindows(), 4);
  EXPECT_TRUE(Form->LogMemo()->Lines().contains(QString::fromStdString("File " + exported.string() + " opened.")))
      << Log();

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
}

// The analyst opens the report of the moving average from its link on the output page and saves
// it as a web archive, which headless Chromium shows with its title, its values and every graph.
TEST_F(MovingAverageWalkthrough, AnalystReadsAndSavesTheModelReport) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoTrend());
  auto* frame = dynamic_cast<TMovingAverageFrame*>(OpenAnalysisPage(mpMovingAverage));
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->PageControl->isTabEnabled(3)) << "the report opens with a link";
  frame->IndicatorsFrameMavg->BitBtnNext->click();
  uitest::ProcessEvents();
  Form->Actions()->UpdateActions();
  ASSERT_TRUE(Form->findChild<QAction*>("MiRun")->isEnabled());
  Form->findChild<QAction*>("MiRun")->trigger();
  uitest::ProcessEvents();
  TOutputFrameMavg* output = frame->OutputFrameMavg;
  ASSERT_TRUE(output->Result().Computed) << Log();

  // A click on the moving average's link opens its report.
  ASSERT_TRUE(output->GridModel->Cell(1, 2).Anchor.startsWith("1&"));
  QTest::mouseClick(output->AdvStringGridOutput->viewport(), Qt::LeftButton, {},
                    output->AdvStringGridOutput->CellRect(1, 2).center());
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), 3) << Log();
  EXPECT_TRUE(frame->PageControl->isTabEnabled(3));
  TModelDetailsFrameMavg* details = frame->ModelDetailsFrameMavg;
  ASSERT_TRUE(details->ShowsReport()) << Log();
  const TStringList& keys = details->KeyValues();
  EXPECT_EQ(keys.Values("NutsName"), "Aalvik Coast");
  EXPECT_EQ(keys.Values("ModelType"), "Simple moving average");
  EXPECT_NEAR(Fixed(keys.Values("PRED")), output->Result().Forecast, 5e-4);
  EXPECT_NEAR(Fixed(keys.Values("RMSQ_ERR_PRED")), output->Result().Rmse, 5e-4);
  Form->Actions()->UpdateActions();
  QAction* save = Form->findChild<QAction*>("SaveModelDetailsAsMHT1");
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->isEnabled());
  Picture("moving-average-report.png");

  fs::path archive;
  ASSERT_NO_FATAL_FAILURE(SaveReportAs(*save, "moving-average-report.mht", archive));

  // Chromium shows the archive: its title, a table value and every graph, drawn.
  const std::string dom = chromiumtest::DumpDom(archive, Root / "chromium-dom");
  EXPECT_NE(dom.find("Moving average model details"), std::string::npos);
  EXPECT_NE(dom.find(keys.Values("PRED")), std::string::npos);
  EXPECT_NE(dom.find("<td>2019</td>"), std::string::npos) << "a case-statistics row";
  const QImage shot = chromiumtest::Screenshot(archive, windowtest::ArtifactsFolder() / "moving-average-report-chromium.png",
                                               1000, 3200, Root / "chromium-shot");
  ASSERT_FALSE(shot.isNull()) << "no screenshot";
  const fs::path folder = fs::path(details->GetURL().toLocalFile().toStdString()).parent_path();
  for (int graph : {1, 2, 4, 14}) {
    SCOPED_TRACE(graph);
    QImage bitmap;
    ASSERT_TRUE(bitmap.load(QString::fromStdString((folder / ("graph" + std::to_string(graph) + ".bmp")).string())));
    EXPECT_GT(chromiumtest::DrawnPixels(bitmap), 2000) << "the graph has its axes, points and lines";
    EXPECT_TRUE(chromiumtest::ShowsPicture(shot, bitmap)) << "Chromium shows the graph";
  }

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
}

}  // namespace
