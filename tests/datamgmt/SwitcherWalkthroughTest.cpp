// The walkthrough of File > Change database: the analyst switches the main window to a copy of the
// demo database, saving the choice, and back again; the panel lists the regions of each and the
// INI file names the database in use. The window's picture goes to test-artifacts/.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "TestFiles.h"
#include "TestFolders.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "datamgmt/UFormDatabaseSwitcher.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

class SwitcherWalkthrough : public windowtest::TWindowTest {};

// In the switcher: the SQLite file aFile clicked, switched to, saved to the INI and closed.
void SwitchTo(const fs::path& aFile, const char* aPicture) {
  auto* switcher = qobject_cast<TFormDatabaseSwitcher*>(QApplication::activeModalWidget());
  ASSERT_NE(switcher, nullptr);
  EXPECT_TRUE(switcher->RadioBtnFile->isChecked());
  EXPECT_EQ(switcher->CbDbFileType->currentText(), kSqliteEntry);
  switcher->OpenFolder(QString::fromStdString(aFile.parent_path().string()));
  QTableWidget* grid = switcher->AdvStringGrid;
  bool clicked = false;
  for (int r = 0; r < grid->rowCount() && !clicked; ++r)
    for (int c = 0; c < grid->columnCount() && !clicked; ++c)
      if (grid->item(r, c) && grid->item(r, c)->text().toStdString() == aFile.filename().string()) {
        grid->setCurrentCell(r, c);
        emit grid->cellClicked(r, c);
        clicked = true;
      }
  ASSERT_TRUE(clicked) << aFile;
  switcher->BitBtnSwitch->click();
  ASSERT_TRUE(switcher->ChkSaveToInifile->isEnabled());
  switcher->ChkSaveToInifile->setChecked(true);
  // The folder list has loaded the folders down to the file's.
  QTest::qWait(500);
  if (aPicture) switcher->grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / aPicture).string()));
  switcher->BitBtnOk->click();
}

std::string IniLine(const std::string& aText, const std::string& aKey) {
  const size_t at = aText.find("\n" + aKey + "=");
  if (at == std::string::npos) return {};
  const size_t start = at + aKey.size() + 2;
  return aText.substr(start, aText.find_first_of("\r\n", start) - start);
}

}  // namespace

TEST_F(SwitcherWalkthrough, SwitchesToACopyOfTheDemoDatabaseAndBack) {
  const fs::path copy = Root / "copies" / "Korvana-copy.db";
  fs::create_directories(copy.parent_path());
  fs::copy_file(Database, copy);
  windowtest::Exec(copy, "UPDATE REGION SET NUTS_NAME = NUTS_NAME || ' (copy)'");
  const fs::path ini = testfolders::IniFileUnder(Root);
  fs::copy(fs::path(KORVANA_SOURCE_DIR) / "images", ProgramDir / "images");

  TFormMain form;
  SetMessageTarget(&form);
  form.show();
  uitest::ProcessEvents();
  QAction* item = form.MenuFile->findChild<QAction*>("MiConnect");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  const int regions = form.LeftFrame()->NutsareaListbox()->count();
  ASSERT_GT(regions, 0);

  QTimer::singleShot(0, [&] { SwitchTo(copy, "switcher.png"); });
  item->trigger();
  EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), copy.string());
  EXPECT_EQ(form.LeftFrame()->NutsareaListbox()->count(), regions);
  EXPECT_TRUE(form.LeftFrame()->NutsareaListbox()->item(0)->text().endsWith(" (copy)"));
  EXPECT_EQ(IniLine(testfiles::ReadFile(ini), "DbQualifier"), copy.string());
  EXPECT_EQ(IniLine(testfiles::ReadFile(ini), "TempDbms"), "Sqlite");

  QTimer::singleShot(0, [&] { SwitchTo(Database, nullptr); });
  item->trigger();
  EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), Database.string());
  EXPECT_FALSE(form.LeftFrame()->NutsareaListbox()->item(0)->text().endsWith(" (copy)"));
  EXPECT_EQ(IniLine(testfiles::ReadFile(ini), "DbQualifier"), Database.string());
  EXPECT_TRUE(form.LogMemo()->toPlainText().contains("Change was saved to inifile"));
}
