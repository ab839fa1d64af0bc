// The scenario analysis in the main window on a copy of the demo database: pick region, crop and
// dekad, fit a linear trend on the time-trend page, enter the scenario page, choose five
// indicators, switch the cut-off optimisation on, run, keep the similar-years chart and save the
// model with a description; the rows it leaves are read back and a picture of the output page is
// kept (scenario-output.png, simyears.bmp). The report of the saved model opens from its link and
// is saved as a web archive, which headless Chromium shows with its values and every graph. Then
// the settings are exported and opened again.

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
#include "analysis/UFormSynchronise.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UModelDetailsFrameScen.h"
#include "analysis/UOptionsFrameScen.h"
#include "analysis/UOutputFrameScen.h"
#include "analysis/UScenarioFrame.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "app/UTimetrendFrame.h"
#include "framework/UFixedFormat.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "framework/USqlTimeStamp.h"
#include "framework/UUserMessage.h"
#include "ui/UChart.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

using windowtest::Choose;
using windowtest::Fixed;
using windowtest::Number;
using windowtest::Query;

class ScenarioWalkthrough : public windowtest::TAnalysisWalkthrough {};

TEST_F(ScenarioWalkthrough, AnalystRunsAndSavesAnOptimisedScenarioModel) {
  // The demo selection and the time trend: 1990 - 2019, target year 2020, linear.
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoTrend("\n[scenario]\nMinNumPComps=2\nMinPercOfVar=80\nMinNumSimYears=3\nMinN=10"));

  // The scenario page opens on its indicators.
  auto* frame = dynamic_cast<TScenarioFrame*>(OpenAnalysisPage(mpScenario));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->PageReachedByUser(), 0) << Log();
  TIndicatorsFrameScen* indicators = frame->IndicatorsFrameScen;
  ASSERT_GT(indicators->ColumnListBoxAvailable->topLevelItemCount(), 0) << Log();
  EXPECT_FALSE(Form->ActSaveSettings->isEnabled());
  TFormSynchronise::SetAnswerer([] { return TFormSynchronise::saYes; });
  indicators->ColumnListBoxAvailable->clearSelection();
  for (int i = 0; i < indicators->ColumnListBoxAvailable->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = indicators->ColumnListBoxAvailable->topLevelItem(i);
    const std::string code = TIndicatorsFrame::CodeOf(item);
    if (code == "RAIN" || code == "TAVG" || code == "RAD" || code == "CWB" || code == "NDVI") item->setSelected(true);
  }
  indicators->SpeedButtonAddSome->click();
  uitest::ProcessEvents();
  ASSERT_EQ(indicators->ColumnListBoxSelected->topLevelItemCount(), 5) << Log();
  Form->Actions()->UpdateActions();
  EXPECT_TRUE(Form->findChild<QAction*>("MiRun")->isEnabled());

  // Options from the INI file; the analyst switches the optimisation on.
  indicators->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), 1);
  TOptionsFrameScen* options = frame->OptionsFrameScen;
  EXPECT_EQ(options->AdvEditMinPercOfVar->text(), "80.0");
  EXPECT_EQ(options->MinSimYears(), 3);
  Choose(options->CbOptimiseCutoff, "On");
  EXPECT_FALSE(options->AdvEditCutoffScore1->isEnabled());

  // Tools > Run: the output.
  Form->findChild<QAction*>("MiRun")->trigger();
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), 2) << Log();
  TOutputFrameScen* output = frame->OutputFrameScen;
  ASSERT_TRUE(output->Result().has_value()) << Log();
  const TScenarioResult& r = *output->Result();
  ASSERT_GT(r.OptimalIndex, 0) << Log();
  EXPECT_NEAR(output->OptimalCutoff(), 0.1 * r.OptimalIndex, 1e-12);
  ASSERT_GE(static_cast<int>(r.SimilarYears.size()), 3);
  EXPECT_EQ(output->SelectedModelType(), r.Chosen);
  EXPECT_TRUE(output->OutputModel->IsChecked(0, r.Chosen + 1));
  EXPECT_FALSE(output->OutputModel->Text(2, 1).contains("nan", Qt::CaseInsensitive));
  Form->Actions()->UpdateActions();
  EXPECT_TRUE(Form->ActSaveSettings->isEnabled());
  Picture("scenario-output.png");

  // The chart through its pop-up menu.
  ASSERT_NO_FATAL_FAILURE(SaveChartAs(*output->RChart, "simyears.bmp"));

  // Save with a description typed into the input box.
  double forecast = 0;
  std::string anchor;
  ASSERT_TRUE(output->ResultIsAvailable(forecast, anchor));
  std::string run, where;
  ASSERT_NO_FATAL_FAILURE(SaveModelAs(*output->BitBtnSave, "Walkthrough scenario", run, where));
  EXPECT_EQ(run, "8|1|15|S|2020");
  const char* types[] = {"None", "Plain residuals", "Weighed residuals"};
  EXPECT_EQ(Query(Database, "SELECT START_YEAR, END_YEAR, ORDER_OF_TIMETREND, TRANSFORM_YEARS, YEAR_OFFSET, PCOMP_COUNT, "
                            "SCEN_MODEL_TYPE FROM MODEL_SCEN_INDICATIFS" + where),
            (std::vector<std::string>{"1990|2019|1|None|1980|" + std::to_string(r.Chosen == smNone ? 0 : r.NumCompsUsed) +
                                      "|" + types[r.Chosen]}));
  const TScenarioForecast& chosen = r.Chosen == smPlain ? r.Plain : r.Chosen == smWeighed ? r.Weighted : r.Trend;
  // The record is the report's, whose statistics have three decimals.
  EXPECT_NEAR(Number(Database, "SELECT RMSQ_ERR_PRED FROM MODEL_SCEN_INDICATIFS" + where), chosen.Rmse, 0.0005);
  EXPECT_NEAR(Number(Database, "SELECT STD_ERR_PRED_NEW FROM MODEL_SCEN_INDICATIFS" + where), chosen.StdErr, 0.0005);
  EXPECT_NEAR(Number(Database, "SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION" + where), forecast, 1e-9);
  EXPECT_NEAR(forecast, chosen.Forecast, 1e-12);
  if (r.Chosen != smNone) {
    EXPECT_NEAR(Number(Database, "SELECT CUTOFFD FROM MODEL_SCEN_INDICATIFS" + where),
                std::max(r.MaxDistTarget, r.MaxDistOthers), 0.0005);
    std::vector<std::string> years;
    for (int year : r.SimilarYears) years.push_back(std::to_string(year));
    std::sort(years.begin(), years.end());
    EXPECT_EQ(Query(Database, "SELECT SIMILAR_YEAR FROM MODEL_SCEN_SIM_YEARS" + where + " ORDER BY SIMILAR_YEAR"), years);
  }
  const auto setting = [&](const char* aName) { return ModelSetting(where, aName); };
  EXPECT_EQ(setting("Description"), "Walkthrough scenario");
  EXPECT_NEAR(Fixed(setting("CutOffD1")), output->OptimalCutoff(), 1e-9) << "the optimal cut-off, not the edit's";
  EXPECT_NEAR(Fixed(setting("MinExplVariance")), 0.8, 1e-12);
  EXPECT_EQ(setting("IncludedIndicators"), indicators->GetSelectedIndicators());

  // The report of the saved model: a click on its link opens it on the model-details tab.
  QAction* saveReport = Form->findChild<QAction*>("SaveModelDetailsAsMHT1");
  ASSERT_NE(saveReport, nullptr);
  EXPECT_FALSE(frame->PageControl->isTabEnabled(3)) << "no model opened yet";
  TGridView* grid = output->AdvStringGridOutput;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, r.Chosen + 1).center());
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), 3) << Log();
  TModelDetailsFrameScen* details = frame->ModelDetailsFrameScen;
  ASSERT_TRUE(details->ShowsReport()) << Log();
  EXPECT_TRUE(frame->PageControl->isTabEnabled(3));
  const TStringList& keys = details->KeyValues();
  EXPECT_EQ(keys.Values("NutsName"), "Aalvik Coast");
  EXPECT_EQ(keys.Values("ModelType"), types[r.Chosen]);
  EXPECT_NEAR(Fixed(keys.Values("CutoffD1")), output->OptimalCutoff(), 0.005) << "the optimal cut-off";
  EXPECT_NEAR(Fixed(keys.Values("PRED")), chosen.Forecast, 0.0005);
  EXPECT_NEAR(Fixed(keys.Values("RMSQ_ERR_PRED")), chosen.Rmse, 0.0005);
  std::string similarYears;
  for (int year : r.SimilarYears) similarYears += (similarYears.empty() ? "" : ",") + std::to_string(year);
  if (r.Chosen != smNone) {
    EXPECT_EQ(keys.Values("SimilarYears"), similarYears);
  }
  Form->Actions()->UpdateActions();
  EXPECT_TRUE(saveReport->isEnabled());
  Picture("scenario-report.png");

  // Save report to file: the archive, which Chromium shows with its title, a value of its tables
  // and every graph drawn.
  fs::path archive;
  ASSERT_NO_FATAL_FAILURE(SaveReportAs(*saveReport, "scenario-report.mht", archive));
  const std::string dom = chromiumtest::DumpDom(archive, Root / "chromium-dom");
  EXPECT_NE(dom.find("Scenario model details"), std::string::npos);
  EXPECT_NE(dom.find(keys.Values("RMSQ_ERR_PRED")), std::string::npos);
  EXPECT_NE(dom.find("<td>Timetrend linear</td>"), std::string::npos);
  const QImage shot = chromiumtest::Screenshot(archive, windowtest::ArtifactsFolder() / "scenario-report-chromium.png",
                                               1000, 3400, Root / "chromium-shot");
  ASSERT_FALSE(shot.isNull()) << "no screenshot";
  const fs::path folder = fs::path(details->GetURL().toLocalFile().toStdString()).parent_path();
  const int components = std::stoi(keys.Values("NumCompsUsed"));
  for (int graph : {7, 8, 9, 10, 11, 12, 13, 15}) {
    SCOPED_TRACE(graph);
    QImage bitmap;
    ASSERT_TRUE(bitmap.load(QString::fromStdString((folder / ("graph" + std::to_string(graph) + ".bmp")).string())));
    if ((graph != 12 && graph != 13) || components >= 3) {
      EXPECT_GT(chromiumtest::DrawnPixels(bitmap), 1500) << "the graph has its axes, points and lines";
    }
    EXPECT_TRUE(chromiumtest::ShowsPicture(shot, bitmap)) << "Chromium shows the graph";
  }

  // Export into a file of its own: the optimal cut-off travels with the settings.
  TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
    aDialog.findChild<QLineEdit*>()->setText("Walkthrough scenario");
    if (QCheckBox* append = aDialog.findChild<QCheckBox*>()) append->setChecked(false);
    return static_cast<int>(QDialog::Accepted);
  });
  const fs::path exported = Root / "scenario.csv";
  Dialogs->AnswerFile(QString::fromStdString(exported.string()));
  output->BitBtnExport->click();
  uitest::ProcessEvents();
  const std::string text = testfiles::ReadFile(exported);
  EXPECT_NE(text.find("\"8\",\"1\",\"15\",\"S\",\"CutOffD1\",\"" + FormatGeneral6(output->OptimalCutoff()) + "\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"S\",\"IncludedIndicators\",\"" + indicators->GetSelectedIndicators() + "\""), std::string::npos);

  const double optimal = output->OptimalCutoff();
  // Opening that file from another dekad: the scenario page takes its settings, with the file's
  // cut-off and the optimisation off.
  Form->ShowMainPage(mpDataAnalysis);
  QTest::mouseClick(Form->LeftFrame()->AdvStringGrid()->viewport(), Qt::LeftButton, {},
                    Form->LeftFrame()->AdvStringGrid()->CellRect(10, 3).center());
  uitest::ProcessEvents();
  ASSERT_NE(Form->LeftFrame()->Decade(), 15);
  EXPECT_EQ(indicators->ColumnListBoxSelected->topLevelItemCount(), 0) << "a new selection resets the page";
  Dialogs->AnswerFile(QString::fromStdString(exported.string()));
  Dialogs->AnswerMessage(dbYes);
  EXPECT_TRUE(Form->Actions()->OpenSettings());
  uitest::ProcessEvents();
  EXPECT_EQ(Form->LeftFrame()->Decade(), 15);
  EXPECT_EQ(Form->PageControlMain()->currentIndex(), mpScenario);
  EXPECT_EQ(indicators->GetSelectedIndicators(), setting("IncludedIndicators"));
  EXPECT_FALSE(options->CutoffOpt());
  EXPECT_TRUE(options->AdvEditCutoffScore1->isEnabled());
  EXPECT_NEAR(options->CutoffD1(), optimal, 1e-9);
  EXPECT_EQ(frame->PageReachedByUser(), 1);

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
}

// Each model type saved from the output page stores the record of its model-details report: the
// statistics the report computes for that model (with its three decimals), also the components,
// explained variance and cut-off of the trend alone.
TEST_F(ScenarioWalkthrough, EachModelTypeSavesTheRecordOfItsReport) {
  WriteIni(windowtest::kModelsIni);
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoSelection());
  ASSERT_NO_FATAL_FAILURE(windowtest::ChooseDemoTrend(*Form));
  ASSERT_NO_FATAL_FAILURE(RunTheDemoScenario());
  auto& frame = dynamic_cast<TScenarioFrame&>(Frame(mpScenario));
  TOutputFrameScen* output = frame.OutputFrameScen;
  ASSERT_TRUE(output->Result() && output->Result()->Plain.Available && output->Result()->Weighted.Available) << Log();
  TGridView* grid = output->AdvStringGridOutput;
  const std::string where = " WHERE RUN_ID = (SELECT MAX(RUN_ID) FROM MODEL_SCEN_INDICATIFS)";
  for (int type : {smNone, smPlain, smWeighed}) {
    SCOPED_TRACE(type);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, type + 1).center());
    uitest::ProcessEvents();
    ASSERT_EQ(output->SelectedModelType(), type);
    if (type != smNone) Dialogs->AnswerMessage(dbOk);  // the settings saved once already
    SaveCurrentModel(QString("Model type %1").arg(type));
    ASSERT_TRUE(Form->LogMemo()->Lines().contains("Model and prediction saved to database.")) << Log();
    const TStringList& keys = frame.ModelDetailsFrameScen->KeyValues();
    const auto key = [&](const char* aName) {
      const std::string text = keys.Values(aName);
      return text.find_first_not_of(" -") == std::string::npos ? 0.0 : Fixed(text);
    };
    const auto saved = [&](const char* aColumn) {
      return Number(Database, std::string("SELECT ") + aColumn + " FROM MODEL_SCEN_INDICATIFS" + where);
    };
    EXPECT_EQ(Query(Database, "SELECT SCEN_MODEL_TYPE FROM MODEL_SCEN_INDICATIFS" + where),
              std::vector<std::string>{keys.Values("ModelType")});
    const std::pair<const char*, const char*> columns[] = {
        {"RSQ", "RSQ"},
        {"RMSQ_ERR_PRED", "RMSQ_ERR_PRED"},
        {"STD_ERR_PRED_NEW", "STD_ERR_PRED_NEW"},
        {"CONST_COEF", "CONST_COEF"},
        {"TIMETREND_LIN", "TIMETREND_LIN"},
        {"PCOMP_COUNT", "NumCompsUsed"},
        {"PERC_EXPL_VARIANCE", "PercTotalExplVariance"}};
    for (const auto& [column, name] : columns) EXPECT_NEAR(saved(column), key(name), 1e-9) << column;
    EXPECT_NEAR(saved("CUTOFFD"), std::max(key("HighestTolDist1"), key("HighestTolDist2")), 1e-9);
  }
}

}  // namespace
