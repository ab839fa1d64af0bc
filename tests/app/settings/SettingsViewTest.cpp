// The settings view with its widgets, offscreen, on a copy of the demo database and a settings
// file of regression sets: the file page's filters keep the analyst's choice, the duplicate page
// outside the model test closes the window with Cancel after writing, and a window without a
// settings store says so.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest/QTest>

#include "BatchTestSupport.h"
#include "ExpectError.h"
#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "datamgmt/UFormSettingsView.h"
#include "datamgmt/UFrameSettingsDuplicator.h"
#include "framework/USettingsBroker.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace fs = std::filesystem;

namespace {

class SettingsView : public windowtest::TWindowTest {
 protected:
  void SetUp() override {
    windowtest::TWindowTest::SetUp();
    Store = std::make_unique<TSettingsBroker>();
  }
  void TearDown() override {
    TFormSettingsView(nullptr).Activate(nullptr);
    Store.reset();
    windowtest::TWindowTest::TearDown();
  }
  // A view of Aalvik Coast, Soft wheat, dekad 15, regression, on a store with the sets of aFile.
  std::unique_ptr<TFormSettingsView> Show(const std::string& aFileText) {
    const fs::path file = Root / "documents" / "sets.csv";
    testfiles::WriteFile(file, aFileText);
    EXPECT_TRUE(Store->LoadSettings(file.string()));
    auto view = std::make_unique<TFormSettingsView>();
    view->NutsCode = 8;
    view->NutsName = "Aalvik Coast";
    view->NutsLevel = 3;
    view->StatCropNo = 1;
    view->StatCropName = "Soft wheat";
    view->Decade = 15;
    view->Analysis = atRegression;
    view->Activate(Store.get());
    view->show();
    uitest::ProcessEvents();
    return view;
  }
  static std::vector<int> Dekads(const TGridModel& aGrid) {
    std::vector<int> dekads;
    for (int r = 1; r < aGrid.RowCount(); ++r) dekads.push_back(aGrid.Text(2, r).toInt());
    return dekads;
  }

  std::unique_ptr<TSettingsBroker> Store;
};

}  // namespace

TEST_F(SettingsView, FileFiltersKeepTheChosenRowWhileItIsListed) {
  auto view = Show(batchtest::SettingsFile({{8, 1, 15, {}}, {8, 1, 16, {}}, {9, 1, 15, {}}}));
  EXPECT_EQ(Dekads(*view->GridF), std::vector<int>{15});
  EXPECT_EQ(TFormSettingsView::SelectedRow(*view->GridF), 1);
  view->CbDecadeF->click();
  EXPECT_EQ(Dekads(*view->GridF), (std::vector<int>{15, 16}));
  EXPECT_FALSE(view->DecadeComboBoxF->isEnabled());
  EXPECT_EQ(TFormSettingsView::SelectedRow(*view->GridF), 1) << "the row of the current dekad is proposed";
  emit view->GridF->RadioClicked(0, 2);
  view->CbAnalysisF->click();
  view->CbAnalysisF->click();
  EXPECT_EQ(Dekads(*view->GridF), (std::vector<int>{15, 16}));
  EXPECT_EQ(TFormSettingsView::SelectedRow(*view->GridF), 2) << "the choice outlives the refills";
  view->PageControlSettings->setCurrentWidget(view->TabSheetFilebased);
  view->BitBtnOkClick();
  EXPECT_EQ(view->result(), QDialog::Accepted);
  EXPECT_EQ(view->Decade, 16);
  EXPECT_EQ(view->TargetYear, 2020);
  EXPECT_EQ(view->Analysis, atRegression);
}

// OK without a chosen row says so and keeps the window open: on a page with no row listed, and
// on one whose rows were all unchosen.
TEST_F(SettingsView, OkWithoutAChosenRowAsksForOne) {
  struct TCase {
    const char* Why;
    bool Database;
    bool Unchoose;
  };
  for (const TCase& c : {TCase{"the file holds no set of dekad 15", false, false},
                         TCase{"the copy of the demo database holds no saved run", true, false},
                         TCase{"the listed set is no longer chosen", false, true}}) {
    SCOPED_TRACE(c.Why);
    auto view = Show(batchtest::SettingsFile({{8, 1, c.Unchoose ? 15 : 16, {}}}));
    view->PageControlSettings->setCurrentWidget(c.Database ? view->TabSheetDatabase : view->TabSheetFilebased);
    TGridModel& grid = c.Database ? *view->GridD : *view->GridF;
    if (c.Unchoose) {
      ASSERT_EQ(TFormSettingsView::SelectedRow(grid), 1);
      grid.ClearRadioButtons();
    }
    ASSERT_EQ(TFormSettingsView::SelectedRow(grid), 0);
    const std::size_t boxes = Dialogs->Messages.size();
    view->BitBtnOkClick();
    ASSERT_EQ(Dialogs->Messages.size(), boxes + 1);
    EXPECT_EQ(Dialogs->Messages.back().Text, "Please select a row first.");
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->RUN_ID, 0);
    EXPECT_EQ(view->Decade, 15);
  }
}

TEST_F(SettingsView, DuplicatingOutsideTheModelTestClosesWithCancel) {
  auto view = Show(batchtest::SettingsFile({{8, 1, 15, {}}}));
  view->PageControlSettings->setCurrentWidget(view->TabsheetsDuplicate);
  uitest::ProcessEvents();
  TFrameSettingsDuplicator& frame = *view->FrameSettingsDuplicator;
  EXPECT_EQ(fs::path(frame.InputFile()).filename(), "sets.csv");
  ASSERT_FALSE(frame.SettingsView->toPlainText().isEmpty());
  ASSERT_EQ(frame.CheckedTargets(), std::vector<int>{8}) << "the source area is checked";
  QTest::mouseClick(frame.AdvStringGrid->viewport(), Qt::LeftButton, {}, frame.AdvStringGrid->CellRect(8, 2).center());
  EXPECT_EQ(frame.SelectedDekads(), std::vector<int>{14});

  // The output may not be the input; the next choice is written.
  const fs::path output = Root / "copy.csv";
  Dialogs->AnswerFile(QString::fromStdString(frame.InputFile()));
  view->BitBtnOkClick();
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(Dialogs->MessageTexts().back(), "Input and output file cannot be the same!");
  Dialogs->AnswerFile(QString::fromStdString(output.string()));
  view->BitBtnOkClick();
  EXPECT_EQ(view->result(), QDialog::Rejected);
  const std::string text = testfiles::ReadFile(output);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31);
  EXPECT_NE(text.find("\"8\",\"1\",\"14\",\"R\",\"TargetYear\",\"2020\""), std::string::npos);
}

TEST_F(SettingsView, WithoutAStoreTheGridsCannotBeFilled) {
  TFormSettingsView view;
  view.Activate(nullptr);
  EXPECT_EQ(ErrorOf([&] { view.RefillFileGrid(); }), "Component for brokering settings was not assigned!");
}

// The parent area moves up and down the demo's hierarchy (Korvana > Nordmark > Aalvik > Aalvik
// Coast); the targets are the areas below the parent shown, the first of them checked.
TEST_F(SettingsView, TheSpinButtonsMoveTheParentThroughTheHierarchy) {
  auto view = Show(batchtest::SettingsFile({{8, 1, 15, {}}}));
  view->PageControlSettings->setCurrentWidget(view->TabsheetsDuplicate);
  uitest::ProcessEvents();
  TFrameSettingsDuplicator& frame = *view->FrameSettingsDuplicator;
  const auto texts = [](QWidget* aList) {
    QStringList items;
    if (auto* list = qobject_cast<QListWidget*>(aList))
      for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    if (auto* combo = qobject_cast<QComboBox*>(aList))
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items.join(", ").toStdString();
  };
  EXPECT_EQ(texts(frame.CbParentArea), "Aalvik");
  EXPECT_EQ(texts(frame.CbTargetRegions), "Aalvik Coast, Aalvik Uplands");
  struct TStep {
    bool Up;
    const char* Parents;
    const char* Targets;
  };
  const TStep steps[] = {
      {true, "Nordmark, Suderland", "Aalvik, Brennholm"},
      {true, "Korvana", "Nordmark, Suderland"},
      {true, "-", "Korvana"},  // the top: the countries
      {true, "-", "Korvana"},  // nothing above it
      {false, "Nordmark, Suderland", "Aalvik, Brennholm"},
      {false, "Aalvik, Brennholm", "Aalvik Coast, Aalvik Uplands"},
      {false, "Aalvik, Brennholm", "Aalvik Coast, Aalvik Uplands"},  // the deepest level
  };
  for (const TStep& step : steps) {
    if (step.Up)
      frame.SpinButtonAreaUpClick();
    else
      frame.SpinButtonAreaDownClick();
    EXPECT_EQ(texts(frame.CbParentArea), step.Parents) << (step.Up ? "up" : "down");
    EXPECT_EQ(texts(frame.CbTargetRegions), step.Targets);
    ASSERT_GT(frame.CbTargetRegions->count(), 0);
    EXPECT_EQ(frame.CbTargetRegions->item(0)->checkState(), Qt::Checked);
  }
}
