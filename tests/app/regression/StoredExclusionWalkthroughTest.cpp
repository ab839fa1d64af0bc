// A stored exclusion in the main window on a copy of the demo database: the analyst stores the
// exclusion of 2001 for Aalvik Coast on the yield check (the demo stores 2003 already) and ends
// the program. In a new start the analyst picks the selection again, looks at another dekad and
// back, goes to the regression tab without a visit to the data or time-trend page, opens the
// correlation matrix, runs and saves a regression and tests the saved model for its own region and
// dekad. The years the fit left out
// are those of the saved settings, of the model test's settings and refit, and of the correlation
// window.

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UFormCorrelation.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/UOutputFrameRegr.h"
#include "analysis/URegressionFrame.h"
#include "app/UDataDefinitionFrame.h"
#include "app/UExcludedYearSaveForm.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "app/UYieldCheckFrame.h"
#include "datamgmt/UFormSaveModelTestResults.h"
#include "datamgmt/UFormSettingsView.h"
#include "datamgmt/UFrameSettingsDuplicator.h"
#include "framework/USettingsBroker.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

using windowtest::Query;

class StoredExclusionWalkthrough : public windowtest::TWindowTest {
 protected:
  void TearDown() override {
    TOutputFrame::SetDialogRunner({});
    TExcludedYearSaveForm::SetRunner({});
    TFormCorrelation::SetModalRunner({});
    SetExcludedYearSaveForm(nullptr);
    SetFormCorrelation(nullptr);
    windowtest::TWindowTest::TearDown();
  }
  std::unique_ptr<TFormMain> Start() {
    FreeSingletons();
    auto form = NewMainWindow();
    windowtest::PickDemoSelection(*form);
    return form;
  }
  static std::string Log(TFormMain& aForm) { return aForm.LogMemo()->Lines().join(" / ").toStdString(); }
  static void AddFree(TRegressionFrame& aFrame, const char* aCode) {
    windowtest::AddIndicator(aFrame, aCode, aFrame.IndicatorsFrameRegr->SpeedButtonAddToFree);
  }

  // On the yield check with "Allow saving of exclusions" ticked, 2001 unticked and stored.
  void StoreTheExclusionOf2001(TFormMain& aForm) {
    ASSERT_NO_FATAL_FAILURE(StoreExclusions(aForm, {2001}));
    ASSERT_EQ(Query(Database, "SELECT EXCL_YEAR FROM STAT_REGION_EXCLUSIONS WHERE REG_MAP_ID = 8 ORDER BY 1"),
              (std::vector<std::string>{"2001", "2003"}))
        << Log(aForm);
  }
  // On the yield check with "Allow saving of exclusions" ticked, each of aYears unticked and stored.
  void StoreExclusions(TFormMain& aForm, std::initializer_list<int> aYears) {
    TExcludedYearSaveForm dialog;
    SetExcludedYearSaveForm(&dialog);
    auto* page = dynamic_cast<TDataDefinitionFrame*>(aForm.DataDefinitionFrame());
    ASSERT_NE(page, nullptr);
    page->PageControl->setCurrentIndex(1);
    uitest::ProcessEvents();
    TYieldCheckFrame* check = page->YieldCheckFrame;
    check->ChkAllowSaving->setChecked(true);
    TExcludedYearSaveForm::SetRunner([](TExcludedYearSaveForm& aDialog) {
      aDialog.edtReason->setText("Hail");
      aDialog.BitBtnOkClick();
      return aDialog.result();
    });
    for (const int year : aYears) windowtest::ClickYearOnTheYieldCheck(*check, year);
    SetExcludedYearSaveForm(nullptr);
    TExcludedYearSaveForm::SetRunner({});
  }
};

TEST_F(StoredExclusionWalkthrough, TheYearsTheFitLeftOutAreThoseOfTheSavedModelItsTestAndTheCorrelations) {
  WriteIni("\n[regression]\nModelingMethod=BestSubset\nStatsToDisplay=YYNYNYNN\nMaxNumFreeIndicators=2\n"
           "[window]\nShowLogWindow=true\n");
  {
    auto form = Start();
    StoreTheExclusionOf2001(*form);
    Dialogs->AnswerMessage(dbOk);
    EXPECT_TRUE(form->close());
  }

  // The selection picked again fits the trend on the way; the analyst looks at dekad 14 and comes
  // back to 15 (a dekad click clears the settings' exclusions) and goes on to the regression tab
  // without a look at the data or time-trend page.
  auto form = Start();
  for (const int row : {2, 3}) {
    QTest::mouseClick(form->LeftFrame()->AdvStringGrid()->viewport(), Qt::LeftButton, {},
                      form->LeftFrame()->AdvStringGrid()->CellRect(8, row).center());
    uitest::ProcessEvents();
  }
  ASSERT_EQ(form->LeftFrame()->Decade(), 15);
  ASSERT_EQ(form->DataDefinitionFrame()->ExcludedYears(), "2001,2003");
  EXPECT_EQ(form->TimetrendFrame()->ExcludedYears(), "2001,2003") << Log(*form);
  EXPECT_EQ(form->TimetrendFrame()->StartYear(), 1990);
  EXPECT_EQ(form->TimetrendFrame()->EndYear(), 2019);

  form->PageControlMain()->setCurrentIndex(mpRegression);
  uitest::ProcessEvents();
  auto* frame = dynamic_cast<TRegressionFrame*>(form->AnalysisFrame(mpRegression)->Widget());
  ASSERT_NE(frame, nullptr);
  for (const char* code : {"RAIN", "TAVG", "NDVI"}) AddFree(*frame, code);

  // The correlation window: the 28 years of 1990 to 2019 that the fit keeps.
  const windowtest::TCorrelationShown shown = windowtest::OpenCorrelation(*form, *frame);
  EXPECT_EQ(shown.Observations, "28") << Log(*form);
  EXPECT_EQ(shown.Missing, "2");

  frame->IndicatorsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  frame->OptionsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_TRUE(frame->OutputFrameRegr->Output().HasResult()) << Log(*form);
  // The largest model listed, whose indicators the model test forces.
  const int chosen = static_cast<int>(frame->OutputFrameRegr->Output().Rows().size()) - 1;
  TGridView* grid = frame->OutputFrameRegr->AdvStringGridOutput;
  grid->scrollTo(grid->model()->index(chosen + 2, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, chosen + 2).center());
  uitest::ProcessEvents();
  TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
    aDialog.findChild<QLineEdit*>()->setText("Stored exclusions");
    return static_cast<int>(QDialog::Accepted);
  });
  frame->OutputFrameRegr->BitBtnSave->click();
  uitest::ProcessEvents();
  form->Actions()->UpdateActions();
  const std::vector<std::string> runs = Query(Database, "SELECT RUN_ID FROM RUN");
  ASSERT_EQ(runs.size(), 1u) << Log(*form);
  const std::string saved = runs[0];
  EXPECT_EQ(Query(Database, "SELECT EXCLUDED_YEAR FROM MODEL_EXCL_YEARS WHERE RUN_ID = " + saved + " ORDER BY 1"),
            (std::vector<std::string>{"2001", "2003"}));
  EXPECT_EQ(Query(Database, "SELECT COALESCE(NULLIF(STRVALUE, ''), NUMVALUE) FROM MODEL_SETTINGS WHERE DESCRIPTION = "
                  "'ExcludedYears' AND RUN_ID = " + saved),
            (std::vector<std::string>{"2001,2003"}));

  // Tools > Test model for other dekads / regions, for the model's own region and dekad, its
  // indicators forced and its trend fixed: the refit is the saved model.
  bool tested = false;
  windowtest::WhenModal<TFormSettingsView>([&](TFormSettingsView& aView) {
    TFrameSettingsDuplicator& duplicator = *aView.FrameSettingsDuplicator;
    for (int i = 0; i < duplicator.CbTargetRegions->count(); ++i)
      if (duplicator.CbTargetRegions->item(i)->text() == "Aalvik Coast")
        duplicator.CbTargetRegions->item(i)->setCheckState(Qt::Checked);
    QTest::mouseClick(duplicator.AdvStringGrid->viewport(), Qt::LeftButton, {},
                      duplicator.AdvStringGrid->CellRect(8, 3).center());
    EXPECT_EQ(duplicator.SelectedDekads(), (std::vector<int>{15}));
    duplicator.ChkFixTrendType->setChecked(true);
    duplicator.ChkForceIndicators->setChecked(true);
    windowtest::WhenModal<TFormSaveModelTestResults>([&](TFormSaveModelTestResults& aResults) {
      aResults.ChkApplyAndSave->setChecked(true);
      tested = true;
      aResults.BitBtnOk->click();
    });
    aView.BitBtnOk->click();
  });
  Dialogs->AnswerFile(QString::fromStdString((Root / "duplicated.csv").string()));
  QAction* test = form->MenuTools->findChild<QAction*>("MiRoutineTestModel");
  ASSERT_TRUE(test != nullptr && test->isEnabled());
  test->trigger();
  uitest::ProcessEvents();
  ASSERT_TRUE(tested) << Log(*form);
  const std::string modelFile =
      testfiles::ReadFile(fs::path(TSettingsBroker::GetAppDataFolder()) / "Temp" / "testmodel.csv");
  EXPECT_NE(modelFile.find("\"ExcludedYears\",\"2001,2003\""), std::string::npos) << modelFile;
  const std::vector<std::string> refits = Query(Database, "SELECT RUN_ID FROM RUN WHERE RUN_ID <> " + saved);
  ASSERT_EQ(refits.size(), 1u) << Log(*form);
  const std::string refit = refits[0];
  EXPECT_EQ(Query(Database, "SELECT EXCLUDED_YEAR FROM MODEL_EXCL_YEARS WHERE RUN_ID = " + refit + " ORDER BY 1"),
            (std::vector<std::string>{"2001", "2003"}));
  // The saved run holds the numbers as the output page shows them.
  EXPECT_EQ(Query(Database, "SELECT COUNT(*) FROM MODEL_INCL_INDICATORS WHERE RUN_ID = " + saved),
            (std::vector<std::string>{"2"}));
  const std::string statistics =
      "SELECT NUMBER_OF_YEARS || '|' || printf('%.3f', RSQ) || '|' || printf('%.3f', RES_STD_DEV) "
      "FROM MODEL_REGR_INDICATIFS WHERE RUN_ID = ";
  EXPECT_EQ(Query(Database, statistics + refit), Query(Database, statistics + saved));
  const std::string forecast = "SELECT printf('%.3f', FORECASTED_YIELD) FROM FOREYIELD_HIS_REGION WHERE RUN_ID = ";
  EXPECT_EQ(Query(Database, forecast + refit), Query(Database, forecast + saved));

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
}

// Exclusions stored on the yield check, then dekad 14 and 15 clicked while the time-trend page
// shows: the regression runs on the time-trend page's period and target year and its model is
// saved, with the stored exclusions and that period in its settings.
TEST_F(StoredExclusionWalkthrough, DekadClicksOnTheTrendPageKeepTheAnalysisOnItsPeriod) {
  WriteIni("\n[window]\nShowLogWindow=true\n");
  auto form = Start();
  ASSERT_NO_FATAL_FAILURE(StoreExclusions(*form, {1995, 2000}));
  ASSERT_EQ(Query(Database, "SELECT EXCL_YEAR FROM STAT_REGION_EXCLUSIONS WHERE REG_MAP_ID = 8 ORDER BY 1"),
            (std::vector<std::string>{"1995", "2000", "2003"}))
      << Log(*form);
  form->PageControlMain()->setCurrentIndex(mpTimetrend);
  uitest::ProcessEvents();
  for (const int row : {2, 3}) {
    QTest::mouseClick(form->LeftFrame()->AdvStringGrid()->viewport(), Qt::LeftButton, {},
                      form->LeftFrame()->AdvStringGrid()->CellRect(8, row).center());
    uitest::ProcessEvents();
  }
  ASSERT_EQ(form->LeftFrame()->Decade(), 15);
  const int first = form->TimetrendFrame()->StartYear(), last = form->TimetrendFrame()->EndYear();
  const int target = form->TimetrendFrame()->TargetYear();

  form->PageControlMain()->setCurrentIndex(mpRegression);
  uitest::ProcessEvents();
  auto* frame = dynamic_cast<TRegressionFrame*>(form->AnalysisFrame(mpRegression)->Widget());
  ASSERT_NE(frame, nullptr);
  for (const char* code : {"RAIN", "RAD", "CWB", "NDVI"}) AddFree(*frame, code);
  // The correlation window shows the period of the fit and counts the years it leaves out.
  const windowtest::TCorrelationShown shown = windowtest::OpenCorrelation(*form, *frame);
  EXPECT_EQ(shown.Period, std::to_string(first) + "-" + std::to_string(last));
  EXPECT_EQ(shown.Missing, "3");
  frame->IndicatorsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  frame->OptionsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_TRUE(frame->OutputFrameRegr->Output().HasResult()) << Log(*form);
  TOutputFrame::SetDialogRunner([](QDialog& aDialog) {
    aDialog.findChild<QLineEdit*>()->setText("After dekad clicks");
    return static_cast<int>(QDialog::Accepted);
  });
  frame->OutputFrameRegr->BitBtnSave->click();
  uitest::ProcessEvents();
  const std::vector<std::string> runs = Query(Database, "SELECT RUN_ID || '|' || TARGET_YEAR FROM RUN");
  ASSERT_EQ(runs.size(), 1u) << Log(*form);
  const std::string run = runs[0].substr(0, runs[0].find('|'));
  EXPECT_EQ(runs[0].substr(runs[0].find('|') + 1), std::to_string(target));
  const auto setting = [&](const char* aName) {
    const std::vector<std::string> rows =
        Query(Database, std::string("SELECT COALESCE(NULLIF(STRVALUE, ''), NUMVALUE) FROM MODEL_SETTINGS WHERE "
                                    "DESCRIPTION = '") + aName + "' AND RUN_ID = " + run);
    return rows.size() == 1 ? rows[0] : std::string("(none)");
  };
  EXPECT_EQ(windowtest::Fixed(setting("StartYear")), first);
  EXPECT_EQ(windowtest::Fixed(setting("EndYear")), last);
  EXPECT_EQ(setting("ExcludedYears"), "1995,2000,2003");
  EXPECT_EQ(Query(Database, "SELECT EXCLUDED_YEAR FROM MODEL_EXCL_YEARS WHERE RUN_ID = " + run + " ORDER BY 1"),
            (std::vector<std::string>{"1995", "2000", "2003"}));
  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
}

}  // namespace
