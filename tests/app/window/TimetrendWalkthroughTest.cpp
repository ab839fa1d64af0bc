// The walkthrough on the time-trend page: on the demo database the analyst picks a region and a
// crop, opens the time-trend page, sets the first, last and target year, lets the trend be chosen
// automatically, takes the quadratic trend of the window table's first window and saves the
// chart; the fitted trend and the choice reach the current settings that the analyses read.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdint>

#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "app/UTimetrendFrame.h"
#include "framework/USettingsManager.h"
#include "framework/USqlTimeStamp.h"
#include "framework/UUserMessage.h"
#include "ui/UChart.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace fs = std::filesystem;


namespace {

// The analyst picks item aIndex of a box.
void Choose(QComboBox* aBox, int aIndex) {
  ASSERT_NE(aBox, nullptr);
  aBox->setCurrentIndex(aIndex);
  emit aBox->activated(aIndex);
}

class TimetrendWalkthrough : public windowtest::TWindowTest {
 public:
  void SetUp() override {
    TWindowTest::SetUp();
    // The page offers target years up to the year after the framework's clock.
    TDateTime now;
    TryEncodeDateTime(2020, 7, 15, 10, 30, 0, 0, now);
    SetClockForTesting(now);
  }
  void TearDown() override {
    Form.reset();
    SetClockForTesting(std::function<TDateTime()>{});
    TWindowTest::TearDown();
  }
  static void SetClockForTesting(TDateTime aNow) {
    ::SetClockForTesting([aNow] { return aNow; });
  }
  static void SetClockForTesting(std::function<TDateTime()> aClock) { ::SetClockForTesting(std::move(aClock)); }

  std::unique_ptr<TFormMain> Form;
};

TEST_F(TimetrendWalkthrough, QuadraticTrendOfTheDemoYieldsReachesTheSettings) {
  Form = std::make_unique<TFormMain>();
  SetMessageTarget(Form.get());
  Form->resize(1400, 860);
  Form->show();
  uitest::ProcessEvents();

  // Region 8 (Aalvik Coast), soft wheat: the region list opens level by level.
  TLeftFrame& panel = *Form->LeftFrame();
  QListWidget* regions = panel.NutsareaListbox();
  for (const char* name : {"Korvana", "Nordmark", "Aalvik", "Aalvik Coast"}) {
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < regions->count(); ++i)
      if (regions->item(i)->text().trimmed() == name) item = regions->item(i);
    ASSERT_NE(item, nullptr) << name;
    regions->setCurrentItem(item);
    emit regions->itemClicked(item);
    uitest::ProcessEvents();
  }
  const int wheat = panel.CropComboBox()->findText("Soft wheat");
  ASSERT_GE(wheat, 0);
  Choose(panel.CropComboBox(), wheat);
  ASSERT_EQ(panel.NutsCode(), 8);
  ASSERT_EQ(panel.StatCropNo(), 1);

  Form->PageControlMain()->setCurrentIndex(mpTimetrend);
  uitest::ProcessEvents();
  auto* page = dynamic_cast<TTimetrendFrame*>(Form->TimetrendFrame());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isVisible());
  auto* first = page->findChild<QComboBox*>("StartyearComboBox");
  auto* last = page->findChild<QComboBox*>("EndyearComboBox");
  auto* target = page->findChild<QComboBox*>("TargetyearComboBox");
  // The demo database keeps 2003 of this region and crop excluded; the data page hands it on.
  ASSERT_EQ(first->count(), 30);
  EXPECT_EQ(page->ExcludedYears(), "2003");
  EXPECT_EQ(page->findChild<QLineEdit*>("AdvEdtNumYearsWithYields")->text(), "29");

  // First year 1995, last year 2018, target year 2019, automatic choice up to quadratic.
  Choose(first, first->findText("        1995"));
  Choose(last, last->findText("        2018"));
  Choose(target, target->findText("        2019"));
  Choose(page->findChild<QComboBox*>("ModelComboBox"), 4);
  TGridModel& table = *page->WindowTable();
  ASSERT_EQ(table.RowCount(), 21);  // 23 years with yields: 20 windows
  EXPECT_EQ(table.Text(0, 1), "1995-2018");
  EXPECT_EQ(page->findChild<QLineEdit*>("AdvEdtExcludedYears")->text(), "7");

  // The quadratic row of the first window, clicked in the table.
  auto* grid = page->findChild<TGridView*>("TimetrendAdvGrid");
  ASSERT_NE(grid, nullptr);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 1).center());
  uitest::ProcessEvents();
  EXPECT_TRUE(table.IsChecked(3, 1));
  EXPECT_EQ(page->findChild<QLabel*>("LblTestTrend")->text(), "Selected trend is quadratic");

  const TSettings& settings = TSettingsManager::Instance().Settings();
  EXPECT_EQ(settings.GetNUTS_CODE(), 8);
  EXPECT_EQ(settings.GetStartYear(), "1995");
  EXPECT_EQ(settings.GetEndYear(), "2018");
  EXPECT_EQ(settings.AsTargetYear(), 2019);
  EXPECT_EQ(settings.GetTrendModelType(), "AutoUpToQuadratic");
  EXPECT_EQ(settings.GetOrderOfTimetrend(), "2");
  EXPECT_EQ(settings.GetNumInclYears(), "23");
  EXPECT_EQ(settings.GetExcludedYears(), "2003");
  // The fitted trend is the parabola the chart draws, up to the target year.
  const TYieldArray trend = TSettingsManager::Instance().GetFittedTrend();
  const std::vector<QCPCurve*> lines = page->Chart()->Lines();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[1]->data()->size(), 23);
  for (int i = 0; i < 23; ++i) EXPECT_NEAR(lines[1]->data()->at(i)->value, trend[i + 1], 1e-12) << i;
  EXPECT_GT(trend[24], trend[23]);  // the target year 2019
  EXPECT_EQ(trend[25], 0);
  // The excluded year is drawn in red beside the 23 blue years.
  const auto points = page->Chart()->Points();
  ASSERT_EQ(points.size(), 24u);
  EXPECT_EQ(std::count_if(points.begin(), points.end(),
                          [](const QCPGraph* p) { return p->scatterStyle().pen().color() == QColor(Qt::red); }),
            1);
  // Leaving the page commits the years.
  EXPECT_EQ(page->SelectedTrend(), 2);

  // Save to file from the chart's pop-up menu.
  const QString bmp = QString::fromStdString((windowtest::ArtifactsFolder() / "timetrend.bmp").string());
  QFile::remove(bmp);
  Dialogs->AnswerFile(bmp);
  page->Chart()->SaveToFileAction()->trigger();
  ASSERT_EQ(Dialogs->FileDialogs.size(), 1u);
  EXPECT_EQ(Dialogs->FileDialogs[0].FileName, "timetrend.bmp");
  EXPECT_EQ(windowtest::BmpSize(bmp.toStdString()), std::make_pair(page->Chart()->width(), page->Chart()->height()));
  EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Text.toStdString();

  Form->grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / "time-trend.png").string()));
  Dialogs->AnswerMessage(dbOk);
}

}  // namespace
