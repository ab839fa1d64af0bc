// The data-management window alone on a copy of the demo database: a small Zelta file under a new
// indicator for all crops, a folder of two Vosk files, and the rows they leave; a run asked for by
// the frame of another page; the Vosk folder field that waits until typing has stopped.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "DataMgmtTestSupport.h"
#include "FakeDialogs.h"
#include "TestFiles.h"
#include "TestFolders.h"
#include "UiTestApplication.h"
#include "datamgmt/UAccumulateFrame.h"
#include "datamgmt/UAverageFrame.h"
#include "datamgmt/UCopyDataFrame.h"
#include "datamgmt/UDataMgmtForm.h"
#include "datamgmt/UImportVoskFrame.h"
#include "datamgmt/UImportZeltaFrame.h"
#include "datamgmt/UNewIndicatorForm.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UCookieTool.h"
#include "framework/UIniDatabase.h"
#include "framework/USettingsBroker.h"

namespace fs = std::filesystem;
using dmtest::Rows;

namespace {

// The fixture files are read in place from the test source folder, so nothing in these tests may
// write to paths under kFixtures.
const fs::path kFixtures = fs::path(KORVANA_TEST_DIR) / "fixtures";


// A copy of the demo database with the INI file on it.
void UseDemoCopy() {
  // An earlier test's singletons go first. Otherwise the broker could still hold that test's
  // connection instead of the one described by the INI file written below.
  dmtest::FreeSingletons();
  // The tests insert indicators and rows, so they work on a copy in a new folder and the demo file
  // beside the program keeps its contents.
  const fs::path db = dmtest::NewFolder("demo") / "Korvana.db";
  fs::copy_file(fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db", db);
  // UseDps=N makes DbQualifier a file path and not the name of a registered data source. The file
  // must be complete before IniDatabaseBroker() is called, which activates the broker from it.
  testfiles::WriteFile(testfolders::IniFileUnder(dmtest::Root()),
                       "[Database]\r\nUseDps=N\r\nDbQualifier=" + db.string() +
                           "\r\nTempDbms=Sqlite\r\n[Import]\r\nMissingVoskValue=-999.999\r\n");
  IniDatabaseBroker();
}

// The spy is connected before the click, so a run that ends inside click() is already counted, and
// only a longer one is waited for, up to 30 seconds. True says that a run ended, not that it
// succeeded, so callers check the log and the rows afterwards.
bool RunAndWait(TDataMgmtForm& aForm, QPushButton* aButton) {
  QSignalSpy ended(&aForm, &TDataMgmtForm::RunEnded);
  aButton->click();
  return ended.count() > 0 || ended.wait(30000);
}

QString Log(const TDataMgmtForm& aForm) { return aForm.LogMemo->toPlainText(); }

}  // namespace

// Both imports run in one form on one database copy. The Zelta half creates indicator ZNDVI and
// fills it; the Vosk half then writes to the existing NDVI, so neither half's row checks see the
// other's rows.
TEST(DataMgmtWindow, ImportsAZeltaFileUnderANewIndicatorAndAFolderOfVoskFiles) {
  uitest::Application();
  UseDemoCopy();
  fs::copy(fs::path(KORVANA_SOURCE_DIR) / "resources", dbtest::ProgramFolder() / "resources",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Declared before the form and therefore destroyed after it, so the fake dialogs are in place
  // for the form's whole life.
  TFakeDialogs dialogs;
  TDataMgmtForm form;
  // While this scope lives, texts given to GetUserMessage() land in the form's LogMemo. It is
  // declared after the form, so it ends before the form is destroyed.
  TMessageTargetScope target(&form);
  form.show();
  uitest::ProcessEvents();
  TImportZeltaFrame& zelta = *form.ImportZeltaFrame1;
  EXPECT_EQ(zelta.edtDbFile->text().toStdString(), TDatabaseBroker::Instance().DataSourceName());
  // The first page shows its first indicator's crops at once (for all crops: "All" alone).
  EXPECT_EQ(form.ImportVoskFrame1->cbIndicatorCode->currentText(), "RAIN");
  EXPECT_EQ(form.ImportVoskFrame1->cbCrops->count(), 1) << Log(form).toStdString();

  // Zelta page: scan the file, define a new indicator, import for all crops.
  form.PageControl1->setCurrentIndex(4);
  zelta.edtInputFile->setText(QString::fromStdString((kFixtures / "zelta-small.csv").string()));
  // QLineEdit::setText does not emit editingFinished, so the test emits it, as leaving the field
  // would. The boxes checked next are filled by the scan this starts.
  emit zelta.edtInputFile->editingFinished();
  ASSERT_EQ(zelta.cbSensor->count(), 2) << Log(form).toStdString();
  EXPECT_EQ(zelta.cbSensor->currentText(), "Spot");
  EXPECT_EQ(zelta.cbVariable->currentText(), "NDVI");
  EXPECT_EQ(zelta.cbLandCover->currentText(), "Arable land");
  EXPECT_EQ(zelta.getMiscArgs(), (QStringList{zelta.edtInputFile->text(), "7", "5", "9"}));

  // The click on btnNewCode opens a modal dialog and returns only when that closes. The timer is
  // therefore queued before the click and fires in the dialog's own event loop. An ASSERT in the
  // lambda leaves the lambda alone, not the test.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TNewIndicatorForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The blanks around the code are deliberate: the box and the table must both show plain ZNDVI.
    dialog->edtNewCode->setText(" ZNDVI ");
    dialog->edtNewName->setText("Zelta vegetation index");
    dialog->btnOK->click();
  });
  zelta.btnNewCode->click();
  EXPECT_EQ(zelta.cbIndicatorCode->currentText(), "ZNDVI");
  // The stored name is the two-digit number, a blank and the typed description. The demo database
  // starts with eight indicators, and the new one gets 09.
  EXPECT_EQ(Rows("SELECT INDICATOR_NAME FROM INDICATORS WHERE INDICATOR_CODE = 'ZNDVI'"),
            std::vector<std::string>{"09 Zelta vegetation index"});
  // The entry is found by its item data, 0, not by its place. If it were missing, findData would
  // give -1, the box would have no selection and the ASSERT would stop the test before an import
  // for the wrong crop.
  zelta.cbCrops->setCurrentIndex(zelta.cbCrops->findData(0));
  ASSERT_EQ(zelta.cbCrops->currentText(), "All");
  ASSERT_TRUE(RunAndWait(form, zelta.btnImport));
  EXPECT_TRUE(Log(form).contains("Indicator ZNDVI added successfully.")) << Log(form).toStdString();
  EXPECT_TRUE(Log(form).contains("Yes: 12 records were inserted, based on the content of file zelta-small.csv"))
      << Log(form).toStdString();
  EXPECT_TRUE(Log(form).endsWith("Done!"));
  // Rows gives each record as one string with its columns joined by a bar. Here that is 12
  // records, dekads 10 to 15 and the year 2019; six dekads with two records each make 12 if they
  // are spread evenly.
  EXPECT_EQ(Rows("SELECT COUNT(*), MIN(DECADE), MAX(DECADE), MIN(IND_YEAR) FROM INDICATOR_DATA "
                 "WHERE INDICATOR_CODE = 'ZNDVI'"),
            std::vector<std::string>{"12|10|15|2019"});
  // Counts alone would not notice values stored under the wrong region or dekad, so one cell is
  // compared as well.
  EXPECT_EQ(Rows("SELECT INDICATOR_VALUE FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'ZNDVI' "
                 "AND REG_MAP_ID = 8 AND DECADE = 10"),
            std::vector<std::string>{"0.31"});

  // Vosk page: the fixture folder, class 1 of both files into the vegetation index.
  form.PageControl1->setCurrentIndex(0);
  uitest::ProcessEvents();
  TImportVoskFrame& vosk = *form.ImportVoskFrame1;
  // Text set by code is scanned at once: the mask and the log line are expected without waiting.
  // Typed keys behave differently and start Timer1 first, as the typing test below shows.
  vosk.edtInputFolder->setText(QString::fromStdString((kFixtures / "vosk").string()));
  EXPECT_EQ(vosk.cbFileExt->currentText(), "*.vosk");
  EXPECT_TRUE(Log(form).contains("In all 2 files were found of type *.vosk")) << Log(form).toStdString();
  vosk.btnFillLccList->click();
  EXPECT_EQ(vosk.cbLandCover->count(), 2);
  EXPECT_TRUE(Log(form).contains("A total of 2 different land cover codes was found"));
  // findText matches the whole text by default, so NDVI does not hit the ZNDVI entry that the
  // first half added.
  vosk.cbIndicatorCode->setCurrentIndex(vosk.cbIndicatorCode->findText("NDVI"));
  EXPECT_EQ(vosk.cbCrops->count(), 1);
  EXPECT_EQ(vosk.cbCrops->currentText(), "All");
  vosk.chkOverwrite->setChecked(true);
  ASSERT_TRUE(RunAndWait(form, vosk.btnImport));
  EXPECT_TRUE(Log(form).contains("Files stored: a2019.vosk, b2020.vosk")) << Log(form).toStdString();
  // Two files, one per year, and two regions give four rows. ORDER BY 1, 2 sorts them by region
  // and then year, which the comparison of the whole vector depends on.
  EXPECT_EQ(Rows("SELECT REG_MAP_ID, IND_YEAR, DECADE, INDICATOR_VALUE, INCLUDED FROM INDICATOR_DATA "
                 "WHERE INDICATOR_CODE = 'NDVI' AND REG_MAP_ID IN (12, 13) AND DECADE = 16 "
                 "AND IND_YEAR IN (2019, 2020) ORDER BY 1, 2"),
            (std::vector<std::string>{"12|2019|16|22.2|0", "12|2020|16|22.2|0", "13|2019|16|22.3|0",
                                      "13|2020|16|22.3|0"}));
  form.close();
}

TEST(DataMgmtWindow, ARunFromAFrameOfAnotherPageIsIgnored) {
  uitest::Application();
  UseDemoCopy();
  TFakeDialogs dialogs;
  TDataMgmtForm form;
  TMessageTargetScope target(&form);
  form.show();
  form.PageControl1->setCurrentIndex(0);
  // Page 0 shows the Vosk frame, while the message names the Zelta frame of page 4. The message
  // still counts as handled, hence true, but it must neither start a run nor show a dialog.
  EXPECT_TRUE(SendWindowMessage(&form, UM_RunProc, form.ImportZeltaFrame1));
  EXPECT_FALSE(form.Running());
  EXPECT_TRUE(dialogs.Messages.empty());
  // The log keeps repeated lines.
  GetUserMessage().setText("same", umtInfo);
  GetUserMessage().setText("same", umtInfo);
  EXPECT_TRUE(form.LogMemo->toPlainText().endsWith("same\nsame"));
}

TEST(DataMgmtWindow, TheVoskFolderFieldWaitsUntilTypingHasStopped) {
  uitest::Application();
  UseDemoCopy();
  TFakeDialogs dialogs;
  TDataMgmtForm form;
  TMessageTargetScope target(&form);
  form.show();
  TImportVoskFrame& vosk = *form.ImportVoskFrame1;
  // The field is emptied before the log, so that anything logged because of the clearing is gone
  // and the checks below see only what the typing causes.
  vosk.edtInputFolder->clear();
  form.LogMemo->clear();
  // keyClicks sends one key per character, so the field changes many times and passes through
  // shorter paths that may be real folders. None of these may be scanned.
  QTest::keyClicks(vosk.edtInputFolder, QString::fromStdString((kFixtures / "vosk").string()));
  EXPECT_TRUE(vosk.Timer1->isActive());
  EXPECT_TRUE(Log(form).isEmpty()) << Log(form).toStdString();
  // qWait runs the event loop, without which the timer could not fire. The limit of 5 seconds
  // turns a timer that never stops into a failed check below instead of a hanging test.
  QElapsedTimer waited;
  waited.start();
  while (vosk.Timer1->isActive() && waited.elapsed() < 5000) QTest::qWait(50);
  EXPECT_FALSE(vosk.Timer1->isActive());
  // Exactly one scan for the whole path: a scan per character would give a higher count.
  EXPECT_EQ(Log(form).count("Scanning folder "), 1) << Log(form).toStdString();
  EXPECT_TRUE(Log(form).contains("In all 2 files were found of type *.vosk"));
  EXPECT_EQ(vosk.cbFileExt->currentText(), "*.vosk");
}

// On first opening the field holds the home folder already; its masks are listed all the same.
TEST(DataMgmtWindow, TheVoskPageListsTheMasksOfTheHomeFolderOnFirstOpening) {
  uitest::Application();
  UseDemoCopy();
  fs::remove(TCookieTool::getIniDir() + "Cookie.ini");  // no folder of an earlier import recalled
  const fs::path home = TSettingsBroker::GetHomeFolder();
  // Two extensions are put in the home folder before the form is built, so that the list must
  // offer both masks and still preselect *.vosk.
  testfiles::WriteFile(home / "first.vosk", "3,9,a,b,c,d,e,20050611,f,g,1\n");
  testfiles::WriteFile(home / "notes.txt", "");
  TFakeDialogs dialogs;
  TDataMgmtForm form;
  TMessageTargetScope target(&form);
  form.show();
  const QComboBox& masks = *form.ImportVoskFrame1->cbFileExt;
  QStringList items;
  for (int i = 0; i < masks.count(); ++i) items << masks.itemText(i);
  EXPECT_TRUE(items.contains("*.txt")) << items.join(" ").toStdString();
  // filter looks for the text anywhere in an item and ignores case, so a second entry such as
  // *.VOSK would make the size 2.
  EXPECT_EQ(items.filter("*.vosk", Qt::CaseInsensitive).size(), 1) << items.join(" ").toStdString();
  EXPECT_EQ(items.last(), "*.*");
  EXPECT_EQ(masks.currentText(), "*.vosk");
  // Only EXPECTs stand above, and they do not leave the test, so the files are removed even after
  // a failed check.
  fs::remove(home / "first.vosk");
  fs::remove(home / "notes.txt");
}

// The demo database's calendar starts in October: its season runs from dekad 28 to dekad 27.
TEST(DataMgmtWindow, TheDerivationPagesRefuseGoWithTheirMessages) {
  uitest::Application();
  UseDemoCopy();
  TFakeDialogs dialogs;
  TDataMgmtForm form;
  TMessageTargetScope target(&form);
  form.show();
  TAccumulateFrame& accumulate = *form.AccumulateFrame1;
  TCopyDataFrame& copy = *form.CopyDataFrame1;
  TAverageFrame& average = *form.AverageFrame1;
  // Dekads are picked by the number kept as item data. An item's place need not agree with it, as
  // the season starts at 28 and not at 1.
  const auto pick = [](QComboBox* aBox, int aDekad) { aBox->setCurrentIndex(aBox->findData(aDekad)); };
  // The source is set first because choosing it makes the page propose a new code, which would
  // replace one set earlier.
  const auto codes = [](TDerivationFrame& aFrame, const char* aSource, const char* aNew) {
    aFrame.cbIndicatorCode->setCurrentIndex(aFrame.cbIndicatorCode->findText(aSource));
    aFrame.cbNewIndicatorCode->setCurrentIndex(aFrame.cbNewIndicatorCode->findText(aNew));
  };
  const auto dekads = [&](TCopyDataFrame& aFrame, int aRef, int aStart, int aEnd) {
    pick(aFrame.cbRefDekad, aRef);
    pick(aFrame.cbStartDekad, aStart);
    pick(aFrame.cbEndDekad, aEnd);
  };
  // Setup runs once the page is shown, and Answers are queued before the click for messages that
  // ask something. Frame is the page whose btnImport is pressed.
  struct TCase {
    const char* Name;
    int Page;
    std::function<void()> Setup;
    TDerivationFrame* Frame;
    std::vector<TDialogButton> Answers;
    const char* Message;  // the last message shown
  };
  // The cases share one form, so settings carry over and their order matters: "no new code" still
  // has dekad 5 as both start and end, yet must report the empty code. For copies the season runs
  // 28 to 27: 30 to 34 lies inside it, while 10 to 30 passes 27 and reaches the next season.
  const TCase cases[] = {
      {"same codes", 1, [&] { codes(accumulate, "RAIN", "RAIN"); }, &accumulate, {},
       "You cannot accumulate data for an indicator and store the results under the same code!"},
      {"season of one dekad", 1, [&] { codes(accumulate, "RAIN", "TAVG"); pick(accumulate.cbStartDekad, 5);
         pick(accumulate.cbEndDekad, 5); }, &accumulate, {}, "Start and end dekad cannot be the same!"},
      {"no new code", 1, [&] { accumulate.cbNewIndicatorCode->clear(); }, &accumulate, {},
       "Indicator code cannot be empty!"},
      // Copies under the source's own code would replace its values of the other dekads.
      {"same codes", 2, [&] { codes(copy, "RAIN", "RAIN"); dekads(copy, 28, 30, 34); }, &copy, {},
       "You cannot copy data for an indicator and store the results under the same code!"},
      {"range into the next season", 2, [&] { codes(copy, "RAIN", "TAVG"); dekads(copy, 28, 10, 30); }, &copy, {},
       "It does not make sense to copy data to dekads of a following campaign year!"},
      {"same codes", 3, [&] { codes(average, "TAVG", "TAVG"); }, &average, {},
       "You cannot calculate moving sums for an indicator  and store the results under the same code!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    form.PageControl1->setCurrentIndex(c.Page);
    c.Setup();
    for (TDialogButton answer : c.Answers) dialogs.AnswerMessage(answer);
    // Messages collects over all cases. The size before the click proves that a new message came,
    // so that back() cannot be the text of the case before.
    const size_t before = dialogs.Messages.size();
    QSignalSpy ended(&form, &TDataMgmtForm::RunEnded);
    c.Frame->btnImport->click();
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(form.Running());
    ASSERT_GT(dialogs.Messages.size(), before);
    EXPECT_EQ(dialogs.Messages.back().Text.toStdString(), c.Message);
  }
  // Each page proposes its new code from the source and the page's choices.
  codes(average, "TAVG", "RAIN");
  average.cbPeriodLength->setCurrentIndex(average.cbPeriodLength->findData(4));
  // A period of 4 dekads from the season's start at 28 is first complete at 28 + 3 = 31, so the
  // page moves the start there, and the arguments below begin with 31 and end the season at 27.
  EXPECT_EQ(average.cbStartDekad->currentData().toInt(), 31);
  EXPECT_EQ(average.getMiscArgs(), (QStringList{"31", "27", "4", "TAVG", "n", "y"}));
}

// Beside the description stands the number the stored name will begin with, so that the analyst
// types the description alone; each showing asks again, after an indicator was added too.
TEST(NewIndicatorDialog, ShowsTheNumberThatTheStoredNameBeginsWith) {
  uitest::Application();
  UseDemoCopy();
  TFakeDialogs dialogs;
  TNewIndicatorForm dialog;
  // One dialog object is shown twice, so the second round passes only if the number is asked for
  // at each showing: 09 at first, 10 once NEW1 is stored.
  for (const char* code : {"NEW1", "NEW2"}) {
    dialog.show();
    const QString number = dialog.LblNumber->text();
    EXPECT_EQ(number, code == std::string("NEW1") ? "09" : "10");
    EXPECT_TRUE(dialog.LblNumber->isVisible());
    // geometry() is relative to the parent widget, so this comparison needs the label and the
    // field to share a parent.
    EXPECT_LT(dialog.LblNumber->geometry().right(), dialog.edtNewName->geometry().left()) << "before the field";
    // keyClicks adds to what a field already holds. If OK left the old text standing, the second
    // code would become NEW1NEW2 and the query for NEW2 would find no row.
    QTest::keyClicks(dialog.edtNewCode, code);
    QTest::keyClicks(dialog.edtNewName, "Vosk test");
    dialog.btnOK->click();
    EXPECT_EQ(Rows(std::string("SELECT INDICATOR_NAME FROM INDICATORS WHERE INDICATOR_CODE = '") + code + "'"),
              std::vector<std::string>{number.toStdString() + " Vosk test"});
  }
}

TEST(NewIndicatorDialog, RefusesWithAMessageAndStaysOpenAndCancelEmptiesTheFields) {
  uitest::Application();
  UseDemoCopy();
  TFakeDialogs dialogs;
  TNewIndicatorForm dialog;
  dialog.show();
  struct TCase { const char* Code; const char* Name; const char* Error; };
  // A blank and a period have messages of their own, ahead of the general rule on characters. The
  // long code runs from A to U, 21 letters and so one over the limit. setText cuts at a field's
  // maxLength, so this case needs the code field to accept more than 20. A name of one blank
  // counts as empty.
  const TCase cases[] = {
      {"", "x", "Code cannot be empty!"},
      {"A B", "x", "Code should not contain any whitespace!"},
      {"A.B", "x", "Code should not contain any period!"},
      {"A'B", "x", "Code should contain only letters, digits, underscores and hyphens!"},
      {"ABCDEFGHIJKLMNOPQRSTU", "x", "Code should not be longer than 20 characters!"},
      {"NEW", " ", "Name cannot be empty!"},
      {"RAIN", "Rain again", "Indicator code already in use"},
  };
  for (const auto& c : cases) {
    dialog.edtNewCode->setText(c.Code);
    dialog.edtNewName->setText(c.Name);
    dialog.btnOK->click();
    ASSERT_FALSE(dialogs.Messages.empty()) << c.Code;
    EXPECT_EQ(dialogs.Messages.back().Text.toStdString(), c.Error);
    EXPECT_EQ(dialogs.Messages.back().Kind, TDialogKind::Error);
    EXPECT_TRUE(dialog.isVisible()) << c.Code;
  }
  EXPECT_EQ(dialog.edtNewName->maxLength(), 64);
  // The fields still hold RAIN and its name from the last refused case, so Cancel has something to
  // empty.
  dialog.btnCancel->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.edtNewCode->text().isEmpty());
  EXPECT_TRUE(dialog.edtNewName->text().isEmpty());
  // Still the eight indicators of the demo database: none of the refused entries was stored.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATORS"), std::vector<std::string>{"8"});
}
