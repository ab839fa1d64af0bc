// Save current model asks whether a model that seems saved before is to be saved again: only when
// the current settings were saved (or read) before for the analysis they are saved for now. The
// analyst of a new start saves a regression, then a first moving-average model (after cancelling
// its description once) and a first scenario model, then the scenario model once more, on a copy
// of the demo database.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UFormSynchronise.h"
#include "analysis/UIndicatorsFrameMavg.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UMovingAverageFrame.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/UOutputFrame.h"
#include "analysis/URegressionFrame.h"
#include "analysis/UScenarioFrame.h"
#include "app/UFormMain.h"
#include "app/UMainActions.h"
#include "app/UTimetrendFrame.h"
#include "ui/ULogWindow.h"

namespace {

using windowtest::Choose;
using windowtest::Query;

constexpr const char* kSimilar =
    "You're saving a model that seems similar to one saved earlier on - possibly a modified version. Please confirm "
    "to continue with saving";

class SaveQuestion : public windowtest::TWindowTest {
 protected:
  void TearDown() override {
    Form.reset();
    TOutputFrame::SetDialogRunner({});
    TFormSynchronise::SetAnswerer({});
    windowtest::TWindowTest::TearDown();
  }
  std::string Log() const { return Form->LogMemo()->Lines().join(" / ").toStdString(); }
  TFrameWithPageControl& Frame(int aPage) {
    return *dynamic_cast<TFrameWithPageControl*>(Form->AnalysisFrame(aPage)->Widget());
  }
  void Show(int aPage) {
    Form->PageControlMain()->setCurrentIndex(aPage);
    uitest::ProcessEvents();
  }
  static void Pick(QTreeWidget* aAvailable, std::initializer_list<const char*> aCodes, QPushButton* aAdd) {
    aAvailable->clearSelection();
    for (int i = 0; i < aAvailable->topLevelItemCount(); ++i)
      for (const char* code : aCodes)
        if (TIndicatorsFrame::CodeOf(aAvailable->topLevelItem(i)) == code) aAvailable->topLevelItem(i)->setSelected(true);
    aAdd->click();
    uitest::ProcessEvents();
  }
  void Run() {
    Form->Actions()->UpdateActions();
    Form->Actions()->ActRunAnalysisExecute();
    uitest::ProcessEvents();
  }
  // Saves the output's model of the active page; true when the similar-model question was asked.
  // aCancel: the analyst cancels the description box.
  bool SaveAsks(bool aCancel = false) {
    TOutputFrame::SetDialogRunner([aCancel](QDialog& aDialog) {
      if (aCancel) {
        for (QPushButton* button : aDialog.findChildren<QPushButton*>())
          if (button->text() == "Cancel") button->click();
        return aDialog.result();
      }
      aDialog.findChild<QLineEdit*>()->setText("Question test");
      return static_cast<int>(QDialog::Accepted);
    });
    const std::size_t asked = Dialogs->Messages.size();
    Form->Actions()->UpdateActions();
    EXPECT_TRUE(Form->ActSaveSettings->isEnabled()) << Log();
    Form->ActSaveSettings->trigger();
    uitest::ProcessEvents();
    bool similar = false;
    for (std::size_t i = asked; i < Dialogs->Messages.size(); ++i)
      similar = similar || Dialogs->Messages[i].Text == kSimilar;
    return similar;
  }
  int Runs(const char* aLetter) {
    return std::stoi(Query(Database, std::string("SELECT COUNT(*) FROM RUN WHERE ANALYSIS = '") + aLetter + "'").at(0));
  }

  std::unique_ptr<TFormMain> Form;
};

TEST_F(SaveQuestion, AskedOnlyForASecondSaveOfTheSameAnalysis) {
  WriteIni(
      "\n[regression]\nModelingMethod=BestSubset\nStatsToDisplay=YYNYNYNN\nMaxNumFreeIndicators=3\n"
      "[scenario]\nMinNumPComps=2\nMinPercOfVar=80\nMinNumSimYears=3\nMinN=10\n[window]\nShowLogWindow=true\n");
  Form = std::make_unique<TFormMain>();
  SetMessageTarget(Form.get());
  Form->show();
  uitest::ProcessEvents();
  windowtest::PickDemoSelection(*Form);
  Show(mpTimetrend);
  auto* trend = dynamic_cast<TTimetrendFrame*>(Form->TimetrendFrame());
  ASSERT_NE(trend, nullptr);
  Choose(trend->findChild<QComboBox*>("StartyearComboBox"), "        1990");
  Choose(trend->findChild<QComboBox*>("EndyearComboBox"), "        2019");
  Choose(trend->findChild<QComboBox*>("TargetyearComboBox"), "        2020");
  Choose(trend->findChild<QComboBox*>("ModelComboBox"), "Linear");

  Show(mpRegression);
  auto& regression = dynamic_cast<TRegressionFrame&>(Frame(mpRegression));
  Pick(regression.IndicatorsFrameRegr->ColumnListBoxAvailable, {"RAIN", "TAVG", "RAD", "NDVI"},
       regression.IndicatorsFrameRegr->SpeedButtonAddToFree);
  regression.IndicatorsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  regression.OptionsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_EQ(regression.GetActivePageIndex(), TFrameWithPageControl::spOutput) << Log();
  EXPECT_FALSE(SaveAsks());
  ASSERT_EQ(Runs("R"), 1) << Log();

  Show(mpMovingAverage);
  auto& movingAverage = dynamic_cast<TMovingAverageFrame&>(Frame(mpMovingAverage));
  movingAverage.IndicatorsFrameMavg->BitBtnNext->click();
  uitest::ProcessEvents();
  Run();
  ASSERT_EQ(movingAverage.GetActivePageIndex(), TFrameWithPageControl::spOutput) << Log();
  // The analyst first cancels the description box: nothing is saved, and the settings are not
  // taken for saved moving-average settings by that.
  EXPECT_FALSE(SaveAsks(/*aCancel=*/true));
  EXPECT_EQ(Runs("M"), 0);
  EXPECT_FALSE(SaveAsks()) << "the first moving-average save";
  EXPECT_EQ(Runs("M"), 1) << Log();

  Show(mpScenario);
  auto& scenario = dynamic_cast<TScenarioFrame&>(Frame(mpScenario));
  TFormSynchronise::SetAnswerer([] { return TFormSynchronise::saYes; });
  Pick(scenario.IndicatorsFrameScen->ColumnListBoxAvailable, {"RAIN", "TAVG", "RAD", "CWB", "NDVI"},
       scenario.IndicatorsFrameScen->SpeedButtonAddSome);
  scenario.IndicatorsFrameScen->BitBtnNext->click();
  uitest::ProcessEvents();
  Run();
  ASSERT_EQ(scenario.GetActivePageIndex(), TFrameWithPageControl::spOutput) << Log();
  EXPECT_FALSE(SaveAsks()) << "the first scenario save";
  EXPECT_EQ(Runs("S"), 1) << Log();

  // The same scenario model once more: asked; Cancel saves nothing.
  Dialogs->AnswerMessage(dbCancel);
  EXPECT_TRUE(SaveAsks());
  EXPECT_EQ(Runs("S"), 1);
  EXPECT_TRUE(Form->LogMemo()->Lines().contains("Model and prediction were not saved"));

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
}

}  // namespace
