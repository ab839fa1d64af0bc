// The batch window over its runner, headless: caption, the read-only log and its popup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <cstdlib>
#include <filesystem>

#include "TestFolders.h"
#include "app/UFormBatch.h"
#include "framework/USqlTimeStamp.h"
#include "ui/ULogLines.h"

namespace fs = std::filesystem;

namespace {

// A private folder tree (no INI file in it: the window is made without a database) and the
// application object the widgets need.
class TWindowEnvironment : public testfolders::TFolderEnvironment {
 public:
  TWindowEnvironment() : TFolderEnvironment(testfolders::ProcessRoot("korvana-batch-window")) {}
  void SetUp() override {
    // The base class goes first, so its set-up is done before the application object exists.
    TFolderEnvironment::SetUp();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv, so they must outlive this function; hence
    // static.
    static int argc = 1;
    static char name[] = "app_batch_window_tests";
    static char* argv[] = {name, nullptr};
    App = new QApplication(argc, argv);
  }
  void TearDown() override {
    // Reverse order of SetUp: the application goes before the base class tears down.
    delete App;
    TFolderEnvironment::TearDown();
  }
  QApplication* App = nullptr;
};
// Registered during static initialisation, before the tests run; googletest takes ownership and
// deletes the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TWindowEnvironment);

// The text is compared with its mnemonic ampersand, as in "Cle&ar". Returns null when no menu of
// the form has such an action.
QAction* ActionNamed(TFormBatch& aForm, const QString& aText) {
  for (QMenu* menu : aForm.findChildren<QMenu*>())
    for (QAction* action : menu->actions())
      if (action->text() == aText) return action;
  return nullptr;
}

TEST(BatchWindow, CaptionMemoAndPopup) {
  TFormBatch form;
  EXPECT_EQ(form.windowTitle(), "Ferrow Statistical Tool - Batch mode");
  EXPECT_TRUE(form.Memo()->isReadOnly());
  EXPECT_EQ(form.Memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_NE(ActionNamed(form, "Cle&ar"), nullptr);
  EXPECT_NE(ActionNamed(form, "&Copy"), nullptr);
  // Without an INI file the creation is logged, not asked.
  EXPECT_NE(form.Memo()->toPlainText().indexOf("Started at: "), -1);
}

TEST(BatchWindow, StartedAtWritesItsMomentAsTheWindowProgramsLogLinesDo) {
  TDateTime start{};
  ASSERT_TRUE(TryEncodeDateTime(2020, 7, 15, 10, 30, 5, 0, start));
  // The clock needs to stand still only while the form is constructed, since that is when the
  // "Started at" line is logged. The fixed function is replaced right after.
  SetClockForTesting([start] { return start; });
  TFormBatch form;
  SetClockForTesting(std::function<TDateTime()>{});
  const QString expected = "Started at: " + LogMomentText(QDateTime(QDate(2020, 7, 15), QTime(10, 30, 5)));
  EXPECT_EQ(QString::fromStdString(form.Runner().LogLines().at(0)), expected);
}

TEST(BatchWindow, ClearEmptiesTheMemoButNotTheLog) {
  TFormBatch form;
  form.Runner().AddLogLine("a line of the run");
  EXPECT_NE(form.Memo()->toPlainText().indexOf("a line of the run"), -1);
  // Triggers the action directly, without opening the popup.
  ActionNamed(form, "Cle&ar")->trigger();
  EXPECT_TRUE(form.Memo()->toPlainText().isEmpty());
  // The runner holds its own lines, so emptying the display leaves them intact.
  EXPECT_EQ(form.Runner().LogLines().back(), "a line of the run");
}

}  // namespace
