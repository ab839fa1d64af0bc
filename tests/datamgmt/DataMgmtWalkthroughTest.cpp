// The walkthrough of data import and management: the analyst opens the data-management window
// from the main window's Tools menu, imports a small Zelta file under a new indicator and a
// folder of two Vosk files, derives an accumulated, a copied and a moving-sum indicator from demo
// indicators under new codes, and closes the window; the rows are checked in the demo database's
// copy (the derived ones against the same sums computed by SQL window queries) and the window's
// pictures go to test-artifacts/.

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
#include "datamgmt/UAccumulateFrame.h"
#include "datamgmt/UAverageFrame.h"
#include "datamgmt/UCopyDataFrame.h"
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
// The log lines that hold aPart.
std::vector<std::string> LogLinesWith(const TDataMgmtForm& aForm, const std::string& aPart) {
  std::vector<std::string> lines;
  for (const QString& line : aForm.LogMemo->toPlainText().split('\n'))
    if (line.toStdString().find(aPart) != std::string::npos) lines.push_back(line.toStdString());
  return lines;
}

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
  // The demo INI names the missing-value code: neither import has to assume one.
  EXPECT_EQ(Log(aForm).find("Unable to retrieve the missing value code"), std::string::npos) << Log(aForm);
  aForm.grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / "data-management-vosk.png").string()));
}

// Answers the new-indicator dialog that the next click opens with OK, after checking what the
// page proposed.
void AcceptProposedCode(const QString& aCode, const QString& aName) {
  QTimer::singleShot(0, [aCode, aName] {
    auto* dialog = qobject_cast<TNewIndicatorForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->edtNewCode->text(), aCode);
    EXPECT_EQ(dialog->edtNewName->text(), aName);
    dialog->btnOK->click();
  });
}

void SavePage(TDataMgmtForm& aForm, const char* aFile) {
  aForm.grab().save(QString::fromStdString((windowtest::ArtifactsFolder() / aFile).string()));
}

// The demo database's calendar starts in October: the season runs from dekad 28 to dekad 27.
void DeriveOneOfEachKind(TDataMgmtForm& aForm) {
  // Rainfall accumulated from October to the end of March, for all crops.
  TAccumulateFrame& accumulate = *aForm.AccumulateFrame1;
  aForm.PageControl1->setCurrentIndex(1);
  ASSERT_EQ(accumulate.cbStartDekad->currentData().toInt(), 28);
  ASSERT_EQ(accumulate.cbEndDekad->currentData().toInt(), 27);
  accumulate.cbIndicatorCode->setCurrentIndex(accumulate.cbIndicatorCode->findText("RAIN"));
  accumulate.cbEndDekad->setCurrentIndex(accumulate.cbEndDekad->findData(9));
  AcceptProposedCode("CRAIN", "Accumulated Cumulated rainfall");
  accumulate.btnNewCode->click();
  ASSERT_EQ(accumulate.cbNewIndicatorCode->currentText(), "CRAIN");
  accumulate.cbCrops->setCurrentIndex(accumulate.cbCrops->findData(0));
  ASSERT_EQ(accumulate.getMiscArgs(), (QStringList{"28", "9", "RAIN", "n"}));
  ASSERT_TRUE(RunAndWait(aForm, accumulate.btnImport));
  EXPECT_NE(Log(aForm).find("About to accumulate data from table INDICATOR_DATA and to store the results in the same "
                            "table."),
            std::string::npos)
      << Log(aForm);
  EXPECT_NE(Log(aForm).find("Yes, 8370 records were inserted with cumulative values"), std::string::npos);
  // The derivations report as they go and count no written rows besides (the imports do).
  const size_t derivations = Log(aForm).find("About to accumulate data from table");
  EXPECT_EQ(Log(aForm).find("Written ", derivations), std::string::npos) << Log(aForm);
  SavePage(aForm, "data-management-accumulate.png");

  // The soil moisture of the first dekad of October copied to the rest of the season up to the
  // beginning of February, for soft wheat.
  TCopyDataFrame& copy = *aForm.CopyDataFrame1;
  aForm.PageControl1->setCurrentIndex(2);
  copy.cbIndicatorCode->setCurrentIndex(copy.cbIndicatorCode->findText("SMI"));
  ASSERT_EQ(copy.cbRefDekad->currentData().toInt(), 28);
  ASSERT_EQ(copy.cbStartDekad->currentData().toInt(), 29);
  copy.cbEndDekad->setCurrentIndex(copy.cbEndDekad->findData(4));
  AcceptProposedCode("XSMI", "Soil moisture index, copied from dekad 28");
  copy.btnNewCode->click();
  ASSERT_EQ(copy.cbNewIndicatorCode->currentText(), "XSMI");
  copy.cbCrops->setCurrentIndex(copy.cbCrops->findText("Soft wheat"));
  ASSERT_TRUE(RunAndWait(aForm, copy.btnImport));
  // 480 values of the reference dekad for each of the 12 dekads 29 to 36 and 1 to 4, in that order.
  const std::vector<std::string> copied = LogLinesWith(aForm, "records were inserted with copied values");
  ASSERT_EQ(copied.size(), 12u) << Log(aForm);
  EXPECT_EQ(copied.front(), "Yes, 480 records were inserted with copied values for dekad 29");
  EXPECT_EQ(copied.back(), "Yes, 480 records were inserted with copied values for dekad 4");
  SavePage(aForm, "data-management-copy.png");

  // Moving sums of the mean temperature over three dekads, for all crops.
  TAverageFrame& average = *aForm.AverageFrame1;
  aForm.PageControl1->setCurrentIndex(3);
  average.cbIndicatorCode->setCurrentIndex(average.cbIndicatorCode->findText("TAVG"));
  average.cbPeriodLength->setCurrentIndex(average.cbPeriodLength->findData(3));
  ASSERT_EQ(average.cbStartDekad->currentData().toInt(), 30);
  AcceptProposedCode("MSTAVG3", "Average temperature, moving sum over 3 dekads");
  average.btnNewCode->click();
  ASSERT_EQ(average.cbNewIndicatorCode->currentText(), "MSTAVG3");
  average.cbCrops->setCurrentIndex(average.cbCrops->findData(0));
  ASSERT_TRUE(RunAndWait(aForm, average.btnImport));
  // One count for each result dekad that has results, 16290 in all.
  const std::vector<std::string> sums = LogLinesWith(aForm, "records were inserted with moving sum values");
  EXPECT_EQ(sums.size(), LogLinesWith(aForm, "About to calculate moving sums for dekad ").size()) << Log(aForm);
  int total = 0;
  for (const std::string& line : sums) total += std::stoi(line.substr(5));
  EXPECT_EQ(total, 16290) << Log(aForm);
  EXPECT_EQ(Log(aForm).find("Written ", derivations), std::string::npos) << Log(aForm);
  EXPECT_EQ(Log(aForm).substr(Log(aForm).size() - 5), "Done!");
  SavePage(aForm, "data-management-moving-sums.png");
}

}  // namespace

TEST_F(DataMgmtWalkthrough, ImportsAndDerivesIndicatorsFromTheToolsMenu) {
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
    DeriveOneOfEachKind(*window);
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

  // The derived rows, each against the same value computed by a window query over the source.
  struct TCheck {
    const char* What;
    std::string Derived;   // count of derived rows
    std::string Matching;  // count of derived rows equal to the independent value
    const char* Count;
  };
  // The season of a dekad starts in October of its year or of the year before.
  const std::string season = "IND_YEAR - (DECADE <= 27)";
  const std::string order = "(DECADE + 8) % 36";
  const TCheck checks[] = {
      {"accumulated: every season but the last (2020), October to March",
       "SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'CRAIN'",
       "SELECT COUNT(*) FROM INDICATOR_DATA c JOIN (SELECT REG_MAP_ID, IND_YEAR, DECADE, SUM(INDICATOR_VALUE) OVER "
       "(PARTITION BY REG_MAP_ID, " + season + " ORDER BY " + order + " ROWS UNBOUNDED PRECEDING) AS S, " + season +
           " AS SEASON FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'RAIN' AND (DECADE >= 28 OR DECADE <= 9)) r "
           "ON r.REG_MAP_ID = c.REG_MAP_ID AND r.IND_YEAR = c.IND_YEAR AND r.DECADE = c.DECADE "
           "WHERE c.INDICATOR_CODE = 'CRAIN' AND r.SEASON BETWEEN 1989 AND 2019 AND ABS(c.INDICATOR_VALUE - r.S) < 1e-6",
       "8370"},
      {"copied: dekads 29 to 36 of the reference's year, 1 to 4 of the next",
       "SELECT COUNT(*) FROM CROP_INDICATOR_DATA WHERE INDICATOR_CODE = 'XSMI' AND STAT_CROP_NO = 1",
       "SELECT COUNT(*) FROM CROP_INDICATOR_DATA c JOIN CROP_INDICATOR_DATA r ON r.REG_MAP_ID = c.REG_MAP_ID "
       "AND r.STAT_CROP_NO = c.STAT_CROP_NO AND r.INDICATOR_CODE = 'SMI' AND r.DECADE = 28 "
       "AND r.IND_YEAR = c.IND_YEAR - (c.DECADE <= 4) WHERE c.INDICATOR_CODE = 'XSMI' AND c.STAT_CROP_NO = 1 "
       "AND (c.DECADE BETWEEN 29 AND 36 OR c.DECADE BETWEEN 1 AND 4) AND c.INDICATOR_VALUE = r.INDICATOR_VALUE",
       "5760"},
      {"moving sums: dekads 30 to 27, the first year's dekads 1 and 2 without the year before",
       "SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'MSTAVG3' AND INCLUDED = 3",
       "SELECT COUNT(*) FROM INDICATOR_DATA c JOIN (SELECT REG_MAP_ID, IND_YEAR, DECADE, SUM(INDICATOR_VALUE) OVER w "
       "AS S, COUNT(*) OVER w AS N FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'TAVG' WINDOW w AS (PARTITION BY "
       "REG_MAP_ID ORDER BY IND_YEAR * 36 + DECADE ROWS 2 PRECEDING)) r ON r.REG_MAP_ID = c.REG_MAP_ID "
       "AND r.IND_YEAR = c.IND_YEAR AND r.DECADE = c.DECADE WHERE c.INDICATOR_CODE = 'MSTAVG3' AND r.N = 3 "
       "AND c.DECADE NOT IN (28, 29) AND ABS(c.INDICATOR_VALUE - r.S) < 1e-6",
       "16290"},
  };
  for (const TCheck& c : checks) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Rows(c.Derived), std::vector<std::string>{c.Count});
    EXPECT_EQ(Rows(c.Matching), std::vector<std::string>{c.Count});
  }
  // The last accumulation's season is the stored window of dekads.
  EXPECT_EQ(Rows("SELECT COUNT(*), SUM(NUMDAYS) FROM SEASON_INFO WHERE EFFECTIVE = 1"),
            std::vector<std::string>{"18|182"});
  EXPECT_EQ(Rows("SELECT INDICATOR_CODE, INDICATOR_NAME FROM INDICATORS WHERE INDICATOR_CODE IN ('CRAIN', 'XSMI', "
                 "'MSTAVG3') ORDER BY INDICATOR_NAME"),
            (std::vector<std::string>{"CRAIN|10 Accumulated Cumulated rainfall",
                                      "XSMI|11 Soil moisture index, copied from dekad 28",
                                      "MSTAVG3|12 Average temperature, moving sum over 3 dekads"}));
  TDataMgmtForm::FreeInstance();
}
