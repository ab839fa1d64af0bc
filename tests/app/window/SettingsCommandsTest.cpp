// The commands of the File menu that save a model or write, open and make settings files, driven
// through the widgets on a copy of the demo database: leaving the description box without OK
// saves and writes nothing; an export appended to the loaded file keeps the file's other sets;
// Open and New propose their file names in the platform's file dialog, and New makes the file.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestFiles.h"
#include "UiTestApplication.h"
#include "WindowTestSupport.h"
#include "analysis/UOutputFrame.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "app/UMainActions.h"
#include "datamgmt/UFormSettingsView.h"
#include "framework/USettings.h"
#include "framework/USettingsBroker.h"
#include "ui/ULogWindow.h"

namespace fs = std::filesystem;

namespace {

using windowtest::Query;
using windowtest::WhenModal;

// The rows of a settings file that belong to sets of the analysis aLetter.
std::vector<std::string> RowsOf(const fs::path& aFile, char aLetter) {
  std::ifstream in(aFile);
  const std::string key = std::string("\",\"") + aLetter + "\",\"";
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    // REG_MAP_ID, STAT_CROP_NO, DECADE, then the analysis letter.
    std::size_t at = 0;
    for (int field = 0; field < 3 && at != std::string::npos; ++field) at = line.find("\",\"", at + 1);
    if (at != std::string::npos && line.compare(at, key.size(), key) == 0) rows.push_back(line);
  }
  return rows;
}

// The file dialog's Open button pressed: a name it refuses is said in a box, which is closed, and
// the dialog is left with Cancel, so that the test fails on what was chosen instead of waiting.
void AcceptOrSayWhyNot(QFileDialog& aDialog) {
  QTimer::singleShot(200, &aDialog, [&aDialog] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ADD_FAILURE() << "the file dialog refused the name: " << box->text().toStdString();
      box->reject();
    }
  });
  static_cast<QDialog&>(aDialog).accept();
  if (aDialog.isVisible()) aDialog.reject();
}

class SettingsCommands : public windowtest::TAnalysisWalkthrough {
 protected:
  QAction* Item(const char* aName) {
    Form->Actions()->UpdateActions();
    return Form->findChild<QAction*>(aName);
  }
  bool Logged(const std::string& aLine) const {
    return Form->LogMemo()->Lines().contains(QString::fromStdString(aLine));
  }
  int Runs() { return std::stoi(Query(Database, "SELECT COUNT(*) FROM RUN").at(0)); }
  // The description box shown as the analyst sees it, and left by aLeave.
  static void LeaveDescriptionBox(std::function<void(QDialog&)> aLeave) {
    TOutputFrame::SetDialogRunner([aLeave](QDialog& aDialog) {
      QTimer::singleShot(0, &aDialog, [&aDialog, aLeave] { aLeave(aDialog); });
      return aDialog.exec();
    });
  }
  // File > Export current settings, described and appended to the settings file.
  void ExportAppended() {
    LeaveDescriptionBox([](QDialog& aDialog) {
      aDialog.findChild<QLineEdit*>()->setText("Appended model");
      aDialog.findChild<QCheckBox*>()->setChecked(true);
      for (QPushButton* button : aDialog.findChildren<QPushButton*>())
        if (button->text() == "OK") QTest::mouseClick(button, Qt::LeftButton);
    });
    QAction* exportItem = Item("MiExport");
    ASSERT_TRUE(exportItem->isEnabled()) << Log();
    exportItem->trigger();
    uitest::ProcessEvents();
  }
};

TEST_F(SettingsCommands, LeavingTheDescriptionBoxWithoutOkSavesAndWritesNothing) {
  WriteIni(windowtest::kModelsIni);
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoSelection());
  ASSERT_NO_FATAL_FAILURE(windowtest::ChooseDemoTrend(*Form));
  ASSERT_NO_FATAL_FAILURE(RunTheDemoMovingAverage());
  TSettingsBroker& store = *Form->SettingsBroker();
  const fs::path settings = store.GetCurrentLocation() + store.GetFilename();
  const std::string before = fs::exists(settings) ? testfiles::ReadFile(settings) : "";
  const struct {
    const char* Way;
    std::function<void(QDialog&)> Leave;
  } ways[] = {
      {"Escape", [](QDialog& d) { QTest::keyClick(d.findChild<QLineEdit*>(), Qt::Key_Escape); }},
      {"the window's close button", [](QDialog& d) { d.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    LeaveDescriptionBox(way.Leave);
    QAction* save = Item("MiSave");
    ASSERT_TRUE(save->isEnabled()) << Log();
    save->trigger();
    uitest::ProcessEvents();
    EXPECT_EQ(Runs(), 0);
    EXPECT_TRUE(Logged("Model and prediction were not saved")) << Log();
    EXPECT_FALSE(Logged("Model and prediction saved to database.")) << Log();

    // Export, the box ticked to append: the settings file is not written.
    const std::size_t fileDialogs = Dialogs->FileDialogs.size();
    LeaveDescriptionBox(way.Leave);
    Item("MiExport")->trigger();
    uitest::ProcessEvents();
    EXPECT_EQ(fs::exists(settings) ? testfiles::ReadFile(settings) : "", before);
    EXPECT_FALSE(Logged("Saved to file " + settings.string())) << Log();
    EXPECT_EQ(Dialogs->FileDialogs.size(), fileDialogs);
  }
}

// In one start the analyst opens a file of one regression set, saves it as a copy, looks into
// Retrieve Analyst Settings, saves a moving-average model and exports its settings appended: the
// copy holds both sets. A second export of the same set asks before it replaces that set alone.
TEST_F(SettingsCommands, ExportAppendedKeepsTheOtherSetsOfTheFile) {
  WriteIni(windowtest::kModelsIni);
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoSelection());
  ASSERT_NO_FATAL_FAILURE(windowtest::ChooseDemoTrend(*Form));
  const fs::path analyst = Root / "analyst.csv", copy = Root / "analyst-copy.csv";
  {
    TRegressionSettings set;
    set.SetNUTS_CODE(8);
    set.SetSTAT_CROP_NO(1);
    set.SetDECADE(15);
    set.SetANALYSIS("R");
    set.SetDescription("The analyst's regression");
    TSettingsBroker writer;
    writer.SetCurrentLocation(Root.string());
    writer.SetFilename(analyst.filename().string());
    writer.ExportSettings(&set);
  }
  const std::vector<std::string> regression = RowsOf(analyst, 'R');
  ASSERT_EQ(regression.size(), 30u);

  Dialogs->AnswerFile(QString::fromStdString(analyst.string()));
  Dialogs->AnswerMessage(dbNo);  // the one model is kept loaded, not applied
  Item("MiOpen")->trigger();
  uitest::ProcessEvents();
  Dialogs->AnswerFile(QString::fromStdString(copy.string()));
  Item("MiSaveAs")->trigger();
  uitest::ProcessEvents();
  ASSERT_EQ(RowsOf(copy, 'R'), regression) << Log();

  ShowPage(mpMovingAverage);
  bool viewShown = false;
  WhenModal<TFormSettingsView>([&](TFormSettingsView& aView) {
    viewShown = true;
    aView.BitBtnCancel->click();
  });
  Form->Actions()->UpdateActions();
  QPushButton* retrieve = Form->LeftFrame()->BtnRetrieveUserDefaults();
  ASSERT_TRUE(retrieve->isEnabled());
  retrieve->click();
  uitest::ProcessEvents();
  ASSERT_TRUE(viewShown);
  ASSERT_NO_FATAL_FAILURE(RunTheDemoMovingAverage());
  SaveCurrentModel("Moving average of the demo");
  ASSERT_EQ(Runs(), 1) << Log();

  const std::size_t asked = Dialogs->Messages.size();
  ASSERT_NO_FATAL_FAILURE(ExportAppended());
  EXPECT_EQ(Dialogs->Messages.size(), asked) << "a set of another analysis is added without a question";
  EXPECT_TRUE(Logged("Saved to file " + copy.string())) << Log();
  EXPECT_EQ(RowsOf(copy, 'R'), regression);
  EXPECT_EQ(RowsOf(copy, 'M').size(), 16u);
  const std::string exported = testfiles::ReadFile(copy);

  // The same set once more: asked; No keeps the file, Yes replaces the moving-average set only.
  for (const TDialogButton answer : {dbNo, dbYes}) {
    SCOPED_TRACE(answer == dbNo ? "No" : "Yes");
    Dialogs->AnswerMessage(answer);
    const std::size_t before = Dialogs->Messages.size();
    ASSERT_NO_FATAL_FAILURE(ExportAppended());
    ASSERT_EQ(Dialogs->Messages.size(), before + 1);
    EXPECT_EQ(Dialogs->Messages.back().Caption, "Records already exist");
    EXPECT_EQ(Dialogs->Messages.back().Text,
              "Records for this combination of area, crop, dekad and analysis already exist. Overwrite?");
    EXPECT_EQ(RowsOf(copy, 'R'), regression);
    EXPECT_EQ(RowsOf(copy, 'M').size(), 16u);
    if (answer == dbNo) {
      EXPECT_TRUE(Logged("Settings were not saved to file.")) << Log();
      EXPECT_EQ(testfiles::ReadFile(copy), exported);
    }
  }
}

// The platform's file dialog (no test answers): File > Open proposes the store's file in its
// folder; File > New proposes "newsettings.csv" there, takes a name that does not exist yet and
// makes that file.
TEST_F(SettingsCommands, OpenAndNewProposeTheirFilesAndNewMakesTheFile) {
  WriteIni("\n[window]\nShowLogWindow=true\n");
  Form = NewMainWindow();
  TSettingsBroker& store = *Form->SettingsBroker();
  const fs::path folder = fs::path(store.GetCurrentLocation()).parent_path();
  const std::string current = store.GetFilename();
  ASSERT_FALSE(current.empty());
  SetDialogs(nullptr);
  struct TDialogsBack {
    IDialogs* Fake;
    ~TDialogsBack() { SetDialogs(Fake); }
  } back{Dialogs.get()};

  bool openShown = false;
  WhenModal<QFileDialog>([&](QFileDialog& aDialog) {
    openShown = true;
    EXPECT_EQ(aDialog.directory().absolutePath().toStdString(), folder.string());
    EXPECT_EQ(aDialog.findChild<QLineEdit*>("fileNameEdit")->text().toStdString(), current);
    aDialog.reject();
  });
  Item("MiOpen")->trigger();
  uitest::ProcessEvents();
  EXPECT_TRUE(openShown);
  EXPECT_EQ(store.GetFilename(), current);

  bool newShown = false;
  WhenModal<QFileDialog>([&](QFileDialog& aDialog) {
    newShown = true;
    EXPECT_EQ(aDialog.windowTitle(), "New");
    EXPECT_EQ(aDialog.directory().absolutePath().toStdString(), folder.string());
    auto* name = aDialog.findChild<QLineEdit*>("fileNameEdit");
    EXPECT_EQ(name->text(), "newsettings.csv");
    name->setText("fresh");  // the suffix is added
    AcceptOrSayWhyNot(aDialog);
  });
  Item("MiNew")->trigger();
  uitest::ProcessEvents();
  ASSERT_TRUE(newShown);
  const fs::path made = folder / "fresh.csv";
  EXPECT_TRUE(fs::exists(made));
  EXPECT_EQ(store.GetFilename(), "fresh.csv");
  EXPECT_TRUE(Logged("File " + made.string() + " opened")) << Log();
}

}  // namespace
