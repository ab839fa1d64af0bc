// The walkthrough of data import and management: the analyst opens the data-management window
// from the main window's Tools menu, imports a small Zelta file under a new indicator and a
// folder of two Vosk files, and closes the window; the rows are checked in the demo database's
// copy and the window's pictures go to test-artifacts/.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>

#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "datamgmt/UDataMgmtForm.h"
#include "datamgmt/UImportVoskFrame.h"
#include "datamgmt/UImportZeltaFrame.h"
#include "datamgmt/UNewIndicatorForm.h"
#include "framework/UDatabaseBroker.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(KORVANA_TEST_DIR) / "fixtures";

std::vector<std::string> Rows(const std::string& aSql) {
  auto command = TDatabaseBroker::Instance().GetSQLConnection()->Prepare(aSql);
  command->Open();
  std::vector<std::string> rows;
  TDataRow row;
  while (command->Fetch(row)) {
    std::string text;
    for (std::size_t i = 0; i < row.Values.size(); ++i)
      text += (i > 0 ? "|" : "") + (IsNull(row.Values[i]) ? std::string("NULL") : FieldValueToStr(row.Values[i]));
    rows.push_back(text);
  }
  return rows;
}

bool RunAndWait(TDataMgmtForm& aForm, QPushButton* aButton) {
  QSignalSpy ended(&aForm, &TDataMgmtForm::RunEnded);
  aButton->click();
  return ended.count() > 0 || ended.wait(30000);
}

std::string Log(const TDataMgmtForm& aForm) { return aForm.LogMemo->toPlainText().toStdString(); }

class DataMgmtWalkthrough : public windowtest::TWindowTest {};

// What the analyst does in the window.
void ImportBothKinds(TDataMgmtForm& aForm) {
  TImportZeltaFrame& zelta = *aForm.ImportZeltaFrame1;
  aForm.PageControl1->setCurrentIndex(4);
  zelta.edtInputFile->setText(QString::fromStdString((kFixtures / "zelta-small.csv").string()));
  emit zelta.edtInputFile->editingFinished();
  ASSERT_EQ(zelta.cbLandCover->currentText(), "Arable land") << Log(aForm);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TNewIndicatorForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->edtNewCode->setText("ZNDVI");
    dialog->edtNewName->setText("Zelta vegetation index");
    dialog->btnOK->click();
  });
  zelta.btnNewCode->click();
  ASSERT_EQ(zelta.cbIndicatorCode->currentText(), "ZNDVI");
  zelta.cbCrops->setCurrentIndex(zelta.cbCrops->findText("Soft wheat"));
  ASSERT_TRUE(RunAndWait(aForm, zelta.btnImport));
  EXPECT_NE(Log(aForm).find("About to import data into table CROP_INDICATOR_DATA."), std::string::npos) << Log(aForm);
  EXPECT_NE(Log(aForm).find("Yes: 12 records were inserted, based on the content of file zelta-small.csv"),
            std::string::npos);
  aForm.grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / "data-management.png").string()));

  TImportVoskFrame& vosk = *aForm.ImportVoskFrame1;
  aForm.PageControl1->setCurrentIndex(0);
  vosk.edtInputFolder->setText(QString::fromStdString((kFixtures / "vosk").string()));
  vosk.btnFillLccList->click();
  ASSERT_EQ(vosk.cbLandCover->count(), 2);
  vosk.cbLandCover->setCurrentIndex(1);
  vosk.cbIndicatorCode->setCurrentIndex(vosk.cbIndicatorCode->findText("NDVI"));
  vosk.chkOverwrite->setChecked(true);
  ASSERT_TRUE(RunAndWait(aForm, vosk.btnImport));
  EXPECT_NE(Log(aForm).find("Files stored: a2019.vosk, b2020.vosk"), std::string::npos) << Log(aForm);
  EXPECT_EQ(Log(aForm).substr(Log(aForm).size() - 5), "Done!");
  aForm.grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / "data-management-vosk.png").string()));
}

}  // namespace

TEST_F(DataMgmtWalkthrough, ImportsAZeltaFileAndAFolderOfVoskFilesFromTheToolsMenu) {
  TFormMain form;
  SetMessageTarget(&form);
  form.show();
  uitest::ProcessEvents();
  QAction* item = form.MenuTools->findChild<QAction*>("MiDataMgmt");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  const int crop = form.LeftFrame()->StatCropNo();
  bool driven = false;
  QTimer::singleShot(0, [&] {
    TDataMgmtForm* window = TDataMgmtForm::Instance();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetMessageTarget(), window);
    EXPECT_EQ(window->StatCropNo(), crop);
    ImportBothKinds(*window);
    driven = true;
    window->reject();
  });
  item->trigger();
  EXPECT_TRUE(driven);
  // Closed, the window hands the user messages back to the main window and keeps its log.
  EXPECT_EQ(GetMessageTarget(), &form);
  ASSERT_NE(TDataMgmtForm::Instance(), nullptr);
  EXPECT_EQ(Rows("SELECT INDICATOR_NAME FROM INDICATORS WHERE INDICATOR_CODE = 'ZNDVI'"),
            std::vector<std::string>{"09 Zelta vegetation index"});
  EXPECT_EQ(Rows("SELECT STAT_CROP_NO, COUNT(*), MIN(DECADE), MAX(DECADE) FROM CROP_INDICATOR_DATA "
                 "WHERE INDICATOR_CODE = 'ZNDVI' GROUP BY STAT_CROP_NO"),
            std::vector<std::string>{"1|12|10|15"});
  EXPECT_EQ(Rows("SELECT INDICATOR_VALUE, INCLUDED FROM CROP_INDICATOR_DATA WHERE INDICATOR_CODE = 'ZNDVI' "
                 "AND REG_MAP_ID = 9 AND DECADE = 12 AND IND_YEAR = 2019"),
            std::vector<std::string>{"0.41|0"});
  // Class 2 of the Vosk files: two regions, three dekads, two years.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'NDVI' AND REG_MAP_ID IN (12, 13) "
                 "AND DECADE BETWEEN 16 AND 18 AND IND_YEAR IN (2019, 2020) AND INCLUDED = 0"),
            std::vector<std::string>{"12"});
  EXPECT_EQ(Rows("SELECT INDICATOR_VALUE FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'NDVI' AND REG_MAP_ID = 13 "
                 "AND DECADE = 18 AND IND_YEAR = 2020"),
            std::vector<std::string>{"25.3"});
  TDataMgmtForm::FreeInstance();
}
