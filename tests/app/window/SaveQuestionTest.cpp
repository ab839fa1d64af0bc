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

using windowtest::Query;

constexpr const char* kSimilar =
    "You're saving a model that seems similar to one saved earlier on - possibly a modified version. Please confirm "
    "to continue with saving";

class SaveQuestion : public windowtest::TAnalysisWalkthrough {
 protected:
  // Saves the output's model of the active page; true when the similar-model question was asked.
  // aCancel: the analyst cancels the description box.
  bool SaveAsks(bool aCancel = false) {
    const std::size_t asked = Dialogs->Messages.size();
    SaveCurrentModel("Question test", aCancel);
    bool similar = false;
    for (std::size_t i = asked; i < Dialogs->Messages.size(); ++i)
      similar = similar || Dialogs->Messages[i].Text == kSimilar;
    return similar;
  }
  int Runs(const char* aLetter) {
    return std::stoi(Query(Database, std::string("SELECT COUNT(*) FROM RUN WHERE ANALYSIS = '") + aLetter + "'").at(0));
  }
};

TEST_F(SaveQuestion, AskedOnlyForASecondSaveOfTheSameAnalysis) {
  WriteIni(windowtest::kModelsIni);
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoSelection());
  ASSERT_NO_FATAL_FAILURE(windowtest::ChooseDemoTrend(*Form));

  ASSERT_NO_FATAL_FAILURE(RunTheDemoRegression());
  EXPECT_FALSE(SaveAsks());
  ASSERT_EQ(Runs("R"), 1) << Log();

  ASSERT_NO_FATAL_FAILURE(RunTheDemoMovingAverage());
  // The analyst first cancels the description box: nothing is saved, and the settings are not
  // taken for saved moving-average settings by that.
  EXPECT_FALSE(SaveAsks(/*aCancel=*/true));
  EXPECT_EQ(Runs("M"), 0);
  EXPECT_FALSE(SaveAsks()) << "the first moving-average save";
  EXPECT_EQ(Runs("M"), 1) << Log();

  ASSERT_NO_FATAL_FAILURE(RunTheDemoScenario());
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

// A save that wrote nothing (the database refused its run) leaves the settings unsaved: the next
// save of the same model is a first one.
TEST_F(SaveQuestion, NotAskedAfterASaveThatFailed) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoTrend(windowtest::kModelsIni));
  ASSERT_NO_FATAL_FAILURE(RunTheDemoRegression());
  windowtest::Exec(Database, "CREATE TRIGGER RefuseRuns BEFORE INSERT ON RUN BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_FALSE(SaveAsks());
  ASSERT_EQ(Runs("R"), 0);
  windowtest::Exec(Database, "DROP TRIGGER RefuseRuns");
  EXPECT_FALSE(SaveAsks()) << "the first save that wrote its rows";
  EXPECT_EQ(Runs("R"), 1) << Log();
  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
}

}  // namespace
