// The walkthrough of the data-analysis page on the demo database: pick Aalvik Coast, soft wheat
// and a dekad, open the three tabs, untick the low yield of 2001 on the yield check with "Allow
// saving of exclusions" ticked, answer the dialog with a reason, and find the row stored with
// it; save both charts through their pop-up menus. Pictures of the tabs and the saved charts go
// to build/test-artifacts.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest/QTest>
#include <cstdint>

#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "app/UDataCheckFrame.h"
#include "app/UDataDefinitionFrame.h"
#include "app/UExcludedYearSaveForm.h"
#include "app/UFormMain.h"
#include "app/UFrameDataview.h"
#include "app/ULeftFrame.h"
#include "app/UStatRegionExclusions.h"
#include "app/UYieldCheckFrame.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "ui/UChart.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace fs = std::filesystem;

namespace {

class DataPageWalkthrough : public windowtest::TWindowTest {
 protected:
  std::unique_ptr<TFormMain> Start() {
    FreeSingletons();
    auto form = std::make_unique<TFormMain>();
    SetMessageTarget(form.get());
    FExclusionDialog = std::make_unique<TExcludedYearSaveForm>();
    SetExcludedYearSaveForm(FExclusionDialog.get());
    form->resize(1280, 860);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    uitest::ProcessEvents();
    return form;
  }
  void TearDown() override {
    SetExcludedYearSaveForm(nullptr);
    TExcludedYearSaveForm::SetRunner({});
    windowtest::TWindowTest::TearDown();
  }
  static void ClickItem(QListWidget* aList, const QString& aText) {
    const auto items = aList->findItems(aText, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << aText.toStdString();
    QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, aList->visualItemRect(items[0]).center());
    uitest::ProcessEvents();
  }
  static void ClickCell(TGridView* aGrid, int aCol, int aRow) {
    aGrid->scrollTo(aGrid->model()->index(aRow, aCol));
    QTest::mouseClick(aGrid->viewport(), Qt::LeftButton, {}, aGrid->CellRect(aCol, aRow).center());
    uitest::ProcessEvents();
  }
  static int RowOfYear(const TGridModel& aGrid, int aYear) {
    for (int row = 1; row < aGrid.RowCount(); ++row)
      if (aGrid.Text(1, row) == QString::number(aYear)) return row;
    return -1;
  }
  static void Picture(QWidget* aWidget, const char* aName) {
    EXPECT_TRUE(aWidget->grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / aName).string())));
  }
  std::unique_ptr<TExcludedYearSaveForm> FExclusionDialog;
};

TEST_F(DataPageWalkthrough, ViewCheckExcludeAndSaveTheCharts) {
  auto form = Start();
  TLeftFrame* panel = form->LeftFrame();
  ClickItem(panel->NutsareaListbox(), "Korvana");
  ClickItem(panel->NutsareaListbox(), "   Nordmark");
  ClickItem(panel->NutsareaListbox(), "      Aalvik");
  ClickItem(panel->NutsareaListbox(), "         Aalvik Coast");
  const int crop = panel->CropComboBox()->findText("Soft wheat");
  ASSERT_GE(crop, 0);
  panel->CropComboBox()->setCurrentIndex(crop);
  emit panel->CropComboBox()->activated(crop);
  uitest::ProcessEvents();
  ClickCell(panel->AdvStringGrid(), 8, 2);  // dekad 14
  ASSERT_EQ(panel->NutsCode(), 8);

  form->PageControlMain()->setCurrentIndex(mpDataAnalysis);
  uitest::ProcessEvents();
  auto* page = dynamic_cast<TDataDefinitionFrame*>(form->DataDefinitionFrame());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->NutsCode(), 8);
  // The stored exclusion of the demo (2003) is the page's excluded year.
  EXPECT_EQ(page->ExcludedYears(), "2003");

  // View data: 1990 to the last yield (2019) plus five, every indicator of the dekad a column.
  TFrameDataview* view = page->FrameDataview;
  const TGridModel& viewGrid = *view->GridModel();
  EXPECT_EQ(viewGrid.Text(1, 1), "1990");
  EXPECT_EQ(viewGrid.Text(0, viewGrid.RowCount() - 1), "Horizon");
  EXPECT_EQ(viewGrid.Text(1, viewGrid.RowCount() - 1), "2024");
  EXPECT_GT(viewGrid.ColCount(), 3);
  EXPECT_FALSE(viewGrid.IsChecked(0, RowOfYear(viewGrid, 2003)));
  EXPECT_TRUE(viewGrid.IsChecked(0, RowOfYear(viewGrid, 2001)));
  Picture(form.get(), "data-view.png");

  // Yield check with the trend and the saving of exclusions.
  page->PageControl->setCurrentIndex(1);
  uitest::ProcessEvents();
  TYieldCheckFrame* check = page->YieldCheckFrame;
  check->CheckBoxUseTimeTrend->click();
  uitest::ProcessEvents();
  EXPECT_EQ(check->Bands().Trend, 1);  // the demo yields rise linearly
  EXPECT_EQ(check->RChart->Lines().size(), 4u);
  check->ChkAllowSaving->setChecked(true);
  const TGridModel& grid = *check->GridModel();
  const int row2003 = RowOfYear(grid, 2003);
  EXPECT_EQ(grid.Cell(2, row2003).Hint, "Statistics of the drought year are provisional");

  const std::string reason = "Hail, then \"provisional\" statistics";
  TExcludedYearSaveForm::SetRunner([&](TExcludedYearSaveForm& f) {
    EXPECT_EQ(f.SaveMode(), smSave);
    EXPECT_EQ(f.Year(), 2001);
    EXPECT_EQ(f.AdvEditYield->text(), "4.290");
    f.edtReason->setText(QString::fromStdString(reason));
    f.BitBtnOkClick();
    return f.result();
  });
  const int row2001 = RowOfYear(grid, 2001);
  ClickCell(check->AdvStringGrid, 0, row2001);
  EXPECT_FALSE(grid.IsChecked(0, row2001));
  EXPECT_EQ(grid.Cell(2, row2001).Hint.toStdString(), reason);
  EXPECT_EQ(check->RChart->Point(2001)->scatterStyle().pen().color(), QColor(Qt::red));
  const auto stored = statregionexclusions::Load(8, 1);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].Year, 2001);
  EXPECT_EQ(stored[0].Reason, reason);
  Picture(form.get(), "yield-check.png");

  const fs::path artifacts = windowtest::ArtifactsFolder();
  Dialogs->AnswerFile(QString::fromStdString((artifacts / "yieldchk.bmp").string()));
  check->RChart->SaveToFileAction()->trigger();
  EXPECT_EQ(Dialogs->FileDialogs.back().FileName, "yieldchk.bmp");
  EXPECT_EQ(Dialogs->FileDialogs.back().Folder.toStdString(), TSettingsBroker::GetHomeFolder());
  EXPECT_EQ(windowtest::BmpSize(artifacts / "yieldchk.bmp"), std::make_pair(check->RChart->width(), check->RChart->height()));

  // Indicator check: the values of the first indicator against their fences.
  page->PageControl->setCurrentIndex(2);
  uitest::ProcessEvents();
  TDataCheckFrame* indicators = page->DataCheckFrame;
  EXPECT_GT(indicators->CbIndicators->count(), 0);
  EXPECT_TRUE(indicators->Fences().Computed);
  EXPECT_EQ(indicators->RChart->Lines().size(), 4u);
  // Leaving the yield check committed 2001 beside 2003 (and the years after the last yield, which
  // have none), and the period up to the year before the target.
  const TSettings& settings = TSettingsManager::Instance().Settings();
  EXPECT_EQ(settings.GetExcludedYears(), "2001,2003,2020,2021,2022,2023");
  EXPECT_EQ(settings.GetStartYear(), "1990");
  EXPECT_EQ(settings.GetEndYear(), "2023");
  EXPECT_EQ(settings.GetNumInclYears(), "28");
  Picture(form.get(), "indicator-check.png");
  Dialogs->AnswerFile(QString::fromStdString((artifacts / "datachk.bmp").string()));
  indicators->RChart->SaveToFileAction()->trigger();
  EXPECT_EQ(Dialogs->FileDialogs.back().FileName, "datachk.bmp");
  EXPECT_EQ(windowtest::BmpSize(artifacts / "datachk.bmp"),
            std::make_pair(indicators->RChart->width(), indicators->RChart->height()));

  // Neither page remembers the folder it saved to: each proposes the home folder again, and the
  // preference file holds no folder of theirs. Cancel writes nothing.
  const auto before = fs::last_write_time(artifacts / "yieldchk.bmp");
  for (TChart* chart : {check->RChart, indicators->RChart}) {
    Dialogs->AnswerFile("");
    chart->SaveToFileAction()->trigger();
    EXPECT_EQ(Dialogs->FileDialogs.back().Folder.toStdString(), TSettingsBroker::GetHomeFolder());
  }
  EXPECT_EQ(fs::last_write_time(artifacts / "yieldchk.bmp"), before);
  EXPECT_EQ(testfiles::ReadFile(CookieFile()).find("SaveChartToFolder=" + artifacts.string()), std::string::npos);

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
}

}  // namespace
