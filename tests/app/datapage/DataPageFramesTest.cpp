// The data-analysis page's frames on a copy of the demo database, without the main window: the
// stored exclusions loaded by Adapt, the refusal to leave the data view with too few years, the
// yield check's ways through the excluded-year dialog (also a write the database refuses), the
// data view's buttons and a tab without host.
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "app/UDataCheckFrame.h"
#include "app/UDataDefinitionFrame.h"
#include "app/UExcludedYearSaveForm.h"
#include "app/UFrameDataview.h"
#include "app/UStatRegionExclusions.h"
#include "app/UYieldCheckFrame.h"
#include "framework/UIniObject.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "TestFolders.h"
#include "ui/UChart.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace fs = std::filesystem;

namespace {

struct TCollector : TUserMessageReceiver {
  std::vector<std::pair<std::string, TUserMessageType>> Messages;
  void UMLogMessage(TUserMessage& aSink) override { Messages.emplace_back(aSink.text(), aSink.MessageType()); }
  std::vector<std::string> Texts(TUserMessageType aType) const {
    std::vector<std::string> texts;
    for (const auto& [text, type] : Messages)
      if (type == aType) texts.push_back(text);
    return texts;
  }
};

class DataPageFrames : public windowtest::TWindowTest {
 protected:
  void SetUp() override {
    windowtest::TWindowTest::SetUp();
    SetMessageTarget(&Messages);
    Dialog = std::make_unique<TExcludedYearSaveForm>();
    SetExcludedYearSaveForm(Dialog.get());
  }
  void TearDown() override {
    SetExcludedYearSaveForm(nullptr);
    TExcludedYearSaveForm::SetRunner({});
    TFormDataview::SetRunner({});
    Page.reset();
    Dialog.reset();
    windowtest::TWindowTest::TearDown();
  }
  // The page of Aalvik Coast, soft wheat, dekad 14.
  TDataDefinitionFrame& Open() {
    Page = std::make_unique<TDataDefinitionFrame>();
    Page->Activate();
    Page->Adapt(8, 1, 14);
    return *Page;
  }
  static int RowOfYear(const TGridModel& aGrid, int aYear) {
    for (int row = 1; row < aGrid.RowCount(); ++row)
      if (aGrid.Text(1, row) == QString::number(aYear)) return row;
    return -1;
  }
  // A click on the include box of a year, as the grid view reports it.
  static void Click(TDataDefSubFrame& aFrame, int aYear) {
    TGridModel& grid = *aFrame.GridModel();
    const int row = RowOfYear(grid, aYear);
    ASSERT_GT(row, 0) << aYear;
    const bool ticked = !grid.IsChecked(0, row);
    grid.SetChecked(0, row, ticked);
    emit grid.CheckBoxClicked(0, row, ticked);
  }
  static bool Ticked(TDataDefSubFrame& aFrame, int aYear) {
    return aFrame.GridModel()->IsChecked(0, RowOfYear(*aFrame.GridModel(), aYear));
  }
  static QString Comment(TDataDefSubFrame& aFrame, int aYear) {
    return aFrame.GridModel()->Cell(2, RowOfYear(*aFrame.GridModel(), aYear)).Hint;
  }
  // The dialog answered: OK after typing aReason, or Cancel.
  int Shown = 0;
  void AnswerDialog(bool aOk, const std::string& aReason = "") {
    TExcludedYearSaveForm::SetRunner([this, aOk, aReason](TExcludedYearSaveForm& f) {
      ++Shown;
      if (!aOk) return TExcludedYearSaveForm::kCancel;
      if (f.SaveMode() == smSave) f.edtReason->setText(QString::fromStdString(aReason));
      f.BitBtnOkClick();
      return f.result();
    });
  }
  void ReplaceIniValue(const std::string& aLine, const std::string& aBy) {
    const fs::path ini = testfolders::IniFileUnder(Root);
    std::string text = testfiles::ReadFile(ini);
    text.replace(text.find(aLine), aLine.size(), aBy);
    testfiles::WriteFile(ini, text);
    TIniObject::FreeInstance();
  }

  TCollector Messages;
  std::unique_ptr<TExcludedYearSaveForm> Dialog;
  std::unique_ptr<TDataDefinitionFrame> Page;
};

}  // namespace

TEST_F(DataPageFrames, AdaptTakesTheStoredExclusionsWithTheirReasons) {
  windowtest::Exec(Database, "INSERT INTO STAT_REGION_EXCLUSIONS VALUES (8, 1, 1992, 'Frost, then hail')");
  TDataDefinitionFrame& page = Open();
  EXPECT_EQ(page.ExcludedYears(), "1992,2003");
  EXPECT_EQ(page.ActivePageIndex(), 0);
  EXPECT_FALSE(page.Dirty());
  page.PageControl->setCurrentIndex(1);
  TYieldCheckFrame& check = *page.YieldCheckFrame;
  EXPECT_EQ(Comment(check, 1992), "Frost then hail");  // the comma is gone
  EXPECT_EQ(Comment(check, 2003), "Statistics of the drought year are provisional");
  EXPECT_FALSE(Ticked(check, 1992));
  EXPECT_TRUE(Ticked(check, 1993));

  // Excluded years from settings must be whole years before they reach any query.
  EXPECT_THROW(page.SetExcludedYears("2001) OR (1=1"), std::runtime_error);
  EXPECT_EQ(page.ExcludedYears(), "1992,2003");
}

// A click on the box of a year without a yield is undone by the tab and leaves the page unchanged,
// so the next tab change commits nothing; a click that takes marks the page changed.
TEST_F(DataPageFrames, AnUndoneIncludeClickMarksNothing) {
  TDataDefinitionFrame& page = Open();
  page.resize(1000, 700);
  page.show();
  uitest::ProcessEvents();
  const auto click = [](TDataDefSubFrame& aFrame, int aRow) {
    aFrame.AdvStringGrid->scrollTo(aFrame.GridModel()->index(aRow, 0));
    QTest::mouseClick(aFrame.AdvStringGrid->viewport(), Qt::LeftButton, {},
                      aFrame.AdvStringGrid->CellRect(0, aRow).center());
    uitest::ProcessEvents();
  };
  const auto rowWithout = [](TDataDefSubFrame& aFrame) {
    const TGridModel& grid = *aFrame.GridModel();
    for (int row = 1; row < grid.RowCount() - 1; ++row)
      if (grid.Text(2, row) == "*" && grid.Cell(0, row).Kind == TCellKind::Check) return row;
    return -1;
  };
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    TDataDefSubFrame* frame = tab == 0 ? static_cast<TDataDefSubFrame*>(page.FrameDataview)
                                       : static_cast<TDataDefSubFrame*>(page.YieldCheckFrame);
    page.PageControl->setCurrentIndex(tab);
    uitest::ProcessEvents();
    ASSERT_FALSE(page.Dirty());
    const int row = rowWithout(*frame);
    ASSERT_GT(row, 0) << "a year without a yield";
    click(*frame, row);
    EXPECT_FALSE(frame->GridModel()->IsChecked(0, row));
    EXPECT_FALSE(page.Dirty());
  }
  AnswerDialog(false);
  const int row = RowOfYear(*page.YieldCheckFrame->GridModel(), 2010);
  click(*page.YieldCheckFrame, row);
  EXPECT_FALSE(page.YieldCheckFrame->GridModel()->IsChecked(0, row));
  EXPECT_TRUE(page.Dirty());
}

TEST_F(DataPageFrames, TheDataViewKeepsItsTabWithFewerYearsThanTheMinimum) {
  TDataDefinitionFrame& page = Open();
  TFrameDataview& view = *page.FrameDataview;
  for (int year = 1990; year <= 2019; ++year)
    if (year > 1992 && year != 2003) Click(view, year);  // three years stay: 1990, 1991, 1992
  const std::string before = TSettingsManager::Instance().Settings().GetExcludedYears();
  page.PageControl->setCurrentIndex(1);
  EXPECT_EQ(page.ActivePageIndex(), 0);
  EXPECT_EQ(Dialogs->MessageTexts(),
            std::vector<QString>{"You are left with less than 4 years of data. Please include more years!"});
  EXPECT_EQ(TSettingsManager::Instance().Settings().GetExcludedYears(), before);
  // With a fourth year the analyst may go on, and the exclusions are committed.
  Click(view, 2010);
  page.PageControl->setCurrentIndex(1);
  EXPECT_EQ(page.ActivePageIndex(), 1);
  const std::string committed = TSettingsManager::Instance().Settings().GetExcludedYears();
  EXPECT_NE(committed.find("1993"), std::string::npos) << committed;
  EXPECT_EQ(committed.find("2010"), std::string::npos) << committed;
  EXPECT_EQ(TSettingsManager::Instance().Settings().GetNumInclYears(), "4");
}

TEST_F(DataPageFrames, TheYieldCheckStoresOnlyWhatTheDatabaseTook) {
  TDataDefinitionFrame& page = Open();
  page.PageControl->setCurrentIndex(1);
  TYieldCheckFrame& check = *page.YieldCheckFrame;
  check.ChkAllowSaving->setChecked(true);

  // Cancel after unticking: the box stays unticked, no comment, "not " in the message.
  AnswerDialog(false);
  Click(check, 2001);
  EXPECT_EQ(Shown, 1);
  EXPECT_FALSE(Ticked(check, 2001));
  EXPECT_EQ(Comment(check, 2001), "");
  EXPECT_EQ(Messages.Texts(umtInfo).back(), "Exclusion of year 2001 was not saved to database.");
  Click(check, 2001);  // ticked again: nothing stored, so no dialog
  EXPECT_EQ(Shown, 1);

  // Unticking a year that has a stored exclusion (a comment) opens no dialog and says nothing.
  check.ChkAllowSaving->setChecked(false);
  Click(check, 2003);
  EXPECT_TRUE(Ticked(check, 2003));
  check.ChkAllowSaving->setChecked(true);
  Messages.Messages.clear();
  Click(check, 2003);
  EXPECT_EQ(Shown, 1);
  EXPECT_TRUE(Messages.Messages.empty());
  EXPECT_FALSE(Ticked(check, 2003));

  // A write the database refuses (the year was stored meanwhile): the box and comment stay as
  // they were, the failure is reported, nothing says "saved".
  windowtest::Exec(Database, "INSERT INTO STAT_REGION_EXCLUSIONS VALUES (8, 1, 1995, 'Stored elsewhere')");
  AnswerDialog(true, "Lodging");
  Click(check, 1995);
  EXPECT_EQ(Shown, 2);
  EXPECT_TRUE(Ticked(check, 1995));
  EXPECT_EQ(Comment(check, 1995), "");
  ASSERT_EQ(Messages.Texts(umtError).size(), 1u);
  EXPECT_NE(Messages.Texts(umtError)[0].find("could not be saved"), std::string::npos);
  for (const auto& text : Messages.Texts(umtInfo)) EXPECT_EQ(text.find("1995"), std::string::npos) << text;

  // Stored and removed again, with the reason as the comment in between.
  AnswerDialog(true, "Lodging, \"late\" harvest");
  Click(check, 1996);
  EXPECT_EQ(Comment(check, 1996), "Lodging, \"late\" harvest");
  Click(check, 1996);
  EXPECT_EQ(Shown, 4);
  EXPECT_TRUE(Ticked(check, 1996));
  EXPECT_EQ(Comment(check, 1996), "");
  const auto stored = statregionexclusions::Load(8, 1);
  ASSERT_EQ(stored.size(), 2u);  // 1995 and 2003
  EXPECT_EQ(stored[0].Year, 1995);
}

TEST_F(DataPageFrames, TheDataViewsButtons) {
  windowtest::Exec(Database,
                   "DELETE FROM INDICATOR_DATA WHERE REG_MAP_ID = 8 AND DECADE = 14 "
                   "AND IND_YEAR = 1995 AND INDICATOR_CODE = 'RAIN'");
  TDataDefinitionFrame& page = Open();
  TFrameDataview& view = *page.FrameDataview;
  ASSERT_TRUE(Ticked(view, 1995));
  view.BitBtnExcludeMissingClick();
  EXPECT_FALSE(Ticked(view, 1995));
  EXPECT_NE(view.GetExcludedYears().find("1995"), std::string::npos);

  // Reset ticks again what the analyst unticked, not a year without a yield.
  Click(view, 2001);
  view.BitBtnResetClick();
  EXPECT_TRUE(Ticked(view, 2001));
  EXPECT_FALSE(Ticked(view, 2021));

  // The full-screen view closed with OK but without a change gives Cancel: nothing is taken over.
  TFormDataview::SetRunner([](TFormDataview& f) {
    EXPECT_GT(f.FrameDataview1->GridModel()->RowCount(), 30);  // shown with its data
    EXPECT_EQ(f.FrameDataview1->BitBtnOk->text(), "OK");
    f.FrameDataview1->BitBtnOkClick();
    return f.result();
  });
  EXPECT_EQ(view.BitBtnFullScreenClick(), 0);
  EXPECT_EQ(FormDataview(), nullptr);  // freed after use
}

TEST_F(DataPageFrames, OkIsRefusedBelowTheConfiguredMinimumWithTheFixedText) {
  ReplaceIniValue("ShrinkingWindowMinimumSize=4", "ShrinkingWindowMinimumSize=6");
  TDataDefinitionFrame& page = Open();
  TFrameDataview& view = *page.FrameDataview;
  EXPECT_EQ(view.MinWindowSize(), 6);
  for (int year = 1990; year <= 2019; ++year)
    if (year > 1994 && year != 2003) Click(view, year);  // five years stay
  EXPECT_FALSE(view.BitBtnOkClick());
  EXPECT_EQ(Dialogs->MessageTexts().back(), "You are left with less than 4 years of data. Please include more years!");
  EXPECT_EQ(page.ActivePageIndex(), 0);
}

TEST_F(DataPageFrames, TheIndicatorCheckStepsThroughItsIndicators) {
  TDataDefinitionFrame& page = Open();
  page.PageControl->setCurrentIndex(2);
  TDataCheckFrame& check = *page.DataCheckFrame;
  ASSERT_GE(check.CbIndicators->count(), 2);
  EXPECT_EQ(check.CbIndicators->itemText(0), "Cumulated rainfall");
  EXPECT_EQ(check.SelectedIndicator(), 1);
  const double q1 = check.Fences().Q1;
  check.BtnFwdClick();
  EXPECT_EQ(check.SelectedIndicator(), 2);
  EXPECT_NE(check.Fences().Q1, q1);
  EXPECT_EQ(check.RChart->Labels().size(), 3u);
  check.CbIndicators->setCurrentIndex(check.CbIndicators->count() - 1);
  check.BtnFwdClick();  // the last one: only a beep
  EXPECT_EQ(check.CbIndicators->currentIndex(), check.CbIndicators->count() - 1);
  check.BtnRewClick();
  EXPECT_EQ(check.CbIndicators->currentIndex(), check.CbIndicators->count() - 2);
}

// The boxes of the quartile labels stand above every fence line and every value of the chart.
TEST_F(DataPageFrames, TheIndicatorChecksLabelsCoverNoFenceLine) {
  TDataDefinitionFrame& page = Open();
  page.resize(1000, 600);
  page.show();
  page.PageControl->setCurrentIndex(2);
  TDataCheckFrame& check = *page.DataCheckFrame;
  for (int i = 0; i < check.CbIndicators->count(); ++i) {
    check.CbIndicators->setCurrentIndex(i);
    check.RefreshGraph();
    check.RChart->replot(QCustomPlot::rpImmediateRefresh);
    SCOPED_TRACE(check.CbIndicators->currentText().toStdString());
    ASSERT_TRUE(check.Fences().Computed);
    double lowestLabel = 0;  // the largest pixel y of a label box's bottom
    for (QCPItemText* label : check.RChart->Labels())
      lowestLabel = std::max(lowestLabel, label->bottom->pixelPosition().y());
    const double highestLine = check.RChart->yAxis->coordToPixel(check.Fences().OuterHigh);
    EXPECT_LT(lowestLabel, highestLine) << "the upper outer fence lies under the labels";
  }
}

TEST_F(DataPageFrames, ATabWithoutHostNeverCommits) {
  Open();  // connects the database
  TYieldCheckFrame lonely;
  lonely.SetNutsCode(8);
  lonely.SetStatCropNo(1);
  lonely.SetDecade(14);
  lonely.SetStartYear(1975);
  lonely.SetTargetYear(2020);
  lonely.SetExcludedYears("1999");
  lonely.ShowData();
  const std::string before = TSettingsManager::Instance().Settings().GetExcludedYears();
  lonely.UpdateExcludedYears();
  lonely.CommitResult();
  EXPECT_EQ(TSettingsManager::Instance().Settings().GetExcludedYears(), before);
  EXPECT_EQ(lonely.GetHostFrame(), nullptr);
}
