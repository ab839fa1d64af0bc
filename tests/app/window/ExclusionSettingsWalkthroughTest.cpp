// What the settings store after the analyst excludes a year on the data page of a new start, on a
// copy of the demo database: the time-trend options the page falls back to are those the fit
// and the saved model take, and the saved list of excluded years is that of the fit's period.

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QtTest/QTest>

#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "app/UDataDefinitionFrame.h"
#include "app/UFormMain.h"
#include "app/UTimetrendFrame.h"
#include "app/UYieldCheckFrame.h"
#include "framework/USettingsManager.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace {

using windowtest::Fixed;
using windowtest::Query;

class ExclusionSettings : public windowtest::TAnalysisWalkthrough {
 protected:
  TTimetrendFrame& Trend() { return *dynamic_cast<TTimetrendFrame*>(Form->TimetrendFrame()); }
  static const TSettings& Settings() { return TSettingsManager::Instance().Settings(); }

  // On the yield check, "Allow saving of exclusions" left unticked, the year aYear unticked.
  void UntickOnTheYieldCheck(int aYear) {
    ShowPage(mpDataAnalysis);
    auto* page = dynamic_cast<TDataDefinitionFrame*>(Form->DataDefinitionFrame());
    ASSERT_NE(page, nullptr);
    page->PageControl->setCurrentIndex(1);
    uitest::ProcessEvents();
    TYieldCheckFrame* check = page->YieldCheckFrame;
    ASSERT_FALSE(check->ChkAllowSaving->isChecked());
    windowtest::ClickYearOnTheYieldCheck(*check, aYear);
  }
};

TEST_F(ExclusionSettings, TrendOptionsAndExcludedYearsStoredAreThoseOfTheFit) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoTrend(windowtest::kModelsIni));
  windowtest::Choose(Trend().findChild<QComboBox*>("ModelComboBox"), "Automatic testing up to quadratic");
  ASSERT_EQ(Settings().GetTrendModelType(), "AutoUpToQuadratic");

  // Back on the time-trend page after the exclusion, the page shows the INI's linear trend: the
  // settings hold it, and the fit is linear.
  ASSERT_NO_FATAL_FAILURE(UntickOnTheYieldCheck(1996));
  ShowPage(mpTimetrend);
  EXPECT_EQ(Trend().findChild<QComboBox*>("ModelComboBox")->currentText(), "Linear");
  EXPECT_EQ(Settings().GetTrendModelType(), "Linear");
  EXPECT_EQ(Settings().GetOrderOfTimetrend(), "1");
  EXPECT_EQ(Trend().SelectedTrend(), 1);

  // The regression saved: its settings hold the years the fit left out (the demo stores 2003),
  // within its period.
  ASSERT_NO_FATAL_FAILURE(RunTheDemoRegression());
  SaveCurrentModel("Exclusion of 1996");
  std::string row, where;
  ASSERT_NO_FATAL_FAILURE(OnlySavedRun(row, where));
  EXPECT_EQ(Query(Database, "SELECT EXCLUDED_YEAR FROM MODEL_EXCL_YEARS" + where + " ORDER BY 1"),
            (std::vector<std::string>{"1996", "2003"}));
  EXPECT_EQ(ModelSetting(where, "ExcludedYears"), "1996,2003");
  EXPECT_EQ(ModelSetting(where, "TrendModelType"), "Linear");
  EXPECT_EQ(Fixed(ModelSetting(where, "StartYear")), 1990);
  EXPECT_EQ(Fixed(ModelSetting(where, "EndYear")), 2019);

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
}

}  // namespace
