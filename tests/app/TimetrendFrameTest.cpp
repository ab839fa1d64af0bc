// The time-trend page with its widgets, offscreen, on a copy of the demo database: what its
// controls, window table and chart show, the analyst's choices reaching the current settings and
// the fitted trend, and "Save to file" of timetrend.bmp.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "FakeDialogs.h"
#include "TestFolders.h"
#include "UiTestApplication.h"
#include "app/UFrameDataview.h"
#include "app/UTimetrendFrame.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "framework/USettingsManager.h"
#include "framework/USqlTimeStamp.h"
#include "platform/PlatformFolders.h"
#include "ui/UChart.h"
#include "ui/UGridModel.h"

namespace fs = std::filesystem;


namespace {

// Prepares a folder with a copy of the demo database, an ini file and a fixed clock once for all
// tests, then operates TTimetrendFrame through its widgets. A choice travels from the widget
// through the page into the settings and the fitted trend of TSettingsManager, and the tests read
// both ends. A page is activated and then adapted to a region and crop before its data are used.
// The settings object is shared between the tests, so each sets its own region and crop first.
const fs::path& Root() {
  static const fs::path root = testfolders::ProcessRoot("korvana-timetrend-frame");
  return root;
}

// GoogleTest runs SetUp once before the first test and TearDown once after the last, so changes to
// settings or database persist from one test to the next.
class TEnvironment : public testfolders::TFolderEnvironment {
 public:
  TEnvironment() : TFolderEnvironment(Root(), KORVANA_BIN_DIR) {}
  void SetUp() override {
    TFolderEnvironment::SetUp();
    fs::create_directories(Root() / "db");
    TDateTime now;
    TryEncodeDateTime(2020, 6, 15, 10, 0, 0, 0, now);
    // The date is captured by value because the function is called long after this local variable
    // is gone.
    SetClockForTesting([now] { return now; });
    // Working on a copy keeps the delivered demo database unchanged; overwriting replaces a copy
    // left by an earlier run.
    fs::copy_file(fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db", Root() / "db" / "Korvana.db",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(testfolders::IniFileUnder(Root()).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // settings are first read. The tests start from these values: a linear trend, offset 1980 and
    // a smallest window of 4.
    std::ofstream(testfolders::IniFileUnder(Root()), std::ios::binary)
        << "[settings]\r\nUseDps=N\r\nDbms=Sqlite\r\nDbQualifier=" << (Root() / "db" / "Korvana.db").string()
        << "\r\nTempDbms=Sqlite\r\nDefaultTimetrendSignificanceLevel=0.1\r\nTrendModelType=Linear\r\n"
           "TransformYear=None\r\nYearOffset=1980\r\nShrinkingWindowMinimumSize=4\r\nMaxWeight=2.5\r\n";
  }
  void TearDown() override {
    // The shared objects are released before the base class ends the folder environment in which
    // they were used.
    TSettingsManager::FreeInstance();
    TDatabaseBroker::FreeInstance();
    TIniObject::FreeInstance();
    SetClockForTesting({});
    TFolderEnvironment::TearDown();
  }
};

// Registration happens during static initialization, before the tests are run; GoogleTest takes
// ownership of the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TEnvironment);

// The analyst picks item aIndex of a box.
void Choose(QComboBox* aBox, int aIndex) {
  // Setting the index from code does not emit activated, which Qt reserves for a choice by the
  // user, so the signal is sent by hand.
  aBox->setCurrentIndex(aIndex);
  emit aBox->activated(aIndex);
}

template <class W>
W* Child(QWidget& aParent, const char* aName) {
  // Finds nested widgets too; a wrong name or another widget type gives null, which is reported
  // with the name.
  W* w = aParent.findChild<W*>(aName);
  EXPECT_NE(w, nullptr) << aName;
  return w;
}

std::pair<int, int> BmpSize(const QString& aFile) {
  QFile file(aFile);
  if (!file.open(QIODevice::ReadOnly)) return {0, 0};
  // 26 bytes reach just to the end of the height field: width at offset 18, height at 22, four
  // bytes each. A shorter or foreign file gives the size 0 by 0.
  const QByteArray header = file.read(26);
  if (header.size() < 26 || !header.startsWith("BM")) return {0, 0};
  auto le32 = [&](int at) {
    std::int32_t v = 0;
    // Goes from the highest byte down, as BMP numbers are little-endian: 4C 04 00 00 gives 0x044C
    // = 1100. The cast to unsigned char stops bytes from 0x80 on from being sign-extended.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(header[at + i]);
    return v;
  };
  // A bitmap stored from the top row down has a negative height.
  return {le32(18), std::abs(le32(22))};
}

TEST(TimetrendFrame, AnalystFitsTheDemoYieldsAndSavesTheChart) {
  uitest::Application();
  TFakeDialogs dialogs;
  TSettings& settings = TSettingsManager::Instance().Settings();
  settings.SetNUTS_CODE(8);
  settings.SetSTAT_CROP_NO(1);
  TTimetrendFrame page;
  page.resize(1100, 620);
  page.show();
  page.Activate();
  page.Adapt(8, 1);

  auto* first = Child<QComboBox>(page, "StartyearComboBox");
  auto* last = Child<QComboBox>(page, "EndyearComboBox");
  auto* target = Child<QComboBox>(page, "TargetyearComboBox");
  ASSERT_EQ(first->count(), 30);
  EXPECT_EQ(first->currentText(), "        1990");
  EXPECT_EQ(last->currentText(), "        2019");
  EXPECT_EQ(Child<QLineEdit>(page, "AdvEdtNumYears")->text(), "30");
  EXPECT_EQ(Child<QLineEdit>(page, "AdvEdtNumYearsWithYields")->text(), "30");
  EXPECT_EQ(Child<QLineEdit>(page, "AdvEdtExcludedYears")->text(), "0");
  TGridModel& table = *page.WindowTable();
  // One heading row and 30 - 4 + 1 = 27 windows.
  ASSERT_EQ(table.RowCount(), 28);
  EXPECT_EQ(table.Text(0, 0), "years");
  EXPECT_EQ(table.Text(4, 0), "pval quadr.");
  EXPECT_EQ(table.Text(0, 1), "1990-2019");
  EXPECT_TRUE(table.IsChecked(1, 1));
  EXPECT_EQ(Child<QLabel>(page, "LblTestTrend")->text(), "Resulting trend is linear");

  // First year 1995, last year 2018, target 2019, automatic up to quadratic.
  Choose(first, 5);
  // The boxes start at 1990, so item 5 is 1995 and item 28 is 2018.
  Choose(last, 28);
  ASSERT_EQ(target->currentText(), "        2019");
  Choose(target, 0);
  Choose(Child<QComboBox>(page, "ModelComboBox"), 4);
  ASSERT_EQ(table.RowCount(), 22);  // 24 years: 21 windows
  EXPECT_EQ(table.Text(0, 1), "1995-2018");
  // Years outside the chosen span count as excluded: 1990 to 1994 and 2019 make six.
  EXPECT_EQ(Child<QLineEdit>(page, "AdvEdtExcludedYears")->text(), "6");

  // The analyst chooses the quadratic trend of the first window.
  emit table.RadioClicked(3, 1);
  // Column 3 holds the quadratic choice and column 1 the linear one; only one can be checked. The
  // label changes from "Resulting" to "Selected" because the trend now comes from a click, not
  // from the model.
  EXPECT_TRUE(table.IsChecked(3, 1));
  EXPECT_FALSE(table.IsChecked(1, 1));
  EXPECT_EQ(Child<QLabel>(page, "LblTestTrend")->text(), "Selected trend is quadratic");
  EXPECT_EQ(settings.GetStartYear(), "1995");
  EXPECT_EQ(settings.GetEndYear(), "2018");
  EXPECT_EQ(settings.AsTargetYear(), 2019);
  EXPECT_EQ(settings.GetTrendModelType(), "AutoUpToQuadratic");
  EXPECT_EQ(settings.GetOrderOfTimetrend(), "2");
  // The fitted trend the analyses read: the parabola of 1995 .. 2018 up to 2019.
  const TYieldArray trend = TSettingsManager::Instance().GetFittedTrend();
  const std::vector<QCPCurve*> lines = page.Chart()->Lines();
  ASSERT_EQ(lines.size(), 2u);
  const QCPCurve* parabola = lines[1];
  // The curve covers the 24 observed years; the target year is not drawn.
  ASSERT_EQ(parabola->data()->size(), 24);
  // Curve points count from 0, the fitted trend from 1.
  for (int i = 0; i < 24; ++i) EXPECT_NEAR(parabola->data()->at(i)->value, trend[i + 1], 1e-12) << i;
  // Entry 25 is the prediction for the target year 2019, and entry 26 lies past the end and stays
  // zero.
  EXPECT_NE(trend[25], 0);
  EXPECT_EQ(trend[26], 0);
  EXPECT_EQ(page.Chart()->Points().size(), 24u);

  // Save to file: timetrend.bmp of the chart's size.
  const QString bmp = QString::fromStdString((Root() / "timetrend.bmp").string());
  // The answer has to be in place before the save is started, since the fake dialog takes it from
  // there.
  dialogs.AnswerFile(bmp);
  ASSERT_TRUE(page.Chart()->SaveToFileInteractive());
  ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
  EXPECT_EQ(dialogs.FileDialogs[0].FileName, "timetrend.bmp");
  EXPECT_EQ(BmpSize(bmp), std::make_pair(page.Chart()->width(), page.Chart()->height()));
  // Under the logarithmic transform the analyst types an offset after first year - 5: the edit
  // takes the limit once typing is finished, and says why.
  Choose(Child<QComboBox>(page, "TransformComboBox"), 1);
  QLineEdit* offset = Child<QLineEdit>(page, "AdvEdtYearOffset");
  ASSERT_TRUE(offset->isEnabled());
  offset->setFocus();
  offset->selectAll();
  // Real key events are needed here: setText would not go through the typing and finishing steps
  // that the edit tells apart.
  QTest::keyClicks(offset, "1995");
  EXPECT_EQ(settings.GetYearOffset(), "1980");  // nothing while typing
  QTest::keyClick(offset, Qt::Key_Return);
  // The first year is 1995, so the limit is 1995 - 5 = 1990, and the typed 1995 is replaced by it.
  EXPECT_EQ(offset->text(), "1990");
  EXPECT_EQ(settings.GetYearOffset(), "1990");
  EXPECT_EQ(settings.GetTransformType(), "Logarithmic");
  ASSERT_FALSE(dialogs.Messages.empty());
  EXPECT_EQ(dialogs.Messages.back().Text, "Maximum offset exceeded");
  EXPECT_TRUE(page.Chart()->xAxis->scaleType() == QCPAxis::stLogarithmic);

  const fs::path artifacts = fs::path(KORVANA_BIN_DIR).parent_path() / "test-artifacts";
  fs::create_directories(artifacts);
  // Keeps a picture of the page for viewing; its result is not checked.
  page.grab().save(QString::fromStdString((artifacts / "time-trend-page.png").string()));
}

TEST(TimetrendFrame, ViewDataButtonTakesTheExclusionsOfTheDataView) {
  uitest::Application();
  TFakeDialogs dialogs;
  TSettings& settings = TSettingsManager::Instance().Settings();
  settings.SetNUTS_CODE(8);
  settings.SetSTAT_CROP_NO(1);
  settings.SetDECADE(19);
  TTimetrendFrame page;
  page.Activate();
  page.Adapt(8, 1);
  int shown = 0;
  // The runner stands in for showing the dialog and plays the analyst's part. It captures local
  // variables by reference, so it must be removed before the test returns.
  TFormDataview::SetRunner([&](TFormDataview& aView) {
    ++shown;
    EXPECT_EQ(aView.NutsCode(), 8);
    EXPECT_EQ(aView.StartYear(), 1990);
    aView.SetExcludedYears("1995,2003");
    return static_cast<int>(QDialog::Accepted);
  });
  QPushButton* button = Child<QPushButton>(page, "BitBtnViewData");
  // The button is hidden, yet click() works on it, because Qt ignores the call only for a disabled
  // button.
  EXPECT_FALSE(button->isVisibleTo(&page));
  button->click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Child<QLineEdit>(page, "AdvEdtExcludedYears")->text(), "2");
  EXPECT_EQ(settings.GetExcludedYears(), "1995,2003");
  // 30 years less the two excluded ones.
  EXPECT_EQ(settings.GetNumInclYears(), "28");
  int red = 0;
  // Excluded adds 1 for a marked point, so the sum counts the points drawn as excluded.
  for (const auto& point : page.State().Chart().Points) red += point.Excluded;
  EXPECT_EQ(red, 2);

  // A page that holds no crop statistics yet opens no view.
  TTimetrendFrame empty;
  Child<QPushButton>(empty, "BitBtnViewData")->click();
  // The count has not moved since the first click, so the runner was not called for the page that
  // was never adapted.
  EXPECT_EQ(shown, 1);
  ASSERT_FALSE(dialogs.Messages.empty());
  EXPECT_EQ(dialogs.Messages.back().Text, "No crop statistics available for this area");
  TFormDataview::SetRunner({});
}

}  // namespace
