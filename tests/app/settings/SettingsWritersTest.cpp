// Every settings file the window program writes loads back as it was written. On a copy of the
// demo database the analyst makes a regression, a scenario and a moving-average model (the demo
// keeps a stored exclusion of 2003 for the selection); each model's settings are then written by
// Export (into a file of its own and appended to the settings file), Save settings as, the model
// test (its file of the current model) and the duplicator. Each file is read back through a
// settings store as the batch runner reads it: no warning or error (nothing "default assumed",
// removed or corrected), every setting reads back as it was written, and the number of included
// years is that of the set's own period and exclusions.

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>

#include "AnalysisTestSupport.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UFormSynchronise.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UOutputFrame.h"
#include "analysis/URegressionFrame.h"
#include "analysis/UScenarioFrame.h"
#include "app/UFormMain.h"
#include "app/UMainActions.h"
#include "datamgmt/UFormSaveModelTestResults.h"
#include "datamgmt/UFormSettingsView.h"
#include "datamgmt/UFrameSettingsDuplicator.h"
#include "framework/UInMemoryDataset.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsBroker.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

using windowtest::AddIndicator;
using windowtest::WhenModal;

const char* KindName(TAnalysisType aKind) {
  return aKind == atRegression ? "regression" : (aKind == atScenario ? "scenario" : "moving average");
}

// The rows of one set in a settings file.
int RowsOfASet(TAnalysisType aKind) {
  return aKind == atRegression ? TSettingsBroker::NUM_LINES_RS() : (aKind == atScenario ? 19 : 16);
}

// The count of years from StartYear to EndYear that are not excluded, as the store checks it.
int YearsOfPeriod(const TSettings& aSet) {
  int count = 0;
  for (int y = aSet.AsStartYear(); y <= aSet.AsEndYear(); ++y)
    if (aSet.ExcludedYearsList().IndexOf(std::to_string(y)) < 0) ++count;
  return count;
}

// Reads every set of aKind in aFile as the batch runner does and checks it against the file.
void ExpectLoadsBackAsWritten(const fs::path& aFile, TAnalysisType aKind) {
  SCOPED_TRACE(aFile.filename().string());
  TSettingsBroker store;
  ASSERT_TRUE(store.LoadSettings(aFile.string()));
  std::unique_ptr<TAggregationList> sets;
  {
    analysistest::TMessages messages;
    sets = store.RetrieveAll(static_cast<int>(aKind));
    for (const auto& [text, type] : messages.Lines) EXPECT_EQ(type, umtInfo) << text;
  }
  ASSERT_GT(sets->size(), 0);
  const auto setOf = [&](int aNuts, int aDekad) -> const TSettings* {
    for (int i = 1; i <= sets->size(); ++i) {
      const auto* set = sets->getItemAs<TSettings>(i);
      if (set->GetNUTS_CODE() == aNuts && set->GetDECADE() == aDekad) return set;
    }
    return nullptr;
  };
  TInMemoryDataset rows;
  rows.LoadFromCSVFile(aFile.string());
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const int nuts = static_cast<int>(rows.FieldByName("REG_MAP_ID").AsInteger());
    const int dekad = static_cast<int>(rows.FieldByName("DECADE").AsInteger());
    const std::string name = rows.FieldByName("SETTING_NAME").AsString();
    const TSettings* set = setOf(nuts, dekad);
    ASSERT_NE(set, nullptr) << nuts << "/" << dekad;
    std::string written = rows.FieldByName("VALUE").AsString();
    // The duplicator writes a blank after each comma of the excluded years.
    if (name == "ExcludedYears") written.erase(std::remove(written.begin(), written.end(), ' '), written.end());
    EXPECT_EQ(GetPropText(*set, name), written) << name << " of " << nuts << "/" << dekad;
  }
  // The years are those the analysis ran on: the demo's period less the stored exclusion that the
  // time-trend page shows, and their count.
  for (int i = 1; i <= sets->size(); ++i) {
    const auto* set = sets->getItemAs<TSettings>(i);
    SCOPED_TRACE(std::to_string(set->GetNUTS_CODE()) + "/" + std::to_string(set->GetDECADE()));
    EXPECT_EQ(set->GetExcludedYears(), "2003");
    EXPECT_EQ(set->AsNumInclYears(), YearsOfPeriod(*set));
  }
}

class SettingsWriters : public windowtest::TAnalysisWalkthrough, public ::testing::WithParamInterface<TAnalysisType> {
 protected:
  // The demo selection, the time-trend page as it comes, then the analysis page of aKind up to
  // its output.
  void MakeAModel(TAnalysisType aKind) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheDemoSelection(QSize(1400, 900)));
    ShowPage(mpTimetrend);
    QWidget* widget = OpenAnalysisPage(mpRegression + static_cast<int>(aKind));
    if (auto* regression = dynamic_cast<TRegressionFrame*>(widget)) {
      AddIndicator(*regression, "CWB", regression->IndicatorsFrameRegr->SpeedButtonAddToForced);
      for (const char* code : {"RAIN", "TAVG", "NDVI"})
        AddIndicator(*regression, code, regression->IndicatorsFrameRegr->SpeedButtonAddToFree);
    } else if (auto* scenario = dynamic_cast<TScenarioFrame*>(widget)) {
      TFormSynchronise::SetAnswerer([] { return TFormSynchronise::saYes; });
      windowtest::PickIndicators(scenario->IndicatorsFrameScen->ColumnListBoxAvailable, {"RAIN", "TAVG", "NDVI"},
                                 scenario->IndicatorsFrameScen->SpeedButtonAddSome);
    }
    ASSERT_NO_FATAL_FAILURE(Run());
    auto* frame = dynamic_cast<TFrameWithPageControl*>(widget);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->PageReachedByUser(), 2) << Log();
    Form->Actions()->UpdateActions();
  }

  // File > Export with a description, into a file of its own or appended to the settings file.
  void Export(bool aAppend) {
    TOutputFrame::SetDialogRunner([aAppend](QDialog& aDialog) {
      aDialog.findChild<QLineEdit*>()->setText("Writers model");
      if (QCheckBox* append = aDialog.findChild<QCheckBox*>()) append->setChecked(aAppend);
      return static_cast<int>(QDialog::Accepted);
    });
    ASSERT_TRUE(Form->ActExportSettings->isEnabled());
    Form->ActExportSettings->trigger();
    uitest::ProcessEvents();
  }

  // Tools > Test model for other dekads / regions: the model test's file is kept as aModelFile,
  // the duplicator writes both areas of Aalvik for two dekads into aDuplicated with the trend
  // fixed (and the model's indicators forced where it offers that); the test itself is not run.
  void TestTheModel(const fs::path& aModelFile, const fs::path& aDuplicated) {
    const fs::path modelFile = fs::path(TSettingsBroker::GetAppDataFolder()) / "Temp" / "testmodel.csv";
    bool viewDriven = false, resultsShown = false;
    WhenModal<TFormSettingsView>([&](TFormSettingsView& aView) {
      fs::copy_file(modelFile, aModelFile, fs::copy_options::overwrite_existing);
      TFrameSettingsDuplicator& duplicator = *aView.FrameSettingsDuplicator;
      for (int i = 0; i < duplicator.CbTargetRegions->count(); ++i)
        duplicator.CbTargetRegions->item(i)->setCheckState(Qt::Checked);
      for (const int row : {1, 2})
        QTest::mouseClick(duplicator.AdvStringGrid->viewport(), Qt::LeftButton, {},
                          duplicator.AdvStringGrid->CellRect(8, row).center());
      duplicator.ChkFixTrendType->setChecked(true);
      if (duplicator.ChkForceIndicators->isVisibleTo(&aView)) duplicator.ChkForceIndicators->setChecked(true);
      Dialogs->AnswerFile(QString::fromStdString(aDuplicated.string()));
      WhenModal<TFormSaveModelTestResults>([&](TFormSaveModelTestResults& aResults) {
        resultsShown = true;
        aResults.BitBtnCancel->click();
      });
      viewDriven = true;
      aView.BitBtnOk->click();
    });
    QAction* test = Form->MenuTools->findChild<QAction*>("MiRoutineTestModel");
    ASSERT_TRUE(test->isEnabled());
    test->trigger();
    uitest::ProcessEvents();
    ASSERT_TRUE(viewDriven) << Log();
    EXPECT_TRUE(resultsShown) << Log();
  }
};

}  // namespace

TEST_P(SettingsWriters, EveryWrittenSettingsFileLoadsBackWithoutACorrection) {
  const TAnalysisType kind = GetParam();
  WriteIni("\n[window]\nShowLogWindow=true\n");
  FreeSingletons();
  MakeAModel(kind);
  const fs::path own = Root / "exported.csv", appended = Root / "appended.csv", savedAs = Root / "saved-as.csv",
                 modelTest = Root / "testmodel.csv", duplicated = Root / "duplicated.csv";

  Dialogs->AnswerFile(QString::fromStdString(own.string()));
  Export(false);
  // A new settings file, so that the store holds the exported set alone.
  Dialogs->AnswerFile(QString::fromStdString(appended.string()));
  Form->Actions()->MiNewClick();
  Export(true);
  Dialogs->AnswerFile(QString::fromStdString(savedAs.string()));
  Form->Actions()->ActSaveSettingsAsExecute();
  TestTheModel(modelTest, duplicated);

  const struct {
    const char* Writer;
    fs::path File;
    int Sets;
  } written[] = {
      {"Export", own, 1},
      {"Export, appended", appended, 1},
      {"Save settings as", savedAs, 1},
      {"model test", modelTest, 1},
      {"duplicator", duplicated, 4},
  };
  for (const auto& w : written) {
    SCOPED_TRACE(std::string(w.Writer) + ", " + KindName(kind));
    ASSERT_TRUE(fs::exists(w.File)) << Log();
    TInMemoryDataset rows;
    rows.LoadFromCSVFile(w.File.string());
    EXPECT_EQ(rows.RecordCount(), w.Sets * RowsOfASet(kind));
    ExpectLoadsBackAsWritten(w.File, kind);
  }
  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(Form->close());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SettingsWriters, ::testing::Values(atRegression, atScenario, atMovingAverage),
                         [](const auto& aInfo) {
                           return std::string(aInfo.param == atRegression
                                                  ? "Regression"
                                                  : (aInfo.param == atScenario ? "Scenario" : "MovingAverage"));
                         });
