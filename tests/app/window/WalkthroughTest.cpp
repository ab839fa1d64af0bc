// The walkthrough of the window program: start the main window on the demo database, pick a
// region in the list, a crop and a dekad as an analyst would, close with OK; the choice is in
// Cookie.ini, no program log is written, and the next start shows the same choice. Pictures of
// the window and of the selection panel go to build/test-artifacts.
#include <QComboBox>
#include <QListWidget>
#include <QtTest/QTest>

#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "framework/USettingsManager.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

class Walkthrough : public windowtest::TWindowTest {
 protected:
  std::unique_ptr<TFormMain> Start() {
    FreeSingletons();
    return NewMainWindow();
  }
  static void ClickItem(QListWidget* aList, const QString& aText) {
    const auto items = aList->findItems(aText, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << aText.toStdString();
    const QRect rect = aList->visualItemRect(items[0]);
    QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, rect.center());
    uitest::ProcessEvents();
  }
  static void ChooseCrop(QComboBox* aCombo, const QString& aName) {
    const int i = aCombo->findText(aName);
    ASSERT_GE(i, 0);
    aCombo->setCurrentIndex(i);
    emit aCombo->activated(i);
    uitest::ProcessEvents();
  }
  static void ClickCell(TGridView* aGrid, int aCol, int aRow) {
    QTest::mouseClick(aGrid->viewport(), Qt::LeftButton, {}, aGrid->CellRect(aCol, aRow).center());
    uitest::ProcessEvents();
  }
};

TEST_F(Walkthrough, PickRegionCropAndDekadThenCloseAndStartAgain) {
  WriteIni("\n[window]\nShowLogWindow=true\n");
  auto form = Start();
  TLeftFrame* panel = form->LeftFrame();
  ClickItem(panel->NutsareaListbox(), "Korvana");
  ClickItem(panel->NutsareaListbox(), "   Nordmark");
  ClickItem(panel->NutsareaListbox(), "      Brennholm");
  ChooseCrop(panel->CropComboBox(), "Grain maize");
  // October start: column 8 is May; row 2 its second dekad (14).
  ClickCell(panel->AdvStringGrid(), 8, 2);
  EXPECT_EQ(panel->NutsName(), "Brennholm");
  EXPECT_EQ(panel->StatCropNo(), 2);
  EXPECT_EQ(panel->Decade(), 14);
  const TSettings& settings = TSettingsManager::Instance().Settings();
  EXPECT_EQ(settings.GetNUTS_CODE(), 5);
  EXPECT_EQ(settings.GetSTAT_CROP_NO(), 2);
  EXPECT_EQ(settings.GetDECADE(), 14);
  EXPECT_TRUE(form->LogMemo()->Lines().last().endsWith(": new selection for Brennholm, Grain maize, dekad 14"))
      << form->LogMemo()->Lines().last().toStdString();

  const fs::path artifacts = windowtest::ArtifactsFolder();
  EXPECT_TRUE(form->grab().save(QString::fromStdString((artifacts / "main-window.png").string())));
  EXPECT_TRUE(panel->grab().save(QString::fromStdString((artifacts / "selection-panel.png").string())));

  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(Dialogs->MessageTexts(), std::vector<QString>{"Exit Korvana?"});
  const std::string cookie = testfiles::ReadFile(CookieFile());
  for (const char* line : {"RegMapId=5", "StatCropNo=2", "DekadNo=14"}) EXPECT_NE(cookie.find(line), std::string::npos) << cookie;
  form.reset();
  EXPECT_FALSE(fs::exists(LogFolder() / "200715.log"));  // nothing went wrong, so no program log

  // The next start shows the same choice, the region within its opened parents.
  form = Start();
  panel = form->LeftFrame();
  EXPECT_EQ(panel->NutsName(), "Brennholm");
  EXPECT_EQ(panel->NutsCode(), 5);
  EXPECT_EQ(panel->StatCropName(), "Grain maize");
  EXPECT_EQ(panel->Decade(), 14);
  EXPECT_TRUE(panel->CropCalendarShown());
  EXPECT_EQ(panel->NutsareaListbox()->count(), 7);  // Brennholm with its own two areas
  Dialogs->AnswerMessage(dbOk);
  EXPECT_TRUE(form->close());
}

}  // namespace
