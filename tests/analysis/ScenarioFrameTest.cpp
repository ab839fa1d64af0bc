// The scenario frame and its pages on a copy of the demo database, offscreen: the options page's
// per-cent view, spin stops, INI defaults and preference file; the indicators page's lists; the
// frame's settings, its steps and what the output page says when a number cannot be given; the
// record of a chosen model; the print of the output page and of the report. A picture of the
// output page and its print (scenario-output.pdf) go to test-artifacts/.

#include <gtest/gtest.h>

#include <QApplication>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <map>

#include "AnalysisTestSupport.h"
#include "ExpectError.h"
#include "FakeDialogs.h"
#include "PdfTestSupport.h"
#include "UiTestApplication.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UModelDetailsFrameScen.h"
#include "analysis/UOptionsFrameScen.h"
#include "analysis/UOutputFrameScen.h"
#include "analysis/UScenarioFrame.h"
#include "analysis/UScenarioModelRecord.h"
#include "models/UModelIndicatifs.h"
#include "framework/UArrayManager.h"
#include "framework/UCookieTool.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"

namespace fs = std::filesystem;

namespace {

using analysistest::TMessages;

// A number written with '.', whatever the locale the test runs in.
double StrToFloatFixed(const std::string& aText) {
  double value = std::nan("");
  TryStrToFloatFixed(aText, value);
  return value;
}

fs::path Artifacts() {
  const fs::path folder = fs::path(KORVANA_BIN_DIR).parent_path() / "test-artifacts";
  fs::create_directories(folder);
  return folder;
}

// The least-squares line through the past yields of the array manager's selection, over every
// observation (the target year last), as the time-trend page leaves it in the settings manager.
void FitLinearTrend() {
  TArrayManager& arrays = TArrayManager::Instance();
  const TYearArray years = arrays.GetCropYears();
  const TYieldArray yields = arrays.GetYields();
  const int n = arrays.NumObservations(), m = n - 1;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 1; i <= m; ++i) {
    sx += years[i], sy += yields[i], sxx += years[i] * years[i], sxy += years[i] * yields[i];
  }
  const double b = (m * sxy - sx * sy) / (m * sxx - sx * sx), a = (sy - b * sx) / m;
  TYieldArray trend{};
  for (int i = 1; i <= n; ++i) trend[i] = a + b * years[i];
  TSettingsManager::Instance().SetFittedTrend(trend);
}

using analysistest::THideCounter;

class ScenarioFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::Application();
    analysistest::FreshDemo("MinNumPComps=2\nMinPercOfVar=80\nMinNumSimYears=3\nMinN=10");
    TSettings& current = TSettingsManager::Instance().Settings();
    current.SetNUTS_CODE(8);
    current.SetSTAT_CROP_NO(1);
    current.SetDECADE(15);
    current.SetTARGET_YEAR(2020);
    current.SetANALYSIS("S");
    for (const auto& [name, value] : std::map<std::string, std::string>{{"TargetYear", "2020"},
                                                                          {"StartYear", "1990"},
                                                                          {"EndYear", "2019"},
                                                                          {"ExcludedYears", ""},
                                                                          {"TrendModelType", "Linear"},
                                                                          {"TransformType", "None"},
                                                                          {"YearOffset", "1980"},
                                                                          {"OrderOfTimetrend", "1"},
                                                                          {"NumInclYears", "30"}})
      SetPropValue(current, name, TFieldValue(value));
    TArrayManager& arrays = TArrayManager::Instance();
    arrays.SetNutsCode(8);
    arrays.SetStatCropNo(1);
    arrays.SetDecade(15);
    arrays.SetStartYear(1990);
    arrays.SetEndYear(2019);
    arrays.SetTargetYear(2020);
    arrays.SetExcludedYears("1900");
    FitLinearTrend();
  }
  void TearDown() override { analysistest::FreeSingletons(); }

  static TAnalysisPageContext Host(const std::string& aTransform = "None", int aOffset = 1980) {
    TAnalysisPageContext values;
    values.NutsCode = 8;
    values.StatCropNo = 1;
    values.Decade = 15;
    values.StartYear = 1990;
    values.EndYear = 2019;
    values.TargetYear = 2020;
    values.ExcludedYears = "1900";
    values.YearOffset = aOffset;
    values.TransformType = aTransform;
    values.SelectedTrend = 1;
    return values;
  }

  // A frame as the main window holds it: the host prepares each sub-page the analyst moves to.
  std::unique_ptr<TScenarioFrame> NewFrame(TAnalysisPageContext aHost = Host()) {
    auto frame = std::make_unique<TScenarioFrame>();
    frame->resize(1200, 700);
    frame->SetHostHandler([aHost](TFrameWithPageControl& aFrame) {
      static_cast<TScenarioFrame&>(aFrame).HostSubPageChange(aHost);
    });
    frame->Activate();
    frame->Reset();
    frame->SetActivePageIndex(0);
    frame->SubPageChanged();
    return frame;
  }

  // Selects the rows of the codes in the available list and presses ">".
  static void Add(TScenarioFrame& aFrame, std::initializer_list<const char*> aCodes) {
    QTreeWidget* list = aFrame.IndicatorsFrameScen->ColumnListBoxAvailable;
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      for (const char* code : aCodes)
        if (TIndicatorsFrame::CodeOf(list->topLevelItem(i)) == code) list->topLevelItem(i)->setSelected(true);
    aFrame.IndicatorsFrameScen->SpeedButtonAddSome->click();
  }
  static void GoTo(TScenarioFrame& aFrame, int aTab) { aFrame.PageControl->setCurrentIndex(aTab); }
  static QString Anchors(const TOutputFrameScen& aPage) {
    return aPage.OutputModel->Cell(1, 1).Anchor + aPage.OutputModel->Cell(1, 2).Anchor +
           aPage.OutputModel->Cell(1, 3).Anchor;
  }
};

TEST_F(ScenarioFrame, OptionsPageShowsPerCentStopsAtItsLimitsAndTakesTheIniDefaults) {
  TOptionsFrameScen page;
  page.SetMinExplVariance(0.9);
  EXPECT_EQ(page.AdvEditMinPercOfVar->text(), "90.0");
  page.AdvEditMinPercOfVar->setText("85.0");
  EXPECT_DOUBLE_EQ(page.MinExplVariance(), 0.85);
  page.SetCalibrationMode(true);
  EXPECT_FALSE(page.CalibrationMode()) << "the scenario page has no calibration mode";

  // Spin presses: a stop beeps and keeps the value; otherwise one step, not beyond the stop.
  struct TCase {
    const char* why;
    const char* edit;
    const char* text;
    bool up;
    const char* expected;
  } cases[] = {
      {"percentage down from 0.1", "AdvEditMinPercOfVar", "0.1", false, "0.1"},
      {"percentage up from 100", "AdvEditMinPercOfVar", "100.0", true, "100.0"},
      {"percentage up to the stop", "AdvEditMinPercOfVar", "99.5", true, "100.0"},
      {"percentage down one step", "AdvEditMinPercOfVar", "80.0", false, "79.0"},
      {"cut-off down from 0.00", "AdvEditCutoffScore1", "0.00", false, "0.00"},
      {"cut-off down a quarter", "AdvEditCutoffScore1", "1.00", false, "0.75"},
      {"components down from 1", "AdvEditMinNumPComps", "1", false, "1"},
      {"similar years up without a stop", "AdvEditMinNumSimYears", "99", true, "100"},
  };
  for (const TCase& c : cases) {
    auto* edit = page.findChild<QLineEdit*>(c.edit);
    ASSERT_NE(edit, nullptr) << c.why;
    edit->setText(c.text);
    page.SetDirty(false);
    page.findChild<QToolButton*>(QString(c.edit) + (c.up ? "Up" : "Down"))->click();
    EXPECT_EQ(edit->text().toStdString(), c.expected) << c.why;
    EXPECT_EQ(page.Dirty(), std::string(c.text) != c.expected) << c.why << ": a press that moves makes the page dirty";
  }

  // While dirty the INI defaults come in; a value that is no integer is refused with its text.
  page.SetDirty(true);
  page.ResetPanels();
  EXPECT_EQ(page.AdvEditMinPercOfVar->text(), "80.0");
  EXPECT_EQ(page.MinSimYears(), 3);
  EXPECT_EQ(page.MinObs(), 10);
  EXPECT_FALSE(page.Dirty());
  analysistest::FreshDemo("MinNumSimYears=three");
  page.SetDirty(true);
  EXPECT_EQ(ErrorOf([&] { page.ResetPanels(); }), "'three' is not a valid integer value");
}

TEST_F(ScenarioFrame, CutoffPreferenceIsWrittenOnlyWhenItChanged) {
  TDatabaseBroker::Instance();  // the preference file applies to the database in use
  const fs::path cookie = TCookieTool::getIniDir() + "Cookie.ini";
  TOptionsFrameScen page;
  page.SetCutoffD1(1.75);
  page.SetCutoffOpt(false);
  page.SaveState();
  ASSERT_EQ(TCookieTool(cookie.string()).getSetting("OptionsFrameScen", "CutoffScore"), "1.75");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(cookie, old);
  page.SaveState();
  EXPECT_EQ(fs::last_write_time(cookie), old) << "unchanged values: no second write";
  page.SetCutoffOpt(true);
  page.SaveState();
  EXPECT_EQ(TCookieTool(cookie.string()).getSetting("OptionsFrameScen", "CutoffOptimisation"), "Y");

  // A fresh page takes both at activation; the score edit is disabled while optimising.
  TOptionsFrameScen fresh;
  fresh.SetCutoffOpt(false);
  fresh.Activate();
  EXPECT_EQ(fresh.AdvEditCutoffScore1->text(), "1.75");
  EXPECT_TRUE(fresh.CutoffOpt());
  EXPECT_FALSE(fresh.AdvEditCutoffScore1->isEnabled());
}

TEST_F(ScenarioFrame, IndicatorsPageListsAndButtons) {
  TMessages messages;
  auto frame = NewFrame();
  TIndicatorsFrameScen* page = frame->IndicatorsFrameScen;
  ASSERT_GT(page->ColumnListBoxAvailable->topLevelItemCount(), 4);
  EXPECT_FALSE(page->SpeedButtonRemoveSome->isEnabled());
  EXPECT_FALSE(page->SpeedButtonRemoveAll->isEnabled());
  EXPECT_EQ(page->GetSelectedIndicators(), "");
  EXPECT_EQ(page->GetStatus("NOSUCH"), -1);
  Add(*frame, {"TAVG", "RAIN", "NDVI"});
  EXPECT_EQ(page->GetStatus("RAIN"), 1);
  EXPECT_EQ(page->GetStatus("RAD"), 0);
  EXPECT_TRUE(page->SpeedButtonRemoveAll->isEnabled());
  // Ordered by the indicators' names, which begin with their numbers.
  std::vector<std::pair<std::string, std::string>> names;
  for (const char* code : {"TAVG", "RAIN", "NDVI"}) names.emplace_back(TArrayManager::CodeToName(code), code);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(page->GetSelectedIndicators(), names[0].second + "," + names[1].second + "," + names[2].second);
  EXPECT_EQ(frame->PageReachedByUser(), 0);
}

TEST_F(ScenarioFrame, SettingsStepsAndTheOptimalCutoff) {
  TMessages messages;
  auto frame = NewFrame();
  // Stored settings: empty counts take their defaults, the page counts as past the options step.
  TScenarioSettings loaded;
  loaded.Assign(TSettingsManager::Instance().Settings());
  for (const auto& [name, value] : std::map<std::string, std::string>{{"IncludedIndicators", "RAIN,TAVG,RAD,CWB,NDVI"},
                                                                        {"MinPCompCount", "2"},
                                                                        {"MinExplVariance", "0.8"},
                                                                        {"CutOffD1", "2.5"},
                                                                        {"MinSimYears", ""},
                                                                        {"MinObs", ""}})
    SetPropValue(loaded, name, TFieldValue(value));
  frame->AssignSettings(loaded);
  EXPECT_EQ(frame->PageReachedByUser(), 1);
  EXPECT_EQ(frame->IndicatorsFrameScen->ColumnListBoxSelected->topLevelItemCount(), 5);
  EXPECT_EQ(frame->OptionsFrameScen->MinSimYears(), 2);
  EXPECT_EQ(frame->OptionsFrameScen->MinObs(), 10);
  EXPECT_EQ(frame->OptionsFrameScen->AdvEditCutoffScore1->text(), "2.50");
  EXPECT_FALSE(frame->OptionsFrameScen->Dirty());

  // A code that could change the query text is refused before anything is shown.
  TScenarioSettings bad;
  bad.Assign(loaded);
  bad.SetIncludedIndicators("RAIN,TAVG';DROP");
  EXPECT_EQ(ErrorOf([&] { frame->AssignSettings(bad); }), "Invalid indicator code in the settings: \"TAVG';DROP\"");
  // A code with a hyphen, as the new-indicator dialog takes it, is no such code.
  bad.SetIncludedIndicators("RAIN,ND-VI");
  EXPECT_EQ(ErrorOf([&] { frame->AssignSettings(bad); }), "");
  frame->AssignSettings(loaded);

  // The output with the optimisation on: the settings carry the optimal cut-off.
  frame->OptionsFrameScen->SetCutoffOpt(true);
  GoTo(*frame, 2);
  TOutputFrameScen* output = frame->OutputFrameScen;
  ASSERT_TRUE(output->Result().has_value());
  ASSERT_GT(output->Result()->OptimalIndex, 0);
  TScenarioSettings retrieved;
  frame->RetrieveSettings(retrieved);
  EXPECT_NEAR(StrToFloatFixed(retrieved.GetCutOffD1()), output->OptimalCutoff(), 1e-9);
  EXPECT_NE(retrieved.GetCutOffD1(), "2.5");
  EXPECT_EQ(retrieved.GetMinExplVariance(), "0.8");
  EXPECT_EQ(retrieved.GetIncludedIndicators(), frame->IndicatorsFrameScen->GetSelectedIndicators());
  QApplication::processEvents();
  frame->grab().save(QString::fromStdString((Artifacts() / "scenario-frame-output.png").string()));

  // Back to the options and forward again: the old output, no new run (the links keep their
  // targets); an option changed: a new run.
  const QString before = Anchors(*output);
  GoTo(*frame, 1);
  GoTo(*frame, 2);
  EXPECT_EQ(Anchors(*output), before);
  GoTo(*frame, 1);
  frame->OptionsFrameScen->findChild<QToolButton*>("AdvEditMinNumSimYearsUp")->click();
  EXPECT_EQ(frame->PageReachedByUser(), 1);
  GoTo(*frame, 2);
  EXPECT_NE(Anchors(*output), before);
  EXPECT_EQ(output->MinSimYears, 3);

  // The record of the chosen model, as the save stores it.
  double forecast = 0;
  std::string anchor;
  ASSERT_TRUE(frame->IsResultAvailable(forecast, anchor));
  frame->PrepareModelDetailsFrame(anchor.substr(0, anchor.find('&')));
  frame->GenerateModelDetails(false, frame->GetResidualMeanSquareFull());
  const auto record = frame->GetIndicatifs();
  auto* scenario = dynamic_cast<TScenarioIndicatifs*>(record.get());
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(scenario->GetSCEN_MODEL_TYPE(), TScenarioModelHelper::ModelTypeToStr(output->Result()->Chosen));
  EXPECT_EQ(scenario->GetSTART_YEAR(), 1990);
  EXPECT_EQ(scenario->GetNUMBER_OF_YEARS(), 30);
}

TEST_F(ScenarioFrame, OutputPageSaysWhyAndShowsNoNumberItCannotGive) {
  TMessages messages;
  // No indicator selected: the warning, the grids stay empty.
  {
    auto frame = NewFrame();
    GoTo(*frame, 1);
    GoTo(*frame, 2);
    EXPECT_TRUE(messages.Holds("Scenario analysis is not possible because no indicators were selected!", umtWarning));
    EXPECT_FALSE(frame->OutputFrameScen->Result().has_value());
    EXPECT_EQ(frame->OutputFrameScen->OutputModel->Text(2, 1), "");
  }
  // A logarithmic transform whose offset does not lie before every year.
  {
    auto frame = NewFrame(Host("Logarithmic", 1995));
    Add(*frame, {"RAIN", "TAVG"});
    GoTo(*frame, 1);
    frame->SetActivePageIndex(2);
    EXPECT_EQ(ErrorOf([&] { frame->HostSubPageChange(Host("Logarithmic", 1995)); }),
              "The year offset 1995 does not lie before every year (first year 1990), as the logarithmic transform "
              "needs; choose an earlier offset on the time-trend page");
    EXPECT_FALSE(frame->OutputFrameScen->Result().has_value());
  }
  // Fewer similar years than asked for: only the trend row, selected; a click elsewhere is refused.
  {
    auto frame = NewFrame();
    Add(*frame, {"RAIN", "TAVG", "RAD"});
    GoTo(*frame, 1);
    frame->OptionsFrameScen->SetCutoffOpt(false);
    frame->OptionsFrameScen->SetCutoffD1(0.01);
    GoTo(*frame, 2);
    TOutputFrameScen* output = frame->OutputFrameScen;
    ASSERT_TRUE(output->Result().has_value());
    EXPECT_EQ(output->SelectedModelType(), smNone);
    EXPECT_FALSE(output->OutputModel->Text(2, 1).isEmpty());
    EXPECT_EQ(output->OutputModel->Text(2, 2), "");
    EXPECT_EQ(output->OutputModel->Text(2, 3), "");
    EXPECT_TRUE(output->LabelNotes->text().contains("Not enough similar years found!"));
    output->SelectModel(smPlain);
    EXPECT_TRUE(messages.Holds("Not enough similar years found!", umtInfo));
    EXPECT_EQ(output->SelectedModelType(), smNone);
    for (int c = 2; c <= 4; ++c) EXPECT_FALSE(output->OutputModel->Text(c, 1).contains("nan", Qt::CaseInsensitive));
    // The link of a similar-years model does not open it.
    frame->OpenModel("1&5");
    EXPECT_NE(frame->GetActivePageIndex(), TFrameWithPageControl::spModelDetails);
    frame->OpenModel("0&5");
    EXPECT_EQ(frame->GetActivePageIndex(), TFrameWithPageControl::spModelDetails);
    // The report of the trend alone, with the output page's options; a reset blanks and disables it.
    TModelDetailsFrameScen* details = frame->ModelDetailsFrameScen;
    EXPECT_TRUE(details->ShowsReport()) << messages.Lines.size();
    EXPECT_TRUE(frame->PageControl->isTabEnabled(TFrameWithPageControl::spModelDetails));
    EXPECT_EQ(details->KeyValues().Values("ModelType"), "None");
    EXPECT_DOUBLE_EQ(details->CutoffD1, 0.01);
    EXPECT_EQ(details->MinSimYears, 3);
    EXPECT_EQ(details->GetModelSpec(), "0");
    frame->Reset();
    EXPECT_FALSE(frame->PageControl->isTabEnabled(TFrameWithPageControl::spModelDetails));
    EXPECT_FALSE(details->ShowsReport());
    EXPECT_TRUE(details->KeyValues().Empty());
  }
}

// Only a model the run computed is saved: the trend alone always, the plain and the weighted
// mean of the residuals with similar years, the weighted one with weights that do not sum to 0.
TEST(ScenarioModelRecord, RefusedModels) {
  TScenarioResult r;
  r.Trend = {true, 5, 1, 1.1};
  r.Plain = {true, 5.2, 0.5, 0.7};
  r.Weighted = {false, 0, 0, 0};
  EXPECT_NO_THROW(CheckScenarioModelSaveable(r, smNone));
  EXPECT_NO_THROW(CheckScenarioModelSaveable(r, smPlain));
  EXPECT_EQ(ErrorOf([&] { CheckScenarioModelSaveable(r, smWeighed); }),
            "The weights of the similar years sum to 0: no distance-weighted forecast to save.");
  r.Plain.Available = false;
  EXPECT_EQ(ErrorOf([&] { CheckScenarioModelSaveable(r, smWeighed); }), "Not enough similar years found!");
  EXPECT_EQ(ErrorOf([&] { CheckScenarioModelSaveable(r, smPlain); }), "Not enough similar years found!");
}

TEST_F(ScenarioFrame, PrintsTheOutputPageOnAFormAndPutsItBack) {
  TMessages messages;
  TFakeDialogs dialogs;
  auto frame = NewFrame();
  frame->show();
  TScenarioSettings loaded;
  loaded.Assign(TSettingsManager::Instance().Settings());
  for (const auto& [name, value] : std::map<std::string, std::string>{{"IncludedIndicators", "RAIN,TAVG,RAD,CWB,NDVI"},
                                                                        {"MinPCompCount", "2"},
                                                                        {"MinExplVariance", "0.8"},
                                                                        {"CutOffD1", "2.5"}})
    SetPropValue(loaded, name, TFieldValue(value));
  frame->AssignSettings(loaded);
  frame->OptionsFrameScen->SetCutoffOpt(false);  // whatever an earlier test left in the preference file
  GoTo(*frame, 2);
  TOutputFrameScen* output = frame->OutputFrameScen;
  ASSERT_TRUE(output->Result().has_value());
  const QString anchors = Anchors(*output);
  int hidden = 0;  // how often the Save button was hidden
  THideCounter counter(*output->BitBtnSave, hidden);
  const auto back = [&](const char* aWhy) {
    SCOPED_TRACE(aWhy);
    EXPECT_EQ(frame->PageControl->widget(2), output);
    EXPECT_EQ(frame->PageControl->tabText(2), "Output");
    EXPECT_EQ(frame->GetActivePageIndex(), 2);
    EXPECT_TRUE(output->isVisible());
    EXPECT_TRUE(output->BitBtnSave->isVisible());
    EXPECT_EQ(Anchors(*output), anchors) << "no step ran";
  };

  EXPECT_EQ(ErrorOf([&] { frame->PrintResults(); }), "There is no default printer.");
  back("no printer");
  dialogs.AnswerDefaultPrinter(QString::fromStdString((analysistest::Root() / "no-folder" / "out.pdf").string()));
  EXPECT_EQ(ErrorOf([&] { frame->PrintResults(); }), "The printer could not be opened.");
  back("a print that fails");

  const fs::path pdf = Artifacts() / "scenario-output.pdf";
  fs::remove(pdf);
  dialogs.AnswerDefaultPrinter(QString::fromStdString(pdf.string()));
  hidden = 0;
  frame->PrintResults();
  back("printed");
  EXPECT_EQ(hidden, 1) << "the Save button is not printed";
  EXPECT_EQ(dialogs.PrintDialogs, 0);
  ASSERT_EQ(pdftest::Pages(pdf).size(), 1u);
  const QImage page = pdftest::PageImage(pdf, 1, 60, Artifacts() / "scenario-output-print.png");
  EXPECT_GT(pdftest::InkedPixels(page), 5000) << "the page's picture";

  // The other sub-pages print nothing (the model-details page prints only a report).
  const int printers = dialogs.DefaultPrinters;
  for (int tab : {0, 1, 3, 4}) {
    frame->SetActivePageIndex(tab);
    frame->PrintResults();
  }
  EXPECT_EQ(dialogs.DefaultPrinters, printers);

  // The report of a model prints with the print dialog.
  frame->SetActivePageIndex(2);
  frame->OpenModel("0&1");
  ASSERT_EQ(frame->GetActivePageIndex(), 3);
  ASSERT_TRUE(frame->ModelDetailsFrameScen->ShowsReport());
  const fs::path report = analysistest::Root() / "scenario-report.pdf";
  dialogs.AnswerPrint(QString::fromStdString(report.string()));
  const int asked = dialogs.PrintDialogs;
  frame->PrintResults();
  EXPECT_EQ(dialogs.PrintDialogs, asked + 1);
  EXPECT_EQ(dialogs.DefaultPrinters, printers);
  EXPECT_FALSE(pdftest::Pages(report).empty());
  fs::copy_file(report, Artifacts() / "scenario-report-print.pdf", fs::copy_options::overwrite_existing);
  // Every year and number of the report's tables, and every word of their headers, printed whole;
  // no heading left at the foot of a page.
  EXPECT_EQ(analysistest::PrintedReportFaults(frame->ModelDetailsFrameScen->GetURL().toLocalFile().toStdString(), pdftest::Text(report)),
            std::vector<std::string>{});
}

}  // namespace
