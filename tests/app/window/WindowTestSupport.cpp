/*
 * Gives the window tests a disposable copy of the program's surroundings and helpers that work the
 * real window through its own widgets. The base fixture builds a numbered folder for the test with
 * its own ini, database copy and program folder, fixes the clock and frees the singletons. The
 * analysis fixture adds the main window it keeps in Form, the steps that lead each analysis to its
 * output page, and the saving of models, charts and reports. Prompts block, so tests install the
 * answer (Dialogs, a runner or an answerer) before the click that raises them. Results are read
 * back from the database as text.
 */
#include "WindowTestSupport.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "TestFiles.h"
#include "TestFolders.h"
#include "UiTestApplication.h"
#include "analysis/UFormCorrelation.h"
#include "analysis/UFormSynchronise.h"
#include "analysis/UFrameWithPageControl.h"
#include "analysis/UIndicatorsFrameMavg.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UMovingAverageFrame.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/UOutputFrame.h"
#include "analysis/URegressionFrame.h"
#include "analysis/UScenarioFrame.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "app/UTimetrendFrame.h"
#include "app/UYieldCheckFrame.h"
#include "framework/UApplication.h"
#include "framework/UArrayManager.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USqlTimeStamp.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"
#include "framework/UUserMessage.h"
#include "models/UResultsManager.h"
#include "models/UScenarioModel.h"
#include "ui/UChart.h"
#include "ui/ULogLines.h"
#include "ui/ULogWindow.h"
#include "models/UStatsManager.h"
#include "platform/PlatformFolders.h"
#include "ui/UClock.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace fs = std::filesystem;

namespace windowtest {

// ASSERT leaves the function at once, so the message is copied and the database closed before the
// result code is checked.
void Exec(const fs::path& aDatabase, const std::string& aSql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(aDatabase.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, aSql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message << " in " << aSql;
}

// Each row becomes one text with its columns joined by "|" and SQL nulls written as NULL, so (5,
// null, 'x') gives "5|NULL|x". A database that does not open or a statement that does not compile
// gives an empty list, the same as a query without rows.
std::vector<std::string> Query(const fs::path& aDatabase, const std::string& aSql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open(aDatabase.c_str(), &db) != SQLITE_OK) return rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, aSql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(row);
    }
  // Finalizing a null statement does nothing, so this also covers a failed prepare. It comes
  // before the close because an unfinalized statement would keep the connection open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

fs::path ArtifactsFolder() {
  const fs::path folder = fs::path(KORVANA_BIN_DIR).parent_path() / "test-artifacts";
  fs::create_directories(folder);
  return folder;
}

namespace {

// Every test's folders lie below one folder of the process, made before TMP moves into it and
// removed when the program ends.
const fs::path& ProcessFolder() {
  // The static is set on the first call, which the initializer of kEnvironment makes while the
  // program loads, before SetUp changes TMP.
  static const fs::path base = testfolders::ProcessRoot("korvana-window");
  return base;
}

// GoogleTest takes ownership of the environment, so it is not deleted here. Environments have to
// be registered before the tests are run, hence the initializer at namespace level.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testfolders::TFolderEnvironment(ProcessFolder()));

}  // namespace

// The order matters: the folders come first, then the database copy, then WriteIni, which writes
// the path in Database into the ini. The singletons are freed last, so that whatever the
// preparation created does not carry over into the test.
void TWindowTest::SetUp() {
  uitest::Application();
  // One counter serves all fixtures of the process, so no two tests share a folder.
  static int counter = 0;
  Root = ProcessFolder() / std::to_string(++counter);
  fs::remove_all(Root);
  testfolders::PointFoldersAt(Root);
  setenv("TMP", (Root / "tmp").c_str(), 1);
  fs::create_directories(Root / "tmp");
  ProgramDir = Root / "bin";
  fs::create_directories(ProgramDir);
  for (const char* folder : {"Queries", "resources", "maps"})
    fs::copy(fs::path(KORVANA_SOURCE_DIR) / folder, ProgramDir / folder, fs::copy_options::recursive);
  fs::create_symlink(fs::path(KORVANA_BIN_DIR) / "libquenlib.so", ProgramDir / "libquenlib.so");
  Database = Root / "Korvana.db";
  // Tests write to the database, for example when they save a model, so each works on its own copy
  // and the demo database stays as built.
  fs::copy_file(fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db", Database);
  platform::SetProgramFolderForTesting(ProgramDir);
  fs::current_path(ProgramDir);
  WriteIni();
  Dialogs = std::make_unique<TFakeDialogs>();
  // Wednesday 15 July 2020, 10:30: the default dekad is the first of July (19).
  SetClockForTesting(FixedMoment());
  FreeSingletons();
}

// A derived fixture destroys its main window before calling this, because the singletons and the
// message target go away here.
void TWindowTest::TearDown() {
  FreeSingletons();
  SetMessageTarget(nullptr);
  Dialogs.reset();
  SetClockForTesting(QDateTime());
  // The working directory lies inside Root, so the process steps out of it before the folder is
  // removed.
  fs::current_path(Root.parent_path());
  platform::SetProgramFolderForTesting({});
  // With an error code the removal does not throw, so a leftover file cannot fail a test that has
  // already finished.
  std::error_code ec;
  fs::remove_all(Root, ec);
}

// Also called between two starts within one test, to imitate a fresh program start: settings,
// arrays, results, database access and ini are dropped together, so the second window cannot find
// the first one's state in memory.
void TWindowTest::FreeSingletons() {
  TResultsManager::FreeInstance();
  TSettingsManager::FreeInstance();
  TArrayManager::FreeInstance();
  TStatsManager::FreeInstance();
  TScenarioModel::FreeInstance();
  TDatabaseBroker::FreeInstance();
  TIniObject::FreeInstance();
  ClearProgramEndRequest();
}

// Starts again from the demo ini on each call, so extras of an earlier call are not kept. aExtra
// is appended as it stands and should begin with a line break and a section header, or it would
// run on in the last section of the demo file. Database must be set already.
void TWindowTest::WriteIni(const std::string& aExtra) {
  std::string ini = testfiles::ReadFile(fs::path(KORVANA_SOURCE_DIR) / "demo" / "korvana.ini");
  const std::string key = "DbQualifier=demo/Korvana.db";
  // The key has to occur in the demo ini word for word; otherwise find returns npos and replace
  // throws std::out_of_range.
  ini.replace(ini.find(key), key.size(), "DbQualifier=" + Database.string());
  testfiles::WriteFile(testfolders::IniFileUnder(Root), ini + aExtra);
  // Frees the ini object so that no instance made from the previous file stays in use.
  TIniObject::FreeInstance();
}

// An ini that does not exist is no error here: fs::remove just returns false.
void TWindowTest::RemoveIni() {
  fs::remove(testfolders::IniFileUnder(Root));
  TIniObject::FreeInstance();
}

// The caller owns the window, and the message target keeps only a plain pointer to it. An invalid
// aSize, such as a default QSize, leaves the window at its own size. The target is set before show
// so that messages raised while showing already have it.
std::unique_ptr<TFormMain> TWindowTest::NewMainWindow(QSize aSize) {
  auto form = std::make_unique<TFormMain>();
  SetMessageTarget(form.get());
  if (aSize.isValid()) form->resize(aSize);
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  uitest::ProcessEvents();
  return form;
}

// The folder is named after the test program up to its first dot; a name without a dot is taken
// whole, since substr then gets npos.
fs::path TWindowTest::CookieFile() const {
  const std::string app = platform::ProgramFile().filename().string();
  return Root / "appdata" / "Moswick" / app.substr(0, app.find('.')) / "Cookie.ini";
}

// The same moment is spelled out again as a TDateTime in TAnalysisWalkthrough::SetUp; the two must
// be changed together.
QDateTime FixedMoment() { return QDateTime(QDate(2020, 7, 15), QTime(10, 30)); }

std::string FixedMomentText() { return LogMomentText(FixedMoment()).toStdString(); }

// Reads just the first 26 bytes, which hold the "BM" mark, the width at offset 18 and the height
// at offset 22. A missing, short or foreign file gives {0, 0}.
std::pair<int, int> BmpSize(const fs::path& aFile) {
  QFile file(QString::fromStdString(aFile.string()));
  if (!file.open(QIODevice::ReadOnly)) return {0, 0};
  const QByteArray header = file.read(26);
  if (header.size() < 26 || !header.startsWith("BM")) return {0, 0};
  auto le32 = [&](int at) {
    std::int32_t v = 0;
    // Goes from the highest byte down because the numbers are little-endian: 78 05 00 00 becomes
    // 0x578, which is 1400. The cast to unsigned char keeps bytes above 0x7F from being
    // sign-extended.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(header[at + i]);
    return v;
  };
  // A negative height marks a bitmap stored from the top row down, so only its magnitude is the
  // size.
  return {le32(18), std::abs(le32(22))};
}

double Fixed(const std::string& aText) {
  // NaN equals nothing, itself included, so a text that yields no number fails the comparison in
  // the test instead of passing as 0.
  double value = std::nan("");
  TryStrToFloatFixed(Trim(aText), value);
  return value;
}

// The text must match exactly, leading blanks included. setCurrentIndex does not emit activated,
// the signal of a choice by the user, so it is emitted by hand. A failed ASSERT ends only this
// function; callers that must stop wrap the call in ASSERT_NO_FATAL_FAILURE.
void Choose(QComboBox* aBox, const QString& aText) {
  ASSERT_NE(aBox, nullptr);
  const int i = aBox->findText(aText);
  ASSERT_GE(i, 0) << aText.toStdString();
  aBox->setCurrentIndex(i);
  emit aBox->activated(i);
  uitest::ProcessEvents();
}

// Ends on region 8, soft wheat and dekad 15. The list opens level by level, so each name is looked
// up only after the click on its parent has been processed; the texts are trimmed because deeper
// levels are indented.
void PickDemoSelection(TFormMain& aForm) {
  TLeftFrame& panel = *aForm.LeftFrame();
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
  Choose(panel.CropComboBox(), "Soft wheat");
  // Column 8 is May and row 3 its third dekad, hence 15. The click goes to the viewport because
  // that is the widget which receives a scroll area's mouse events.
  QTest::mouseClick(panel.AdvStringGrid()->viewport(), Qt::LeftButton, {},
                    panel.AdvStringGrid()->CellRect(8, 3).center());
  uitest::ProcessEvents();
}

// Call this before the action that opens the dialog: a modal dialog blocks the caller, and the
// timer then fires inside the dialog's own event loop. aClass is held by reference and must
// outlive the wait, as a class's staticMetaObject does. aBody has to close the dialog, or the
// blocked caller never continues.
void WhenModal(const QMetaObject& aClass, std::function<void(QWidget&)> aBody) {
  auto* timer = new QTimer;
  // Shared because the lambda holds its captures as const; the count behind the pointer can still
  // change.
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, waited, &aClass, aBody] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && aClass.cast(modal) != nullptr) {
      // Stopped before aBody runs, since aBody may process events and would otherwise be entered
      // again by the next tick. The timer is deleted later because this code is running from its
      // own signal.
      timer->stop();
      timer->deleteLater();
      aBody(*modal);
    } else if (++*waited > 600) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no " << aClass.className() << " was shown";
      if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
    }
  });
  timer->start(50);
}

// Codes that are not in the list are passed over without a failure, so a misspelt code shows only
// in later results.
void PickIndicators(QTreeWidget* aAvailable, std::initializer_list<const char*> aCodes, QPushButton* aAdd) {
  aAvailable->clearSelection();
  for (int i = 0; i < aAvailable->topLevelItemCount(); ++i)
    for (const char* code : aCodes)
      if (TIndicatorsFrame::CodeOf(aAvailable->topLevelItem(i)) == code) aAvailable->topLevelItem(i)->setSelected(true);
  aAdd->click();
  uitest::ProcessEvents();
}

void ClickYearOnTheYieldCheck(TYieldCheckFrame& aCheck, int aYear) {
  const TGridModel& grid = *aCheck.GridModel();
  int row = -1;
  // Row 0 holds the headings, so the search starts at 1 and a row of -1 means the year was not
  // found.
  for (int r = 1; r < grid.RowCount(); ++r)
    if (grid.Text(1, r) == QString::number(aYear)) row = r;
  ASSERT_GT(row, 0) << aYear;
  // Scrolled into view first, because a click can only hit a cell that lies within the viewport.
  aCheck.AdvStringGrid->scrollTo(aCheck.AdvStringGrid->model()->index(row, 0));
  QTest::mouseClick(aCheck.AdvStringGrid->viewport(), Qt::LeftButton, {}, aCheck.AdvStringGrid->CellRect(0, row).center());
  uitest::ProcessEvents();
}

// The modal runner stands in for the blocking call: it copies the three texts while the window is
// filled and then presses OK. If the button opens no correlation window, the texts stay empty.
TCorrelationShown OpenCorrelation(TFormMain& aForm, TRegressionFrame& aFrame) {
  TFormCorrelation correlation(&aForm);
  SetFormCorrelation(&correlation);
  TCorrelationShown shown;
  TFormCorrelation::SetModalRunner([&](TFormCorrelation& aWindow) {
    shown = {aWindow.LblActualYears->text().toStdString(), aWindow.LblActualNumObs->text().toStdString(),
             aWindow.LblActualMissing->text().toStdString()};
    aWindow.BitBtnOk->click();
    return aWindow.result();
  });
  aFrame.IndicatorsFrameRegr->BtnCorrelation->click();
  uitest::ProcessEvents();
  // The window is a local of this function, so the global pointer to it is cleared before it is
  // destroyed.
  SetFormCorrelation(nullptr);
  return shown;
}

void AddIndicator(TRegressionFrame& aFrame, const std::string& aCode, QPushButton* aButton) {
  PickIndicators(aFrame.IndicatorsFrameRegr->ColumnListBoxAvailable, {aCode.c_str()}, aButton);
}

// The years carry eight leading blanks because the boxes list them so and Choose compares exactly.
// The final check expects order 1, the linear trend.
void ChooseDemoTrend(TFormMain& aForm) {
  aForm.PageControlMain()->setCurrentIndex(mpTimetrend);
  uitest::ProcessEvents();
  auto* trend = dynamic_cast<TTimetrendFrame*>(aForm.TimetrendFrame());
  ASSERT_NE(trend, nullptr);
  Choose(trend->findChild<QComboBox*>("StartyearComboBox"), "        1990");
  Choose(trend->findChild<QComboBox*>("EndyearComboBox"), "        2019");
  Choose(trend->findChild<QComboBox*>("TargetyearComboBox"), "        2020");
  Choose(trend->findChild<QComboBox*>("ModelComboBox"), "Linear");
  ASSERT_EQ(trend->SelectedTrend(), 1);
}

// Sets the framework's TDateTime clock through another overload than the QDateTime clock fixed by
// the base class; both have to show the same moment.
void TAnalysisWalkthrough::SetUp() {
  TWindowTest::SetUp();
  TDateTime now;
  TryEncodeDateTime(2020, 7, 15, 10, 30, 0, 0, now);
  SetClockForTesting([now] { return now; });
}

// The window goes first, while the singletons it was built on still exist. The runner and the
// answerer are static and would otherwise reach into the next test.
void TAnalysisWalkthrough::TearDown() {
  Form.reset();
  TOutputFrame::SetDialogRunner({});
  TFormSynchronise::SetAnswerer({});
  SetClockForTesting(std::function<TDateTime()>{});
  TWindowTest::TearDown();
}

void TAnalysisWalkthrough::Picture(const char* aName) {
  uitest::ProcessEvents();
  EXPECT_TRUE(Form->grab().save(QString::fromStdString((ArtifactsFolder() / aName).string())));
}

std::string TAnalysisWalkthrough::Log() const { return Form->LogMemo()->Lines().join(" / ").toStdString(); }

// The ini is written before the window is created, so the window starts with these settings. The
// log is switched on because later checks read it.
void TAnalysisWalkthrough::StartOnTheDemoTrend(const std::string& aIniExtra) {
  WriteIni(aIniExtra + "\n[window]\nShowLogWindow=true\n");
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoSelection(QSize(1400, 900)));
  ASSERT_EQ(Form->LeftFrame()->NutsCode(), 8);
  ASSERT_EQ(Form->LeftFrame()->Decade(), 15);
  ChooseDemoTrend(*Form);
}

void TAnalysisWalkthrough::StartOnTheDemoSelection(QSize aSize) {
  Form = NewMainWindow(aSize);
  PickDemoSelection(*Form);
}

QWidget* TAnalysisWalkthrough::OpenAnalysisPage(int aPage) {
  ShowPage(aPage);
  return Form->AnalysisFrame(aPage)->Widget();
}

// aPage must be an analysis page whose widget derives from TFrameWithPageControl, because the cast
// result is dereferenced directly.
TFrameWithPageControl& TAnalysisWalkthrough::Frame(int aPage) {
  return *dynamic_cast<TFrameWithPageControl*>(Form->AnalysisFrame(aPage)->Widget());
}

void TAnalysisWalkthrough::ShowPage(int aPage) {
  Form->PageControlMain()->setCurrentIndex(aPage);
  uitest::ProcessEvents();
}

// The actions are brought up to date first, since triggering a disabled QAction does nothing; the
// check turns that into a failure that shows the log.
void TAnalysisWalkthrough::Run() {
  Form->Actions()->UpdateActions();
  QAction* run = Form->findChild<QAction*>("MiRun");
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->isEnabled()) << Log();
  run->trigger();
  uitest::ProcessEvents();
}

// Two Next clicks, on the indicators and then on the options, are enough to reach the output page;
// Run is not called, unlike for the scenario and the moving average.
void TAnalysisWalkthrough::RunTheDemoRegression() {
  ShowPage(mpRegression);
  auto& regression = dynamic_cast<TRegressionFrame&>(Frame(mpRegression));
  PickIndicators(regression.IndicatorsFrameRegr->ColumnListBoxAvailable, {"RAIN", "TAVG", "RAD", "NDVI"},
                 regression.IndicatorsFrameRegr->SpeedButtonAddToFree);
  regression.IndicatorsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  regression.OptionsFrameRegr->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_EQ(regression.GetActivePageIndex(), TFrameWithPageControl::spOutput) << Log();
}

void TAnalysisWalkthrough::RunTheDemoScenario() {
  ShowPage(mpScenario);
  auto& scenario = dynamic_cast<TScenarioFrame&>(Frame(mpScenario));
  // Installed before the clicks, so that a question about synchronising is answered with yes
  // instead of waiting for a user.
  TFormSynchronise::SetAnswerer([] { return TFormSynchronise::saYes; });
  PickIndicators(scenario.IndicatorsFrameScen->ColumnListBoxAvailable, {"RAIN", "TAVG", "RAD", "CWB", "NDVI"},
                 scenario.IndicatorsFrameScen->SpeedButtonAddSome);
  scenario.IndicatorsFrameScen->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_NO_FATAL_FAILURE(Run());
  ASSERT_EQ(scenario.GetActivePageIndex(), TFrameWithPageControl::spOutput) << Log();
}

void TAnalysisWalkthrough::RunTheDemoMovingAverage() {
  ShowPage(mpMovingAverage);
  auto& movingAverage = dynamic_cast<TMovingAverageFrame&>(Frame(mpMovingAverage));
  movingAverage.IndicatorsFrameMavg->BitBtnNext->click();
  uitest::ProcessEvents();
  ASSERT_NO_FATAL_FAILURE(Run());
  ASSERT_EQ(movingAverage.GetActivePageIndex(), TFrameWithPageControl::spOutput) << Log();
}

// The runner copies its captures because it stays installed after this function returns, until
// another replaces it or TearDown clears it. When cancelling, the dialog's own result is returned,
// so the Cancel button is really exercised.
void TAnalysisWalkthrough::SaveCurrentModel(const QString& aDescription, bool aCancel) {
  TOutputFrame::SetDialogRunner([aDescription, aCancel](QDialog& aDialog) {
    if (aCancel) {
      for (QPushButton* button : aDialog.findChildren<QPushButton*>())
        if (button->text() == "Cancel") button->click();
      return aDialog.result();
    }
    aDialog.findChild<QLineEdit*>()->setText(aDescription);
    return static_cast<int>(QDialog::Accepted);
  });
  Form->Actions()->UpdateActions();
  EXPECT_TRUE(Form->ActSaveSettings->isEnabled()) << Log();
  Form->ActSaveSettings->trigger();
  uitest::ProcessEvents();
}

void TAnalysisWalkthrough::SaveModelAs(QPushButton& aSave, const QString& aDescription, std::string& aRun,
                                       std::string& aWhere, std::function<void(const QString&)> aProposed) {
  TOutputFrame::SetDialogRunner([aDescription, aProposed](QDialog& aDialog) {
    // Hands over the proposed description before it is overwritten; an empty function skips this.
    if (aProposed) aProposed(aDialog.findChild<QLineEdit*>()->text());
    aDialog.findChild<QLineEdit*>()->setText(aDescription);
    return static_cast<int>(QDialog::Accepted);
  });
  aSave.click();
  uitest::ProcessEvents();
  ASSERT_TRUE(Form->LogMemo()->Lines().contains("Model and prediction saved to database.")) << Log();
  OnlySavedRun(aRun, aWhere);
}

// Needs exactly one row in RUN. A row "12|8|1|15|..." is split at the first bar into aWhere "
// WHERE RUN_ID = 12" and aRow "8|1|15|...", so expectations need not know the run number.
void TAnalysisWalkthrough::OnlySavedRun(std::string& aRow, std::string& aWhere) {
  const std::vector<std::string> runs =
      Query(Database, "SELECT RUN_ID, NUTS_CODE, STAT_CROP_NO, DECADE, ANALYSIS, TARGET_YEAR FROM RUN");
  ASSERT_EQ(runs.size(), 1u);
  aWhere = " WHERE RUN_ID = " + runs[0].substr(0, runs[0].find('|'));
  aRow = runs[0].substr(runs[0].find('|') + 1);
}

// aWhere must already contain the WHERE, because an AND is appended. The text value wins, and
// NULLIF lets an empty one fall through to the number. Any count but one is returned as text, such
// as "(0 rows)", which then shows in the failed comparison.
std::string TAnalysisWalkthrough::ModelSetting(const std::string& aWhere, const char* aName) {
  const std::vector<std::string> rows =
      Query(Database, std::string("SELECT COALESCE(NULLIF(STRVALUE, ''), NUMVALUE) FROM MODEL_SETTINGS") + aWhere +
                          " AND DESCRIPTION = '" + aName + "'");
  return rows.size() == 1 ? rows[0] : std::string("(") + std::to_string(rows.size()) + " rows)";
}

void TAnalysisWalkthrough::SaveChartAs(TChart& aChart, const char* aName) {
  const QString bmp = QString::fromStdString((ArtifactsFolder() / aName).string());
  // An older picture is removed first, so the size checked below can only come from this save.
  QFile::remove(bmp);
  Dialogs->AnswerFile(bmp);
  aChart.SaveToFileAction()->trigger();
  ASSERT_FALSE(Dialogs->FileDialogs.empty());
  EXPECT_EQ(Dialogs->FileDialogs.back().FileName, aName);
  EXPECT_EQ(BmpSize(bmp.toStdString()), std::make_pair(aChart.width(), aChart.height()));
}

void TAnalysisWalkthrough::SaveReportAs(QAction& aSave, const char* aName, std::filesystem::path& aArchive) {
  aArchive = ArtifactsFolder() / aName;
  std::filesystem::remove(aArchive);
  Dialogs->AnswerFile(QString::fromStdString(aArchive.string()));
  aSave.trigger();
  uitest::ProcessEvents();
  ASSERT_TRUE(std::filesystem::exists(aArchive)) << Log();
  EXPECT_TRUE(Form->LogMemo()->Lines().contains(QString::fromStdString("Model details saved to file " + aArchive.string())));
}

// Begins with a line break so that WriteIni can append it directly to the demo ini.
const char* const kModelsIni =
    "\n[regression]\nModelingMethod=BestSubset\nStatsToDisplay=YYNYNYNN\nMaxNumFreeIndicators=3\n"
    "[scenario]\nMinNumPComps=2\nMinPercOfVar=80\nMinNumSimYears=3\nMinN=10\n[window]\nShowLogWindow=true\n";

// Gives NaN unless the query returns exactly one row, so a failed query cannot pass for a value of
// 0.
double Number(const std::filesystem::path& aDatabase, const std::string& aSql) {
  const std::vector<std::string> rows = Query(aDatabase, aSql);
  return rows.size() == 1 ? Fixed(rows[0]) : std::nan("");
}

}  // namespace windowtest
