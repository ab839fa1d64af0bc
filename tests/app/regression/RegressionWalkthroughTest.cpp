// The regression analysis in the main window on a copy of the demo database: pick region, crop
// and dekad, exclude a year on the time-trend page, enter the regression page, choose forced and
// free indicators, run best subsets, choose a model and save it with a description; the rows it
// leaves are read back and a picture of each page is kept; the report of a model printed and
// saved as a web archive that headless Chromium shows. Beside it the commands of the File, Tools
// and Help menus that the regression analysis uses.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QtTest/QTest>
#include <sqlite3.h>

#include "TestFiles.h"
#include "UiTestApplication.h"
#include "ChromiumTestSupport.h"
#include "WindowTestSupport.h"
#include "analysis/UFormCorrelation.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UModelDetailsFrameRegr.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/UOutputFrameRegr.h"
#include "analysis/URegressionFrame.h"
#include "analysis/USavedModels.h"
#include "analysis/USavedModelsFrame.h"
#include "app/UFormMain.h"
#include "app/UFrameDataview.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "framework/UArrayManager.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

using windowtest::AddIndicator;
using windowtest::Query;

class RegressionWalkthrough : public windowtest::TWindowTest {
 protected:
  void TearDown() override {
    TOutputFrame::SetDialogRunner({});
    TMainActions::SetDocumentOpener({});
    windowtest::TWindowTest::TearDown();
  }

  std::unique_ptr<TFormMain> Start() {
    FreeSingletons();
    return NewMainWindow();
  }
  static void ClickItem(QListWidget* aList, const QString& aText) {
    const auto items = aList->findItems(aText, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << aText.toStdString();
    QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, aList->visualItemRect(items[0]).center());
    uitest::ProcessEvents();
  }
  // Region Aalvik Coast (8), Soft wheat (1), the third dekad of May (15).
  static void PickDemoSelection(TFormMain& aForm) {
    TLeftFrame* panel = aForm.LeftFrame();
    ClickItem(panel->NutsareaListbox(), "Korvana");
    ClickItem(panel->NutsareaListbox(), "   Nordmark");
    ClickItem(panel->NutsareaListbox(), "      Aalvik");
    ClickItem(panel->NutsareaListbox(), "         Aalvik Coast");
    QComboBox* crops = panel->CropComboBox();
    const int i = crops->findText("Soft wheat");
    ASSERT_GE(i, 0);
    crops->setCurrentIndex(i);
    emit crops->activated(i);
    uitest::ProcessEvents();
    QTest::mouseClick(panel->AdvStringGrid()->viewport(), Qt::LeftButton, {},
                      panel->AdvStringGrid()->CellRect(8, 3).center());
    uitest::ProcessEvents();
  }
  void Picture(TFormMain& aForm, const char* aName) {
    uitest::ProcessEvents();
    EXPECT_TRUE(aForm.grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / aName).string())));
  }
  QStringList LogLines(TFormMain& aForm) { return aForm.LogMemo()->Lines(); }

};

// On the time-trend page the analyst excludes 2003 through its data view: the span stays 1990 to
// 2019 with target year 2020 and the linear trend.
void Exclude2003OnTheTimetrendPage(TFormMain& aForm) {
  aForm.ShowMainPage(mpTimetrend);
  uitest::ProcessEvents();
  TFormDataview::SetRunner([](TFormDataview& aView) {
    aView.SetExcludedYears("2003");
    return static_cast<int>(QDialog::Accepted);
  });
  QPushButton* viewData = aForm.findChild<QPushButton*>("BitBtnViewData");
  ASSERT_NE(viewData, nullptr);
  viewData->click();
  TFormDataview::SetRunner({});
  uitest::ProcessEvents();
  ITimetrendPage* trend = aForm.TimetrendFrame();
  EXPECT_EQ(trend->StartYear(), 1990);
  EXPECT_EQ(trend->EndYear(), 2019);
  EXPECT_EQ(trend->TargetYear(), 2020);
  EXPECT_EQ(trend->ExcludedYears(), "2003");
}

TEST_F(RegressionWalkthrough, AnalystRunsAndSavesABestSubsetModel) {
  WriteIni(
      "\n[regression]\nModelingMethod=BestSubset\nStatsToDisplay=YYNYNYNN\nMaxNumFreeIndicators=3\n"
      "IndicatorsWithWrongSign=Highlight\nTermsWithNoSignificance=Highlight\n[window]\nShowLogWindow=true\n");
  auto form = Start();
  PickDemoSelection(*form);
  ASSERT_EQ(form->LeftFrame()->NutsCode(), 8);
  ASSERT_EQ(form->LeftFrame()->Decade(), 15);
  Exclude2003OnTheTimetrendPage(*form);

  form->PageControlMain()->setCurrentIndex(mpRegression);
  uitest::ProcessEvents();
  auto* frame = dynamic_cast<TRegressionFrame*>(form->AnalysisFrame(mpRegression)->Widget());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->PageReachedByUser(), 0) << "entering the page ran the indicators step";
  ASSERT_GT(frame->IndicatorsFrameRegr->ColumnListBoxAvailable->topLevelItemCount(), 0);
  EXPECT_FALSE(form->ActSaveSettings->isEnabled());

  AddIndicator(*frame, "CWB", frame->IndicatorsFrameRegr->SpeedButtonAddToForced);
  for (const char* code : {"RAIN", "TAVG", "RAD", "NDVI"})
    AddIndicator(*frame, code, frame->IndicatorsFrameRegr->SpeedButtonAddToFree);
  EXPECT_EQ(frame->IndicatorsFrameRegr->GetForcedIndicators(), "CWB");
  EXPECT_EQ(frame->IndicatorsFrameRegr->GetFreeIndicators(), "RAIN,TAVG,RAD,NDVI");
  Picture(*form, "regression-indicators.png");

  frame->IndicatorsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), 1);
  EXPECT_EQ(frame->OptionsFrameRegr->GetMethod(), rmBestSubset);
  QComboBox* criteria = frame->OptionsFrameRegr->BestModelComboBox;
  const int adjusted = criteria->findText("R-squared adjusted");
  ASSERT_GE(adjusted, 0);
  criteria->setCurrentIndex(adjusted);
  emit criteria->activated(adjusted);
  Picture(*form, "regression-options.png");

  frame->OptionsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), 2);
  const TRegressionOutput& output = frame->OutputFrameRegr->Output();
  ASSERT_TRUE(output.HasResult()) << LogLines(*form).join(" / ").toStdString();
  form->Actions()->UpdateActions();
  EXPECT_TRUE(form->ActSaveSettings->isEnabled());
  // The analyst chooses the largest model listed.
  const int chosen = static_cast<int>(output.Rows().size()) - 1;
  TGridView* grid = frame->OutputFrameRegr->AdvStringGridOutput;
  grid->scrollTo(grid->model()->index(chosen + 2, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, chosen + 2).center());
  uitest::ProcessEvents();
  ASSERT_EQ(output.SelectedRow(), chosen);
  grid->scrollToTop();
  Picture(*form, "regression-output.png");

  // Save with a description typed into the input box.
  TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
    aDialog.findChild<QLineEdit*>()->setText("Walkthrough model");
    return static_cast<int>(QDialog::Accepted);
  });
  frame->OutputFrameRegr->BitBtnSave->click();
  uitest::ProcessEvents();
  EXPECT_TRUE(LogLines(*form).contains("Model and prediction saved to database.")) << LogLines(*form).join(" / ").toStdString();
  const std::vector<std::string> runs = Query(Database, "SELECT RUN_ID, NUTS_CODE, STAT_CROP_NO, DECADE, ANALYSIS, TARGET_YEAR FROM RUN");
  ASSERT_EQ(runs.size(), 1u);
  const std::string run = runs[0].substr(0, runs[0].find('|'));
  EXPECT_EQ(runs[0].substr(runs[0].find('|') + 1), "8|1|15|R|2020");
  EXPECT_EQ(Query(Database, "SELECT START_YEAR, END_YEAR, ORDER_OF_TIMETREND FROM MODEL_REGR_INDICATIFS WHERE RUN_ID = " + run),
            (std::vector<std::string>{"1990|2019|1"}));
  EXPECT_EQ(Query(Database, "SELECT EXCLUDED_YEAR FROM MODEL_EXCL_YEARS WHERE RUN_ID = " + run),
            (std::vector<std::string>{"2003"}));
  std::vector<std::string> codes = Query(Database, "SELECT INDICATOR_CODE FROM MODEL_INCL_INDICATORS WHERE RUN_ID = " + run);
  std::vector<std::string> expected;
  for (const int number : output.ModelIndicatorNumbers(chosen))
    expected.push_back(TArrayManager::Instance().GetIndicatorCode(number));
  std::sort(codes.begin(), codes.end());  // the rows of a model's indicators have no order
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(codes, expected);
  EXPECT_NE(std::find(codes.begin(), codes.end(), "CWB"), codes.end());
  EXPECT_EQ(Query(Database, "SELECT COUNT(*) FROM FOREYIELD_HIS_REGION WHERE FORECASTED_YIELD IS NOT NULL AND RUN_ID = " + run),
            (std::vector<std::string>{"1"}));
  EXPECT_EQ(Query(Database, "SELECT STRVALUE FROM MODEL_SETTINGS WHERE DESCRIPTION = 'Description' AND RUN_ID = " + run),
            (std::vector<std::string>{"Walkthrough model"}));
  EXPECT_EQ(Query(Database, "SELECT COALESCE(NULLIF(STRVALUE, ''), NUMVALUE) FROM MODEL_SETTINGS WHERE DESCRIPTION = 'ModelOrdering' AND RUN_ID = " + run),
            (std::vector<std::string>{"4.0"}));  // a number setting is stored as a number

  // The same model once more: the window asks first; Cancel saves nothing.
  Dialogs->AnswerMessage(dbCancel);
  frame->OutputFrameRegr->BitBtnSave->click();
  uitest::ProcessEvents();
  EXPECT_EQ(Query(Database, "SELECT COUNT(*) FROM RUN"), (std::vector<std::string>{"1"}));
  EXPECT_TRUE(LogLines(*form).contains("Model and prediction were not saved"));

  // Export, not appended to the store: the page's settings into a file of their own; then the store
  // takes the default name, so that the exit's save of the whole table leaves that file alone.
  TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
    aDialog.findChild<QLineEdit*>()->setText("Walkthrough model");
    QCheckBox* append = aDialog.findChild<QCheckBox*>();
    EXPECT_NE(append, nullptr);
    if (append) append->setChecked(false);
    return static_cast<int>(QDialog::Accepted);
  });
  TSettingsBroker* store = form->SettingsBroker();
  const fs::path exported = Root / "exported.csv";
  Dialogs->AnswerFile(QString::fromStdString(exported.string()));
  form->ActExportSettings->trigger();
  uitest::ProcessEvents();
  const std::string text = testfiles::ReadFile(exported);
  EXPECT_EQ(text.rfind("\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\"", 0), 0u) << text;
  EXPECT_NE(text.find("\"8\",\"1\",\"15\",\"R\",\"ForcedIndicators\",\"CWB\""), std::string::npos) << text;
  EXPECT_NE(text.find("Walkthrough model"), std::string::npos);
  EXPECT_EQ(store->GetFilename(), TSettingsBroker::GetAppName() + ".csv");
  EXPECT_EQ(store->GetCurrentLocation(), Root.string() + "/");
  form->SaveMemTableToFile();
  EXPECT_EQ(testfiles::ReadFile(exported), text);

  // File > New: an empty settings file becomes the store's; an existing one is refused.
  Dialogs->AnswerFile(QString::fromStdString((Root / "fresh.csv").string()));
  form->Actions()->MiNewClick();
  EXPECT_EQ(store->GetFilename(), "fresh.csv");
  Dialogs->AnswerFile(QString::fromStdString(exported.string()));
  form->Actions()->MiNewClick();
  EXPECT_EQ(store->GetFilename(), "fresh.csv");
  EXPECT_TRUE(LogLines(*form).contains(QString::fromStdString("Warning: file " + exported.string() +
                                                              " already exists; continuing with file fresh.csv")));

  // Opening the exported file (one model's settings) and retrieving it: the panel moves back to
  // its dekad from another one, and the regression page takes its indicators.
  form->ShowMainPage(mpDataAnalysis);
  QTest::mouseClick(form->LeftFrame()->AdvStringGrid()->viewport(), Qt::LeftButton, {},
                    form->LeftFrame()->AdvStringGrid()->CellRect(10, 3).center());
  uitest::ProcessEvents();
  ASSERT_NE(form->LeftFrame()->Decade(), 15);
  Dialogs->AnswerFile(QString::fromStdString(exported.string()));
  Dialogs->AnswerMessage(dbYes);
  EXPECT_TRUE(form->Actions()->OpenSettings());
  uitest::ProcessEvents();
  EXPECT_EQ(form->LeftFrame()->NutsCode(), 8);
  EXPECT_EQ(form->LeftFrame()->StatCropNo(), 1);
  EXPECT_EQ(form->LeftFrame()->Decade(), 15);
  EXPECT_EQ(form->PageControlMain()->currentIndex(), mpRegression);
  EXPECT_EQ(frame->IndicatorsFrameRegr->GetForcedIndicators(), "CWB");
  EXPECT_TRUE(LogLines(*form).contains(QString::fromStdString("File " + exported.string() + " opened.")))
      << LogLines(*form).join(" / ").toStdString();

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
}

TEST_F(RegressionWalkthrough, SettingsFilesHelpAndRun) {
  WriteIni("\n[window]\nShowLogWindow=true\n");
  auto form = Start();
  TSettingsBroker* store = form->SettingsBroker();
  const std::string currentName = store->GetFilename();
  const std::string currentFolder = store->GetCurrentLocation();
  const std::string before = testfiles::ReadFile(fs::path(currentFolder) / currentName);

  // Another extension (the command goes on with the store's file), a bad header, a file that does
  // not load: none is taken, the store keeps its file. 31 data lines: more than one model's settings.
  std::string good = "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\"\r\n";
  for (int i = 0; i < 31; ++i)
    good += "\"8\",\"1\",\"" + std::to_string(10 + i % 2) + "\",\"R\",\"Description\",\"line " + std::to_string(i) + "\"\r\n";
  struct TCase {
    const char* name;
    std::string content;
    const char* message;
    bool goesOn;
  } cases[] = {
      {"upper.CSV", good, "Warning: only files with extension \"csv\" can be opened; continuing with file ", true},
      {"semicolons.csv", "REG_MAP_ID;STAT_CROP_NO;DECADE;ANALYSIS;SETTING_NAME;VALUE\r\n\"8\",\"1\",\"15\",\"R\",\"a\",\"b\"\r\n",
       "Invalid header detected! Rejecting file semicolons.csv ...", false},
      {"broken.csv", good.substr(0, good.find('\n') + 1) + std::string("\"8\",\"1\",\"15\",\"R\",\"a\",\"b\x01\xff\"\r\n") +
                         "\"x\",\"1\",\"15\",\"R\",\"StartYear\",\"1990\"\r\n" + good.substr(good.find('\n') + 1),
       "could not be opened; continuing with file ", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Root / c.name;
    testfiles::WriteFile(file, c.content);
    Dialogs->AnswerFile(QString::fromStdString(file.string()));
    EXPECT_EQ(form->Actions()->OpenSettings(), c.goesOn);
    EXPECT_EQ(store->GetFilename(), currentName);
    EXPECT_EQ(store->GetCurrentLocation(), currentFolder);
    bool reported = false;
    for (const QString& line : LogLines(*form)) reported = reported || line.contains(c.message);
    EXPECT_TRUE(reported) << LogLines(*form).join(" / ").toStdString();
  }
  form->SaveMemTableToFile();
  EXPECT_EQ(testfiles::ReadFile(fs::path(currentFolder) / currentName), before) << "the store's own file is intact";

  // A file of 31 data lines loads without asking.
  const fs::path many = Root / "many.csv";
  testfiles::WriteFile(many, good);
  Dialogs->AnswerFile(QString::fromStdString(many.string()));
  EXPECT_TRUE(form->Actions()->OpenSettings());
  EXPECT_EQ(store->GetFilename(), "many.csv");

  // Help: the documents of doc/ through the desktop; a missing one is reported.
  QUrl opened;
  TMainActions::SetDocumentOpener([&](const QUrl& aUrl) {
    opened = aUrl;
    return true;
  });
  form->Actions()->MiUserManualClick();
  EXPECT_TRUE(LogLines(*form).contains("User manual not found!"));
  testfiles::WriteFile(ProgramDir / "doc" / "Korvana EULA.pdf", "%PDF-1.4\n");
  form->Actions()->MiLicenseClick();
  EXPECT_TRUE(opened.toLocalFile().endsWith("doc/Korvana EULA.pdf")) << opened.toString().toStdString();

  // Tools > Run on the data-analysis page: reported through the log.
  form->ShowMainPage(mpDataAnalysis);
  form->findChild<QAction*>("MiRun")->setEnabled(true);
  form->findChild<QAction*>("MiRun")->trigger();
  uitest::ProcessEvents();
  EXPECT_TRUE(LogLines(*form).contains("No runnable analysis selected!")) << LogLines(*form).join(" / ").toStdString();

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
}

// The correlation matrix of the chosen indicators, opened from the indicators page as the analyst
// would; the window's picture is kept.
TEST_F(RegressionWalkthrough, AnalystOpensTheCorrelationMatrix) {
  WriteIni("\n[window]\nShowLogWindow=true\n");
  auto form = Start();
  TFormCorrelation correlation(form.get());
  SetFormCorrelation(&correlation);
  PickDemoSelection(*form);
  form->PageControlMain()->setCurrentIndex(mpRegression);
  uitest::ProcessEvents();
  auto* frame = dynamic_cast<TRegressionFrame*>(form->AnalysisFrame(mpRegression)->Widget());
  ASSERT_NE(frame, nullptr);
  for (const char* code : {"NDVI", "RAIN", "CWB", "TAVG", "RAD"})
    AddIndicator(*frame, code, frame->IndicatorsFrameRegr->SpeedButtonAddToFree);

  bool shown = false;
  TFormCorrelation::SetModalRunner([&](TFormCorrelation& aForm) {
    shown = true;
    aForm.show();
    uitest::ProcessEvents();
    EXPECT_EQ(aForm.LblActualNutsname->text(), "Aalvik Coast");
    EXPECT_EQ(aForm.LblActualYears->text(), "1990-2019");
    // The window takes the years of the current settings: the demo's stored exclusion of 2003.
    EXPECT_EQ(aForm.LblActualNumObs->text(), "29");
    EXPECT_EQ(aForm.LblActualMissing->text(), "1");
    QStringList labels;
    for (int p = 1; p < aForm.GridModel->ColCount(); ++p) labels << aForm.GridModel->Text(p, 0);
    EXPECT_EQ(labels, QStringList({"yield", "01", "02", "03", "04", "05", "year"}));
    EXPECT_EQ(aForm.GridModel->Text(1, 2), QString::fromStdString(TCorrelationMatrix::CellText(aForm.Matrix().Value(2, 1), 0.0)));
    EXPECT_EQ(aForm.GridModel->Text(1, 1), "1.000");
    EXPECT_TRUE(aForm.grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / "correlation.png").string())));
    aForm.BitBtnOk->click();
    return aForm.result();
  });
  frame->IndicatorsFrameRegr->BtnCorrelation->click();
  uitest::ProcessEvents();
  TFormCorrelation::SetModalRunner({});
  SetFormCorrelation(nullptr);
  EXPECT_TRUE(shown) << LogLines(*form).join(" / ").toStdString();
  EXPECT_DOUBLE_EQ(correlation.FilterValue(), 0.0);  // the demo INI's

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
}

// The analyst opens the report of a model from its link, prints it to a PDF file and saves it as a
// web archive, which headless Chromium shows with its title, its values and every graph.
TEST_F(RegressionWalkthrough, AnalystReadsPrintsAndSavesTheModelReport) {
  WriteIni(
      "\n[regression]\nModelingMethod=BestSubset\nStatsToDisplay=YYNYNYNN\nMaxNumFreeIndicators=3\n"
      "[window]\nShowLogWindow=true\n");
  auto form = Start();
  form->resize(1280, 900);
  PickDemoSelection(*form);
  // The year offset that the time-trend page writes into the current settings when it fits.
  TSettingsManager::Instance().Settings().SetYearOffset("1980");
  form->PageControlMain()->setCurrentIndex(mpRegression);
  uitest::ProcessEvents();
  auto* frame = dynamic_cast<TRegressionFrame*>(form->AnalysisFrame(mpRegression)->Widget());
  ASSERT_NE(frame, nullptr);
  AddIndicator(*frame, "CWB", frame->IndicatorsFrameRegr->SpeedButtonAddToForced);
  for (const char* code : {"RAIN", "TAVG", "RAD", "NDVI"})
    AddIndicator(*frame, code, frame->IndicatorsFrameRegr->SpeedButtonAddToFree);
  frame->IndicatorsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  frame->OptionsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  const TRegressionOutput& output = frame->OutputFrameRegr->Output();
  ASSERT_TRUE(output.HasResult()) << LogLines(*form).join(" / ").toStdString();
  form->Actions()->UpdateActions();
  QAction* print = form->findChild<QAction*>("MiPrint");
  QAction* save = form->findChild<QAction*>("SaveModelDetailsAsMHT1");
  EXPECT_FALSE(print->isEnabled()) << "no report on the output page";
  EXPECT_FALSE(save->isEnabled());

  // A click on the link of the largest model listed opens its report.
  const int chosen = static_cast<int>(output.Rows().size()) - 1;
  TGridView* grid = frame->OutputFrameRegr->AdvStringGridOutput;
  const TGridModel* cells = frame->OutputFrameRegr->GridModel;
  int linkColumn = -1;
  for (int c = 0; c < cells->columnCount() && linkColumn < 0; ++c)
    if (!cells->Cell(c, chosen + 2).Anchor.isEmpty()) linkColumn = c;
  ASSERT_GE(linkColumn, 0);
  grid->scrollTo(grid->model()->index(chosen + 2, linkColumn));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(linkColumn, chosen + 2).center());
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), 3) << LogLines(*form).join(" / ").toStdString();
  TModelDetailsFrameRegr* details = frame->ModelDetailsFrameRegr;
  ASSERT_TRUE(details->ShowsReport()) << LogLines(*form).join(" / ").toStdString();
  EXPECT_TRUE(frame->PageControl->isTabEnabled(3));
  EXPECT_EQ(details->KeyValues().Values("NutsName"), "Aalvik Coast");
  EXPECT_EQ(details->KeyValues().Values("ExcludedYears"), "2003");
  EXPECT_EQ(details->KeyValues().Values("YearOffset"), "1980");
  form->Actions()->UpdateActions();
  EXPECT_TRUE(print->isEnabled());
  EXPECT_TRUE(save->isEnabled());
  Picture(*form, "regression-report.png");

  // Print: to a PDF file through the print dialog.
  const fs::path pdf = windowtest::ArtifactsFolder() / "regression-report.pdf";
  fs::remove(pdf);
  Dialogs->AnswerPrint(QString::fromStdString(pdf.string()));
  print->trigger();
  uitest::ProcessEvents();
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(testfiles::ReadFile(pdf).substr(0, 5), "%PDF-");
  EXPECT_GT(fs::file_size(pdf), 20000u) << "the page with its graphs";

  // Save report to file: proposes a run number; an existing file is kept when the analyst says No;
  // a name without ".mht" saves nothing and reports nothing.
  const fs::path archive = windowtest::ArtifactsFolder() / "regression-report.mht";
  fs::remove(archive);
  Dialogs->AnswerFile(QString::fromStdString(archive.string()));
  save->trigger();
  uitest::ProcessEvents();
  EXPECT_TRUE(Dialogs->FileDialogs.back().FileName.startsWith("Run"));
  EXPECT_TRUE(Dialogs->FileDialogs.back().FileName.endsWith(".mht"));
  ASSERT_TRUE(fs::exists(archive));
  EXPECT_TRUE(LogLines(*form).contains(QString::fromStdString("Model details saved to file " + archive.string())));
  const auto written = fs::last_write_time(archive);
  const std::size_t messages = Dialogs->Messages.size();
  Dialogs->AnswerFile(QString::fromStdString(archive.string()));
  Dialogs->AnswerMessage(dbNo);
  save->trigger();
  ASSERT_EQ(Dialogs->Messages.size(), messages + 1);
  EXPECT_EQ(Dialogs->Messages.back().Text, "File already exists. Overwrite?");
  EXPECT_EQ(fs::last_write_time(archive), written);
  const int lines = LogLines(*form).size();
  Dialogs->AnswerFile(QString::fromStdString((Root / "report.htm").string()));
  save->trigger();
  EXPECT_FALSE(fs::exists(Root / "report.htm"));
  EXPECT_EQ(LogLines(*form).size(), lines);

  // Chromium shows the archive: its title, a table value and every graph, drawn.
  const std::string dom = chromiumtest::DumpDom(archive, Root / "chromium-dom");
  EXPECT_NE(dom.find("Regression model details"), std::string::npos);
  EXPECT_NE(dom.find(details->KeyValues().Values("RSQ_ADJ")), std::string::npos);
  EXPECT_NE(dom.find("<td>Constant</td>"), std::string::npos);
  const QImage shot = chromiumtest::Screenshot(archive, windowtest::ArtifactsFolder() / "regression-report-chromium.png",
                                               1000, 2600, Root / "chromium-shot");
  ASSERT_FALSE(shot.isNull()) << "no screenshot";
  const fs::path folder = fs::path(details->GetURL().toLocalFile().toStdString()).parent_path();
  for (int graph : {1, 2, 3, 4, 5, 6, 14}) {
    SCOPED_TRACE(graph);
    QImage bitmap;
    ASSERT_TRUE(bitmap.load(QString::fromStdString((folder / ("graph" + std::to_string(graph) + ".bmp")).string())));
    EXPECT_GT(chromiumtest::DrawnPixels(bitmap), 2000) << "the graph has its axes, points and lines";
    EXPECT_TRUE(chromiumtest::ShowsPicture(shot, bitmap)) << "Chromium shows the graph";
  }

  // Without a report (the page blanked) nothing is saved and the log says why.
  details->Reset();
  const std::size_t dialogs = Dialogs->FileDialogs.size();
  save->trigger();
  EXPECT_EQ(Dialogs->FileDialogs.size(), dialogs);
  EXPECT_TRUE(LogLines(*form).contains("There is no model details report to save."));

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
}

// The analyst has looked at the saved models, goes back to the output, opens the report of another
// model than the one selected there and saves: the window asks which model is saved; No saves
// nothing, Yes saves the selected one and shows its report; the saved-models page lists the new run
// without being opened again.
TEST_F(RegressionWalkthrough, SavingFromTheReportAsksWhichModelAndListsTheNewRun) {
  WriteIni(
      "\n[regression]\nModelingMethod=BestSubset\nStatsToDisplay=YYNYNYNN\nMaxNumFreeIndicators=3\n"
      "[window]\nShowLogWindow=true\n");
  auto form = Start();
  form->resize(1280, 900);
  PickDemoSelection(*form);
  TSettingsManager::Instance().Settings().SetYearOffset("1980");
  form->PageControlMain()->setCurrentIndex(mpRegression);
  uitest::ProcessEvents();
  auto* frame = dynamic_cast<TRegressionFrame*>(form->AnalysisFrame(mpRegression)->Widget());
  ASSERT_NE(frame, nullptr);
  AddIndicator(*frame, "CWB", frame->IndicatorsFrameRegr->SpeedButtonAddToForced);
  for (const char* code : {"RAIN", "TAVG", "RAD", "NDVI"})
    AddIndicator(*frame, code, frame->IndicatorsFrameRegr->SpeedButtonAddToFree);
  frame->IndicatorsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  frame->OptionsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  const TRegressionOutput& output = frame->OutputFrameRegr->Output();
  ASSERT_TRUE(output.HasResult()) << LogLines(*form).join(" / ").toStdString();

  // The saved models (none yet), then back to the output: the page keeps having been reached.
  frame->PageControl->setCurrentIndex(TFrameWithPageControl::spSavedModels);
  uitest::ProcessEvents();
  ASSERT_EQ(frame->PageReachedByUser(), TFrameWithPageControl::spSavedModels);
  auto* saved = dynamic_cast<TSavedModelsFrame*>(frame->GetSavedModelsFrame());
  ASSERT_NE(saved, nullptr);
  const TGridModel* runs = saved->GridModel(atRegression);
  EXPECT_EQ(runs->Text(smcRunId, 1), "0") << "no run saved yet";
  frame->PageControl->setCurrentIndex(TFrameWithPageControl::spOutput);
  uitest::ProcessEvents();
  EXPECT_EQ(frame->PageReachedByUser(), TFrameWithPageControl::spSavedModels);

  // The report of another model than the selected one.
  double prediction = 0;
  std::string selected;
  ASSERT_TRUE(frame->IsResultAvailable(prediction, selected));
  selected = selected.substr(0, selected.find('&'));
  const int other = output.SelectedRow() == 0 ? 1 : 0;
  const QString otherTarget = frame->OutputFrameRegr->GridModel->Cell(1, other + 2).Anchor;
  ASSERT_FALSE(otherTarget.isEmpty());
  const std::string shown = otherTarget.toStdString().substr(0, otherTarget.toStdString().find('&'));
  ASSERT_NE(shown, selected);
  frame->OpenModel(otherTarget.toStdString());
  uitest::ProcessEvents();
  ASSERT_EQ(frame->GetActivePageIndex(), TFrameWithPageControl::spModelDetails);
  TModelDetailsFrameRegr* details = frame->ModelDetailsFrameRegr;
  ASSERT_EQ(details->GetModelSpec(), shown);
  form->Actions()->UpdateActions();
  ASSERT_TRUE(form->ActSaveSettings->isEnabled());

  TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
    aDialog.findChild<QLineEdit*>()->setText("Saved from the report");
    return static_cast<int>(QDialog::Accepted);
  });
  const auto plus = [](std::string aSpec) {
    std::replace(aSpec.begin(), aSpec.end(), ',', '+');
    return aSpec;
  };
  const QString question = QString::fromStdString(
      "You are viewing the details of model \"" + plus(shown) + "\" but model \"" + plus(selected) +
      "\" is selected on the Output page, meaning that settings and results for model \"" + plus(selected) +
      "\" will be saved. Continue?");
  // No: nothing saved, nothing reported.
  const int lines = LogLines(*form).size();
  Dialogs->AnswerMessage(dbNo);
  form->ActSaveSettings->trigger();
  uitest::ProcessEvents();
  ASSERT_FALSE(Dialogs->Messages.empty());
  EXPECT_EQ(Dialogs->Messages.back().Text, question);
  EXPECT_EQ(Query(Database, "SELECT COUNT(*) FROM RUN"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(LogLines(*form).size(), lines) << LogLines(*form).join(" / ").toStdString();
  EXPECT_EQ(details->GetModelSpec(), shown) << "the report still shows its model";

  // Yes (the save given up before saved nothing, so no similar model is asked about): the
  // selected model is saved and its report shown; the saved-models page lists the run.
  Dialogs->AnswerMessage(dbYes);
  form->ActSaveSettings->trigger();
  uitest::ProcessEvents();
  EXPECT_EQ(Dialogs->Messages.back().Text, question);
  EXPECT_TRUE(LogLines(*form).contains("Model and prediction saved to database.")) << LogLines(*form).join(" / ").toStdString();
  const std::vector<std::string> run = Query(Database, "SELECT RUN_ID FROM RUN");
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(details->GetModelSpec(), selected);
  EXPECT_TRUE(details->ShowsReport());
  // The record is the report's: its statistics as the report shows them.
  const std::vector<std::string> rsq = Query(Database, "SELECT RSQ FROM MODEL_REGR_INDICATIFS WHERE RUN_ID = " + run[0]);
  ASSERT_EQ(rsq.size(), 1u);
  EXPECT_DOUBLE_EQ(QString::fromStdString(rsq[0]).toDouble(),
                   QString::fromStdString(details->KeyValues().Values("RSQ")).trimmed().toDouble());
  std::vector<std::string> codes = Query(Database, "SELECT INDICATOR_CODE FROM MODEL_INCL_INDICATORS WHERE RUN_ID = " + run[0]);
  std::vector<std::string> expected;
  for (const int number : output.ModelIndicatorNumbers(output.SelectedRow()))
    expected.push_back(TArrayManager::Instance().GetIndicatorCode(number));
  std::sort(codes.begin(), codes.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(codes, expected) << "the indicators of the selected model";
  EXPECT_EQ(runs->Text(smcRunId, 1).toStdString(), run[0]);
  EXPECT_EQ(runs->Text(smcDescription, 1), "Saved from the report");
  Picture(*form, "regression-saved-from-report.png");

  // The report and the output now name the same model: only the question of a repeated save.
  const std::size_t asked = Dialogs->Messages.size();
  Dialogs->AnswerMessage(dbCancel);
  form->ActSaveSettings->trigger();
  uitest::ProcessEvents();
  ASSERT_EQ(Dialogs->Messages.size(), asked + 1);
  EXPECT_NE(Dialogs->Messages.back().Text, question);

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
}

}  // namespace
